// Watching kept games through the whole program: the high-score table's
// highlight over the entries with a kept game, a watched game shown, paused,
// sped up and slowed down, ended by Escape or by its own end, back on the
// table each time; entries whose kept game is missing or broken say so; the
// player's files are as they were afterwards, and the session's own journal
// verifies without the kept journals. The idle menu's demo, and the viewer's
// keys of --replay.
#include "tests/support/temp_directory.h"
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* TABLE = "data.dat";
constexpr const char* SETTINGS_IN_CONFIG = "zorblax/settings.conf";
constexpr const char* DEMO_JOURNAL = "demo.zbj";
constexpr int VERIFY_TIMEOUT_MS = 240000;

// The table's rows in the overlay's units, as the table draws them: each from
// its top, a small glyph high; the rows overlap a little, so only the middle
// of each is read.
constexpr int TABLE_ROWS = TABLE_BYTES / ENTRY_BYTES;
constexpr int FIRST_ROW_Y = 58;
constexpr int ROW_SPACING = 12;
constexpr int ROW_MIDDLE_FROM = 3;
constexpr int ROW_MIDDLE_TO = 11;
// Below the last row's glyphs, and the footer's band ("Press space to exit").
constexpr int UNDER_ROWS_Y = FIRST_ROW_Y + ROW_SPACING * TABLE_ROWS + 16;
constexpr int FOOTER_Y0 = 238;
constexpr int FOOTER_Y1 = 256;
// Far more gold pixels than rounding at a glyph's edge ever makes.
constexpr int HIGHLIGHT_PIXELS = 40;
// A watched game's line at the bottom, under the field's frame, where a game
// played or replayed shows only the still picture around the field.
constexpr int BOTTOM_LINE_Y0 = 440;
// Pixels a line of text changes there, far more than rounding does; a line
// whose speed changes from one digit to another changes fewer.
constexpr int LINE_INK = 100;
constexpr int SPEED_CHANGE_PIXELS = 30;

// What the table folder holds: entries in order of score, and the committed
// journal each entry's kept game is a copy of ("" for none). The scripted
// player names its games "bot"; the name entry's run typed "c".
struct TableRow {
    std::int32_t score;
    const char* name;
    const char* journal;
};
constexpr int BEST = 0; // four-row-clear.zbj
constexpr int ROWS = 1; // paused-game.zbj: its player changed the settings on the pause screen
constexpr int NOT_KEPT = 2;
constexpr int MISSING = 3;   // its journal is taken away once highlighted
constexpr int TRUNCATED = 4; // cut in half
constexpr int NEWER = 5;     // its format's version far ahead of this game's
constexpr int FOREIGN = 6;   // a picture under a journal's name
constexpr int SHORT = 7;     // name-entry.zbj: the shortest game with a table entry
const TableRow ROWS_OF_TABLE[TABLE_ROWS] = {
    {1000, "bot", "four-row-clear.zbj"},
    {600, "bot", "paused-game.zbj"},
    {500, "nobody", ""},
    {400, "gone", "game-to-the-top.zbj"},
    {300, "cut", "name-entry.zbj"},
    {250, "newer", "name-entry.zbj"},
    {200, "foreign", "name-entry.zbj"},
    {0, "c", "name-entry.zbj"},
    {-1, "", ""},
    {-2, "", ""},
};
// The entries the highlight moves over, top to bottom.
const std::vector<int> KEPT_ENTRIES = {BEST, ROWS, MISSING, TRUNCATED, NEWER, FOREIGN, SHORT};
// Where the format's version is in a journal's header.
constexpr std::size_t VERSION_OFFSET = 8;

// The kept journal's name, as the game names it: lower-case letters and digits
// as they are (the names here have nothing else).
std::string keptName(const TableRow& row) {
    return "journal-" + std::to_string(row.score) + "-" + row.name + ".zbj";
}

bool isGold(const Rgb& c) {
    return c.r >= 150 && c.g * 20 >= c.r * 9 && c.b * 10 <= c.g * 6 && c.r - c.b >= 90;
}

