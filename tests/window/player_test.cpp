#include "tests/window/player_test.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

constexpr int TAP_ATTEMPTS = 4;
constexpr int TAP_EFFECT_TIMEOUT_MS = 3000;
// Once a column stands this high, gravity alone soon ends the game.
constexpr int HIGH_STACK_ROW = 8;

constexpr double BOARD_X = -1.11;
constexpr double BOARD_Y = 1.95;
constexpr double BOARD_Z = -5.0;
constexpr double PITCH = 0.2;
constexpr double FIELD_OF_VIEW_DEGREES = 65.0;
constexpr double PI = 3.14159265358979323846;

// Where a cell's cube is centred on the screen, by the game's projection.
std::pair<int, int> cellOnScreen(const PictureArea& picture, int row, int column) {
    const double focal = 1.0 / std::tan(FIELD_OF_VIEW_DEGREES / 2.0 * PI / 180.0);
    const double x = BOARD_X + column * PITCH;
    const double y = BOARD_Y - row * PITCH;
    const double ndcX = focal * x / -BOARD_Z;
    const double ndcY = focal * y / -BOARD_Z;
    return {picture.x + static_cast<int>(std::lround((ndcX + 1.0) / 2.0 * picture.width)),
            picture.y + static_cast<int>(std::lround((1.0 - ndcY) / 2.0 * picture.height))};
}

// A cube's middle, as a share of the cells' pitch either side of its centre:
// a cube turned any way covers it, and a stroke of text is far thinner.
constexpr double SOLID_HALF_SIZE = 0.3;
// Every pixel there at least this bright (the sum of its channels); a cube's
// darkest faces are well above it, the field behind them black.
constexpr int SOLID_BRIGHTNESS = 60;
// And red, as the blocks' first look is: the text over the field is white or
// yellow, where green is never less than half of red. The count's digits are
// as thick as a cube's middle.
constexpr int RED_OVER_GREEN_OR_BLUE = 2;
// In the overlay's units: the insides of the black boxes under NEXT and SCORE.
constexpr int NEXT_BOX[] = {500, 150, 594, 220};
constexpr int SCORE_BOX[] = {38, 112, 144, 144};
// Lit shares of those boxes: any brick fills far more of its box, a single
// digit far more of its own.
constexpr double PREVIEW_SHARE = 0.05;
constexpr double SCORE_SHARE = 0.003;
// A cube of the next brick at rest faces the viewer, dim through its
// translucency; the box around it is black. The score's digits are white.
constexpr int PREVIEW_LIT = 24;
constexpr int SCORE_LIT = 90;
constexpr int CHANGED_BY = 24; // summed over the channels

// The rectangle in the overlay's units, in the picture's pixels.
PictureArea overlayRectangle(const Screenshot& shot, const int (&box)[4]) {
    const PictureArea p = pictureOf(shot);
    const double scaleX = static_cast<double>(p.width) / OVERLAY_WIDTH;
    const double scaleY = static_cast<double>(p.height) / OVERLAY_HEIGHT;
    const int x0 = p.x + static_cast<int>(box[0] * scaleX);
    const int y0 = p.y + static_cast<int>(box[1] * scaleY);
    return {x0, y0, p.x + static_cast<int>(box[2] * scaleX) - x0,
            p.y + static_cast<int>(box[3] * scaleY) - y0};
}

// The share of the box's pixels brighter than `threshold` (summed over the channels).
double inkShare(const Screenshot& shot, const int (&box)[4], int threshold) {
    const PictureArea r = overlayRectangle(shot, box);
    if (r.width <= 0 || r.height <= 0) {
        return 0.0;
    }
    return static_cast<double>(shot.litPixels(r.x, r.y, r.x + r.width, r.y + r.height, threshold)) /
           (static_cast<double>(r.width) * r.height);
}

bool cubeAt(const Screenshot& shot, const PictureArea& picture, int row, int column) {
    const auto [x, y] = cellOnScreen(picture, row, column);
    const Rgb c = shot.average(x, y, 3);
    return c.r + c.g + c.b > 90;
}

