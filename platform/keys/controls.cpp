#include "platform/keys/controls.h"

#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

namespace {

constexpr const char* ACTION_NAMES[ACTION_COUNT] = {
    "left", "right",   "down", "up",    "rotate", "colour",     "style",
    "end",  "confirm", "back", "pause", "music",  "fullscreen",
};

constexpr const char* SCREEN_NAMES[INPUT_SCREEN_COUNT] = {
    "the menu",          "the game",         "the name entry",
    "the score screens", "the pause screen", "a watched game",
};

// The keyboard a player gets without a controls file: either Return, either
// Alt (with Meta and AltGr, which some layouts give the Alt keys).
struct DefaultKeys {
    Action action;
    std::vector<KeySymbol> keys;
};
const DefaultKeys DEFAULT_KEYS[] = {
    {Action::Left, {XK_Left}},
    {Action::Right, {XK_Right}},
    {Action::Down, {XK_Down}},
    {Action::Up, {XK_Up}},
    {Action::Rotate, {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R, XK_ISO_Level3_Shift}},
    {Action::Colour, {XK_space}},
    {Action::Style, {XK_Return, XK_KP_Enter}},
    {Action::End, {XK_Escape}},
    {Action::Confirm, {XK_Return, XK_KP_Enter}},
    {Action::Back, {XK_space}},
    {Action::Pause, {XK_p, XK_Pause}},
    {Action::Music, {XK_m}},
    {Action::FullScreen, {XK_F11}},
};

// The virtual keys each screen polls, and what each one does there. A
// borrowed action is one a screen lends a key of the player's for a use of its
// own (the table's highlight, a watch's pause by Space): a line for it never
// takes a key from the screen's own actions, so that a line meant for the menu
// or the game leaves no screen without its way out.
enum class Role { Own, Borrowed };
struct ScreenKey {
    InputScreen screen;
    int virtualKey;
    Action action;
    Role role = Role::Own;
};
constexpr ScreenKey SCREEN_KEYS[] = {
    {InputScreen::Menu, VK_UP, Action::Up},
    {InputScreen::Menu, VK_DOWN, Action::Down},
    {InputScreen::Menu, VK_RETURN, Action::Confirm},
    {InputScreen::Game, VK_SPACE, Action::Colour},
    {InputScreen::Game, VK_LEFT, Action::Left},
    {InputScreen::Game, VK_RIGHT, Action::Right},
    {InputScreen::Game, VK_DOWN, Action::Down},
    {InputScreen::Game, VK_MENU, Action::Rotate},
    {InputScreen::Game, VK_RETURN, Action::Style},
    {InputScreen::Game, VK_ESCAPE, Action::End},
    {InputScreen::NameEntry, VK_RETURN, Action::Confirm},
    {InputScreen::NameEntry, VK_LEFT, Action::Left},
    {InputScreen::NameEntry, VK_RIGHT, Action::Right},
    {InputScreen::NameEntry, VK_DOWN, Action::Down},
    {InputScreen::NameEntry, VK_UP, Action::Up},
    {InputScreen::ScoreScreen, VK_SPACE, Action::Back},
    {InputScreen::ScoreScreen, VK_TABLE_UP, Action::Up, Role::Borrowed},
    {InputScreen::ScoreScreen, VK_TABLE_DOWN, Action::Down, Role::Borrowed},
    {InputScreen::ScoreScreen, VK_TABLE_WATCH, Action::Confirm, Role::Borrowed},
    {InputScreen::Game, VK_PAUSE, Action::Pause},
    {InputScreen::Pause, VK_PAUSE, Action::Pause},
    {InputScreen::Pause, VK_ESCAPE, Action::End},
    {InputScreen::Pause, VK_UP, Action::Up},
    {InputScreen::Pause, VK_DOWN, Action::Down},
    {InputScreen::Pause, VK_LEFT, Action::Left},
    {InputScreen::Pause, VK_RIGHT, Action::Right},
    // A watched game: Space pauses as the pause key does, the arrows change
    // the speed.
    {InputScreen::Watching, VK_PAUSE, Action::Pause},
    {InputScreen::Watching, VK_SPACE, Action::Back, Role::Borrowed},
    {InputScreen::Watching, VK_LEFT, Action::Left},
    {InputScreen::Watching, VK_RIGHT, Action::Right},
    {InputScreen::Watching, VK_ESCAPE, Action::End},
    // Music and full screen answer on every screen.
    {InputScreen::Menu, VK_M, Action::Music},
    {InputScreen::Game, VK_M, Action::Music},
    {InputScreen::NameEntry, VK_M, Action::Music},
    {InputScreen::ScoreScreen, VK_M, Action::Music},
    {InputScreen::Pause, VK_M, Action::Music},
    {InputScreen::Watching, VK_M, Action::Music},
    {InputScreen::Menu, VK_F11, Action::FullScreen},
    {InputScreen::Game, VK_F11, Action::FullScreen},
    {InputScreen::NameEntry, VK_F11, Action::FullScreen},
    {InputScreen::ScoreScreen, VK_F11, Action::FullScreen},
    {InputScreen::Pause, VK_F11, Action::FullScreen},
    {InputScreen::Watching, VK_F11, Action::FullScreen},
};

// Not keys: they answer only where a screen polls them, never to a fallback.
constexpr int SCREEN_ONLY_KEYS[] = {VK_TABLE_UP, VK_TABLE_DOWN, VK_TABLE_WATCH};

// The pad's inputs for each action, on every screen that polls the action
// unless one screen is named.
struct PadBinding {
    Action action;
    PadInput input;
    std::optional<InputScreen> onlyOn;
};
const PadBinding PAD_BINDINGS[] = {
    {Action::Left, PadInput::Left, std::nullopt},
    {Action::Right, PadInput::Right, std::nullopt},
    {Action::Down, PadInput::Down, std::nullopt},
    {Action::Up, PadInput::Up, std::nullopt},
    {Action::Rotate, PadInput::South, std::nullopt},
    {Action::Colour, PadInput::East, std::nullopt},
    {Action::Style, PadInput::North, std::nullopt},
    {Action::End, PadInput::Back, std::nullopt},
    {Action::Confirm, PadInput::South, std::nullopt},
    {Action::Confirm, PadInput::Start, InputScreen::Menu},
    // Only there: on a watched game B would be a second pause button, where a
    // pad's player expects it to leave.
    {Action::Back, PadInput::East, InputScreen::ScoreScreen},
    {Action::Pause, PadInput::Start, std::nullopt},
};

int indexOf(Action action) {
    return static_cast<int>(action);
}

int indexOf(InputScreen screen) {
    return static_cast<int>(screen);
}

std::optional<Action> actionOn(InputScreen screen, int virtualKey) {
    for (const ScreenKey& entry : SCREEN_KEYS) {
        if (entry.screen == screen && entry.virtualKey == virtualKey) {
            return entry.action;
        }
    }
    return std::nullopt;
}

const ScreenKey* rowOf(InputScreen screen, Action action) {
    const auto found =
        std::find_if(std::begin(SCREEN_KEYS), std::end(SCREEN_KEYS),
                     [&](const ScreenKey& e) { return e.screen == screen && e.action == action; });
    return found == std::end(SCREEN_KEYS) ? nullptr : found;
}

bool polledOn(InputScreen screen, Action action) {
    return rowOf(screen, action) != nullptr;
}

// A screen's own actions keep their keys from a borrowed one's line; others
// give them up to the later line.
bool outranks(InputScreen screen, Action holder, Action taker) {
    return rowOf(screen, holder)->role == Role::Own && rowOf(screen, taker)->role == Role::Borrowed;
}

const std::vector<KeySymbol>& defaultKeys(Action action) {
    return std::find_if(std::begin(DEFAULT_KEYS), std::end(DEFAULT_KEYS),
                        [&](const DefaultKeys& entry) { return entry.action == action; })
        ->keys;
}

// A virtual key no screen's action claims there answers to the keys its first
// action anywhere has by default, as it did before keys could be chosen.
const std::vector<KeySymbol>& fallbackKeys(int virtualKey) {
    static const std::vector<KeySymbol> noKeys;
    if (std::find(std::begin(SCREEN_ONLY_KEYS), std::end(SCREEN_ONLY_KEYS), virtualKey) !=
        std::end(SCREEN_ONLY_KEYS)) {
        return noKeys;
    }
    for (const ScreenKey& entry : SCREEN_KEYS) {
        if (entry.virtualKey == virtualKey) {
            return defaultKeys(entry.action);
        }
    }
    return noKeys;
}

std::string keyName(KeySymbol key) {
    // Xlib returns null for a symbol it has no name for; the string is Xlib's own and is not to be
    // freed.
    const char* name = XKeysymToString(key);
    return name != nullptr ? name : "?";
}

std::string joined(const std::vector<InputScreen>& screens) {
    std::string text;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (i > 0) {
            // Three screens read "the menu, the game and the name entry", two are joined by "and"
            // alone.
            text += i + 1 == screens.size() ? " and " : ", ";
        }
        text += SCREEN_NAMES[indexOf(screens[i])];
    }
    return text;
}

} // namespace

