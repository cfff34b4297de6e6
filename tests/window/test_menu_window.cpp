// The main menu in the real game: the highlight's place on the screen, moving it
// with the arrow keys, and leaving the menu with Return.
//
// The highlight is found without knowing the menu picture: between two screen
// grabs only the spinning tori change, and they turn about their centres, which
// sit at the bar's height.
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int START_TIMEOUT_MS = 30000;
constexpr int STEP_TIMEOUT_MS = 10000;
constexpr int EXIT_TIMEOUT_MS = 30000;
constexpr int GRAB_POLL_MS = 40;
// Shorter than the menu's 133 ms key guard, so a tap can step only once, and
// long enough for several 60 Hz frames to see the key.
constexpr int TAP_MS = 110;
// A busy machine may let a whole tap pass between two frames; a tap that shows
// no effect for this long was not seen, and is given again.
constexpr int TAP_SEEN_MS = 2000;
constexpr int TAP_ATTEMPTS = 3;

// The projection set by reshape and the bar's place in eye space: 8 units in
// front of the eye at 1.8 times the entry's height, the tori 3.6 units to either side.
constexpr double FIELD_OF_VIEW_DEGREES = 65.0;
constexpr double HIGHLIGHT_EYE_DISTANCE = 8.0;
constexpr double TORUS_EYE_X = 3.6;
constexpr double ENTRY_EYE_HEIGHTS[] = {1.62, 0.0, -1.566, -3.15};
constexpr double PI = 3.14159265358979323846;

constexpr double ROW_TOLERANCE = 12.0;          // entries lie about 120 rows apart here
constexpr double TORUS_STRIP_HALF_WIDTH = 0.06; // of the window width
constexpr double QUIET_STRIP_HALF_WIDTH = 0.2;  // around the middle, where only the bar is
constexpr int CHANGE_THRESHOLD = 30;            // channel-sum difference of a changed pixel
constexpr int MIN_CHANGED_PER_TORUS = 20;
// A game covers the middle of the screen with its own picture.
constexpr int PROBE_HALF_WIDTH = 200;
constexpr int PROBE_HALF_HEIGHT = 40;
constexpr int GAME_SHOWN_PIXELS = 1000;

double ndc(double eye) {
    return eye / std::tan(FIELD_OF_VIEW_DEGREES / 2.0 * PI / 180.0) / HIGHLIGHT_EYE_DISTANCE;
}

// The projection's aspect is fixed at 1, so the scene is stretched over the window.
double expectedRow(const WindowInfo& window, int entry) {
    return window.y + (1.0 - ndc(ENTRY_EYE_HEIGHTS[entry])) / 2.0 * window.height;
}

double torusColumn(const WindowInfo& window, double eyeX) {
    return window.x + (1.0 + ndc(eyeX)) / 2.0 * window.width;
}

bool changed(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > CHANGE_THRESHOLD;
}

// Height of the tori's centres, from what changed between two grabs; nothing
// while they have not turned or while anything else on the screen changed.
std::optional<double> toriRow(const Screenshot& before, const Screenshot& after,
                              const WindowInfo& window) {
    const int quietFrom =
        static_cast<int>(window.x + (0.5 - QUIET_STRIP_HALF_WIDTH) * window.width);
    const int quietTo = static_cast<int>(window.x + (0.5 + QUIET_STRIP_HALF_WIDTH) * window.width);
    for (int y = window.y; y < window.y + window.height; ++y) {
        for (int x = quietFrom; x < quietTo; ++x) {
            if (changed(before.pixel(x, y), after.pixel(x, y))) {
                return std::nullopt;
            }
        }
    }
    double rowSum = 0;
    int total = 0;
    for (const double eyeX : {-TORUS_EYE_X, TORUS_EYE_X}) {
        const double centre = torusColumn(window, eyeX);
        const int from = static_cast<int>(centre - TORUS_STRIP_HALF_WIDTH * window.width);
        const int to = static_cast<int>(centre + TORUS_STRIP_HALF_WIDTH * window.width);
        int count = 0;
        for (int y = window.y; y < window.y + window.height; ++y) {
            for (int x = from; x < to; ++x) {
                if (changed(before.pixel(x, y), after.pixel(x, y))) {
                    rowSum += y;
                    ++count;
                }
            }
        }
        if (count < MIN_CHANGED_PER_TORUS) {
            return std::nullopt;
        }
        total += count;
    }
    return rowSum / total;
}

class MenuWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        game.emplace(server.display(), folder);
        x.emplace(server.display());
        ASSERT_TRUE(x->connected());
        ASSERT_TRUE(waitUntil(
            [&] {
                window = x->findWindow("Zorblax");
                return window && window->width == SCREEN_WIDTH && window->height == SCREEN_HEIGHT;
            },
            START_TIMEOUT_MS))
            << "no full-screen window; stdout: " << game->standardOutput()
            << " stderr: " << game->standardError();
    }

    // The tori's height as the screen shows it now, measured over a few frames.
    std::optional<double> highlightRow(int timeoutMs = STEP_TIMEOUT_MS) {
        std::optional<Screenshot> previous;
        std::optional<double> row;
        waitUntil(
            [&] {
                Screenshot now = x->grabScreen();
                if (previous) {
                    row = toriRow(*previous, now, *window);
                }
                previous = std::move(now);
                return row.has_value();
            },
            timeoutMs, GRAB_POLL_MS);
        return row;
    }

    // Waits until the highlight settles on the entry; the failure tells where it was.
    ::testing::AssertionResult highlightReaches(int entry, int timeoutMs = STEP_TIMEOUT_MS) {
        std::optional<double> row;
        const double expected = expectedRow(*window, entry);
        const bool reached = waitUntil(
            [&] {
                row = highlightRow(timeoutMs);
                return row && std::abs(*row - expected) <= ROW_TOLERANCE;
            },
            timeoutMs, 0);
        if (reached) {
            return ::testing::AssertionSuccess();
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "highlight not at entry " << entry << " (row " << expected << "): ";
        if (row) {
            failure << "tori seen at row " << *row;
        } else {
            failure << "no turning tori seen";
        }
        return failure << "; stdout: " << game->standardOutput()
                       << " stderr: " << game->standardError();
    }

    // Taps the key until the highlight moves from one entry to the next.
    ::testing::AssertionResult stepHighlight(const std::string& key, int from, int to) {
        for (int attempt = 0; attempt < TAP_ATTEMPTS; ++attempt) {
            x->tap(key, TAP_MS);
            if (highlightReaches(to, TAP_SEEN_MS)) {
                return ::testing::AssertionSuccess();
            }
            if (!highlightReaches(from, TAP_SEEN_MS)) {
                break; // moved, but elsewhere
            }
        }
        return highlightReaches(to);
    }

    XvfbServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    GameFolder folder;
    std::optional<GameProcess> game;
    std::optional<XSession> x;
    std::optional<WindowInfo> window;
};

TEST_F(MenuWindowTest, FirstFramesHighlightTheTopEntry) {
    EXPECT_TRUE(highlightReaches(0));
    EXPECT_TRUE(game->running());
}

TEST_F(MenuWindowTest, DownMovesTheHighlightOneEntryDown) {
    ASSERT_TRUE(highlightReaches(0));
    EXPECT_TRUE(stepHighlight("Down", 0, 1));
    // It stays there: one tap is one step.
    const std::optional<double> row = highlightRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_NEAR(*row, expectedRow(*window, 1), ROW_TOLERANCE);
}

TEST_F(MenuWindowTest, DownThreeTimesAndReturnQuitsWithStatusZero) {
    ASSERT_TRUE(highlightReaches(0));
    for (int entry = 1; entry <= 3; ++entry) {
        ASSERT_TRUE(stepHighlight("Down", entry - 1, entry));
    }
    // Held until the process ends; the key guard decides when it counts.
    x->press("Return");
    ASSERT_TRUE(game->waitForExit(EXIT_TIMEOUT_MS)) << "Return on quit did not end the game";
    x->release("Return");
    EXPECT_TRUE(game->result().exited);
    EXPECT_EQ(game->result().status, 0);
    // The three fonts' header lines and nothing else.
    const std::string output = game->standardOutput();
    const std::vector<std::string> lines = consoleLines(output);
    ASSERT_EQ(lines.size(), 3u) << "stdout: [" << output << "]";
    for (const std::string& line : lines) {
        EXPECT_TRUE(isFontHeaderLine(line)) << line;
    }
    EXPECT_EQ(output.back(), '\n');
}

// Needs the game loop and the end-of-game screen.
TEST_F(MenuWindowTest, ReturnOnPlayStartsAGameAndEscapeComesBackToTheMenu) {
    ASSERT_TRUE(highlightReaches(0));
    const Screenshot menu = x->grabScreen();
    // The game ignores Return, so it may stay held until the game shows.
    x->press("Return");

    const int middleX = window->x + window->width / 2;
    const int middleY = window->y + window->height / 2;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Screenshot now = x->grabScreen();
            int differing = 0;
            for (int y = middleY - PROBE_HALF_HEIGHT; y < middleY + PROBE_HALF_HEIGHT; ++y) {
                for (int px = middleX - PROBE_HALF_WIDTH; px < middleX + PROBE_HALF_WIDTH; ++px) {
                    differing += changed(menu.pixel(px, y), now.pixel(px, y)) ? 1 : 0;
                }
            }
            return differing > GAME_SHOWN_PIXELS;
        },
        STEP_TIMEOUT_MS))
        << "no game on the screen";
    x->release("Return");

    x->press("Escape");
    ASSERT_TRUE(waitUntil(
        [&] {
            return game->standardOutput().find("thank you for playing!\n") != std::string::npos;
        },
        STEP_TIMEOUT_MS))
        << "stdout: " << game->standardOutput();
    x->release("Escape");

    // A score of 0 enters no table: the game-over screen waits for the space bar.
    x->press("space");
    EXPECT_TRUE(highlightReaches(0));
    x->release("space");
    EXPECT_TRUE(game->running());
}

} // namespace