// Gold pixels in a band of the overlay's rows, across the whole picture.
int goldIn(const Screenshot& shot, int y0, int y1) {
    const PictureArea p = pictureOf(shot);
    const int top = p.y + y0 * p.height / OVERLAY_HEIGHT;
    const int bottom = p.y + y1 * p.height / OVERLAY_HEIGHT;
    int gold = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = p.x; x < p.x + p.width; ++x) {
            gold += isGold(shot.pixel(x, y)) ? 1 : 0;
        }
    }
    return gold;
}

int goldOfRow(const Screenshot& shot, int row) {
    const int top = FIRST_ROW_Y + ROW_SPACING * row;
    return goldIn(shot, top + ROW_MIDDLE_FROM, top + ROW_MIDDLE_TO);
}

// The table's entry in gold, NO_ENTRY for none; two at once are none too.
int highlightedRow(const Screenshot& shot) {
    int found = NO_ENTRY;
    for (int row = 0; row < TABLE_ROWS; ++row) {
        if (goldOfRow(shot, row) >= HIGHLIGHT_PIXELS) {
            if (found != NO_ENTRY) {
                return NO_ENTRY;
            }
            found = row;
        }
    }
    return found;
}

bool noGold(const Screenshot& shot) {
    return goldIn(shot, 0, OVERLAY_HEIGHT) == 0;
}

// The table: a text screen with a score in each of its rows, no field.
bool tableShown(const Screenshot& shot) {
    if (!textScreenShown(shot) || wallsShown(shot)) {
        return false;
    }
    for (int row = 0; row < TABLE_ROWS; ++row) {
        const int top = FIRST_ROW_Y + ROW_SPACING * row;
        if (overlayInk(shot, 500, top + ROW_MIDDLE_FROM, OVERLAY_WIDTH, top + ROW_MIDDLE_TO) == 0) {
            return false;
        }
    }
    return true;
}

// Text under the table's rows but for its footer: the one line it may say.
int inkUnderRows(const Screenshot& shot) {
    return overlayInk(shot, 0, UNDER_ROWS_Y, OVERLAY_WIDTH, FOOTER_Y0) +
           overlayInk(shot, 0, FOOTER_Y1, OVERLAY_WIDTH, OVERLAY_HEIGHT);
}

// A game's field; the menu's bright picture lights the walls' places too.
bool gameShown(const Screenshot& shot) {
    return wallsShown(shot) && !menuShown(shot);
}

bool samePicture(const Screenshot& a, const Screenshot& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = a.pixel(x, y);
            const Rgb q = b.pixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                return false;
            }
        }
    }
    return true;
}

// Pixels that differ between two pictures of the same size in a band of the
// overlay's rows.
int changeIn(const Screenshot& a, const Screenshot& b, int y0, int y1) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return a.width() * a.height();
    }
    const PictureArea p = pictureOf(a);
    int changed = 0;
    for (int y = p.y + y0 * p.height / OVERLAY_HEIGHT; y < p.y + y1 * p.height / OVERLAY_HEIGHT;
         ++y) {
        for (int x = p.x; x < p.x + p.width; ++x) {
            const Rgb c = a.pixel(x, y);
            const Rgb d = b.pixel(x, y);
            changed += std::abs(c.r - d.r) + std::abs(c.g - d.g) + std::abs(c.b - d.b) > 48 ? 1 : 0;
        }
    }
    return changed;
}

int bottomLineChange(const Screenshot& a, const Screenshot& b) {
    return changeIn(a, b, BOTTOM_LINE_Y0, OVERLAY_HEIGHT);
}

// The table's line changed: under the rows, the footer aside.
int lineUnderRowsChange(const Screenshot& a, const Screenshot& b) {
    return changeIn(a, b, UNDER_ROWS_Y, FOOTER_Y0) + changeIn(a, b, FOOTER_Y1, OVERLAY_HEIGHT);
}

// Every file under the folder, by path, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code none;
    for (const auto& entry : fs::recursive_directory_iterator(folder, none)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = readFileBytes(entry.path().string());
        }
    }
    return files;
}

