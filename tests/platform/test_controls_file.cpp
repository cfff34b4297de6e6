// The player's controls file: what each file makes of the keys on each screen,
// and what it says on the console.
#include "platform/keys/controls_file.h"
#include "platform/keys/live_controls.h"
#include "platform/platform.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

// Whether the named key makes the virtual key read as down on the screen.
bool answers(const Controls& controls, InputScreen screen, int virtualKey, const char* keyName) {
    // A name that Xlib does not know becomes NoSymbol and counts as not bound. A misspelt name
    // therefore fails a row that expects true but passes a row that expects false, so the names in
    // false rows need care.
    const KeySym key = XStringToKeysym(keyName);
    const std::vector<KeySymbol>& keys = controls.sourcesFor(screen, virtualKey).keys;
    return key != NoSymbol && std::find(keys.begin(), keys.end(), key) != keys.end();
}

// One question to the loaded controls with its expected answer. It asks about the binding alone;
// no key is pressed and no X server is needed.
struct KeyAnswer {
    InputScreen screen;
    int virtualKey;
    const char* keyName;
    bool down;
};

constexpr InputScreen MENU = InputScreen::Menu;
// In the game VK_MENU is what the rotate line sets and VK_SPACE is what the colour action uses,
// while on the score screens VK_SPACE is the way back. The same virtual key can thus belong to
// different actions, and a row means little without its screen.
constexpr InputScreen GAME = InputScreen::Game;
constexpr InputScreen NAME_ENTRY = InputScreen::NameEntry;
// The table's highlight and watch keys borrow the lines for up, down and confirm. The screen's own
// action, back, keeps a key that both would claim.
constexpr InputScreen SCORES = InputScreen::ScoreScreen;
constexpr InputScreen PAUSED = InputScreen::Pause;
// A watched game borrows too: VK_SPACE answers to back here as it does on the score screens, and
// gives way to end when both name the same key.
constexpr InputScreen WATCHING = InputScreen::Watching;

// One controls file with what it should lead to. The console lines are the complete output
// expected, while the answers are samples: a binding that no row asks about is not tested.
struct FileCase {
    const char* what;
    const char* text;                 // nullptr: no file; "/": a directory in the file's place
    // An empty list demands silence. Entries start with the colon that follows the path, with a
    // line number where the message concerns one line. A byte that is not printable is expected in
    // escaped form, so 0xff in the file appears as the four characters \xff.
    std::vector<std::string> console; // each after "<path>"
    // Rows with false matter as much as those with true: they show that a line replaces an
    // action's default keys instead of adding to them, and that screens without the action are
    // left alone.
    std::vector<KeyAnswer> answers;
};

