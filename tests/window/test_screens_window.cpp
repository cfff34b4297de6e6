// The high-score file and the screens around a game, in the real program: keys
// through XTEST, checked on the screen, in "data.dat" and in the exit status.
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// The screen is the size of the overlay, so overlay units are pixels.
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int START_TIMEOUT_MS = 30000;
constexpr int SCREEN_TIMEOUT_MS = 15000;
// Shorter than the 133 ms key guards of the menu and the name entry, so a tap is
// taken at most once; the pause after it lets the guard pass before the next.
constexpr int TAP_MS = 100;
constexpr int PAUSE_AFTER_TAP_MS = 250;
// A tap that changed nothing by then is taken as missed and repeated.
constexpr int TAP_RETRY_MS = 3000;

constexpr int TABLE_BYTES = 200;
constexpr int ENTRY_BYTES = 20;
constexpr int NAME_BYTES = 16;
constexpr int NAME_OFFSET = 4;
constexpr int NAME_LENGTH = 15; // as the name entry writes it
constexpr int SMALL_ADVANCE = 14;

std::string entryBytes(std::int32_t score, const std::string& name) {
    const auto value = static_cast<std::uint32_t>(score);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    std::string field = name;
    field.resize(NAME_BYTES, '\0');
    return bytes + field;
}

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
const Area SCREEN_LOWER_HALF{0, 280, 640, 480};

class ScreensWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(x.connected());
        folder.remove("data.dat");
    }

    void start() {
        game = std::make_unique<GameProcess>(server.display(), folder);
        ASSERT_TRUE(
            waitUntil([this] { return x.findWindow("Zorblax").has_value(); }, START_TIMEOUT_MS))
            << game->standardOutput() << game->standardError();
        ASSERT_TRUE(waitForScreen(showsMenu)) << "no menu";
    }

    void tap(const std::string& key) {
        x.tap(key, TAP_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(PAUSE_AFTER_TAP_MS - TAP_MS));
    }

    bool waitForScreen(const std::function<bool(const Screenshot&)>& shows,
                       int timeoutMs = SCREEN_TIMEOUT_MS) {
        return waitUntil([&] { return shows(x.grabScreen()); }, timeoutMs);
    }

    // For keys that the next screen ignores: holds the key until that screen
    // shows, however slowly a busy machine gets there.
    bool holdUntil(const std::string& key, const std::function<bool(const Screenshot&)>& shows) {
        x.press(key);
        const bool shown = waitForScreen(shows);
        x.release(key);
        return shown;
    }

    // For keys that the next screen reads: taps again while nothing has changed.
    bool tapUntil(const std::string& key, const std::function<bool(const Screenshot&)>& shows) {
        for (int waited = 0; waited < SCREEN_TIMEOUT_MS; waited += TAP_RETRY_MS) {
            tap(key);
            if (waitForScreen(shows, TAP_RETRY_MS)) {
                return true;
            }
        }
        return false;
    }

    // The menu's picture fills the window; the text screens leave their lower
    // half black but for a line or two.
    static bool showsMenu(const Screenshot& shot) {
        const int half = (SCREEN_LOWER_HALF.x1 - SCREEN_LOWER_HALF.x0) *
                         (SCREEN_LOWER_HALF.y1 - SCREEN_LOWER_HALF.y0) / 2;
        return shot.litPixels(SCREEN_LOWER_HALF.x0, SCREEN_LOWER_HALF.y0, SCREEN_LOWER_HALF.x1,
                              SCREEN_LOWER_HALF.y1) > half;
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
    bool playAndEscape(const std::function<bool(const Screenshot&)>& endScreen) {
        x.press("Escape");
        tap("Return");
        const bool shown = waitForScreen(endScreen);
        x.release("Escape");
        return shown;
    }

    XvfbServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    XSession x{server.display()};
    GameFolder folder;
    std::unique_ptr<GameProcess> game;
};

