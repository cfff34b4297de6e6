// The game with missing, broken and unwritable files: the fatal ones end it
// with their console line and status, the rest leave it playable, and nothing
// ever crashes or damages the high-score table.
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Each font prints its header line as it opens the font file: the two global
// fonts before start-up, the game scene's own during it.
constexpr const char* GLOBAL_FONT_LINES = "TileFile 1 6408\nTileFile 1 6408\n";
constexpr const char* FONT_LINES = "TileFile 1 6408\nTileFile 1 6408\nTileFile 1 6408\n";

class BrokenFilesTest : public PlayerTest {
  protected:
    void expectEndedWith(int status, const std::string& output) {
        ASSERT_TRUE(game->result().exited) << "signal " << game->result().signal << "\n"
                                           << game->standardError();
        EXPECT_EQ(game->result().status, status);
        EXPECT_EQ(game->standardOutput(), output);
        expectCleanStandardError(*game);
    }

    std::string truncated(const std::string& name, double keep) {
        const std::string bytes = folder.readBytes(name);
        return bytes.substr(0, static_cast<std::size_t>(bytes.size() * keep));
    }

    std::string garbled(const std::string& name, unsigned seed) {
        std::string bytes = folder.readBytes(name);
        std::mt19937 random(seed);
        // Keep the first bytes, so the reader gets past its first checks.
        for (std::size_t i = 24; i < bytes.size(); i += 1 + random() % 97) {
            bytes[i] = static_cast<char>(random());
        }
        return bytes;
    }
};

// Every picture and the font are checked before the window opens: each one
// missing, empty or unreadable ends the game with its reader's line, a line
// naming the file and the reason, and status 1.
TEST_F(BrokenFilesTest, EachBrokenPictureOrFontEndsTheGameWithItsFileAndReason) {
    const std::string jpegLine = std::string(GLOBAL_FONT_LINES) + "Unable to load JPG File!\n";
    const std::string tgaLine =
        std::string(GLOBAL_FONT_LINES) + "Unable to load TGA File!Error, MB_OK\n";
    const std::string fontLine = "not a TileFile, exiting....\n";
    const std::function<void(const GameFolder&, const char*)> missing =
        [](const GameFolder& own, const char* file) { own.remove(file); };
    const std::function<void(const GameFolder&, const char*)> empty =
        [](const GameFolder& own, const char* file) { own.writeBytes(file, ""); };
    const std::function<void(const GameFolder&, const char*)> folderInstead =
        [](const GameFolder& own, const char* file) {
            own.remove(file);
            std::filesystem::create_directory(own.file(file));
        };
    const struct {
        const char* file;
        std::function<void(const GameFolder&, const char*)> breakIt;
        std::string output;
    } cases[] = {
        {"transFont.tle", missing, fontLine + "transFont.tle: No such file or directory\n"},
        {"transFont.tle", empty, fontLine + "transFont.tle: empty file\n"},
        {"transFont.tle", folderInstead, fontLine + "transFont.tle: Is a directory\n"},
        {"menu3.jpg", missing, jpegLine + "menu3.jpg: No such file or directory\n"},
        {"menu3.jpg", empty, jpegLine + "menu3.jpg: empty file\n"},
        {"chrome.jpg", missing, jpegLine + "chrome.jpg: No such file or directory\n"},
        {"chrome.jpg", folderInstead, jpegLine + "chrome.jpg: Is a directory\n"},
        {"redBlock.jpg", missing, jpegLine + "redBlock.jpg: No such file or directory\n"},
        {"redBlock.jpg", empty, jpegLine + "redBlock.jpg: empty file\n"},
        {"hud.tga", missing, tgaLine + "hud.tga: No such file or directory\n"},
        {"hud.tga", empty, tgaLine + "hud.tga: empty file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        GameFolder own;
        c.breakIt(own, c.file);
        GameProcess run(server.display(), own);
        ASSERT_TRUE(run.waitForExit(START_TIMEOUT_MS));
        EXPECT_TRUE(run.result().exited);
        EXPECT_EQ(run.result().status, 1);
        EXPECT_EQ(run.standardOutput(), c.output);
        expectCleanStandardError(run);
    }
}

// Each sound file the game cannot load is named once, with the reason, and the
// game plays on without it.
TEST_F(BrokenFilesTest, MissingOrBrokenSoundsAreNamedOnceAndLeaveAPlayableGame) {
    std::string said;
    // In the order the game loads them: the effects before start-up, the music in it.
    for (const char* sound : {"lineRemoved.wav", "4_linesRemoved.wav", "boardDied.wav",
                              "brickRotate.wav", "brickDie.wav", "brickFall.wav", "menu.wav"}) {
        folder.remove(sound);
        said += std::string("Playing without ") + sound + ": No such file or directory\n";
    }
    folder.writeBytes("select.wav", "");
    said += "Playing without select.wav: empty file\n";
    folder.remove("jazzy.mp3");
    startGame();
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown)); // GAME OVER
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
    EXPECT_EQ(game->standardOutput(), said + GLOBAL_FONT_LINES +
                                          "Playing without jazzy.mp3: No such file or directory\n" +
                                          "TileFile 1 6408\nthank you for playing!\n");
}