// The folder's files but the game's captured output and its own journal.
std::set<std::string> playersFiles(const GameFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.' && name.rfind(LAST_RUN, 0) != 0) {
            names.insert(name);
        }
    }
    return names;
}

class WatchWindowTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Heard or not, the music makes no difference to a picture.
        writeSettings("music = off\n");
    }

    std::string settingsPath() const { return folder.file(".config") + "/" + SETTINGS_IN_CONFIG; }

    // A game as a replay without the viewer's keys shows it: no line at the
    // bottom. Taken on this test's screen before the game is started.
    void takePlainGamePicture() {
        GameFolder elsewhere;
        GameProcess replay(server.display(), elsewhere,
                           {"--replay", committedJournal("name-entry.zbj")});
        XSession own(server.display());
        ASSERT_TRUE(waitUntil(
            [&] {
                const Screenshot shot = own.grabScreen();
                if (gameShown(shot)) {
                    plainGame = shot;
                }
                return plainGame.has_value();
            },
            START_TIMEOUT_MS));
    }

    // A watched game: its field, and the line under it.
    bool watchShown(const Screenshot& shot) const {
        return plainGame && gameShown(shot) && bottomLineChange(*plainGame, shot) > LINE_INK;
    }
    void writeSettings(const std::string& text) {
        fs::create_directories(fs::path(settingsPath()).parent_path());
        std::ofstream(settingsPath(), std::ios::binary) << text;
    }

    // The table above in the folder, each kept game a copy of its committed
    // journal (the broken one cut in half).
    void keepGames() {
        std::string table;
        for (int row = 0; row < TABLE_ROWS; ++row) {
            const TableRow& r = ROWS_OF_TABLE[row];
            table += entryBytes(r.score, r.name);
            if (*r.journal == '\0') {
                continue;
            }
            std::string bytes = readFileBytes(committedJournal(r.journal));
            ASSERT_FALSE(bytes.empty()) << r.journal;
            if (row == TRUNCATED) {
                bytes.resize(bytes.size() / 2);
            } else if (row == NEWER) {
                bytes[VERSION_OFFSET] = 0x7f;
            } else if (row == FOREIGN) {
                bytes = folder.readBytes("chrome.jpg");
            }
            folder.writeBytes(keptName(r), bytes);
        }
        folder.writeBytes(TABLE, table);
    }

    void openTable() {
        chooseMenuEntry(1, tableShown);
        ASSERT_TRUE(waitForShot(tableShown));
    }

    // From no highlight or any kept entry, one step at a time to `row`: Down
    // goes down the kept entries, Up up them.
    void highlight(int row) {
        const auto placeOf = [](int entry) {
            return std::find(KEPT_ENTRIES.begin(), KEPT_ENTRIES.end(), entry) -
                   KEPT_ENTRIES.begin();
        };
        const long target = placeOf(row);
        ASSERT_LT(target, static_cast<long>(KEPT_ENTRIES.size()));
        for (std::size_t step = 0; step < 2 * KEPT_ENTRIES.size(); ++step) {
            const int now = highlightedRow(grab());
            if (now == row) {
                return;
            }
            // None yet: the first Down lights the top one.
            const long from = now == NO_ENTRY ? -1 : placeOf(now);
            ASSERT_LT(from, static_cast<long>(KEPT_ENTRIES.size())) << "highlight on " << now;
            const bool down = from < target;
            const int next = KEPT_ENTRIES[static_cast<std::size_t>(down ? from + 1 : from - 1)];
            ASSERT_TRUE(
                tapUntil(down ? "Down" : "Up", TAP_MS,
                         [&](const Screenshot& shot) { return highlightedRow(shot) == next; }))
                << "from " << now << " to " << next;
        }
        ASSERT_EQ(highlightedRow(grab()), row);
    }

    // Return on the highlighted entry until its game shows.
    void watchHighlighted() {
        ASSERT_TRUE(tapUntil("Return", TAP_MS, gameShown)) << game->standardOutput();
    }

    // Back on the table from a watch, with the highlight where it was.
    void expectBackOnTable(int row, int timeoutMs) {
        ASSERT_TRUE(waitForShot(
            [&](const Screenshot& shot) { return tableShown(shot) && highlightedRow(shot) == row; },
            timeoutMs))
            << game->standardOutput();
    }

    // Milliseconds from Return on the highlighted entry to the table again,
    // with `rights` taps of Right as soon as the game shows.
    long watchToTheEnd(int row, int rights) {
        highlight(row);
        const auto start = Clock::now();
        watchHighlighted();
        for (int i = 0; i < rights; ++i) {
            tap("Right");
        }
        expectBackOnTable(row, GAME_TIMEOUT_MS);
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    // Quits from the table, then replays the session's own journal with
    // --verify in a folder without any kept journal.
    void expectSessionVerifies() {
        ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
        quitFromMenu();
        ASSERT_TRUE(folder.exists(LAST_RUN));
        GameFolder elsewhere;
        elsewhere.writeBytes(LAST_RUN, folder.readBytes(LAST_RUN));
        GameProcess run("", elsewhere, {"--replay", LAST_RUN, "--verify"});
        ASSERT_TRUE(run.waitForExit(VERIFY_TIMEOUT_MS));
        ASSERT_TRUE(run.result().exited);
        EXPECT_EQ(run.result().status, 0) << run.standardOutput() << run.standardError();
        EXPECT_EQ(run.standardOutput().rfind(std::string(LAST_RUN) + ": as recorded, ", 0), 0u)
            << run.standardOutput();
        expectCleanStandardError(run);
    }

    std::optional<Screenshot> plainGame;
};