TEST_F(ScreensWindowTest, FirstStartWritesTheDefaultTable) {
    start();
    const std::string expected =
        entryBytes(500, "Code By quorlip") + entryBytes(500, "gfx by brumox  ") +
        entryBytes(500, "snds by fleevo") + entryBytes(500, "plundak, quorlip") +
        entryBytes(400, "this game beats") + entryBytes(400, "your saturday  ") +
        entryBytes(400, "moviestar by a ") + entryBytes(400, "   longshoot   ") +
        entryBytes(400, "aaaaaaaaaaaaaaa") + entryBytes(100, "yeah           ");
    EXPECT_EQ(folder.readBytes("data.dat"), expected);
    EXPECT_TRUE(game->running());
}

TEST_F(ScreensWindowTest, NoWayToCreateTheFileEndsTheProgramWithItsMessage) {
    std::filesystem::create_symlink("missing/data.dat", folder.file("data.dat"));
    GameProcess failing(server.display(), folder);
    ASSERT_TRUE(failing.waitForExit(START_TIMEOUT_MS));
    EXPECT_TRUE(failing.result().exited);
    EXPECT_EQ(failing.result().status, 0);
    const std::string out = failing.standardOutput();
    const std::string message = "Error making new data file..!!\n";
    ASSERT_GE(out.size(), message.size()) << out;
    EXPECT_EQ(out.substr(out.size() - message.size()), message) << "the message is the last line";
}

TEST_F(ScreensWindowTest, GameEndedWithEscapeShowsGameOverUntilSpace) {
    start();
    const std::string table = folder.readBytes("data.dat");
    ASSERT_TRUE(playAndEscape(showsGameOver)) << game->standardOutput();
    EXPECT_NE(game->standardOutput().find("thank you for playing!\n"), std::string::npos);

    ASSERT_TRUE(holdUntil("space", showsMenu));
    EXPECT_EQ(folder.readBytes("data.dat"), table) << "a score that enters nowhere saves nothing";
    EXPECT_TRUE(game->running());
}

TEST_F(ScreensWindowTest, ScoreAboveTheTableIsNamedAndShownInTheTable) {
    // Every entry below zero, so even a game scoring 0 takes the first place.
    std::string belowZero;
    for (int i = 0; i < TABLE_BYTES / ENTRY_BYTES; ++i) {
        belowZero += entryBytes(-1 - i, "");
    }
    folder.writeBytes("data.dat", belowZero);
    start();
    ASSERT_TRUE(playAndEscape(showsNameEntry)) << game->standardOutput();

    // Exactly which letters a real tap gives depends on the machine keeping up;
    // the editing rules themselves are checked against a fake clock elsewhere.
    for (const char* key : {"Up", "Right", "Up", "Up", "Right", "Down"}) {
        tap(key);
    }
    ASSERT_TRUE(tapUntil("Return", showsMenu)) << "the name entry did not take Return";

    const std::string saved = folder.readBytes("data.dat");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(TABLE_BYTES));
    const std::string name = saved.substr(NAME_OFFSET, NAME_LENGTH);
    EXPECT_EQ(saved.substr(0, NAME_OFFSET + NAME_LENGTH + 1), entryBytes(0, name));
    EXPECT_NE(name, "a" + std::string(NAME_LENGTH - 1, ' ')) << "the arrows changed the name";
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz{ "), std::string::npos) << name;
    EXPECT_EQ(saved.substr(ENTRY_BYTES), belowZero.substr(0, TABLE_BYTES - ENTRY_BYTES))
        << "the old entries moved down one place";

    tap("Down");
    Screenshot shot = x.grabScreen();
    ASSERT_TRUE(tapUntil("Return", [&shot](const Screenshot& now) {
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

    ASSERT_TRUE(holdUntil("space", showsMenu));
}

TEST_F(ScreensWindowTest, CreditsShowTheirLinesAndLeaveWithSpace) {
    start();
    tap("Down");
    tap("Down");
    ASSERT_TRUE(tapUntil("Return", [](const Screenshot& shot) {
        return lit(shot, CREDITS_TITLE) && lit(shot, CREDITS_LAST_LINE) && dark(shot, CREDITS_GAP);
    }));
    ASSERT_TRUE(holdUntil("space", showsMenu));
}

} // namespace