// The highest row of the cells joined to the floor through their neighbours; a
// falling brick hangs free and does not count.
int stackTop(const Cells& cells) {
    std::vector<Cell> reached;
    Cells seen;
    for (const Cell& c : cells) {
        if (c.first == FLOOR_ROW - 1) {
            reached.push_back(c);
            seen.insert(c);
        }
    }
    int top = FLOOR_ROW;
    while (!reached.empty()) {
        const Cell c = reached.back();
        reached.pop_back();
        top = std::min(top, c.first);
        for (const Cell& next : {Cell{c.first - 1, c.second}, Cell{c.first + 1, c.second},
                                 Cell{c.first, c.second - 1}, Cell{c.first, c.second + 1}}) {
            if (cells.count(next) != 0 && seen.insert(next).second) {
                reached.push_back(next);
            }
        }
    }
    return top;
}

} // namespace

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PictureArea pictureOf(const Screenshot& shot) {
    const int width = shot.width();
    const int height = shot.height();
    if (width * 3 > height * 4) {
        const int pictureWidth = static_cast<int>(std::lround(height * 4.0 / 3.0));
        return {(width - pictureWidth) / 2, 0, pictureWidth, height};
    }
    const int pictureHeight = static_cast<int>(std::lround(width * 3.0 / 4.0));
    return {0, (height - pictureHeight) / 2, width, pictureHeight};
}

bool barsBlack(const Screenshot& shot) {
    const PictureArea p = pictureOf(shot);
    const int lit = shot.litPixels(0, 0, p.x, shot.height()) +
                    shot.litPixels(p.x + p.width, 0, shot.width(), shot.height()) +
                    shot.litPixels(0, 0, shot.width(), p.y) +
                    shot.litPixels(0, p.y + p.height, shot.width(), shot.height());
    return lit == 0;
}

// The occupied playable cells, as the screen shows them.
Cells occupiedCells(const Screenshot& shot) {
    const PictureArea picture = pictureOf(shot);
    Cells cells;
    for (int row = 0; row < BOARD_ROWS - 1; ++row) {
        for (int column = 1; column < BOARD_COLUMNS - 1; ++column) {
            if (cubeAt(shot, picture, row, column)) {
                cells.insert({row, column});
            }
        }
    }
    return cells;
}

bool wallsShownIn(const Screenshot& shot, const PictureArea& picture) {
    for (int row = 0; row < BOARD_ROWS; ++row) {
        if (!cubeAt(shot, picture, row, 0) || !cubeAt(shot, picture, row, BOARD_COLUMNS - 1)) {
            return false;
        }
    }
    return true;
}

bool wallsShown(const Screenshot& shot) {
    return wallsShownIn(shot, pictureOf(shot));
}

// Moves the cells so that the top-left of their bounding box is (0, 0).
Cells normalised(const Cells& cells) {
    int top = BOARD_ROWS;
    int left = BOARD_COLUMNS;
    for (const Cell& c : cells) {
        top = std::min(top, c.first);
        left = std::min(left, c.second);
    }
    Cells moved;
    for (const Cell& c : cells) {
        moved.insert({c.first - top, c.second - left});
    }
    return moved;
}

int leftmostColumn(const Cells& cells) {
    int left = BOARD_COLUMNS;
    for (const Cell& c : cells) {
        left = std::min(left, c.second);
    }
    return left;
}

// Lit pixels in a rectangle given in overlay units; the text is white, or the
// cursor's colour, on black.
int overlayInk(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    const PictureArea p = pictureOf(shot);
    const double scaleX = static_cast<double>(p.width) / OVERLAY_WIDTH;
    const double scaleY = static_cast<double>(p.height) / OVERLAY_HEIGHT;
    return shot.litPixels(p.x + static_cast<int>(x0 * scaleX), p.y + static_cast<int>(y0 * scaleY),
                          p.x + static_cast<int>(x1 * scaleX), p.y + static_cast<int>(y1 * scaleY),
                          90);
}

Cells solidCells(const Screenshot& shot) {
    const PictureArea picture = pictureOf(shot);
    Cells cells;
    for (int row = 0; row < BOARD_ROWS - 1; ++row) {
        for (int column = 1; column < BOARD_COLUMNS - 1; ++column) {
            const auto [x, y] = cellOnScreen(picture, row, column);
            const int pitch = cellOnScreen(picture, row, column + 1).first - x;
            const int half = static_cast<int>(pitch * SOLID_HALF_SIZE);
            bool solid = pitch > 0;
            for (int py = y - half; solid && py <= y + half; ++py) {
                for (int px = x - half; solid && px <= x + half; ++px) {
                    const Rgb c = shot.average(px, py, 0);
                    solid = c.r + c.g + c.b >= SOLID_BRIGHTNESS &&
                            c.r > RED_OVER_GREEN_OR_BLUE * std::max(c.g, c.b);
                }
            }
            if (solid) {
                cells.insert({row, column});
            }
        }
    }
    return cells;
}

