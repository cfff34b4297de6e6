#include "app/shell.h"

#include "app/data_files.h"
#include "app/frame_limiter.h"
#include "app/journal_check.h"
#include "app/journal_start.h"
#include "app/menu_repaint.h"
#include "app/options.h"
#include "app/watching.h"
#include "assets/jpeg_reader.h"
#include "assets/picture_levels.h"
#include "assets/picture_preloader.h"
#include "assets/tga_reader.h"
#include "frontend/app_state.h"
#include "frontend/high_scores.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "game/game.h"
#include "game/game_runner.h"
#include "platform/journal.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/watch.h"
#include "platform/window.h"
#include "render/game_scene.h"
#include "render/gl_state.h"
#include "render/scene_setup.h"
#include "render/texture.h"
#include "render/tile_font.h"
#include "sound/sound.h"

#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// The window's size as last followed; the viewport inside it is the 4:3
// picture unless the player asked for the picture to fill the window.
int viewportWidth = 0;
int viewportHeight = 0;
bool stretchPicture = false;

// Blocking loops see no resize events, so every display pass and every frame
// shown ask the window system for the window's real size and follow it.
void followWindowSize() {
    const gameWindow::Size size = gameWindow::currentSize();
    if (size.width == 0 || size.height == 0) {
        return;
    }
    if (size.width != viewportWidth || size.height != viewportHeight) {
        reshape(size.width, size.height);
    }
}

// On a software renderer the menu's full-screen background costs far more than
// the spinning tori, so a menu left alone repaints and shows only their areas.
void drawMenuFrame() {
    const MenuView view{mainMenu.scene.highlightY, viewportWidth, viewportHeight};
    if (!menuRepaint.partOnly(view) || !gameWindow::canShowPart()) {
        clearWholeWindow();
        mainMenu.scene.draw();
        gameWindow::swapBuffers(gameWindow::Pacing::ByCaller);
        return;
    }
    const auto areas = mainMenu.scene.spinningAreas();
    mainMenu.scene.drawSpinningAreas(areas);
    // Copied after all are drawn, so the renderer finishes them in one go.
    for (const ScreenArea& area : areas) {
        gameWindow::showPart(area.x, area.y, area.width, area.height);
    }
}

// Every screen but the menu runs whole inside one display pass. Each pass's own
// swap is paced by the frame limiter at the end of display(), not by the window.
void drawScreen() {
    // A demo draws its own frames, and with nothing to play the idle menu must
    // not give way to a cleared frame; the menu is drawn whole after either.
    if (appState == STATE_DEMO) {
        playDemo();
        menuRepaint.otherScreenDrawn();
        appState = STATE_MENU;
        mainMenu.enter();
        return;
    }
    const bool shown = gameWindow::isOpen() && watch::showsFrame();
    if (shown) {
        menuRepaint.otherScreenDrawn();
        clearWholeWindow();
    }

    switch (appState) {
    case STATE_PLAY:
        watchedGameStarts();
        gameRunner.start(0);
        while (gameRunner.advance()) {
        }
        journal::noteGameEnd(lastScore);
        // A check counts the run's own games, not those it watched.
        if (journal::verifying() && !watch::active()) {
            noteCheckedGame(gameRunner.lastGameStats());
        }
        appState = STATE_MENU;
        showGameOver();
        watchedGameOver();
        break;
    case STATE_HIGH_SCORES:
        for (TableChoice choice = showHighScores(); choice.watchedEntry != NO_PLACE;
             choice = showHighScores()) {
            watchTableEntry(choice.watchedEntry);
        }
        appState = STATE_MENU;
        break;
    case STATE_CREDITS:
        showCredits();
        appState = STATE_MENU;
        break;
    case STATE_QUIT:
        if (watch::active()) {
            throw watch::Ended{}; // a watched run that quits has come to its end
        }
        std::exit(journal::endOfRun(EXIT_SUCCESS));
    default:
        break;
    }
    if (appState == STATE_MENU) {
        mainMenu.enter();
    }
    if (shown) {
        gameWindow::swapBuffers(gameWindow::Pacing::ByCaller);
    }
}

