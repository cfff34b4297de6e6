// Pads through SDL's GameController API, merged into the key answers. These
// machines have no pad and no /dev/uinput: SDL's virtual joysticks stand in.
#include "platform/input_screen.h"
#include "platform/keys/key_focus.h"
#include "platform/keys/pad_sdl.h"
#include "platform/platform.h"
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The longest a test waits for something that SDL or the X server has to notice first, such as a
// pad coming or going or a focus change.
constexpr int PAD_TIMEOUT_MS = 5000;
// The keys a pad presses for a screen's actions (the window left, any input
// and the demo are none of them).
constexpr int ALL_VIRTUAL_KEYS[] = {VK_RETURN, VK_MENU,     VK_ESCAPE,     VK_SPACE,      VK_LEFT,
                                    VK_UP,     VK_RIGHT,    VK_DOWN,       VK_PAUSE,      VK_M,
                                    VK_F11,    VK_TABLE_UP, VK_TABLE_DOWN, VK_TABLE_WATCH};
// A mark for "nothing reads as down", which only() turns into an empty list. It is not itself a
// key to ask about.
constexpr int NO_KEY = 0;

// A pad SDL takes for a standard game controller: every button and axis of its
// GameController API, in that API's order.
class VirtualPad {
  public:
    // Describes the pad to SDL, attaches it and opens it. If either step fails the joystick stays
    // null, which attached() reports, so tests ask that before they use the pad.
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit per button, with the lowest SDL_CONTROLLER_BUTTON_MAX bits set. The axes below
        // work the same way: six axes give (1 << 6) - 1 = 63.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Test pad";
        // SDL hands this pointer back to the callback, so the object must stay at its address
        // while attached. The deleted copy operations keep it there.
        desc.userdata = this;
        // The lambda captures nothing, as it must to convert to SDL's plain function pointer; the
        // pad comes in through self.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            // A request with both strengths at 0 stops a rumble and is not counted, so the counter
            // shows starts.
            if (low != 0 || high != 0) {
                ++static_cast<VirtualPad*>(self)->rumbles;
            }
            // Zero tells SDL that the rumble worked.
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    }
    ~VirtualPad() { pullOut(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick != nullptr; }
    // Sets the state without delivering it: SDL applies it at its next joystick update. That is
    // why tests call letPadsBeRead or wait before they look at the keys.
    void hold(SDL_GameControllerButton button, bool down = true) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    // The value has to fit 16 signed bits, -32768 to 32767. Negative means left or up on a stick.
    void lean(SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
    }
    // Puts the whole pad at rest, whatever was set before, so a case need not undo its own press.
    void letGo() {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            hold(static_cast<SDL_GameControllerButton>(b), false);
        }
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            const auto axis = static_cast<SDL_GameControllerAxis>(a);
            // Triggers rest at the bottom of their range. A 0 here would leave both half pulled,
            // and they would count as input.
            lean(axis, isTrigger(axis) ? TRIGGER_AT_REST : 0);
        }
    }
    // SDL spreads a trigger's pull, 0 to 32767, over its raw axis's whole
    // range: a raw 0 is a trigger pulled halfway.
    static constexpr int TRIGGER_AT_REST = -32768;
    static bool isTrigger(SDL_GameControllerAxis axis) {
        return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    }
    // Unplugs the pad as if the cable were drawn, without letting its buttons go first. The null
    // test makes a second call harmless, which matters because the destructor calls it again after
    // a test has done so.
    void pullOut() {
        if (joystick == nullptr) {
            return;
        }
        // Read before the close, after which the joystick pointer must not be used.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // Detaching takes a device index, and indices move as other pads come and go. The
            // instance id stays the same, so it is used to find this pad's present index.
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
            }
        }
    }
    int rumbles = 0;

  private:
    SDL_Joystick* joystick = nullptr;
};

// The pads are read at most once a millisecond, at a poll: once the tick count
// has moved on and a poll has been made, the key answers show what the pads
// were set to before.
void letPadsBeRead() {
    // Say the tick count is 100 and the pads were already read in that millisecond, before the
    // test set a button. Polls at 100 may still give the old state. Once the count shows 101 a
    // poll can read afresh.
    const std::uint32_t start = GetTickCount();
    while (GetTickCount() == start) {
        isKeyDown(VK_RETURN);
    }
    // Needed after the loop, because the last poll inside it may still have fallen in the old
    // millisecond. The answer is thrown away; the call is made for the reading it causes.
    isKeyDown(VK_RETURN);
}