// Until an arrow is pressed the table is as it always was; then Down walks the
// kept games top to bottom, past the entry that has none, and Up walks back.
TEST_F(WatchWindowTest, TheHighlightMovesOverTheEntriesWithAKeptGame) {
    keepGames();
    startGame();
    openTable();
    pause(500);
    const Screenshot before = grab();
    EXPECT_TRUE(noGold(before)) << "no highlight before an arrow";
    EXPECT_EQ(highlightedRow(before), NO_ENTRY);
    for (std::size_t i = 0; i < KEPT_ENTRIES.size(); ++i) {
        SCOPED_TRACE(KEPT_ENTRIES[i]);
        const int expected = KEPT_ENTRIES[i];
        ASSERT_TRUE(tapUntil("Down", TAP_MS, [&](const Screenshot& shot) {
            return highlightedRow(shot) == expected;
        }));
    }
    for (std::size_t i = KEPT_ENTRIES.size() - 1; i-- > 0;) {
        SCOPED_TRACE(KEPT_ENTRIES[i]);
        const int expected = KEPT_ENTRIES[i];
        ASSERT_TRUE(tapUntil("Up", TAP_MS, [&](const Screenshot& shot) {
            return highlightedRow(shot) == expected;
        }));
    }
    // The highlight aside, the table is drawn as before: its other rows unchanged.
    const Screenshot after = grab();
    const PictureArea p = pictureOf(after);
    const int below =
        p.y + (FIRST_ROW_Y + ROW_SPACING * (BEST + 1) + ROW_SPACING) * p.height / OVERLAY_HEIGHT;
    EXPECT_TRUE(samePicture(before.part(0, below, before.width(), before.height() - below),
                            after.part(0, below, after.width(), after.height() - below)));
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
}