double fieldInkShare(const Screenshot& shot) {
    const PictureArea picture = pictureOf(shot);
    const auto [firstX, firstY] = cellOnScreen(picture, 0, 1);
    const auto [lastX, lastY] = cellOnScreen(picture, BOARD_ROWS - 2, BOARD_COLUMNS - 2);
    const int half = (cellOnScreen(picture, 0, 2).first - firstX) / 2;
    const int x0 = firstX - half;
    const int y0 = firstY - half;
    const int x1 = lastX + half;
    const int y1 = lastY + half;
    if (x1 <= x0 || y1 <= y0) {
        return 0.0;
    }
    return static_cast<double>(shot.litPixels(x0, y0, x1, y1, 90)) /
           (static_cast<double>(x1 - x0) * (y1 - y0));
}

bool previewShown(const Screenshot& shot) {
    return inkShare(shot, NEXT_BOX, PREVIEW_LIT) > PREVIEW_SHARE;
}

bool scoreShown(const Screenshot& shot) {
    return inkShare(shot, SCORE_BOX, SCORE_LIT) > SCORE_SHARE;
}

int previewChange(const Screenshot& before, const Screenshot& after) {
    const PictureArea r = overlayRectangle(before, NEXT_BOX);
    if (before.width() != after.width() || before.height() != after.height()) {
        return r.width * r.height;
    }
    int changed = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb a = before.pixel(x, y);
            const Rgb b = after.pixel(x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > CHANGED_BY
                           ? 1
                           : 0;
        }
    }
    return changed;
}

bool nameEntryShown(const Screenshot& shot) {
    return overlayInk(shot, 180, 0, 420, 30) > 200 && overlayInk(shot, 0, 120, 400, 150) > 200;
}

// The menu picture is a bright purple scene across the whole picture.
bool menuShown(const Screenshot& shot) {
    const PictureArea p = pictureOf(shot);
    const Rgb middle = shot.average(p.x + p.width / 2, p.y + p.height * 9 / 10, 20);
    const Rgb side = shot.average(p.x + p.width / 20, p.y + p.height / 2, 10);
    return middle.b > 60 && middle.b > middle.g && side.b > 40;
}

// The chrome tori spin beside the highlighted entry: where they are, the dark
// purple picture turns grey, which shows most in the green channel. Rows of the
// four entries' centres, the left torus's column and its half-size, on the
// players' screen; the picture is scaled to others.
constexpr int ENTRY_ROWS[] = {262, 384, 502, 621};
constexpr int TORUS_COLUMN = 145;
constexpr int TORUS_RADIUS = 30;

std::string committedJournal(const std::string& name) {
    return std::string(ZORBLAX_JOURNALS_DIR) + "/" + name;
}

int highlightedEntry(const Screenshot& shot) {
    const PictureArea p = pictureOf(shot);
    const int column = p.x + TORUS_COLUMN * p.width / SCREEN_WIDTH;
    const int radius = TORUS_RADIUS * p.height / SCREEN_HEIGHT;
    int found = NO_ENTRY;
    for (int entry = 0; entry < 4; ++entry) {
        const int row = p.y + ENTRY_ROWS[entry] * p.height / SCREEN_HEIGHT;
        const Rgb torus = shot.average(column, row, radius);
        if (torus.g > 40) {
            if (found != NO_ENTRY) {
                return NO_ENTRY; // two at once: not the menu as we know it
            }
            found = entry;
        }
    }
    return found;
}

// The text screens are white text on black: most of the screen is black.
bool textScreenShown(const Screenshot& shot) {
    return shot.litPixels(0, 0, shot.width(), shot.height(), 30) < shot.width() * shot.height() / 5;
}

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

std::string defaultTable() {
    return entryBytes(500, "Code By quorlip") + entryBytes(500, "gfx by brumox  ") +
           entryBytes(500, "snds by fleevo") + entryBytes(500, "plundak, quorlip") +
           entryBytes(400, "this game beats") + entryBytes(400, "your saturday  ") +
           entryBytes(400, "moviestar by a ") + entryBytes(400, "   longshoot   ") +
           entryBytes(400, "aaaaaaaaaaaaaaa") + entryBytes(100, "yeah           ");
}

std::string tableAllBelowZero() {
    std::string table;
    for (int i = 0; i < TABLE_BYTES / ENTRY_BYTES; ++i) {
        table += entryBytes(-1 - i, "");
    }
    return table;
}

void expectCleanStandardError(const GameProcess& game) {
    const std::string errors = game.standardError();
    for (const char* report : {"runtime error", "Sanitizer"}) {
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    }
}

