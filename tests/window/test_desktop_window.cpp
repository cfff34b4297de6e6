// The game among the other windows of a desktop: keys count only while its
// window has the keyboard focus, its 4:3 picture keeps its shape on a wide
// screen, and a window resized during a game is followed at once.
#include "tests/window/player_test.h"

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int WIDE_SCREEN_WIDTH = 1920;
constexpr int WIDE_SCREEN_HEIGHT = 1080;
// Long enough for many frames to have seen a key that was going to count.
constexpr int IGNORED_KEYS_SETTLE_MS = 1000;

// A replay checked with --verify runs as fast as it draws, but on a busy machine still slowly.
constexpr int VERIFY_TIMEOUT_MS = 240000;

class DesktopWindowTest : public PlayerTest {
  protected:
    WindowInfo gameWindow() {
        const std::optional<WindowInfo> window = x->findWindow("Zorblax");
        EXPECT_TRUE(window.has_value());
        return window.value_or(WindowInfo{});
    }

    // The run that just ended left its journal finished as a quit does: under
    // its own name, and played back to its end by --verify.
    void expectJournalFinished() {
        EXPECT_FALSE(folder.exists("last-run.zbj.part"));
        ASSERT_TRUE(folder.exists("last-run.zbj"));
        GameProcess replay(server.display(), folder,
                           {"--windowed", "--replay", "last-run.zbj", "--verify"});
        ASSERT_TRUE(replay.waitForExit(VERIFY_TIMEOUT_MS)) << "the replay is still running";
        const std::vector<std::string> lines = consoleLines(replay.standardOutput());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("last-run.zbj: as recorded, ", 0), 0u) << lines.back();
        EXPECT_TRUE(replay.result().exited) << "signal " << replay.result().signal;
        EXPECT_EQ(replay.result().status, 0);
    }
};

// Typed into the menu, these keys would move the highlight and choose an entry;
// from the first entry, they quit.
constexpr const char* QUIT_KEYS[] = {"Down", "Down", "Down", "Return"};

TEST_F(DesktopWindowTest, KeysCountOnlyWhileTheGameWindowHasTheFocus) {
    startGame({"--windowed"});
    const WindowInfo game640 = gameWindow();
    ASSERT_EQ(game640.width, 640);
    // Another program's window beside the game's, clear of it.
    const unsigned long other = x->openWindow(700, 500, 200, 150);

    struct Case {
        const char* focusElsewhere;
        std::function<void()> takeFocusAway;
        std::function<void()> giveFocusBack;
    };
    const Case cases[] = {
        {"the other window focused", [&] { x->focus(other); }, [&] { x->focus(game640.id); }},
        {"focus following the pointer, pointer outside the game",
         [&] {
             x->focusFollowsPointer();
             x->movePointer(800, 600);
         },
         [&] { x->movePointer(320, 240); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focusElsewhere);
        int from = NO_ENTRY;
        ASSERT_TRUE(waitForShot([&](const Screenshot& shot) {
            from = highlightedEntry(shot);
            return from != NO_ENTRY;
        }));
        c.takeFocusAway();
        for (const char* key : QUIT_KEYS) {
            tap(key);
        }
        pause(IGNORED_KEYS_SETTLE_MS);
        ASSERT_TRUE(game->running()) << game->standardOutput();
        EXPECT_EQ(highlightedEntry(grab()), from);

        // Back in the game's window the same keys work at once.
        c.giveFocusBack();
        ASSERT_TRUE(tapUntil("Down", TAP_MS, [&](const Screenshot& shot) {
            return highlightedEntry(shot) == (from + 1) % 4;
        }));
    }
    quitFromMenu();
}

TEST_F(DesktopWindowTest, WindowResizedDuringAGameShowsTheNextFramesAtItsSize) {
    startGame({"--windowed"});
    chooseMenuEntry(0, wallsShown);
    // Wider than 4:3: the picture is 768 x 576, between bars 128 pixels wide.
    x->resizeWindow(gameWindow().id, 1024, 576);
    EXPECT_TRUE(waitForShot([](const Screenshot& shot) {
        return shot.width() == 1024 && shot.height() == 576 && wallsShown(shot) && barsBlack(shot);
    }));
    EXPECT_FALSE(outputHas("thank you for playing!")) << "the game should still be on";
    EXPECT_TRUE(game->running());
}

constexpr int CLOSE_TIMEOUT_MS = 20000;

// The window manager's close button ends the game at once from any screen,
// blocking ones included, with status 0; a name being typed is not stored,
// and the run's journal is finished.
TEST_F(DesktopWindowTest, CloseButtonEndsTheGameOnEveryScreen) {
    const std::string primed = tableAllBelowZero();
    struct Case {
        const char* screen;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"a game", [&] { chooseMenuEntry(0, wallsShown); }},
        {"the score table", [&] { chooseMenuEntry(1, textScreenShown); }},
        {"the name entry",
         [&] {
             chooseMenuEntry(0, wallsShown);
             ASSERT_TRUE(tapUntil("Escape", TAP_MS, nameEntryShown)); // 0 beats every entry
             tap("Up");                                               // a letter typed
         }},
        {"the credits", [&] { chooseMenuEntry(2, textScreenShown); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        folder.writeBytes("data.dat", primed);
        startGame();
        c.reach();
        ASSERT_TRUE(game->running());
        x->askToClose(gameWindow().id);
        ASSERT_TRUE(game->waitForExit(CLOSE_TIMEOUT_MS)) << "the close button was ignored";
        EXPECT_TRUE(game->result().exited) << "signal " << game->result().signal;
        EXPECT_EQ(game->result().status, 0);
        expectCleanStandardError(*game);
        EXPECT_EQ(folder.readBytes("data.dat"), primed) << "nothing is stored on the way out";
        expectJournalFinished();
    }
}

// A window destroyed from outside or a lost X connection is said in one line,
// also on a still screen, which asks the server nothing about its window
// between the frames it draws; the run's journal is finished all the same.
TEST_F(DesktopWindowTest, WindowDestroyedOrConnectionLostEndsWithOneLineAndStatusOne) {
    struct Case {
        const char* what;
        std::function<void(unsigned long)> loseWindow;
        const char* lineStart;
    };
    const Case cases[] = {
        {"window destroyed from outside", [&](unsigned long id) { x->destroyWindow(id); },
         "The game's window is gone (X error: "},
        {"connection killed", [&](unsigned long id) { x->killClientOf(id); },
         "Lost the connection to the X display "},
    };
    struct Place {
        const char* where;
        std::function<void()> reach;
    };
    const Place places[] = {
        {", in the menu", [] {}},
        {", in a game", [&] { chooseMenuEntry(0, wallsShown); }},
        {", on the credits", [&] { chooseMenuEntry(2, textScreenShown); }},
    };
    for (const Case& c : cases) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(c.what) + place.where);
            startGame();
            place.reach();
            c.loseWindow(gameWindow().id);
            ASSERT_TRUE(game->waitForExit(CLOSE_TIMEOUT_MS)) << "still running";
            EXPECT_TRUE(game->result().exited) << "signal " << game->result().signal;
            EXPECT_EQ(game->result().status, 1);
            const std::vector<std::string> lines = consoleLines(game->standardOutput());
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind(c.lineStart, 0), 0u) << lines.back();
            EXPECT_EQ(game->standardError().find("X Error"), std::string::npos)
                << "no raw Xlib dump: " << game->standardError();
            expectCleanStandardError(*game);
            expectJournalFinished();
        }
    }
}

