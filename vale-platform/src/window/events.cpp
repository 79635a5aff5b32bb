/*
 * Translates SDL2 input values into the application's own input types. The functions keep no state
 * between calls, so they can be called in any order, and each result depends on its arguments
 * alone. A keyboard event passes through the key and modifier mappings and comes out as one
 * record, while a pointer position goes through the placement. The test for mouse events made from
 * touches converts nothing: the input bridge uses it to drop such events before queuing them.
 */
#include "window/events.hpp"

namespace vale_platform {

namespace {

// Covers ASCII and Latin-1 only, where a capital sits 32 below its small letter: 0x51 (Q) gives
// 0x71, 0xC9 (É) gives 0xE9. Other characters come back unchanged.
char32_t to_lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // Latin-1 capitals, except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

}  // namespace

Key map_key(SDL_Keycode sym) {
    using C = Key::Code;
    switch (sym) {
        case SDLK_ESCAPE: return Key::named(C::Escape);
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return Key::named(C::Enter);
        case SDLK_TAB: return Key::named(C::Tab);
        case SDLK_SPACE: return Key::named(C::Space);
        case SDLK_BACKSPACE: return Key::named(C::Backspace);
        case SDLK_DELETE: return Key::named(C::Delete);
        case SDLK_INSERT: return Key::named(C::Insert);
        case SDLK_LEFT: return Key::named(C::Left);
        case SDLK_RIGHT: return Key::named(C::Right);
        case SDLK_UP: return Key::named(C::Up);
        case SDLK_DOWN: return Key::named(C::Down);
        case SDLK_HOME: return Key::named(C::Home);
        case SDLK_END: return Key::named(C::End);
        case SDLK_PAGEUP: return Key::named(C::PageUp);
        case SDLK_PAGEDOWN: return Key::named(C::PageDown);
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::named(C::Shift);
        case SDLK_LCTRL:
        case SDLK_RCTRL: return Key::named(C::Ctrl);
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_MODE: return Key::named(C::Alt);  // AltGr
        case SDLK_LGUI:
        case SDLK_RGUI: return Key::named(C::Meta);
        case SDLK_AC_BACK: return Key::named(C::Back);
        default: break;
    }
    // SDL numbers F13 to F24 apart from F1 to F12, so each run needs its own base: SDLK_F14 gives
    // 13 + 1 = 14.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return Key::function(static_cast<std::uint8_t>(1 + sym - SDLK_F1));
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return Key::function(static_cast<std::uint8_t>(13 + sym - SDLK_F13));
    // A key without the scancode mark names the character it types.
    if ((sym & SDLK_SCANCODE_MASK) == 0 && sym >= 0x20 && sym != 0x7F && sym <= 0x10FFFF)
        return Key::character(to_lower(static_cast<char32_t>(sym)));
    // Keypad digits end here too, since their keycodes carry the scancode mark.
    return Key::named(C::Other);
}

Modifiers map_modifiers(Uint16 mod) {
    // Each KMOD mask joins the left and right keys, so either one sets the flag.
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0};
}

MouseButton map_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return {MouseButton::Kind::Left, 0};
        case SDL_BUTTON_RIGHT: return {MouseButton::Kind::Right, 0};
        case SDL_BUTTON_MIDDLE: return {MouseButton::Kind::Middle, 0};
        case SDL_BUTTON_X1: return {MouseButton::Kind::Other, 3};  // back
        case SDL_BUTTON_X2: return {MouseButton::Kind::Other, 4};  // forward
        // Further buttons keep SDL's number, unlike the two above, which SDL numbers 4 and 5.
        default: return {MouseButton::Kind::Other, button};
    }
}

InputEvent::Wheel map_wheel(const SDL_MouseWheelEvent& wheel) {
    // The turn as the system reports it: a wheel the player set to natural
    // scrolling keeps that direction.
    return {wheel.preciseX, wheel.preciseY};
}

std::optional<TouchPhase> touch_phase(Uint32 type) {
    switch (type) {
        case SDL_FINGERDOWN: return TouchPhase::Started;
        case SDL_FINGERMOTION: return TouchPhase::Moved;
        case SDL_FINGERUP: return TouchPhase::Ended;
        // Cancelled has no event type here; the input bridge passes that phase itself when it ends
        // a held finger.
        default: return std::nullopt;
    }
}

InputEvent::Key map_key_event(const SDL_KeyboardEvent& key, std::optional<std::string> text) {
    InputEvent::Key k;
    k.text = std::move(text);
    k.key = map_key(key.keysym.sym);
    k.modifiers = map_modifiers(key.keysym.mod);
    k.pressed = key.state == SDL_PRESSED;
    k.repeat = key.repeat != 0;
    return k;
}

InputEvent::PointerMoved map_pointer(const Placement& placement, double x, double y) {
    const auto [fx, fy] = placement.window_to_frame(x, y);
    // The containment test takes frame pixels, so it must follow the conversion. A point outside
    // is still returned, with the flag false.
    return {fx, fy, placement.contains(fx, fy)};
}

bool from_touch(const SDL_Event& event) {
    // SDL_Event is a union, so the device id is read through the member that matches the type.
    switch (event.type) {
        case SDL_MOUSEMOTION: return event.motion.which == SDL_TOUCH_MOUSEID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.which == SDL_TOUCH_MOUSEID;
        case SDL_MOUSEWHEEL: return event.wheel.which == SDL_TOUCH_MOUSEID;
        default: return false;
    }
}

}  // namespace vale_platform