const FileCase FILE_CASES[] = {
    {"no file: the keys as they always were",
     nullptr,
     {},
     {{GAME, VK_MENU, "Alt_L", true},      {GAME, VK_MENU, "Alt_R", true},
      {GAME, VK_MENU, "Meta_L", true},     {GAME, VK_MENU, "ISO_Level3_Shift", true},
      {GAME, VK_RETURN, "KP_Enter", true}, {MENU, VK_RETURN, "Return", true},
      {SCORES, VK_SPACE, "space", true},   {GAME, VK_SPACE, "space", true},
      {GAME, VK_ESCAPE, "Escape", true},   {NAME_ENTRY, VK_UP, "Up", true},
      {GAME, VK_MENU, "Up", false},        {GAME, VK_PAUSE, "p", true},
      {GAME, VK_PAUSE, "Pause", true},     {PAUSED, VK_PAUSE, "p", true},
      {PAUSED, VK_ESCAPE, "Escape", true}, {PAUSED, VK_UP, "Up", true},
      {PAUSED, VK_RIGHT, "Right", true},   {MENU, VK_M, "m", true},
      {NAME_ENTRY, VK_M, "m", true},       {SCORES, VK_F11, "F11", true},
      {PAUSED, VK_F11, "F11", true}}},
    {"no file: the table's keys and a watch's",
     nullptr,
     {},
     {{SCORES, VK_TABLE_UP, "Up", true},
      {SCORES, VK_TABLE_DOWN, "Down", true},
      {SCORES, VK_TABLE_WATCH, "Return", true},
      {SCORES, VK_TABLE_WATCH, "KP_Enter", true},
      {SCORES, VK_TABLE_UP, "Down", false},
      {SCORES, VK_TABLE_WATCH, "space", false},
      {MENU, VK_TABLE_UP, "Up", false},
      {NAME_ENTRY, VK_TABLE_DOWN, "Down", false},
      {GAME, VK_TABLE_WATCH, "Return", false},
      {WATCHING, VK_TABLE_UP, "Up", false},
      {WATCHING, VK_PAUSE, "p", true},
      {WATCHING, VK_PAUSE, "Pause", true},
      {WATCHING, VK_SPACE, "space", true},
      {WATCHING, VK_LEFT, "Left", true},
      {WATCHING, VK_RIGHT, "Right", true},
      {WATCHING, VK_ESCAPE, "Escape", true},
      {WATCHING, VK_M, "m", true},
      {WATCHING, VK_F11, "F11", true},
      {WATCHING, VK_SPACE, "p", false},
      {WATCHING, VK_ESCAPE, "space", false}}},
    {"the player's up, down and confirm move the table's highlight and watch",
     "up = w\ndown = s\nconfirm = e\n",
     {},
     {{SCORES, VK_TABLE_UP, "w", true},
      {SCORES, VK_TABLE_UP, "Up", false},
      {SCORES, VK_TABLE_DOWN, "s", true},
      {SCORES, VK_TABLE_WATCH, "e", true},
      {SCORES, VK_TABLE_WATCH, "Return", false},
      {SCORES, VK_SPACE, "space", true},
      {MENU, VK_TABLE_UP, "w", false}}},
    {"the player's pause, back, end, left and right work a watch",
     "pause = F5\nback = b\nend = q\nleft = a\nright = d\n",
     {},
     {{WATCHING, VK_PAUSE, "F5", true},
      {WATCHING, VK_PAUSE, "p", false},
      {WATCHING, VK_SPACE, "b", true},
      {WATCHING, VK_SPACE, "space", false},
      {WATCHING, VK_ESCAPE, "q", true},
      {WATCHING, VK_ESCAPE, "Escape", false},
      {WATCHING, VK_LEFT, "a", true},
      {WATCHING, VK_RIGHT, "d", true},
      {WATCHING, VK_RIGHT, "Right", false}}},
    {"a table's key never takes the way back: the score screens keep Space",
     "confirm = space\n",
     {":1: space is bound to back by default; in the score screens it stays back, and confirm goes "
      "without it there"},
     {{MENU, VK_RETURN, "space", true},
      {NAME_ENTRY, VK_RETURN, "space", true},
      {SCORES, VK_SPACE, "space", true},
      {SCORES, VK_TABLE_WATCH, "space", false},
      {SCORES, VK_TABLE_WATCH, "Return", false}}},
    {"nor one of the player's own lines, whatever the order",
     "back = x\nup = x\n",
     {":2: x is bound to back on line 1; in the score screens it stays back, and up goes without "
      "it "
      "there"},
     {{SCORES, VK_SPACE, "x", true}, {SCORES, VK_TABLE_UP, "x", false}, {MENU, VK_UP, "x", true}}},
    {"a watch's pause by Space never takes its end",
     "back = Escape\n",
     {":1: Escape is bound to end by default; in a watched game it stays end, and back goes "
      "without "
      "it there"},
     {{SCORES, VK_SPACE, "Escape", true},
      {WATCHING, VK_ESCAPE, "Escape", true},
      {WATCHING, VK_SPACE, "Escape", false},
      {WATCHING, VK_SPACE, "space", false}}},
    {"but a screen's own action takes a borrowed one's key",
     "end = space\n",
     {":1: space was bound to colour by default; the later line wins: in the game it now does end",
      ":1: space was bound to back by default; the later line wins: in a watched game it now does "
      "end"},
     {{WATCHING, VK_ESCAPE, "space", true},
      {WATCHING, VK_SPACE, "space", false},
      {SCORES, VK_SPACE, "space", true}}},
    {"the pause, music and full-screen keys chosen",
     "pause = space\nmusic = F1\nfullscreen = F12 f\n",
     {":1: space was bound to colour by default; the later line wins: in the game it now does "
      "pause",
      ":1: space was bound to back by default; the later line wins: in a watched game it now does "
      "pause"},
     {{GAME, VK_PAUSE, "space", true},
      {GAME, VK_PAUSE, "p", false},
      {PAUSED, VK_PAUSE, "space", true},
      {GAME, VK_SPACE, "space", false},
      {SCORES, VK_SPACE, "space", true},
      {MENU, VK_M, "F1", true},
      {PAUSED, VK_M, "m", false},
      {NAME_ENTRY, VK_F11, "f", true},
      {GAME, VK_F11, "F11", false}}},
    {"a remap moves rotate and leaves Up to the other screens",
     "# my keys\nrotate = Up\n",
     {},
     {{GAME, VK_MENU, "Up", true},
      {GAME, VK_MENU, "Alt_L", false},
      {GAME, VK_MENU, "Alt_R", false},
      {MENU, VK_UP, "Up", true},
      {NAME_ENTRY, VK_UP, "Up", true},
      {MENU, VK_MENU, "Alt_L", true}}},
    {"several keys per action, blanks and a comment at the end",
     "\trotate=Up   x Alt_R # both hands\r\n\n   \n",
     {},
     {{GAME, VK_MENU, "Up", true},
      {GAME, VK_MENU, "x", true},
      {GAME, VK_MENU, "Alt_R", true},
      {GAME, VK_MENU, "Alt_L", false}}},
    {"confirm leaves the game's Return alone",
     "confirm = c KP_Enter\nback = BackSpace\n",
     {},
     {{MENU, VK_RETURN, "c", true},
      {MENU, VK_RETURN, "Return", false},
      {NAME_ENTRY, VK_RETURN, "KP_Enter", true},
      {GAME, VK_RETURN, "Return", true},
      {GAME, VK_RETURN, "c", false},
      {SCORES, VK_SPACE, "BackSpace", true},
      {SCORES, VK_SPACE, "space", false},
      {GAME, VK_SPACE, "space", true}}},
    {"a key taken from another action's line: the later line wins where both count",
     "left = a\nrotate = a\n",
     {":2: a was bound to left on line 1; the later line wins: in the game it now does rotate"},
     {{GAME, VK_MENU, "a", true},
      {GAME, VK_LEFT, "a", false},
      {GAME, VK_LEFT, "Left", false},
      {NAME_ENTRY, VK_LEFT, "a", true}}},
    {"a key taken from a default",
     "rotate = Down\n",
     {":1: Down was bound to down by default; the later line wins: in the game it now does "
      "rotate"},
     {{GAME, VK_MENU, "Down", true},
      {GAME, VK_DOWN, "Down", false},
      {MENU, VK_DOWN, "Down", true},
      {NAME_ENTRY, VK_DOWN, "Down", true}}},
    {"a key taken on several screens at once",
     "up = Return\n",
     {":1: Return was bound to confirm by default; the later line wins: in the menu, the name "
      "entry and the score screens it now does up"},
     {{MENU, VK_UP, "Return", true},
      {MENU, VK_RETURN, "Return", false},
      {SCORES, VK_TABLE_UP, "Return", true},
      {SCORES, VK_TABLE_WATCH, "Return", false},
      {MENU, VK_RETURN, "KP_Enter", true},
      {GAME, VK_RETURN, "Return", true}}},
    {"an unknown key name: the action keeps its keys",
     "rotate = Upp Up\n",
     {":1: unknown key name \"Upp\"; rotate keeps its keys"},
     {{GAME, VK_MENU, "Alt_L", true}, {GAME, VK_MENU, "Up", false}}},
    {"an unknown action: the other lines still count",
     "jump = space\nrotate = Up\n",
     {":1: unknown action \"jump\""},
     {{GAME, VK_MENU, "Up", true}, {GAME, VK_SPACE, "space", true}}},
    {"malformed lines",
     "rotate Up\n = Up\nrotate =   # nothing\nleft right = x\nrotate = Up\xff\n",
     {":1: not \"action = keys\": \"rotate Up\"", ":2: not \"action = keys\": \"= Up\"",
      ":3: no key given; rotate keeps its keys", ":4: not \"action = keys\": \"left right = x\"",
      ":5: unknown key name \"Up\\xff\"; rotate keeps its keys"},
     {{GAME, VK_MENU, "Alt_L", true},
      {GAME, VK_MENU, "Up", false},
      {GAME, VK_LEFT, "Left", true},
      {GAME, VK_LEFT, "x", false}}},
    {"a file that cannot be read changes nothing",
     "/",
     {": cannot be read (not a regular file); the default keys stay"},
     {{GAME, VK_MENU, "Alt_L", true}, {MENU, VK_RETURN, "Return", true}}},
};