// GLUT's -display puts the window on a display; the keys must come from there,
// with DISPLAY unset or naming another server.
TEST_F(DesktopWindowTest, KeysComeFromTheDisplayTheWindowIsOn) {
    XvfbServer other{640, 480};
    ASSERT_TRUE(other.running());
    for (const std::string& displayVariable : {std::string(), other.display()}) {
        SCOPED_TRACE(displayVariable.empty() ? "DISPLAY unset" : "DISPLAY names another server");
        game = std::make_unique<GameProcess>(
            displayVariable, folder, std::vector<std::string>{"-display", server.display()});
        x = std::make_unique<XSession>(server.display());
        ASSERT_TRUE(waitForShot(menuShown, START_TIMEOUT_MS))
            << "no menu; stdout: " << game->standardOutput()
            << " stderr: " << game->standardError();
        if (!displayVariable.empty()) {
            // A key on the other server is nothing to the game.
            XSession elsewhere(other.display());
            elsewhere.tap("Down");
            pause(IGNORED_KEYS_SETTLE_MS);
            ASSERT_TRUE(game->running()) << game->standardOutput() << game->standardError();
        }
        chooseMenuEntry(0, wallsShown);
        ASSERT_TRUE(tapUntil("Escape", TAP_MS, [](const Screenshot& shot) {
            return textScreenShown(shot) || nameEntryShown(shot);
        }));
        game->kill(SIGTERM);
        ASSERT_TRUE(game->waitForExit(CLOSE_TIMEOUT_MS));
    }
}

class WideScreenTest : public PlayerTest {
  protected:
    WideScreenTest() : PlayerTest(WIDE_SCREEN_WIDTH, WIDE_SCREEN_HEIGHT) {}
};

TEST_F(WideScreenTest, FullScreenKeepsTheFourThreePictureBetweenBlackBars) {
    startGame();
    const PictureArea picture = pictureOf(grab());
    ASSERT_EQ(picture.x, 240);
    ASSERT_EQ(picture.width, 1440);
    EXPECT_TRUE(barsBlack(grab()));
    chooseMenuEntry(0, wallsShown);
    EXPECT_TRUE(waitForShot([](const Screenshot& shot) { return barsBlack(shot); }));
}

TEST_F(WideScreenTest, StretchFillsTheWholeScreen) {
    startGame({"--stretch"});
    // The menu picture reaches out to where the bars would be, on both sides
    // (its own black frame runs along the very edges).
    const Screenshot menu = grab();
    const int band = WIDE_SCREEN_WIDTH / 20;
    const int top = WIDE_SCREEN_HEIGHT / 4;
    const int bottom = WIDE_SCREEN_HEIGHT * 3 / 4;
    const int half = (band / 2) * (bottom - top) / 2;
    EXPECT_GT(menu.litPixels(band / 2, top, band, bottom), half);
    EXPECT_GT(menu.litPixels(WIDE_SCREEN_WIDTH - band, top, WIDE_SCREEN_WIDTH - band / 2, bottom),
              half);
    // The first entry is highlighted at start: Return plays, and the walls
    // stand where the projection puts them over the whole screen.
    const PictureArea wholeScreen{0, 0, WIDE_SCREEN_WIDTH, WIDE_SCREEN_HEIGHT};
    EXPECT_TRUE(tapUntil("Return", TAP_MS,
                         [&](const Screenshot& shot) { return wallsShownIn(shot, wholeScreen); }));
}

} // namespace