// A game watched to its end (its recorded name entry included) leads back to
// the table with the highlight where it was; at 16x it ends far sooner. The
// player's files are as they were, though the games watched saved a name and
// changed the settings on their pause screen.
TEST_F(WatchWindowTest, AWatchedGameEndsBackOnTheTableFasterAtSixteenTimes) {
    keepGames();
    const auto configBefore = filesUnder(folder.file(".config"));
    ASSERT_EQ(configBefore.size(), 1u) << "the settings file";
    const std::set<std::string> filesBefore = playersFiles(folder);
    const std::string tableBefore = folder.readBytes(TABLE);
    startGame();
    openTable();
    const long atOnce = watchToTheEnd(SHORT, 0);
    ASSERT_FALSE(HasFatalFailure());
    const long atSixteen = watchToTheEnd(SHORT, 4);
    ASSERT_FALSE(HasFatalFailure());
    // The recorded game alone lasts about 17 s; four taps take about two.
    EXPECT_GT(atOnce, 12000) << "at the recorded pace";
    EXPECT_LT(atSixteen * 3, atOnce) << "16x: " << atSixteen << " ms, 1x: " << atOnce << " ms";
    watchToTheEnd(ROWS, 4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(folder.readBytes(TABLE), tableBefore);
    EXPECT_EQ(filesUnder(folder.file(".config")), configBefore) << "the settings and the keys";
    EXPECT_EQ(playersFiles(folder), filesBefore) << "no journal kept, none removed";
    expectSessionVerifies();
    EXPECT_EQ(folder.readBytes(TABLE), tableBefore);
    EXPECT_EQ(filesUnder(folder.file(".config")), configBefore);
}

// P stops the picture and P or Space lets it go on; Right and Left change the
// speed the line shows; Escape ends the watch at once.
TEST_F(WatchWindowTest, PauseSpeedAndEscapeWhileWatching) {
    keepGames();
    const std::string tableBefore = folder.readBytes(TABLE);
    takePlainGamePicture();
    startGame();
    openTable();
    highlight(ROWS);
    watchHighlighted();
    ASSERT_TRUE(waitForShot([&](const Screenshot& shot) { return watchShown(shot); }))
        << "the field and the line under it";
    // Playing: the next brick turns from one picture to the next.
    ASSERT_TRUE(waitUntil(
        [&] {
            const Screenshot a = grab();
            pause(300);
            return previewChange(a, grab()) > 0;
        },
        SCREEN_TIMEOUT_MS));
    for (const char* resume : {"p", "space"}) {
        SCOPED_TRACE(resume);
        // Paused: two pictures a second and a half apart are the same, and
        // the line says so instead of the speed.
        const Screenshot playing = grab();
        ASSERT_TRUE(tapUntil("p", TAP_MS, [&](const Screenshot& a) {
            pause(1500);
            return samePicture(a, grab());
        }));
        EXPECT_GT(bottomLineChange(playing, grab()), SPEED_CHANGE_PIXELS);
        ASSERT_TRUE(tapUntil(resume, TAP_MS, [&](const Screenshot& a) {
            pause(300);
            return !samePicture(a, grab()) && gameShown(a);
        }));
    }
    // Each speed reads differently on the line: 2x, then back to 1x, then 1/2x.
    for (const char* key : {"Right", "Left", "Left"}) {
        SCOPED_TRACE(key);
        const Screenshot before = grab();
        ASSERT_TRUE(tapUntil(key, TAP_MS, [&](const Screenshot& shot) {
            return gameShown(shot) && bottomLineChange(before, shot) > SPEED_CHANGE_PIXELS;
        }));
    }
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, tableShown));
    expectBackOnTable(ROWS, SCREEN_TIMEOUT_MS);
    EXPECT_EQ(folder.readBytes(TABLE), tableBefore);
    expectSessionVerifies();
}

// An entry whose kept game went away since the table opened, and ones whose
// kept game is cut short, too new or no journal at all: a line under the
// table each, no game, and the table answers its keys as before.
TEST_F(WatchWindowTest, AMissingOrBrokenKeptGameIsSaidOnTheTableWhichGoesOn) {
    keepGames();
    const std::string tableBefore = folder.readBytes(TABLE);
    startGame();
    openTable();
    const int plainInk = inkUnderRows(grab());
    for (const int row : {MISSING, TRUNCATED, NEWER, FOREIGN}) {
        SCOPED_TRACE(row);
        highlight(row);
        if (row == MISSING) {
            folder.remove(keptName(ROWS_OF_TABLE[row]));
        }
        // Each says its own: the line changes from the last one.
        const Screenshot before = grab();
        ASSERT_TRUE(tapUntil("Return", TAP_MS, [&](const Screenshot& shot) {
            return tableShown(shot) && inkUnderRows(shot) > plainInk + LINE_INK &&
                   lineUnderRowsChange(before, shot) > LINE_INK;
        })) << game->standardOutput();
        // No game is shown meanwhile, and the table still takes its keys.
        EXPECT_FALSE(waitUntil([&] { return gameShown(grab()); }, 2000));
        EXPECT_EQ(highlightedRow(grab()), row);
    }
    highlight(SHORT);
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    EXPECT_EQ(folder.readBytes(TABLE), tableBefore);
    // Opened again, the table says nothing of the last time.
    openTable();
    EXPECT_LE(inkUnderRows(grab()), plainInk);
    EXPECT_TRUE(noGold(grab()));
    expectSessionVerifies();
}

