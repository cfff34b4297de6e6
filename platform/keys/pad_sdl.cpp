// Pads are opened and closed from SDL's device events, pumped from the key
// polls: the game handles no SDL events of its own.
#include "platform/keys/pad_sdl.h"

#include "platform/journal.h"
#include "platform/keys/live_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int EVENTS_AT_ONCE = 16;
constexpr Uint16 FULL_RUMBLE = 0xFFFF;

struct PadState {
    bool started = false;
    bool failed = false;
    bool stopsAtExit = false;
    bool pumped = false;
    std::uint32_t lastPump = 0;
    std::vector<SDL_GameController*> open;
};

PadState& state() {
    static PadState pads;
    return pads;
}

void discardLogLine(void*, int, SDL_LogPriority, const char*) {}

void openPad(PadState& pads, int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* pad : pads.open) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            return;
        }
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        pads.open.push_back(pad);
    }
}

void closePad(PadState& pads, SDL_JoystickID id) {
    for (auto it = pads.open.begin(); it != pads.open.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            pads.open.erase(it);
            return;
        }
    }
}

// At exit, before the sound device's SDL_Quit or after it: the pads are closed
// once, and not opened again.
void stopPads() {
    PadState& pads = state();
    if (pads.started && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        for (SDL_GameController* pad : pads.open) {
            SDL_GameControllerClose(pad);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    pads.open.clear();
    pads.started = false;
    pads.failed = true;
}

// Starts SDL's game-controller subsystem once; returns whether it runs. The
// sound device's SDL_Quit (when its own start fails) ends it, and the pads with
// it: start again then.
bool startOnce(PadState& pads) {
    if (pads.started && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        pads.open.clear();
        pads.started = false;
    }
    if (pads.started || pads.failed) {
        return pads.started;
    }
    // The game polls no SDL events, so SDL must leave Ctrl+C and kill to the system.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_LogSetOutputFunction(discardLogLine, nullptr);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        pads.failed = true;
        return false;
    }
    if (!pads.stopsAtExit) {
        pads.stopsAtExit = true;
        std::atexit(stopPads);
    }
    pads.started = true;
    pads.pumped = false;
    // Pads already plugged in announce themselves through events too.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        openPad(pads, i);
    }
    return true;
}

void pump(PadState& pads) {
    // The live clock, never the journaled one: a replay pumps no pads, so the
    // pump must add no answer to the run's journal.
    const std::uint32_t now = liveTickCount();
    if (pads.pumped && now == pads.lastPump) {
        return;
    }
    pads.pumped = true;
    pads.lastPump = now;
    SDL_PumpEvents(); // also reads every open pad's state
    SDL_Event events[EVENTS_AT_ONCE];
    int got = 0;
    while ((got = SDL_PeepEvents(events, EVENTS_AT_ONCE, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED,
                                 SDL_CONTROLLERDEVICEREMOVED)) > 0) {
        for (int i = 0; i < got; ++i) {
            if (events[i].type == SDL_CONTROLLERDEVICEADDED) {
                openPad(pads, events[i].cdevice.which);
            } else if (events[i].type == SDL_CONTROLLERDEVICEREMOVED) {
                closePad(pads, events[i].cdevice.which);
            }
        }
    }
    // A pad whose removal went unseen is dropped all the same.
    for (auto it = pads.open.begin(); it != pads.open.end();) {
        if (SDL_GameControllerGetAttached(*it)) {
            ++it;
        } else {
            SDL_GameControllerClose(*it);
            it = pads.open.erase(it);
        }
    }
    // Nothing else reads SDL's queue; it must not fill up. Device events that
    // came in meanwhile wait for the next pump.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_CONTROLLERDEVICEADDED - 1);
    SDL_FlushEvents(SDL_CONTROLLERDEVICEREMOVED + 1, SDL_LASTEVENT);
}

bool stickLeans(SDL_GameController* pad, SDL_GameControllerAxis axis, int sign) {
    return sign * SDL_GameControllerGetAxis(pad, axis) > pads::STICK_DEAD_ZONE;
}

bool held(SDL_GameController* pad, SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(pad, button) != 0;
}

bool padHolds(SDL_GameController* pad, PadInput input) {
    switch (input) {
    case PadInput::Left:
        return held(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
               stickLeans(pad, SDL_CONTROLLER_AXIS_LEFTX, -1);
    case PadInput::Right:
        return held(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
               stickLeans(pad, SDL_CONTROLLER_AXIS_LEFTX, 1);
    case PadInput::Up: // SDL's stick axes grow downward
        return held(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) ||
               stickLeans(pad, SDL_CONTROLLER_AXIS_LEFTY, -1);
    case PadInput::Down:
        return held(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ||
               stickLeans(pad, SDL_CONTROLLER_AXIS_LEFTY, 1);
    case PadInput::South:
        return held(pad, SDL_CONTROLLER_BUTTON_A);
    case PadInput::East:
        return held(pad, SDL_CONTROLLER_BUTTON_B);
    case PadInput::North:
        return held(pad, SDL_CONTROLLER_BUTTON_Y);
    case PadInput::Back:
        return held(pad, SDL_CONTROLLER_BUTTON_BACK);
    case PadInput::Start:
        return held(pad, SDL_CONTROLLER_BUTTON_START);
    }
    return false;
}

// Every axis past the dead zone either way: the sticks lean both ways, the
// triggers (at rest at 0) pull towards the positive end.
bool anyInput(SDL_GameController* pad) {
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        if (held(pad, static_cast<SDL_GameControllerButton>(button))) {
            return true;
        }
    }
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        const auto onAxis = static_cast<SDL_GameControllerAxis>(axis);
        if (stickLeans(pad, onAxis, 1) || stickLeans(pad, onAxis, -1)) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace pads {

bool isDown(PadInput input) {
    PadState& pads = state();
    if (!startOnce(pads)) {
        return false;
    }
    pump(pads);
    return std::any_of(pads.open.begin(), pads.open.end(),
                       [&](SDL_GameController* pad) { return padHolds(pad, input); });
}

bool anyHeld() {
    PadState& pads = state();
    if (!startOnce(pads)) {
        return false;
    }
    pump(pads);
    return std::any_of(pads.open.begin(), pads.open.end(), anyInput);
}

int count() {
    PadState& pads = state();
    if (!startOnce(pads)) {
        return 0;
    }
    pump(pads);
    return static_cast<int>(pads.open.size());
}

} // namespace pads

void rumblePads() {
    // A check plays nothing, and starts no pads to play it on.
    if (journal::verifying()) {
        return;
    }
    PadState& pads = state();
    if (!startOnce(pads)) {
        return;
    }
    for (SDL_GameController* pad : pads.open) {
        // A pad without a motor says no; nothing else to do.
        SDL_GameControllerRumble(pad, FULL_RUMBLE, FULL_RUMBLE, pads::RUMBLE_MS);
    }
}
