#pragma once
// The window system's input events as it sends them, for the tests that feed
// the window loop: keys with their modifiers, typed text, the mouse (and the
// mouse it makes of a finger), the wheel, fingers and window events.

#include <SDL.h>

#include <cstring>

namespace vale_platform::test_support {

inline SDL_Event key_event(bool down, SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event text_event(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

// `from_finger`: the mouse the window system makes of a touch.
inline SDL_Event motion_event(int x, int y, bool from_finger = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = from_finger ? SDL_TOUCH_MOUSEID : 0;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event button_event(bool down, Uint8 button = SDL_BUTTON_LEFT, bool from_finger = false, int x = 0,
                              int y = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = from_finger ? SDL_TOUCH_MOUSEID : 0;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// `y` up and down, `x` sideways (positive to the right, as SDL has it).
inline SDL_Event wheel_event(float y, float x = 0.0f) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y > 0 ? 1 : y < 0 ? -1 : 0;
    e.wheel.preciseY = y;
    e.wheel.x = x > 0 ? 1 : x < 0 ? -1 : 0;
    e.wheel.preciseX = x;
    return e;
}

// A finger of the first touch device at a point of a window of this size.
inline SDL_Event finger_event(Uint32 type, SDL_FingerID id, float x, float y, int width, int height) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / static_cast<float>(width);
    e.tfinger.y = y / static_cast<float>(height);
    return e;
}

inline SDL_Event window_event(Uint32 window_id, Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = window_id;
    return e;
}

}  // namespace vale_platform::test_support
