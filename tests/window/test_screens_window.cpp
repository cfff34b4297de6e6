// The high-score file and the screens around a game, in the real program: keys
// through XTEST, checked on the screen, in "data.dat" and in the exit status.
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int NAME_LENGTH = 15; // as the name entry writes it
constexpr int SMALL_ADVANCE = 14;

struct Area {
    int x0;
    int y0;
    int x1;
    int y1;
};

bool lit(const Screenshot& shot, const Area& a) {
    return shot.litPixels(a.x0, a.y0, a.x1, a.y1) > 0;
}
bool dark(const Screenshot& shot, const Area& a) {
    return !lit(shot, a);
}

// Screens by what only they show, in overlay units.
const Area GAME_OVER_TITLE{0, 0, 126, 14};
const Area BETTER_LUCK{0, 240, 630, 270};
const Area GAME_OVER_EMPTY_MIDDLE{0, 40, 640, 238};
const Area NAME_ENTRY_TITLE{180, 0, 420, 30};
const Area NAME_ENTRY_PROMPT{0, 120, 450, 150};
const Area NAME_ENTRY_EMPTY_BOTTOM{0, 250, 640, 480};
const Area TABLE_TITLE{180, 0, 450, 30};
const Area TABLE_FOOTER{0, 240, 266, 254};
const Area TABLE_EMPTY_BOTTOM{0, 256, 640, 480};
const Area FIRST_ROW_NAME{25, 58, 235, 70};
const Area SECOND_ROW_NAME{25, 72, 249, 82};
const Area CREDITS_TITLE{180, 0, 450, 30};
const Area CREDITS_LAST_LINE{0, 440, 300, 454};
const Area CREDITS_GAP{0, 216, 640, 278};

class ScreensWindowTest : public PlayerTest {
  protected:
    // The screen is the size of the overlay, so overlay units are pixels.
    ScreensWindowTest() : PlayerTest(OVERLAY_WIDTH, OVERLAY_HEIGHT) {}

    // For keys that the next screen ignores: holds the key until that screen
    // shows, however slowly a busy machine gets there.
    bool holdUntil(const char* key, const ScreenCheck& shows) {
        x->press(key);
        const bool shown = waitForShot(shows);
        x->release(key);
        return shown;
    }

    static bool showsGameOver(const Screenshot& shot) {
        return lit(shot, GAME_OVER_TITLE) && lit(shot, BETTER_LUCK) &&
               dark(shot, GAME_OVER_EMPTY_MIDDLE);
    }

    static bool showsNameEntry(const Screenshot& shot) {
        return lit(shot, NAME_ENTRY_TITLE) && lit(shot, NAME_ENTRY_PROMPT) &&
               dark(shot, NAME_ENTRY_EMPTY_BOTTOM);
    }

    static bool showsTable(const Screenshot& shot) {
        return lit(shot, TABLE_TITLE) && lit(shot, TABLE_FOOTER) && dark(shot, TABLE_EMPTY_BOTTOM);
    }

    // The menu starts on its first entry, "play". Escape, held from before the
    // game, ends it in its first step; one tap of Return cannot reach the name
    // entry that may follow.
    bool playAndEscape(const ScreenCheck& endScreen) {
        x->press("Escape");
        tap("Return");
        const bool shown = waitForShot(endScreen);
        x->release("Escape");
        return shown;
    }
};

// A table that cannot be created is said, with the reason, and the game plays
// the built-in table in memory without leaving an empty or partial file.
TEST_F(ScreensWindowTest, NoWayToCreateTheFileIsSaidAndTheDefaultTableIsPlayed) {
    // Root ignores permissions; a folder where the lock file must go stops any save.
    std::filesystem::create_directory(folder.file("data.dat.lock"));
    startGame();
    EXPECT_TRUE(outputHas("Error making new data file..!!\n"
                          "Unable to save data.dat: data.dat.lock: Is a directory\n"))
        << game->standardOutput();
    EXPECT_FALSE(folder.exists("data.dat"));
    // The table screen shows the built-in table: a name in the first row.
    chooseMenuEntry(1, textScreenShown);
    EXPECT_GT(overlayInk(x->grabScreen(), 25, 58, 25 + 14, 70), 10);
    ASSERT_TRUE(holdUntil("space", menuShown));
    quitFromMenu();
    EXPECT_FALSE(folder.exists("data.dat"));
}

