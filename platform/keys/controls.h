// Between the platform's input back ends only (keys, pads, the controls file):
// the actions a player can take, the keys and pad inputs bound to them, and
// which action each virtual key stands for on each screen. Nothing above
// platform/ includes this.
#pragma once

#include "platform/input_screen.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Action {
    Left,
    Right,
    Down,
    Up,
    Rotate,
    Colour,
    Style,
    End,
    Confirm,
    Back,
    Pause,
    Music,
    FullScreen,
};

constexpr int ACTION_COUNT = 13;

// The name the controls file uses, e.g. "rotate".
const char* actionName(Action action);
std::optional<Action> actionNamed(std::string_view name);

// What a pad offers: the D-pad and the left stick are folded into the four
// directions.
enum class PadInput { Left, Right, Up, Down, South, East, North, Back, Start };

using KeySymbol = unsigned long; // an X KeySym, without Xlib's headers

// One line of the controls file: an action and the keys it now has.
struct ActionKeys {
    Action action;
    std::vector<KeySymbol> keys;
    int line;
};

// A console note about one line of the controls file.
struct ControlsNote {
    int line;
    std::string text;
};

// What makes one virtual key read as down on one screen.
struct KeySources {
    std::vector<KeySymbol> keys;
    std::vector<PadInput> padInputs;
};

// The keys of every action on every screen: the defaults, then the player's
// lines in order. An action that a screen does not poll has no keys there; a
// virtual key that stands for no action on a screen keeps its default keys,
// except the high-score table's, which answer nowhere else.
class Controls {
  public:
    Controls();

    // Binds each line's keys to its action, in order. A key already bound to
    // another action of a screen leaves it there: the later line wins; but
    // where the line's action is one the screen only borrows (the table's up,
    // down and confirm, a watch's back), a key of the screen's own actions stays
    // theirs. Returns one note per such clash.
    std::vector<ControlsNote> bind(const std::vector<ActionKeys>& lines);

    const KeySources& sourcesFor(InputScreen screen, int virtualKey) const;

  private:
    struct Bound {
        std::vector<KeySymbol> keys;
        int line = 0; // 0: the default
    };
    void rebuildSources();

    Bound bound[INPUT_SCREEN_COUNT][ACTION_COUNT];
    std::vector<KeySources> sources[INPUT_SCREEN_COUNT]; // one per key of GAME_KEYS, in its order
    KeySources none;
};