const char* actionName(Action action) {
    return ACTION_NAMES[indexOf(action)];
}

std::optional<Action> actionNamed(std::string_view name) {
    for (int i = 0; i < ACTION_COUNT; ++i) {
        if (name == ACTION_NAMES[i]) {
            return static_cast<Action>(i);
        }
    }
    return std::nullopt;
}

// The line number of each default stays 0, which bind later reports as "by default".
Controls::Controls() {
    for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
        for (const DefaultKeys& entry : DEFAULT_KEYS) {
            if (polledOn(static_cast<InputScreen>(screen), entry.action)) {
                bound[screen][indexOf(entry.action)].keys = entry.keys;
            }
        }
    }
    rebuildSources();
}

std::vector<ControlsNote> Controls::bind(const std::vector<ActionKeys>& lines) {
    std::vector<ControlsNote> notes;
    for (const ActionKeys& line : lines) {
        std::vector<KeySymbol> keys;
        for (KeySymbol key : line.keys) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
        // (key, the other action, that action's line) -> the screens where the
        // key leaves it, or where it stays with it
        using Clashes = std::map<std::tuple<KeySymbol, int, int>, std::vector<InputScreen>>;
        Clashes taken;
        Clashes kept;
        for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
            const auto onScreen = static_cast<InputScreen>(screen);
            if (!polledOn(onScreen, line.action)) {
                continue;
            }
            std::vector<KeySymbol> given = keys;
            for (int other = 0; other < ACTION_COUNT; ++other) {
                std::vector<KeySymbol>& otherKeys = bound[screen][other].keys;
                if (other == indexOf(line.action)) {
                    continue;
                }
                const bool keeps = polledOn(onScreen, static_cast<Action>(other)) &&
                                   outranks(onScreen, static_cast<Action>(other), line.action);
                for (KeySymbol key : keys) {
                    auto found = std::find(otherKeys.begin(), otherKeys.end(), key);
                    if (found == otherKeys.end()) {
                        continue;
                    }
                    (keeps ? kept : taken)[{key, other, bound[screen][other].line}].push_back(
                        onScreen);
                    if (keeps) {
                        given.erase(std::remove(given.begin(), given.end(), key), given.end());
                    } else {
                        otherKeys.erase(found);
                    }
                }
            }
            bound[screen][indexOf(line.action)] = Bound{given, line.line};
        }
        const auto wasBound = [](int otherLine) {
            return otherLine == 0 ? std::string("by default")
                                  : "on line " + std::to_string(otherLine);
        };
        for (const auto& [what, screens] : taken) {
            const auto& [key, other, otherLine] = what;
            notes.push_back({line.line, keyName(key) + " was bound to " + ACTION_NAMES[other] +
                                            " " + wasBound(otherLine) +
                                            "; the later line wins: in " + joined(screens) +
                                            " it now does " + actionName(line.action)});
        }
        for (const auto& [what, screens] : kept) {
            const auto& [key, other, otherLine] = what;
            notes.push_back({line.line, keyName(key) + " is bound to " + ACTION_NAMES[other] + " " +
                                            wasBound(otherLine) + "; in " + joined(screens) +
                                            " it stays " + ACTION_NAMES[other] + ", and " +
                                            actionName(line.action) + " goes without it there"});
        }
    }
    rebuildSources();
    return notes;
}

