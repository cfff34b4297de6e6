// The game with missing, broken and unwritable files: the fatal ones end it
// with their console line and status, the rest leave it playable, and nothing
// ever crashes or damages the high-score table.
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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

// Files read at start-up: each one missing ends the game before its menu, with
// the reader's line and status 0.
TEST_F(BrokenFilesTest, EachMissingStartUpFileEndsTheGameWithItsLine) {
    const struct {
        const char* file;
        std::string output;
    } cases[] = {
        {"transFont.tle", "not a TileFile, exiting....\n"},
        {"menu3.jpg", std::string(GLOBAL_FONT_LINES) + "Unable to load JPG File!\n"},
        {"chrome.jpg", std::string(GLOBAL_FONT_LINES) + "Unable to load JPG File!\n"},
        {"hud.tga", std::string(FONT_LINES) + "Unable to load TGA File!Error, MB_OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        GameFolder own;
        own.remove(c.file);
        GameProcess run(server.display(), own);
        ASSERT_TRUE(run.waitForExit(START_TIMEOUT_MS));
        EXPECT_TRUE(run.result().exited);
        EXPECT_EQ(run.result().status, 0);
        EXPECT_EQ(run.standardOutput(), c.output);
    }
}

TEST_F(BrokenFilesTest, MissingBlockPictureEndsTheGameWhenAGameStarts) {
    folder.remove("redBlock.jpg");
    startGame();
    chooseMenuEntry(0, [](const Screenshot&) { return true; });
    ASSERT_TRUE(game->waitForExit(SCREEN_TIMEOUT_MS));
    expectEndedWith(0, std::string(FONT_LINES) + "Unable to load JPG File!\n");
}

TEST_F(BrokenFilesTest, MissingSoundsLeaveASilentPlayableGame) {
    for (const char* sound :
         {"jazzy.mp3", "lineRemoved.wav", "4_linesRemoved.wav", "boardDied.wav", "brickRotate.wav",
          "brickDie.wav", "brickFall.wav", "menu.wav", "select.wav"}) {
        folder.remove(sound);
    }
    startGame();
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown)); // GAME OVER
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
    EXPECT_EQ(game->standardOutput(), std::string(FONT_LINES) + "thank you for playing!\n");
}

TEST_F(BrokenFilesTest, CorruptJpegEndsWithStatusOne) {
    std::string corrupt = folder.readBytes("menu3.jpg").substr(0, 2); // a JPEG's start marker
    corrupt += std::string(4000, '\x5A');
    folder.writeBytes("menu3.jpg", corrupt);
    runUntilExit();
    ASSERT_TRUE(game->result().exited);
    EXPECT_EQ(game->result().status, 1);
    EXPECT_EQ(game->standardOutput(), GLOBAL_FONT_LINES);
    EXPECT_FALSE(game->standardError().empty()) << "the JPEG library says why";
    expectCleanStandardError(*game);
}

// Truncated or garbled pictures and fonts never crash: the game ends with
// status 0 or, where the damage misses what it reads, goes on.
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
                EXPECT_EQ(run.result().status, 0);
            }
            expectCleanStandardError(run);
        }
    }
}

TEST_F(BrokenFilesTest, UnwritableTableLeavesTheGamePlayableAndTheOldFileWhole) {
    const std::string primed = tableAllBelowZero();
    folder.writeBytes("data.dat", primed);
    // Root ignores permissions; a directory where the save's new file must go
    // makes the save fail for anyone.
    std::filesystem::create_directory(folder.file("data.dat.tmp"));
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