std::vector<char*> argumentPointers(std::vector<std::string>& args) {
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// The pictures come with their mipmap levels (the HUD's scaled first), so
// that the main thread only uploads them.
void startReadingPictures(PicturePreloader& pictures) {
    pictures.start(MENU_PICTURE_FILE, readJpegWithLevels);
    pictures.start(CHROME_TEXTURE_FILE, readJpegWithLevels);
    pictures.start(HUD_PICTURE_FILE, readTgaScaledWithLevels);
}

void startUp() {
    PicturePreloader pictures;
    startUp(pictures);
}

void startUp(PicturePreloader& pictures) {
    setUpLighting();
    appState = STATE_MENU;

    // Each picture's lines come out here, where the game used to read it.
    mainMenu.scene.loadBackgroundTexture(pictures.take(MENU_PICTURE_FILE, readJpegWithLevels));
    mainMenu.scene.loadChromeTexture(pictures.take(CHROME_TEXTURE_FILE, readJpegWithLevels));

    // The stream outlives the object: the music loops until the process ends.
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    music.play();

    smallFont.buildLists();
    largeFont.buildLists();

    gameScene = new GameScene();
    gameScene->buildFontLists();
    gameScene->loadHudImage(pictures.take(HUD_PICTURE_FILE, readTgaScaledWithLevels));

    highScores.loadOrCreate();

    // The decoded pictures and mipmap levels are freed by now; hand their pages
    // back to the system once. (Lowering malloc's mmap threshold instead would
    // make every later large allocation, such as the driver's per-frame ones,
    // map and zero fresh pages each time.)
    malloc_trim(0);
}

void reshape(int width, int height) {
    viewportWidth = width;
    viewportHeight = height;
    // Every frame clears the whole window, bars included (clearWholeWindow).
    drawPictureIn(stretchPicture ? ScreenArea{0, 0, width, height} : centredPicture(width, height));
    setSceneProjection();
}

void display() {
    const bool shown = gameWindow::isOpen();
    if (shown) {
        followWindowSize();
    }
    if (appState == STATE_MENU) {
        appState = mainMenu.update();
        if (shown && watch::showsFrame()) {
            drawMenuFrame();
        }
    } else {
        drawScreen();
    }
    // Each poll sleeps through the rest of the interval, so an idle menu wakes
    // once per frame instead of once per millisecond.
    while (frameLimiter.mustWait()) {
        Sleep(frameLimiter.msUntilRelease());
    }
}

int runZorblax(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    const std::string programName = argc > 0 ? argv[0] : "zorblax";
    if (commandLine.action == CommandLine::Action::ShowHelp) {
        std::cout << usageText(programName);
        return EXIT_SUCCESS;
    }
    if (commandLine.action == CommandLine::Action::ShowVersion) {
        std::cout << versionText();
        return EXIT_SUCCESS;
    }
    if (commandLine.action == CommandLine::Action::Reject) {
        if (commandLine.rejectReason.empty()) {
            std::cerr << programName << ": unknown option '" << commandLine.rejected << "'\n";
        } else {
            std::cerr << programName << ": " << commandLine.rejectReason << "\n";
        }
        std::cerr << usageText(programName);
        return EXIT_USAGE;
    }
    if (commandLine.checksWithoutWindow()) {
        return checkJournals(commandLine);
    }
    // Before the window opens: a verifying replay turns its frame pacing off.
    const int journalStatus = startJournal(commandLine);
    if (journalStatus != EXIT_SUCCESS) {
        return journalStatus;
    }

    checkDataFiles();
    // Decoding the pictures takes about as long as opening the window.
    PicturePreloader pictures;
    startReadingPictures(pictures);
    std::vector<std::string> glutArgs = commandLine.glutArgs;
    std::vector<char*> glutArgv = argumentPointers(glutArgs);
    gameWindow::open(static_cast<int>(glutArgs.size()), glutArgv.data());
    // --windowed wins over the settings, and leaves them as they are.
    if (!commandLine.windowed && settings::current().fullScreen) {
        gameWindow::setFullScreen(true);
    }
    gameWindow::hideCursor();
    stretchPicture = commandLine.stretch;
    gameWindow::onEachSwap(followWindowSize);

    startUp(pictures);
    if (journal::replaying() && !journal::verifying()) {
        watchOwnReplay();
    }
    gameWindow::run(display, reshape);
}

void runWithoutWindow() {
    appState = STATE_MENU;
    // Of start-up, only the table's read steers the run; the rest is drawing and sound.
    highScores.loadOrCreate();
    for (;;) {
        display();
    }
}