// The virtual keys that read as down, as a list to compare in one go.
std::vector<int> keysDown() {
    // The list follows the order of ALL_VIRTUAL_KEYS, so an expectation with several keys has to
    // be written in that order.
    std::vector<int> down;
    for (int key : ALL_VIRTUAL_KEYS) {
        if (isKeyDown(key)) {
            down.push_back(key);
        }
    }
    return down;
}

std::vector<int> only(int key) {
    return key == NO_KEY ? std::vector<int>{} : std::vector<int>{key};
}

// The tests share one X server and one start of SDL's joystick part, set up before the first test.
// Pads belong to single tests, so a test has to allow for the previous one's pad not having been
// dropped yet.
class PadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new XvfbServer(640, 480);
        ASSERT_TRUE(server->running());
        // Set before the first test polls a key, so that the key code finds this private server
        // and not the desktop's.
        setenv("DISPLAY", server->display().c_str(), 1);
        // No controls file of the machine's user may change the keys.
        setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
        // Given before SDL starts, since that is when it would install its own handlers for
        // interrupt and termination signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // With no game window set, buttons count without any window having the focus, which most tests
    // here rely on. Clearing it before each test also covers a focus test that stopped early and
    // left its window set.
    void SetUp() override { keyFocus::setGameWindow(0); }
    static XvfbServer* server;
};

XvfbServer* PadTest::server = nullptr;

struct PadCase {
    InputScreen screen;
    const char* what;
    // A std::function, since button and stick return closures of different types.
    std::function<void(VirtualPad&)> press;
    int expected; // the one virtual key that reads as down, or NO_KEY
};

// Returns the press as a value to be run later on whichever pad it is given. The button is
// captured by copy, because the parameter is gone by then.
auto button(SDL_GameControllerButton b) {
    return [b](VirtualPad& pad) { pad.hold(b); };
}

auto stick(SDL_GameControllerAxis axis, int value) {
    return [axis, value](VirtualPad& pad) { pad.lean(axis, value); };
}

// The ends of a 16-bit axis. The negative side reaches one further, so the two are not each
// other's negation.
constexpr int FULL = 32767;
constexpr int FULL_NEGATIVE = -32768;