// The reference lasts only until the next bind, which rebuilds the lists. A virtual key outside
// GAME_KEYS gets empty sources, so nothing makes it read as down.
const KeySources& Controls::sourcesFor(InputScreen screen, int virtualKey) const {
    for (std::size_t i = 0; i < std::size(GAME_KEYS); ++i) {
        if (GAME_KEYS[i] == virtualKey) {
            return sources[indexOf(screen)][i];
        }
    }
    return none;
}

void Controls::rebuildSources() {
    for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
        const auto onScreen = static_cast<InputScreen>(screen);
        sources[screen].clear();
        for (int virtualKey : GAME_KEYS) {
            KeySources answer;
            const std::optional<Action> action = actionOn(onScreen, virtualKey);
            if (!action) {
                // These stay the default keys even when the player has rebound the action, and no
                // pad input is added to them.
                answer.keys = fallbackKeys(virtualKey);
            } else {
                answer.keys = bound[screen][indexOf(*action)].keys;
                for (const PadBinding& pad : PAD_BINDINGS) {
                    if (pad.action == *action && (!pad.onlyOn || *pad.onlyOn == onScreen)) {
                        answer.padInputs.push_back(pad.input);
                    }
                }
            }
            sources[screen].push_back(std::move(answer));
        }
    }
}
