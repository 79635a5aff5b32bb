#pragma once
// How the window library's input becomes the application's: keys by the
// layout's key, mouse buttons (back and forward included), wheel turns in
// lines, touch phases, and positions from window pixels into frame pixels.

#include <SDL.h>

#include <optional>
#include <string>

#include "vale_platform/input.hpp"
#include "vale_platform/placement.hpp"

namespace vale_platform {

Key map_key(SDL_Keycode sym);
Modifiers map_modifiers(Uint16 mod);
MouseButton map_button(Uint8 button);
// Turns of the wheel in lines, with the sign the system gives them.
InputEvent::Wheel map_wheel(const SDL_MouseWheelEvent& wheel);
std::optional<TouchPhase> touch_phase(Uint32 type);

// A key press or release with the text it typed, if any.
InputEvent::Key map_key_event(const SDL_KeyboardEvent& key, std::optional<std::string> text);

// A pointer position in window pixels as a frame-pixel move.
InputEvent::PointerMoved map_pointer(const Placement& placement, double x, double y);

// Whether SDL made this mouse event out of a touch (the touch itself is
// delivered, so the copy is dropped).
bool from_touch(const SDL_Event& event);

}  // namespace vale_platform
