#include "frontend/screens.h"

#include "frontend/high_scores.h"
#include "frontend/kept_journals.h"
#include "game/desktop_keys.h"
#include "game/game.h"
#include "platform/input_screen.h"
#include "platform/key_guard.h"
#include "platform/watch.h"
#include "platform/window.h"
#include "render/gl_state.h"
#include "render/tile_font.h"

#include <cmath>

std::uint32_t lastNameKeyTime = 0;
float colourPhase = 0.0f;
bool nameEntryOpened = false;

namespace {

constexpr int LONGEST_TEXT = 40;

// drawString lower-cases its text in place, so every text lives in writable storage.
struct PlacedText {
    TileFont& font;
    int x;
    int y;
    char text[LONGEST_TEXT];
};

void draw(PlacedText& placed) {
    placed.font.drawString(placed.text, placed.x, placed.y);
}

PlacedText creditsLines[] = {
    {largeFont, 180, 0, "CREDITSSS"},
    {smallFont, 0, 80, "Program     Plinkerbloc"},
    {smallFont, 0, 120, "Made by Quarnaby"},
    {smallFont, 0, 160, "Rushed to acceptable function in"},
    {smallFont, 0, 200, "one night. totaly insane"},
    {smallFont, 0, 280, "Code by Skarnel"},
    {smallFont, 0, 320, "design and textures by Brumox"},
    {smallFont, 0, 360, "real sounds will be manufacterd by"},
    {smallFont, 0, 400, "Fleevo and plundak"},
    {smallFont, 0, 440, "Take care, press space"},
};

PlacedText gameOverTitle{smallFont, 0, 0, "GAME OVER"};
PlacedText gameOverScoreLabel{smallFont, 0, 12, "Your score"};
constexpr int GAME_OVER_SCORE_X = 156;
constexpr int GAME_OVER_SCORE_Y = 12;
PlacedText gameOverPrompt{smallFont, 0, 24, "Press Space"};
PlacedText gameOverConsolation{largeFont, 0, 240, "Better Luck next time"};

PlacedText nameEntryTitle{largeFont, 180, 0, "Congrats"};
PlacedText nameEntryScoreLabel{largeFont, 0, 60, "You scored"};
constexpr int NAME_ENTRY_SCORE_X = 480;
constexpr int NAME_ENTRY_SCORE_Y = 60;
PlacedText nameEntryPrompt{largeFont, 0, 120, "Write your name"};
constexpr int NAME_Y = 216;
// One large glyph's advance.
constexpr int CURSOR_STEP = 30;

constexpr int NAME_LENGTH = 15;
constexpr char FIRST_SYMBOL = 'a';
// Follows "z" in the cycle; it has no glyph and shows as a blank.
constexpr char LAST_SYMBOL = '{';
constexpr double COLOUR_PHASE_STEP = 0.1;
constexpr float WHITE = 1.0f;
// Lets the player see the finished name before the menu comes back.
constexpr std::uint32_t COMMIT_PAUSE_MS = 500;

struct NameEntry {
    char name[NAME_LENGTH + 1] = "a              ";
    int cursorIndex = 0;
    int cursorX = 0;

