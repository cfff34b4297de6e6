/*
 * Owns one game at a time: start makes it, advance steps it, and the step that returns false leads
 * to finish, which copies the statistics before reset destroys them.
 */
#include "game/game_runner.h"

#include "platform/input_screen.h"

#include <cstdio>
#include <cstdlib>

void GameRunner::start(int choice) {
    if (choice != 0) {
        std::printf("wrong choice!\n");
        std::exit(EXIT_FAILURE);
    }
    setInputScreen(InputScreen::Game);
    game = std::make_unique<Game>();
}

bool GameRunner::advance() {
    if (game->step()) {
        return true;
    }
    finish();
    return false;
}

void GameRunner::finish() {
    finished = game->stats();
    game.reset();
    std::printf("thank you for playing!\n");
}
