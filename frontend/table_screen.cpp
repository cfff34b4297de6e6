#include "frontend/table_screen.h"

#include "frontend/kept_journals.h"
#include "game/desktop_keys.h"
#include "platform/input_screen.h"
#include "platform/platform.h"
#include "platform/watch.h"
#include "platform/window.h"
#include "render/gl_state.h"
#include "render/text_colours.h"
#include "render/tile_font.h"

#include <cstring>

TableScreen tableScreen;

namespace {

constexpr int TITLE_X = 180;
constexpr int TITLE_Y = 0;
constexpr const char* TITLE = "HighScore";
constexpr int FOOTER_Y = 240;
constexpr const char* FOOTER = "Press space to exit";
constexpr int FIRST_ROW_Y = 58;
// Closer than the 14-unit glyphs: neighbouring rows overlap a little.
constexpr int ROW_SPACING = 12;
constexpr int RANK_X = 0;
constexpr int NAME_X = 25;
constexpr int SCORE_X = 540;
// Between the last row and the footer.
constexpr int LINE_Y = 204;
// Longer lines are cut: more would not fit across the screen.
constexpr int LONGEST_LINE = 45;
// Only letters, digits and blanks have glyphs.
constexpr const char* NOTHING_KEPT_LINE = "No game is kept for these entries";

// drawString lower-cases its text in place, so it draws a copy.
void drawText(TileFont& font, const char* text, int x, int y) {
    char shown[LONGEST_LINE + 1] = {};
    std::strncpy(shown, text, LONGEST_LINE);
    font.drawString(shown, x, y);
}

void drawRow(int index) {
    HighScoreEntry& entry = highScores.entry(index);
    const int y = FIRST_ROW_Y + ROW_SPACING * index;
    smallFont.drawNumber(index + 1, RANK_X, y);
    // A 16-character name has no zero byte of its own. Drawing lower-cases
    // the letters, and that change belongs to the table, as it is saved.
    char shown[HIGH_SCORE_NAME_SIZE + 1] = {};
    std::memcpy(shown, entry.name, HIGH_SCORE_NAME_SIZE);
    smallFont.drawString(shown, NAME_X, y);
    std::memcpy(entry.name, shown, HIGH_SCORE_NAME_SIZE);
    smallFont.drawNumber(entry.score, SCORE_X, y);
}

// Each entry's kept game, once per visit. watch::fileFound journals what it
// found, so a replay of this run finds the same whatever the disk holds then.
void lookForKeptGames() {
    tableScreen.keptLooked = true;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        tableScreen.kept[i] = watch::fileFound(keptJournalPath(highScores.entry(i)));
    }
}

// The next entry with a kept game from `from` in `step`'s direction, wrapping
// round the table; `from` itself when it is the only one.
int nextKept(int from, int step) {
    int index = from;
    for (int tried = 0; tried < HIGH_SCORE_COUNT; ++tried) {
        index = (index + step + HIGH_SCORE_COUNT) % HIGH_SCORE_COUNT;
        if (tableScreen.kept[index]) {
            return index;
        }
    }
    return from;
}

int firstKept() {
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        if (tableScreen.kept[i]) {
            return i;
        }
    }
    return NO_PLACE;
}

// Whether the arrow moves the highlight at this poll. The clock is read only
// while the key is down: a journal of a release that polled no arrow here
// answers it as up, and must meet no reading it did not record.
bool arrowCounts(int virtualKey) {
    if (!isKeyDown(virtualKey)) {
        return false;
    }
    const std::uint32_t now = GetTickCount();
    // The visit's first press counts at once, whatever the stamp says.
    if (tableScreen.keptLooked && !KeyGuard(tableScreen.lastMoveTime, KEY_GUARD_MS).passedAt(now)) {
        return false;
    }
    tableScreen.lastMoveTime = now;
    return true;
}

void moveHighlight(int step) {
    if (!tableScreen.keptLooked) {
        lookForKeptGames();
        tableScreen.highlighted = firstKept();
        if (tableScreen.highlighted == NO_PLACE) {
            tableScreen.line = NOTHING_KEPT_LINE;
        }
        return;
    }
    if (tableScreen.highlighted != NO_PLACE) {
        tableScreen.highlighted = nextKept(tableScreen.highlighted, step);
    }
}

} // namespace

void drawHighScoresFrame() {
    beginTextScreen();
    drawText(largeFont, TITLE, TITLE_X, TITLE_Y);
    const int highlighted = tableScreen.highlighted;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        // Without a highlight the rows take whatever colour is set, as they always have.
        if (highlighted != NO_PLACE) {
            setTextColour(i == highlighted ? MARKED_TEXT : PLAIN_TEXT);
        }
        drawRow(i);
    }
    if (highlighted != NO_PLACE) {
        setTextColour(PLAIN_TEXT);
    }
    if (!tableScreen.line.empty()) {
        drawText(smallFont, tableScreen.line.c_str(), 0, LINE_Y);
    }
    drawText(smallFont, FOOTER, 0, FOOTER_Y);
    gameWindow::swapBuffers();
}

TableChoice showHighScores() {
    setInputScreen(InputScreen::ScoreScreen);
    // The first refresh shown draws: the table has not been shown yet.
    int refreshesSinceDrawn = gameWindow::STILL_REDRAW_REFRESHES;
    int drawnHighlight = NO_PLACE;
    std::string drawnLine;
    while (!isKeyDown(VK_SPACE)) {
        handleDesktopKeys();
        // Up goes first and stamps the time, so Down held with it is refused.
        if (arrowCounts(VK_TABLE_UP)) {
            moveHighlight(-1);
        }
        if (arrowCounts(VK_TABLE_DOWN)) {
            moveHighlight(1);
        }
        if (tableScreen.watchKey.pressed() && tableScreen.highlighted != NO_PLACE) {
            return TableChoice{tableScreen.highlighted};
        }
        // A watched run may pass the table unseen, as fast as it can; the
        // picture on screen is then another's, so the next frame shown draws.
        if (!(gameWindow::isOpen() && watch::showsFrame())) {
            refreshesSinceDrawn = gameWindow::STILL_REDRAW_REFRESHES;
            continue;
        }
        const bool changed =
            tableScreen.highlighted != drawnHighlight || tableScreen.line != drawnLine;
        if (changed || refreshesSinceDrawn >= gameWindow::STILL_REDRAW_REFRESHES ||
            gameWindow::pictureLost()) {
            drawHighScoresFrame();
            drawnHighlight = tableScreen.highlighted;
            drawnLine = tableScreen.line;
            refreshesSinceDrawn = 0;
        } else {
            gameWindow::waitForNextRefresh();
        }
        ++refreshesSinceDrawn;
    }
    resetTable();
    return TableChoice{NO_PLACE};
}

void sayOnTable(const std::string& line) {
    tableScreen.line = line;
}

void resetTable() {
    tableScreen = TableScreen{};
}