TEST_F(ScreensWindowTest, GameEndedWithEscapeShowsGameOverUntilSpace) {
    startGame();
    const std::string table = folder.readBytes("data.dat");
    ASSERT_TRUE(playAndEscape(showsGameOver)) << game->standardOutput();
    EXPECT_TRUE(outputHas("thank you for playing!\n"));

    ASSERT_TRUE(holdUntil("space", menuShown));
    EXPECT_EQ(folder.readBytes("data.dat"), table) << "a score that enters nowhere saves nothing";
    EXPECT_TRUE(game->running());
}

TEST_F(ScreensWindowTest, ScoreAboveTheTableIsNamedAndShownInTheTable) {
    // Every entry below zero, so even a game scoring 0 takes the first place.
    const std::string belowZero = tableAllBelowZero();
    folder.writeBytes("data.dat", belowZero);
    startGame();
    ASSERT_TRUE(playAndEscape(showsNameEntry)) << game->standardOutput();

    // Exactly which letters a real tap gives depends on the machine keeping up;
    // the editing rules themselves are checked against a fake clock elsewhere.
    for (const char* key : {"Up", "Right", "Up", "Up", "Right", "Down"}) {
        tap(key);
    }
    ASSERT_TRUE(tapUntil("Return", TAP_MS, menuShown)) << "the name entry did not take Return";

    const std::string saved = folder.readBytes("data.dat");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(TABLE_BYTES));
    const std::string name = saved.substr(NAME_OFFSET, NAME_LENGTH);
    EXPECT_EQ(saved.substr(0, NAME_OFFSET + NAME_LENGTH + 1), entryBytes(0, name));
    EXPECT_NE(name, "a" + std::string(NAME_LENGTH - 1, ' ')) << "the arrows changed the name";
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz{ "), std::string::npos) << name;
    EXPECT_EQ(saved.substr(ENTRY_BYTES), belowZero.substr(0, TABLE_BYTES - ENTRY_BYTES))
        << "the old entries moved down one place";

    Screenshot shot = x->grabScreen();
    ASSERT_NO_FATAL_FAILURE(chooseMenuEntry(1, [&shot](const Screenshot& now) {
        shot = now;
        return showsTable(now);
    }));
    // The first row shows the saved name: a glyph for each letter, gaps for the rest.
    for (int i = 0; i < NAME_LENGTH; ++i) {
        const int left = FIRST_ROW_NAME.x0 + i * SMALL_ADVANCE;
        const Area cell{left + 1, FIRST_ROW_NAME.y0, left + SMALL_ADVANCE - 1, FIRST_ROW_NAME.y1};
        const bool letter = name[i] >= 'a' && name[i] <= 'z';
        EXPECT_EQ(lit(shot, cell), letter) << "character " << i << " of \"" << name << "\"";
    }
    EXPECT_TRUE(dark(shot, SECOND_ROW_NAME)) << "the other rows have no names";

    ASSERT_TRUE(holdUntil("space", menuShown));
}

TEST_F(ScreensWindowTest, CreditsShowTheirLinesAndLeaveWithSpace) {
    startGame();
    ASSERT_NO_FATAL_FAILURE(chooseMenuEntry(2, [](const Screenshot& shot) {
        return lit(shot, CREDITS_TITLE) && lit(shot, CREDITS_LAST_LINE) && dark(shot, CREDITS_GAP);
    }));
    ASSERT_TRUE(holdUntil("space", menuShown));
}

} // namespace