    char& underCursor() { return name[cursorIndex]; }
};

bool isSymbol(char c) {
    return c >= FIRST_SYMBOL && c <= LAST_SYMBOL;
}

// A blank that the cursor reaches becomes a letter the arrows can change.
void moveCursor(NameEntry& entry, int step) {
    const int target = entry.cursorIndex + step;
    if (target >= 0 && target < NAME_LENGTH) {
        entry.cursorIndex = target;
        entry.cursorX += step * CURSOR_STEP;
    }
    if (!isSymbol(entry.underCursor())) {
        entry.underCursor() = FIRST_SYMBOL;
    }
}

void drawNameEntryFrame(NameEntry& entry) {
    beginTextScreen();
    setTextColour(WHITE, WHITE, WHITE);
    draw(nameEntryTitle);
    draw(nameEntryScoreLabel);
    largeFont.drawNumber(lastScore, NAME_ENTRY_SCORE_X, NAME_ENTRY_SCORE_Y);
    draw(nameEntryPrompt);
    largeFont.drawString(entry.name, 0, NAME_Y);

    // Components outside 0..1 are left for OpenGL to clamp.
    const double phase = colourPhase;
    setTextColour(static_cast<float>(std::sin(phase)), static_cast<float>(std::tan(phase)),
                  static_cast<float>(std::cos(phase)));
    char cursor[] = {entry.underCursor(), '\0'};
    largeFont.drawString(cursor, entry.cursorX, NAME_Y);
    gameWindow::swapBuffers();
}

// The cursor's colour moves on every frame, drawn or not.
void nextCursorColour() {
    colourPhase = static_cast<float>(colourPhase + COLOUR_PHASE_STEP);
}

// Takes at most one key per frame. The guard runs from a stamp taken after a key
// was seen down to a time read before the keys are, so a tap shorter than the
// guard counts once however late a busy machine gets round to a poll.
// True when Return was taken.
bool takeNameKey(NameEntry& entry) {
    KeyGuard guard(lastNameKeyTime, KEY_GUARD_MS);
    const std::uint32_t pollTime = GetTickCount();
    bool taken = false;
    const auto accept = [&guard, pollTime, &taken](int key) {
        if (taken || !isKeyDown(key) || !guard.passedAt(pollTime)) {
            return false;
        }
        taken = true;
        guard.renew();
        return true;
    };
    if (accept(VK_RETURN)) {
        return true;
    }
    if (accept(VK_LEFT)) {
        moveCursor(entry, -1);
    }
    if (accept(VK_RIGHT)) {
        moveCursor(entry, 1);
    }
    if (accept(VK_DOWN)) {
        char& c = entry.underCursor();
        c = c > FIRST_SYMBOL ? static_cast<char>(c - 1) : LAST_SYMBOL;
    }
    if (accept(VK_UP)) {
        char& c = entry.underCursor();
        c = c < LAST_SYMBOL ? static_cast<char>(c + 1) : FIRST_SYMBOL;
    }
    return false;
}

} // namespace

void drawCreditsFrame() {
    beginTextScreen();
    for (PlacedText& line : creditsLines) {
        draw(line);
    }
    gameWindow::swapBuffers();
}

void drawGameOverFrame() {
    beginTextScreen();
    draw(gameOverTitle);
    draw(gameOverScoreLabel);
    smallFont.drawNumber(lastScore, GAME_OVER_SCORE_X, GAME_OVER_SCORE_Y);
    draw(gameOverPrompt);
    draw(gameOverConsolation);
    gameWindow::swapBuffers();
}

void showStillScreen(void (*drawFrame)()) {
    setInputScreen(InputScreen::ScoreScreen);
    // The first refresh draws: the screen has not been shown yet.
    int refreshesSinceDrawn = STILL_REDRAW_REFRESHES;
    const bool shown = gameWindow::isOpen(); // without a window only the keys count
    while (!isKeyDown(VK_SPACE)) {
        handleDesktopKeys();
        // A watched screen's refreshes that are not shown neither draw nor wait.
        if (!shown || !watch::showsFrame()) {
            continue;
        }
        if (refreshesSinceDrawn >= STILL_REDRAW_REFRESHES || gameWindow::pictureLost()) {
            drawFrame();
            refreshesSinceDrawn = 0;
        } else {
            gameWindow::waitForNextRefresh();
        }
        ++refreshesSinceDrawn;
    }
}

void showCredits() {
    showStillScreen(drawCreditsFrame);
}

void showGameOver() {
    const int place = highScores.placeFor(lastScore);
    if (place != NO_PLACE) {
        enterName(place);
        return;
    }
    showStillScreen(drawGameOverFrame);
}

void enterName(int position) {
    setInputScreen(InputScreen::NameEntry);
    if (!nameEntryOpened) {
        nameEntryOpened = true;
        lastNameKeyTime = GetTickCount();
    }
    NameEntry entry;
    const bool shown = gameWindow::isOpen();
    do {
        handleDesktopKeys();
        if (shown && watch::showsFrame()) {
            drawNameEntryFrame(entry);
        }
        nextCursorColour();
    } while (!takeNameKey(entry));

    lastNameKeyTime = GetTickCount();
    if (shown) {
        setTextColour(WHITE, WHITE, WHITE);
    }
    // The entry goes where it belongs in the table as saved now, which another
    // copy of the game may have changed since this one read it.
    const int stored = highScores.saveWithNewEntry(position, entry.name, lastScore);
    keepJournalsOfTable(highScores, stored);
    Sleep(COMMIT_PAUSE_MS);
}