void PlayerTest::SetUp() {
    ASSERT_TRUE(server.running());
    folder.remove("data.dat"); // a player's table left in the source folder is not ours
}

void PlayerTest::startGame(const std::vector<std::string>& args,
                           const GameProcess::Environment& environment) {
    game = std::make_unique<GameProcess>(server.display(), folder, args, environment);
    x = std::make_unique<XSession>(server.display());
    shotsOfGameWindow = std::find(args.begin(), args.end(), "--windowed") != args.end();
    ASSERT_TRUE(x->connected());
    ASSERT_TRUE(waitForShot(menuShown, START_TIMEOUT_MS))
        << "no menu; stdout: " << game->standardOutput() << " stderr: " << game->standardError();
}

void PlayerTest::runUntilExit(const std::vector<std::string>& args) {
    game = std::make_unique<GameProcess>(server.display(), folder, args);
    ASSERT_TRUE(game->waitForExit(START_TIMEOUT_MS)) << "still running: " << game->standardOutput();
}

Screenshot PlayerTest::grab() {
    Screenshot screen = x->grabScreen();
    if (!shotsOfGameWindow) {
        return screen;
    }
    const std::optional<WindowInfo> window = x->findWindow("Zorblax");
    if (!window) {
        return Screenshot(0, 0, {});
    }
    return screen.part(window->x, window->y, window->width, window->height);
}

bool PlayerTest::waitForShot(const ScreenCheck& shown, int timeoutMs) {
    Screenshot last = grab();
    const bool appeared = waitUntil(
        [&] {
            last = grab();
            return shown(last);
        },
        timeoutMs, 50);
    if (!appeared) {
        const std::string path = ::testing::TempDir() + "zorblax-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "-" + std::to_string(++failedShots) + ".ppm";
        last.savePpm(path);
        ADD_FAILURE() << "not on screen in time; last screenshot in " << path;
    }
    return appeared;
}

bool PlayerTest::tapUntil(const char* key, int holdMs, const ScreenCheck& effect) {
    for (int attempt = 0; attempt < TAP_ATTEMPTS; ++attempt) {
        x->tap(key, holdMs);
        if (waitUntil([&] { return effect(grab()); }, TAP_EFFECT_TIMEOUT_MS, 50)) {
            pause(200);
            return true;
        }
    }
    return waitForShot(effect, TAP_EFFECT_TIMEOUT_MS);
}

void PlayerTest::tap(const char* key, int holdMs) {
    x->tap(key, holdMs);
    pause(200);
}

void PlayerTest::chooseMenuEntry(int entry, const ScreenCheck& leadsTo) {
    int from = NO_ENTRY;
    ASSERT_TRUE(waitForShot([&](const Screenshot& shot) {
        from = highlightedEntry(shot);
        return from != NO_ENTRY;
    })) << "the menu shows its highlight";
    for (int step = 0; step < 4 && from != entry; ++step, from = (from + 1) % 4) {
        // Shorter than the menu's key guard: one step per tap.
        ASSERT_TRUE(tapUntil("Down", TAP_MS, [&](const Screenshot& shot) {
            return highlightedEntry(shot) == (from + 1) % 4;
        }));
    }
    ASSERT_EQ(highlightedEntry(grab()), entry);
    ASSERT_TRUE(tapUntil("Return", TAP_MS, leadsTo));
}

void PlayerTest::quitFromMenu() {
    chooseMenuEntry(3, [](const Screenshot&) { return true; });
    ASSERT_TRUE(game->waitForExit(SCREEN_TIMEOUT_MS));
    EXPECT_TRUE(game->result().exited);
    EXPECT_EQ(game->result().status, 0);
    expectCleanStandardError(*game);
}

void PlayerTest::stackToTheTop() {
    // A Down pressed after the game has ended reaches the next screen, where name
    // entry takes it as a change of the first letter. So soft-drop only while the
    // stack is low and leave the last bricks to gravity.
    const bool high = waitUntil(
        [&] {
            if (stackTop(occupiedCells(grab())) <= HIGH_STACK_ROW) {
                return true;
            }
            x->tap("Down", 110);
            return outputHas("thank you for playing!");
        },
        GAME_TIMEOUT_MS, 30);
    ASSERT_TRUE(high) << game->standardOutput();
    ASSERT_TRUE(waitUntil([&] { return outputHas("thank you for playing!"); }, GAME_TIMEOUT_MS))
        << game->standardOutput();
}

bool PlayerTest::outputHas(const std::string& text) {
    return game->standardOutput().find(text) != std::string::npos;
}