// The idle menu: nothing before the wait is up; after it a game plays,
// labelled, and the menu comes back as it was; the key that ends a demo does
// nothing else; the session verifies.
class DemoWindowTest : public WatchWindowTest {
  protected:
    // Well short of the menu's thirty idle seconds, past a slow start.
    static constexpr int QUIET_MS = 24000;
    static constexpr int DEMO_TIMEOUT_MS = 60000;
    // The wait counts from the menu's last key, a moment before the test's clock.
    static constexpr auto IDLE_AT_LEAST = std::chrono::seconds(27);

    // Waits on the idle menu; true if the menu gave way to anything.
    bool demoComes(int timeoutMs) {
        return waitUntil([&] { return !menuShown(grab()); }, timeoutMs, 200);
    }

    // From the menu's last key: nothing for a while, then a demo in time.
    void expectDemoAfterTheWait() {
        ASSERT_FALSE(demoComes(QUIET_MS)) << "a demo before the menu was idle long enough";
        ASSERT_TRUE(demoComes(DEMO_TIMEOUT_MS)) << game->standardOutput();
        EXPECT_GE(Clock::now() - lastKey, IDLE_AT_LEAST);
    }

    // Just after the test's last key was let go.
    Clock::time_point lastKey = Clock::now();

    // A demo's game with its line ended by the key: the menu is back with its
    // highlight on `entry`, and for a while nothing else comes.
    void expectDemoEndedBy(const char* key, int entry) {
        ASSERT_TRUE(waitForShot([&](const Screenshot& shot) { return watchShown(shot); }))
            << "the game and its demo line";
        x->tap(key, TAP_MS);
        lastKey = Clock::now();
        ASSERT_TRUE(waitForShot(menuShown)) << key << " ends the demo";
        EXPECT_FALSE(waitUntil([&] { return !menuShown(grab()); }, 3000))
            << "the " << key << " that ended the demo was taken by the menu";
        EXPECT_EQ(highlightedEntry(grab()), entry) << "the menu as it was";
    }

    void expectVerifiesElsewhere() {
        GameFolder elsewhere;
        elsewhere.writeBytes(LAST_RUN, folder.readBytes(LAST_RUN));
        GameProcess run("", elsewhere, {"--replay", LAST_RUN, "--verify"});
        ASSERT_TRUE(run.waitForExit(VERIFY_TIMEOUT_MS));
        EXPECT_EQ(run.result().status, 0) << run.standardOutput() << run.standardError();
    }
};

// The best entry's kept game is a short one (a game left at once), the next
// one's a long one: the demo that comes back in a few seconds is the best's.
TEST_F(DemoWindowTest, AnIdleMenuPlaysTheBestKeptGameAndComesBackAsItWas) {
    folder.writeBytes(TABLE, entryBytes(1000, "bot") + entryBytes(600, "bot") +
                                 tableAllBelowZero().substr(2 * ENTRY_BYTES));
    folder.writeBytes(keptName({1000, "bot", ""}),
                      readFileBytes(committedJournal("escape-at-once.zbj")));
    folder.writeBytes(keptName({600, "bot", ""}),
                      readFileBytes(committedJournal("four-row-clear.zbj")));
    // Without the shipped demo, whatever plays comes from the table.
    folder.remove(DEMO_JOURNAL);
    const std::string tableBefore = folder.readBytes(TABLE);
    startGame();
    // Away from the first entry, where Return would start a game: the high scores.
    ASSERT_TRUE(tapUntil("Down", TAP_MS,
                         [](const Screenshot& shot) { return highlightedEntry(shot) == 1; }));
    lastKey = Clock::now();
    expectDemoAfterTheWait();
    ASSERT_FALSE(HasFatalFailure());
    // The long game alone would take 25 s.
    ASSERT_TRUE(waitForShot(menuShown, 15000)) << "the best game's demo ends by itself";
    EXPECT_EQ(highlightedEntry(grab()), 1);
    quitFromMenu();
    EXPECT_EQ(folder.readBytes(TABLE), tableBefore);
    expectVerifiesElsewhere();
}