const std::vector<PadCase>& padCases() {
    using S = InputScreen;
    // Built at the first call and kept, so the returned reference stays valid. One button does
    // different work by screen: south is VK_RETURN in the menu, VK_MENU in the game and
    // VK_TABLE_WATCH on the score screens. Rows with NO_KEY pin down that a button does nothing on
    // that screen.
    static const std::vector<PadCase> cases = {
        {S::Menu, "D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), VK_UP},
        {S::Menu, "D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), VK_DOWN},
        {S::Menu, "stick up", stick(SDL_CONTROLLER_AXIS_LEFTY, FULL_NEGATIVE), VK_UP},
        {S::Menu, "stick down", stick(SDL_CONTROLLER_AXIS_LEFTY, FULL), VK_DOWN},
        {S::Menu, "south", button(SDL_CONTROLLER_BUTTON_A), VK_RETURN},
        {S::Menu, "start", button(SDL_CONTROLLER_BUTTON_START), VK_RETURN},
        {S::Menu, "east", button(SDL_CONTROLLER_BUTTON_B), NO_KEY},
        {S::Menu, "D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), NO_KEY},
        {S::Game, "D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), VK_LEFT},
        {S::Game, "D-pad right", button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), VK_RIGHT},
        {S::Game, "D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), VK_DOWN},
        {S::Game, "D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), NO_KEY},
        {S::Game, "stick left", stick(SDL_CONTROLLER_AXIS_LEFTX, FULL_NEGATIVE), VK_LEFT},
        {S::Game, "stick right", stick(SDL_CONTROLLER_AXIS_LEFTX, FULL), VK_RIGHT},
        {S::Game, "stick down", stick(SDL_CONTROLLER_AXIS_LEFTY, FULL), VK_DOWN},
        {S::Game, "south", button(SDL_CONTROLLER_BUTTON_A), VK_MENU},
        {S::Game, "east", button(SDL_CONTROLLER_BUTTON_B), VK_SPACE},
        {S::Game, "north", button(SDL_CONTROLLER_BUTTON_Y), VK_RETURN},
        {S::Game, "back", button(SDL_CONTROLLER_BUTTON_BACK), VK_ESCAPE},
        {S::Game, "start", button(SDL_CONTROLLER_BUTTON_START), VK_PAUSE},
        {S::Game, "right stick", stick(SDL_CONTROLLER_AXIS_RIGHTX, FULL), NO_KEY},
        {S::NameEntry, "D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), VK_LEFT},
        {S::NameEntry, "D-pad right", button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), VK_RIGHT},
        {S::NameEntry, "D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), VK_UP},
        {S::NameEntry, "D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), VK_DOWN},
        {S::NameEntry, "stick left", stick(SDL_CONTROLLER_AXIS_LEFTX, FULL_NEGATIVE), VK_LEFT},
        {S::NameEntry, "stick up", stick(SDL_CONTROLLER_AXIS_LEFTY, FULL_NEGATIVE), VK_UP},
        {S::NameEntry, "south", button(SDL_CONTROLLER_BUTTON_A), VK_RETURN},
        {S::NameEntry, "east", button(SDL_CONTROLLER_BUTTON_B), NO_KEY},
        {S::NameEntry, "start", button(SDL_CONTROLLER_BUTTON_START), NO_KEY},
        {S::ScoreScreen, "east", button(SDL_CONTROLLER_BUTTON_B), VK_SPACE},
        {S::ScoreScreen, "south", button(SDL_CONTROLLER_BUTTON_A), VK_TABLE_WATCH},
        {S::ScoreScreen, "D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), VK_TABLE_UP},
        {S::ScoreScreen, "D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), VK_TABLE_DOWN},
        {S::ScoreScreen, "stick up", stick(SDL_CONTROLLER_AXIS_LEFTY, FULL_NEGATIVE), VK_TABLE_UP},
        {S::ScoreScreen, "stick down", stick(SDL_CONTROLLER_AXIS_LEFTY, FULL), VK_TABLE_DOWN},
        {S::ScoreScreen, "back", button(SDL_CONTROLLER_BUTTON_BACK), NO_KEY},
        {S::ScoreScreen, "start", button(SDL_CONTROLLER_BUTTON_START), NO_KEY},
        {S::ScoreScreen, "D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), NO_KEY},
        {S::Watching, "start", button(SDL_CONTROLLER_BUTTON_START), VK_PAUSE},
        {S::Watching, "D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), VK_LEFT},
        {S::Watching, "D-pad right", button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), VK_RIGHT},
        {S::Watching, "back", button(SDL_CONTROLLER_BUTTON_BACK), VK_ESCAPE},
        {S::Watching, "east", button(SDL_CONTROLLER_BUTTON_B), NO_KEY},
        {S::Watching, "south", button(SDL_CONTROLLER_BUTTON_A), NO_KEY},
        {S::Watching, "D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), NO_KEY},
        {S::Watching, "D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), NO_KEY},
        {S::Pause, "D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), VK_UP},
        {S::Pause, "D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), VK_DOWN},
        {S::Pause, "D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), VK_LEFT},
        {S::Pause, "stick right", stick(SDL_CONTROLLER_AXIS_LEFTX, FULL), VK_RIGHT},
        {S::Pause, "start", button(SDL_CONTROLLER_BUTTON_START), VK_PAUSE},
        {S::Pause, "back", button(SDL_CONTROLLER_BUTTON_BACK), VK_ESCAPE},
        {S::Pause, "south", button(SDL_CONTROLLER_BUTTON_A), NO_KEY},
    };
    return cases;
}

TEST_F(PadTest, EachButtonAndDirectionDoesItsKeyOnEachScreen) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    // Waits for exactly one pad, which also means that one left from an earlier test has been
    // dropped.
    ASSERT_TRUE(waitUntil([] { return pads::count() == 1; }, PAD_TIMEOUT_MS));
    for (const PadCase& c : padCases()) {
        setInputScreen(c.screen);
        c.press(pad);
        letPadsBeRead();
        // Compares the full list of keys, so a button that does its own key and a second one
        // fails.
        EXPECT_EQ(keysDown(), only(c.expected))
            << c.what << " on screen " << static_cast<int>(c.screen);
        // Shows that letting go is noticed, and gives the next case a pad at rest.
        pad.letGo();
        letPadsBeRead();
        EXPECT_EQ(keysDown(), only(NO_KEY)) << c.what << " let go";
    }
}

TEST_F(PadTest, StickCountsOnlyPastTheDeadZone) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    ASSERT_TRUE(waitUntil([] { return pads::count() == 1; }, PAD_TIMEOUT_MS));
    // In the name entry the four stick directions have a key each, so both axes can be tested on
    // one screen. In the menu left and right would read as nothing.
    setInputScreen(InputScreen::NameEntry);
    struct Case {
        SDL_GameControllerAxis axis;
        int value;
        int expected;
    };
    // The edge itself still counts as rest, on both sides: edge and -edge give no key, edge + 1
    // and -edge - 1 do.
    const int edge = pads::STICK_DEAD_ZONE;
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 0, NO_KEY},          {SDL_CONTROLLER_AXIS_LEFTX, edge, NO_KEY},
        {SDL_CONTROLLER_AXIS_LEFTX, edge + 1, VK_RIGHT}, {SDL_CONTROLLER_AXIS_LEFTX, -edge, NO_KEY},
        {SDL_CONTROLLER_AXIS_LEFTX, -edge - 1, VK_LEFT}, {SDL_CONTROLLER_AXIS_LEFTY, edge, NO_KEY},
        {SDL_CONTROLLER_AXIS_LEFTY, edge + 1, VK_DOWN},  {SDL_CONTROLLER_AXIS_LEFTY, -edge, NO_KEY},
        {SDL_CONTROLLER_AXIS_LEFTY, -edge - 1, VK_UP},
    };
    for (const Case& c : cases) {
        // Centres the other axis as well, so a lean from an earlier row cannot add a second key.
        pad.letGo();
        pad.lean(c.axis, c.value);
        letPadsBeRead();
        EXPECT_EQ(keysDown(), only(c.expected)) << "axis " << c.axis << " at " << c.value;
    }
}

TEST_F(PadTest, PadsPluggedInOrPulledOutMidPollAreTakenUpOrDropped) {
    setInputScreen(InputScreen::Game);
    // Polls once with no pad attached, which gives the reader the chance to drop one from an
    // earlier test before the count is checked.
    letPadsBeRead();
    EXPECT_EQ(pads::count(), 0);
    EXPECT_FALSE(isKeyDown(VK_MENU));

    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->attached()) << SDL_GetError();
    // Pressed before the pad has been taken up, so the test also shows that a button already down
    // on arrival counts.
    pad->hold(SDL_CONTROLLER_BUTTON_A);
    // The condition is itself a poll, as the game's loop would make it; nothing else here prompts
    // the search for new pads.
    EXPECT_TRUE(waitUntil([] { return isKeyDown(VK_MENU); }, PAD_TIMEOUT_MS))
        << "a pad plugged in while the game polls counts at once";
    EXPECT_EQ(pads::count(), 1);

    pad->pullOut(); // its button still held
    EXPECT_TRUE(waitUntil([] { return !isKeyDown(VK_MENU); }, PAD_TIMEOUT_MS))
        << "a pad pulled out with a button held no longer counts";
    EXPECT_TRUE(waitUntil([] { return pads::count() == 0; }, PAD_TIMEOUT_MS)) << "and is closed";

    VirtualPad again;
    // Another button than before, so the answer cannot be a leftover of the first pad's.
    again.hold(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(waitUntil([] { return isKeyDown(VK_SPACE); }, PAD_TIMEOUT_MS))
        << "and a pad plugged in again is taken up again";
}

TEST_F(PadTest, TwoPadsBothCount) {
    setInputScreen(InputScreen::Game);
    VirtualPad first;
    VirtualPad second;
    ASSERT_TRUE(first.attached() && second.attached()) << SDL_GetError();
    // Both pads have to be taken up before the buttons are set, or the single reading below might
    // see one of them alone.
    ASSERT_TRUE(waitUntil([] { return pads::count() == 2; }, PAD_TIMEOUT_MS));
    first.hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    second.hold(SDL_CONTROLLER_BUTTON_A);
    letPadsBeRead();
    // VK_MENU stands first because it comes before VK_LEFT in ALL_VIRTUAL_KEYS, not because of the
    // order of the presses.
    EXPECT_EQ(keysDown(), (std::vector<int>{VK_MENU, VK_LEFT}));

    first.pullOut();
    EXPECT_TRUE(waitUntil([] { return !isKeyDown(VK_LEFT); }, PAD_TIMEOUT_MS));
    EXPECT_TRUE(isKeyDown(VK_MENU)) << "the other pad's button still counts";

    // A four-row clear's rumble reaches every pad still plugged in.
    rumblePads();
    // Exactly one start is expected; the callback leaves a later stop out of the count.
    EXPECT_EQ(second.rumbles, 1);
    EXPECT_EQ(first.rumbles, 0) << "a pad pulled out is not asked";
}

// Like keys, buttons count only while a key typed would reach the game's window.
TEST_F(PadTest, ButtonsCountOnlyWhileTheGameWindowHasTheFocus) {
    // A connection of the test's own, so that it moves the focus from outside as another program
    // would.
    XSession x(server->display());
    ASSERT_TRUE(x.connected());
    const unsigned long game = x.openWindow(0, 0, 200, 200);
    // The windows lie side by side, columns 0 to 199 and 320 to 519, so neither covers the other.
    const unsigned long other = x.openWindow(320, 0, 200, 200);
    keyFocus::setGameWindow(game);
    setInputScreen(InputScreen::Game);
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    pad.hold(SDL_CONTROLLER_BUTTON_BACK);

    ASSERT_TRUE(waitUntil([] { return pads::count() == 1; }, PAD_TIMEOUT_MS));
    // The button stays held throughout; only the focus moves.
    for (const bool toGame : {true, false, true, false}) {
        x.focus(toGame ? game : other);
        // Waits for the answer to equal toGame, so the same line checks that the held button stops
        // counting and that it counts again without a new press.
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_ESCAPE) == toGame; }, PAD_TIMEOUT_MS))
            << (toGame ? "the game's window" : "another window") << " has the focus";
    }
    // The window goes when x is destroyed at the end of the test, so it must not remain the game's
    // window for later tests.
    keyFocus::setGameWindow(0);
}

// Any button, either stick or trigger past the dead zone reads as any input,
// on every screen; a stick or trigger at or within it does not.
TEST_F(PadTest, AnyButtonStickOrTriggerIsAnyInputOnEveryScreen) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    ASSERT_TRUE(waitUntil([] { return pads::count() == 1; }, PAD_TIMEOUT_MS));
    // Sticks and triggers are measured against the same dead zone, although a trigger's raw value
    // has to be converted first.
    const int edge = pads::STICK_DEAD_ZONE;
    struct Case {
        const char* what;
        std::function<void(VirtualPad&)> press;
        bool counts;
    };
    // The trigger rows give raw values. FULL / 2 is 16383, which SDL turns into a pull of about
    // 24575 of 32767, past the dead zone. -FULL / 2 is -16383, a pull of about 8192, within it.
    // The "nothing" row makes sure that a pad at rest, triggers included, is no input.
    const Case cases[] = {
        {"nothing", [](VirtualPad&) {}, false},
        {"south", button(SDL_CONTROLLER_BUTTON_A), true},
        {"west", button(SDL_CONTROLLER_BUTTON_X), true},
        {"guide", button(SDL_CONTROLLER_BUTTON_GUIDE), true},
        {"left shoulder", button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), true},
        {"right stick pressed in", button(SDL_CONTROLLER_BUTTON_RIGHTSTICK), true},
        {"D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), true},
        {"left stick left", stick(SDL_CONTROLLER_AXIS_LEFTX, -edge - 1), true},
        {"left stick at the edge", stick(SDL_CONTROLLER_AXIS_LEFTX, -edge), false},
        {"right stick up", stick(SDL_CONTROLLER_AXIS_RIGHTY, FULL_NEGATIVE), true},
        {"right stick right, within the dead zone", stick(SDL_CONTROLLER_AXIS_RIGHTX, edge), false},
        // A trigger's raw axis, from -32768 at rest to 32767 pulled fully.
        {"left trigger pulled fully", stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, FULL), true},
        {"right trigger pulled three quarters", stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, FULL / 2),
         true},
        {"right trigger pulled a quarter", stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -FULL / 2),
         false},
    };
    // Runs over the enum's count, so a screen added there is tested with no change here.
    for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
        setInputScreen(static_cast<InputScreen>(screen));
        for (const Case& c : cases) {
            // Comes before the press and not after it, so the first case of a screen also starts
            // clean, whatever the last one of the previous screen held.
            pad.letGo();
            c.press(pad);
            letPadsBeRead();
            EXPECT_EQ(isKeyDown(VK_ANY_INPUT), c.counts) << c.what << " on screen " << screen;
        }
    }
}

// Like the other keys, any input counts only while the game's window has the focus.
TEST_F(PadTest, AnyInputFromAPadCountsOnlyWhileTheGameWindowHasTheFocus) {
    XSession x(server->display());
    ASSERT_TRUE(x.connected());
    const unsigned long game = x.openWindow(0, 0, 200, 200);
    const unsigned long other = x.openWindow(320, 0, 200, 200);
    keyFocus::setGameWindow(game);
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    ASSERT_TRUE(waitUntil([] { return pads::count() == 1; }, PAD_TIMEOUT_MS));
    // No input screen is chosen, because any input counts on all of them; the test holds on
    // whichever screen was set last.
    pad.hold(SDL_CONTROLLER_BUTTON_Y);
    // The third step shows that the button, held all along, counts again when the focus returns.
    for (const bool toGame : {true, false, true}) {
        x.focus(toGame ? game : other);
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_ANY_INPUT) == toGame; }, PAD_TIMEOUT_MS))
            << (toGame ? "the game's window" : "another window") << " has the focus";
    }
    keyFocus::setGameWindow(0);
}

} // namespace