TEST_F(BrokenFilesTest, CorruptJpegEndsWithStatusOneNamingTheFile) {
    std::string corrupt = folder.readBytes("menu3.jpg").substr(0, 2); // a JPEG's start marker
    corrupt += std::string(4000, '\x5A');
    folder.writeBytes("menu3.jpg", corrupt);
    runUntilExit();
    ASSERT_TRUE(game->result().exited);
    EXPECT_EQ(game->result().status, 1);
    EXPECT_EQ(game->standardOutput(), GLOBAL_FONT_LINES);
    EXPECT_EQ(game->standardError().rfind("menu3.jpg: ", 0), 0u)
        << "the JPEG library says why, after the file's name: " << game->standardError();
    expectCleanStandardError(*game);
}

// Truncated or garbled pictures and fonts never crash: the game ends with
// status 1 or, where the damage misses what it reads, goes on.
TEST_F(BrokenFilesTest, TruncatedAndGarbledTgaAndFontNeverCrash) {
    for (const char* file : {"hud.tga", "transFont.tle"}) {
        const std::vector<std::pair<std::string, std::string>> variants = {
            {"empty", ""},
            {"header only", truncated(file, 0.0) + folder.readBytes(file).substr(0, 18)},
            {"cut at a third", truncated(file, 1.0 / 3.0)},
            {"cut near the end", truncated(file, 0.97)},
            {"garbled", garbled(file, 1)},
            {"garbled again", garbled(file, 2)},
        };
        for (const auto& [label, bytes] : variants) {
            SCOPED_TRACE(std::string(file) + ", " + label);
            GameFolder own;
            own.writeBytes(file, bytes);
            GameProcess run(server.display(), own);
            const bool ended = run.waitForExit(8000);
            if (ended) {
                EXPECT_TRUE(run.result().exited) << "signal " << run.result().signal;
                EXPECT_EQ(run.result().status, 1);
                const std::string output = run.standardOutput();
                EXPECT_NE(output.find(std::string("\n") + file + ": "), std::string::npos)
                    << "a line names the file: " << output;
            }
            expectCleanStandardError(run);
        }
    }
}

TEST_F(BrokenFilesTest, UnwritableTableLeavesTheGamePlayableAndTheOldFileWhole) {
    const std::string primed = tableAllBelowZero();
    folder.writeBytes("data.dat", primed);
    // Root ignores permissions; a directory where the save's lock file must go
    // makes the save fail for anyone.
    std::filesystem::create_directory(folder.file("data.dat.lock"));
    startGame();
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, nameEntryShown)); // 0 beats every stored score
    pause(300);
    ASSERT_TRUE(tapUntil("Return", TAP_MS, menuShown));
    EXPECT_EQ(folder.readBytes("data.dat"), primed);
    // The table in memory has the entry: the score screen shows a name in row 1.
    chooseMenuEntry(1, textScreenShown);
    EXPECT_GT(overlayInk(x->grabScreen(), 25, 58, 25 + 14, 70), 10);
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    // And the game goes on.
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, nameEntryShown));
    pause(300);
    ASSERT_TRUE(tapUntil("Return", TAP_MS, menuShown));
    quitFromMenu();
    EXPECT_EQ(folder.readBytes("data.dat"), primed);
    // Each failed save says so, naming the file and the reason.
    const std::string line = "Unable to save data.dat: data.dat.lock: Is a directory\n";
    EXPECT_EQ(game->standardOutput(), std::string(FONT_LINES) + "thank you for playing!\n" + line +
                                          "thank you for playing!\n" + line);
}

// Killed at any moment around a save, the game leaves either the old table or
// the new one, never an empty or partial file.
TEST_F(BrokenFilesTest, KillAtAnyMomentNeverDamagesTheTable) {
    const std::string primed = tableAllBelowZero();
    std::mt19937 random(7);
    int sawNew = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        folder.writeBytes("data.dat", primed);
        startGame();
        chooseMenuEntry(0, wallsShown);
        ASSERT_TRUE(tapUntil("Escape", TAP_MS, nameEntryShown));
        pause(300);
        x->press("Return");
        pause(static_cast<int>(random() % 400));
        game->kill(SIGKILL);
        x->release("Return");
        ASSERT_TRUE(game->waitForExit(SCREEN_TIMEOUT_MS));
        EXPECT_TRUE(game->result().signalled);
        const std::string table = folder.readBytes("data.dat");
        ASSERT_EQ(table.size(), static_cast<std::size_t>(TABLE_BYTES));
        if (table != primed) {
            EXPECT_EQ(table.substr(ENTRY_BYTES), primed.substr(0, TABLE_BYTES - ENTRY_BYTES))
                << "the old entries moved down one";
            EXPECT_EQ(table.substr(0, NAME_OFFSET), std::string(NAME_OFFSET, '\0'))
                << "the new entry scored 0";
            ++sawNew;
        }
        // Whatever was left, the next start reads it.
        folder.remove("data.dat.tmp");
    }
    RecordProperty("rounds that saved before the kill", sawNew);
}

} // namespace