TEST_F(DemoWindowTest, WithoutAKeptGameTheShippedDemoPlaysUntilAKeyThatDoesNothingElse) {
    ASSERT_TRUE(folder.exists(DEMO_JOURNAL)) << "a demo ships with the game's files";
    takePlainGamePicture();
    startGame();
    // On the high scores, where a Return taken by the menu would open the table.
    ASSERT_TRUE(tapUntil("Down", TAP_MS,
                         [](const Screenshot& shot) { return highlightedEntry(shot) == 1; }));
    lastKey = Clock::now();
    expectDemoAfterTheWait();
    ASSERT_FALSE(HasFatalFailure());
    expectDemoEndedBy("Return", 1);
    ASSERT_FALSE(HasFatalFailure());
    // Left alone again, it comes again; Down ends it and moves nothing.
    expectDemoAfterTheWait();
    ASSERT_FALSE(HasFatalFailure());
    expectDemoEndedBy("Down", 1);
    ASSERT_FALSE(HasFatalFailure());
    quitFromMenu();
    expectVerifiesElsewhere();
}

TEST_F(DemoWindowTest, DemoOffInTheSettingsKeepsTheMenu) {
    keepGames();
    writeSettings("music = off\ndemo = off\n");
    const std::string settingsBefore = readFileBytes(settingsPath());
    startGame();
    EXPECT_FALSE(demoComes(45000)) << "a demo though the settings say off";
    EXPECT_TRUE(menuShown(grab()));
    quitFromMenu();
    EXPECT_EQ(readFileBytes(settingsPath()), settingsBefore);
}

// Nothing to play: no kept game and no shipped demo leave the menu alone.
TEST_F(DemoWindowTest, NothingToShowKeepsTheMenu) {
    folder.remove(DEMO_JOURNAL);
    startGame();
    EXPECT_FALSE(demoComes(45000));
    quitFromMenu();
}

// --replay answers the viewer's keys: P stops its picture and brings the
// line, and four taps of Right bring its end far sooner than the recorded pace.
TEST_F(WatchWindowTest, ReplayAnswersTheWatchingKeys) {
    const std::string journal = committedJournal("name-entry.zbj");
    const auto replayMs = [&](bool faster) {
        game = std::make_unique<GameProcess>(server.display(), folder,
                                             std::vector<std::string>{"--replay", journal});
        x = std::make_unique<XSession>(server.display());
        const auto start = Clock::now();
        EXPECT_TRUE(waitForShot(gameShown, START_TIMEOUT_MS)) << game->standardOutput();
        if (faster) {
            const Screenshot beforeKeys = grab();
            EXPECT_TRUE(tapUntil("p", TAP_MS, [&](const Screenshot& a) {
                pause(1500);
                return samePicture(a, grab());
            })) << "P stops the replay's picture";
            EXPECT_GT(bottomLineChange(beforeKeys, grab()), LINE_INK)
                << "the line shows once the viewer's keys are used";
            tap("p");
            for (int i = 0; i < 4; ++i) {
                tap("Right");
            }
        }
        EXPECT_TRUE(game->waitForExit(GAME_TIMEOUT_MS));
        EXPECT_EQ(game->result().status, 0) << game->standardOutput();
        expectCleanStandardError(*game);
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    const long recorded = replayMs(false);
    const long faster = replayMs(true);
    EXPECT_GT(recorded, 12000);
    // The pause adds two seconds or so, the taps about one.
    EXPECT_LT(faster * 2, recorded) << faster << " ms against " << recorded << " ms";
}

} // namespace
