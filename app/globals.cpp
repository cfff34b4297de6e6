// Every program-wide object with a constructor is defined here, in one file,
// because C++ orders the construction of globals only within a file. The order
// matters: the first sound starts the sound system, the fonts read their file
// before the window exists, and exit() destroys them in reverse.
#include "app/frame_limiter.h"
#include "app/menu_repaint.h"
#include "app/options.h"
#include "frontend/app_state.h"
#include "frontend/high_scores.h"
#include "frontend/menu.h"
#include "game/game_runner.h"
#include "platform/window.h"
#include "render/game_scene.h"
#include "render/texture.h"
#include "render/tile_font.h"
#include "sound/sound.h"

#include <csignal>
#include <cstdio>

namespace {

// The console is the player's log: show each line as it happens, even when
// standard output is a file or a pipe. Must precede every other global's output.
[[maybe_unused]] const bool consoleLineBuffered =
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0;
// A console that goes away (`zorblax | head -1`) must not end the game, least
// of all before its journal is finished: a write to a closed pipe then fails
// (EPIPE) instead of killing the process. Before the first line is printed.
[[maybe_unused]] const bool closedConsoleSurvived = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// Whether this run only checks journals: then no font is read, no sound
// starts and no game draws. Constant-initialised, then set below before any
// other global is made.
bool checksWithoutWindow = false;

// glibc hands each constructor the command line; at this priority it runs
// before the dynamic initialisation of the globals of every file.
__attribute__((constructor(101))) void readCommandLineFirst(int argc, char** argv, char**) {
    checksWithoutWindow = parseCommandLine(argc, argv).checksWithoutWindow();
    if (checksWithoutWindow) {
        keepSoundOff();
    }
}

// A check's games are played by the rules alone.
class UndrawnView : public GameView {
  public:
    void drawFrame(const int*, int, int, int, int) override {}
    void nextStyle() override {}
    void pausedFrame(const int*, int, int, int, const PauseInfo&, bool) override {}
    void countdownFrame(const int*, int, int, int, int, int) override {}
};

constexpr int MENU_FRAMES_PER_SECOND = 60;
constexpr int SMALL_FONT_SIZE = 14;
constexpr int LARGE_FONT_SIZE = 30;

} // namespace

AppState appState = STATE_MENU;

Sound lineRemovedSound("lineRemoved.wav", soundDevice::MAX_VOLUME);
Sound fourLinesRemovedSound("4_linesRemoved.wav", soundDevice::MAX_VOLUME);
Sound boardDiedSound("boardDied.wav", soundDevice::MAX_VOLUME);
Sound brickRotateSound("brickRotate.wav", soundDevice::MAX_VOLUME);
Sound brickDieSound("brickDie.wav", soundDevice::MAX_VOLUME);
Sound brickFallSound("brickFall.wav", soundDevice::MAX_VOLUME);
Menu mainMenu;
FrameLimiter frameLimiter(MENU_FRAMES_PER_SECOND);
MenuRepaint menuRepaint;
TileFont smallFont(SMALL_FONT_SIZE, SMALL_FONT_SIZE, !checksWithoutWindow);
TileFont largeFont(LARGE_FONT_SIZE, LARGE_FONT_SIZE, !checksWithoutWindow);
Texture blockTexture;
Texture chromeTexture;

// The rules draw through a GameView; the renderer's BoardView is the one the
// game uses. Tied here, at the top, so that neither layer names the other's
// side of it.
std::unique_ptr<GameView> makeGameView() {
    if (!gameWindow::isOpen()) {
        return std::make_unique<UndrawnView>();
    }
    return std::make_unique<BoardView>();
}

HighScoreTable highScores;
GameScene* gameScene = nullptr;
GameRunner gameRunner;
