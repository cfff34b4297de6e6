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
    const KeySym key = XStringToKeysym(keyName);
    const std::vector<KeySymbol>& keys = controls.sourcesFor(screen, virtualKey).keys;
    return key != NoSymbol && std::find(keys.begin(), keys.end(), key) != keys.end();
}

struct KeyAnswer {
    InputScreen screen;
    int virtualKey;
    const char* keyName;
    bool down;
};

constexpr InputScreen MENU = InputScreen::Menu;
constexpr InputScreen GAME = InputScreen::Game;
constexpr InputScreen NAME_ENTRY = InputScreen::NameEntry;
constexpr InputScreen SCORES = InputScreen::ScoreScreen;
constexpr InputScreen PAUSED = InputScreen::Pause;

struct FileCase {
    const char* what;
    const char* text;                 // nullptr: no file; "/": a directory in the file's place
    std::vector<std::string> console; // each after "<path>"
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
    {"the pause, music and full-screen keys chosen",
     "pause = space\nmusic = F1\nfullscreen = F12 f\n",
     {":1: space was bound to colour by default; the later line wins: in the game it now does "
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
     "confirm = c KP_Enter\nback = Escape\n",
     {},
     {{MENU, VK_RETURN, "c", true},
      {MENU, VK_RETURN, "Return", false},
      {NAME_ENTRY, VK_RETURN, "KP_Enter", true},
      {GAME, VK_RETURN, "Return", true},
      {GAME, VK_RETURN, "c", false},
      {SCORES, VK_SPACE, "Escape", true},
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
     {":1: Return was bound to confirm by default; the later line wins: in the menu and the "
      "name entry it now does up"},
     {{MENU, VK_UP, "Return", true},
      {MENU, VK_RETURN, "Return", false},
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

TEST(ControlsFileTest, EachFileGivesItsKeysAndConsoleLines) {
    for (const FileCase& c : FILE_CASES) {
        TempDirectory directory("zorblax-controls");
        const std::string path = directory.file("controls.conf");
        if (c.text != nullptr && std::string(c.text) == "/") {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else if (c.text != nullptr) {
            std::ofstream(path, std::ios::binary) << c.text;
        }
        std::vector<std::string> console;
        const Controls controls = controlsFrom(path, console);

        std::vector<std::string> expected;
        for (const std::string& line : c.console) {
            expected.push_back(path + line);
        }
        EXPECT_EQ(console, expected) << c.what;
        for (const KeyAnswer& answer : c.answers) {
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
    const Case cases[] = {
        {"/tmp/config", "/home/player", "/tmp/config/zorblax/controls.conf"},
        {nullptr, "/home/player", "/home/player/.config/zorblax/controls.conf"},
        {"", "/home/player", "/home/player/.config/zorblax/controls.conf"},
        {"relative/config", "/home/player", "/home/player/.config/zorblax/controls.conf"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(controlsFilePath(), c.expected)
            << (c.configHome ? c.configHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

} // namespace