// Runs the cases in one loop and names the case in its messages. The comparisons are EXPECTs, so
// one wrong case does not hide those after it.
TEST(ControlsFileTest, EachFileGivesItsKeysAndConsoleLines) {
    for (const FileCase& c : FILE_CASES) {
        // Made anew for each case, since the cases without a file rely on nothing being at the
        // path.
        TempDirectory directory("zorblax-controls");
        const std::string path = directory.file("controls.conf");
        // The null test has to come first, because a std::string cannot be built from a null
        // pointer. The text is turned into a string so that its characters are compared and not
        // two addresses.
        if (c.text != nullptr && std::string(c.text) == "/") {
            // If the directory cannot be made the case would test something else, so the test
            // stops here.
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else if (c.text != nullptr) {
            // The unnamed stream is destroyed at the end of the statement, which flushes and
            // closes the file before it is read below. Binary mode writes the bytes, \r among
            // them, exactly as the case gives them.
            std::ofstream(path, std::ios::binary) << c.text;
        }
        std::vector<std::string> console;
        const Controls controls = controlsFrom(path, console);

        std::vector<std::string> expected;
        for (const std::string& line : c.console) {
            // The path is known only at run time, so it is put in front here: ":1: unknown action"
            // becomes "<path>:1: unknown action".
            expected.push_back(path + line);
        }
        // Compares the two lists whole, so a missing, additional or reordered message fails the
        // case.
        EXPECT_EQ(console, expected) << c.what;
        for (const KeyAnswer& answer : c.answers) {
            // Screen and virtual key appear as numbers in the message; the key name and the case's
            // description help to find the row.
            EXPECT_EQ(answers(controls, answer.screen, answer.virtualKey, answer.keyName),
                      answer.down)
                << c.what << ": " << answer.keyName << " for virtual key " << answer.virtualKey
                << " on screen " << static_cast<int>(answer.screen);
        }
    }
}

// The file's place follows the XDG base directories.
TEST(ControlsFileTest, FileIsLookedForInTheConfigurationFolder) {
    struct Case {
        const char* configHome; // nullptr: unset
        const char* home;
        std::string expected;
    };
    // An absolute XDG_CONFIG_HOME is used as it is. Unset, empty or relative, it is passed over in
    // favour of .config under HOME. With neither variable there is no place to look, and the
    // expected path is empty.
    const Case cases[] = {
        {"/tmp/config", "/home/player", "/tmp/config/zorblax/controls.conf"},
        {nullptr, "/home/player", "/home/player/.config/zorblax/controls.conf"},
        {"", "/home/player", "/home/player/.config/zorblax/controls.conf"},
        {"relative/config", "/home/player", "/home/player/.config/zorblax/controls.conf"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The last argument lets setenv overwrite the value from the row before. A null has to
        // unset the variable, because unset and empty are separate cases. The environment is the
        // whole process's: after the last row both variables are unset for whatever runs next.
        c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(controlsFilePath(), c.expected)
            << (c.configHome ? c.configHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

} // namespace
