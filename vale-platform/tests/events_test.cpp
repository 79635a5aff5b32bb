/*
 * Checks the translation from SDL's input values to the platform's own events. The SDL structs are
 * filled in by hand and passed straight to the mapping functions, so no window, event queue or SDL
 * start-up is involved.
 */
#include <gtest/gtest.h>

#include "window/events.hpp"

using vale_platform::InputEvent;
using vale_platform::Key;
using vale_platform::Modifiers;
using vale_platform::MouseButton;
using vale_platform::Placement;
using vale_platform::TouchPhase;

namespace {

TEST(InputMapping, KeysByTheLayoutsKey) {
    using C = Key::Code;
    // Letters come out in lower case whichever case the layout reports: 0xC9 becomes 0xE9, 0x20
    // higher. The same step on 0xD7 would give 0xF7, the division sign, so that row catches a
    // blind offset. Left and right modifiers fall together, and keypad Enter is Enter while keypad
    // 1 is Other.
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_q, Key::character(U'q')},
        {'Q', Key::character(U'q')},
        {0xC9, Key::character(0xE9)},  // É
        {0xD7, Key::character(0xD7)},  // × has no lower case
        {0x20AC, Key::character(0x20AC)},
        {SDLK_1, Key::character(U'1')},
        {SDLK_SPACE, Key::named(C::Space)},
        {SDLK_ESCAPE, Key::named(C::Escape)},
        {SDLK_RETURN, Key::named(C::Enter)},
        {SDLK_KP_ENTER, Key::named(C::Enter)},
        {SDLK_TAB, Key::named(C::Tab)},
        {SDLK_BACKSPACE, Key::named(C::Backspace)},
        {SDLK_DELETE, Key::named(C::Delete)},
        {SDLK_INSERT, Key::named(C::Insert)},
        {SDLK_LEFT, Key::named(C::Left)},
        {SDLK_RIGHT, Key::named(C::Right)},
        {SDLK_UP, Key::named(C::Up)},
        {SDLK_DOWN, Key::named(C::Down)},
        {SDLK_HOME, Key::named(C::Home)},
        {SDLK_END, Key::named(C::End)},
        {SDLK_PAGEUP, Key::named(C::PageUp)},
        {SDLK_PAGEDOWN, Key::named(C::PageDown)},
        {SDLK_F1, Key::function(1)},
        {SDLK_F12, Key::function(12)},
        {SDLK_F13, Key::function(13)},
        {SDLK_F24, Key::function(24)},
        {SDLK_LSHIFT, Key::named(C::Shift)},
        {SDLK_RSHIFT, Key::named(C::Shift)},
        {SDLK_LCTRL, Key::named(C::Ctrl)},
        {SDLK_RALT, Key::named(C::Alt)},
        {SDLK_MODE, Key::named(C::Alt)},
        {SDLK_LGUI, Key::named(C::Meta)},
        {SDLK_AC_BACK, Key::named(C::Back)},
        {SDLK_KP_1, Key::named(C::Other)},
        {SDLK_CAPSLOCK, Key::named(C::Other)},
        {SDLK_UNKNOWN, Key::named(C::Other)},
    };
    for (const auto& [sym, key] : cases) EXPECT_EQ(vale_platform::map_key(sym), key) << std::hex << sym;
}

TEST(InputMapping, KeyEventCarriesItsTextAndModifiers) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.keysym.sym = SDLK_q;
    e.keysym.mod = KMOD_LSHIFT;
    // The key comes from the keysym and the text from the second argument, so a shifted q is still
    // the key q with the text "Q".
    const InputEvent::Key k = vale_platform::map_key_event(e, std::string("Q"));
    EXPECT_EQ(k.key, Key::character(U'q'));
    EXPECT_EQ(k.text, std::optional<std::string>("Q"));
    EXPECT_EQ(k.modifiers, (Modifiers{true, false, false, false}));
    EXPECT_TRUE(k.pressed);
    EXPECT_FALSE(k.repeat);

    // The type still says SDL_KEYDOWN, so the release has to be read from the state field.
    e.state = SDL_RELEASED;
    e.repeat = 1;
    // Mixes left and right variants, since either side's bit must set the modifier.
    e.keysym.mod = KMOD_RCTRL | KMOD_LALT | KMOD_RGUI;
    const InputEvent::Key r = vale_platform::map_key_event(e, std::nullopt);
    EXPECT_EQ(r.modifiers, (Modifiers{false, true, true, true}));
    EXPECT_FALSE(r.pressed);
    EXPECT_TRUE(r.repeat);
    EXPECT_FALSE(r.text);
}

TEST(InputMapping, ButtonsWheelAndTouch) {
    EXPECT_EQ(vale_platform::map_button(SDL_BUTTON_LEFT), (MouseButton{MouseButton::Kind::Left, 0}));
    EXPECT_EQ(vale_platform::map_button(SDL_BUTTON_RIGHT), (MouseButton{MouseButton::Kind::Right, 0}));
    EXPECT_EQ(vale_platform::map_button(SDL_BUTTON_MIDDLE), (MouseButton{MouseButton::Kind::Middle, 0}));
    // SDL numbers these buttons 4 and 5, and they come out as 3 and 4. A button SDL has no name
    // for, such as 9, keeps its number.
    EXPECT_EQ(vale_platform::map_button(SDL_BUTTON_X1), (MouseButton{MouseButton::Kind::Other, 3}));
    EXPECT_EQ(vale_platform::map_button(SDL_BUTTON_X2), (MouseButton{MouseButton::Kind::Other, 4}));
    EXPECT_EQ(vale_platform::map_button(9), (MouseButton{MouseButton::Kind::Other, 9}));

    SDL_MouseWheelEvent w{};
    w.preciseY = 1.0f;
    w.direction = SDL_MOUSEWHEEL_NORMAL;
    EXPECT_EQ(vale_platform::map_wheel(w), (InputEvent::Wheel{0.0f, 1.0f}));
    // A flipped direction reverses the sign on both axes: (0.5, -2) becomes (-0.5, 2). The values
    // come from the precise fields; the whole-number ones stay zero here.
    w.preciseX = 0.5f;
    w.preciseY = -2.0f;
    w.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(vale_platform::map_wheel(w), (InputEvent::Wheel{-0.5f, 2.0f}));

    EXPECT_EQ(vale_platform::touch_phase(SDL_FINGERDOWN), TouchPhase::Started);
    EXPECT_EQ(vale_platform::touch_phase(SDL_FINGERMOTION), TouchPhase::Moved);
    EXPECT_EQ(vale_platform::touch_phase(SDL_FINGERUP), TouchPhase::Ended);
    EXPECT_FALSE(vale_platform::touch_phase(SDL_MOUSEMOTION));

    // SDL also makes mouse events out of touches and marks them with this id. Recognising them
    // lets a caller avoid handling one touch twice.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(vale_platform::from_touch(e));
    e.button.which = 0;
    EXPECT_FALSE(vale_platform::from_touch(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(vale_platform::from_touch(e));
}

TEST(InputMapping, PointerOverTheBorderIsOutsideWithNegativeCoordinates) {
    // The height limits the scale: 1080 / 480 is 2.25, taken down to 2. The picture is then
    // 1280×960, which leaves 320 at each side and 60 above and below.
    const Placement p = Placement::compute(640, 480, 1920, 1080, false);  // picture at (320, 60), scale 2
    // (5 - 60) / 2 is -27.5 and must round down to -28. Rounding towards zero would give -27, and
    // would also put points just left of or above the picture into pixel 0.
    EXPECT_EQ(vale_platform::map_pointer(p, 10.0, 5.0), (InputEvent::PointerMoved{-155, -28, false}));
    EXPECT_EQ(vale_platform::map_pointer(p, 321.0, 61.0), (InputEvent::PointerMoved{0, 0, true}));
    EXPECT_EQ(vale_platform::map_pointer(p, 1599.5, 1019.0), (InputEvent::PointerMoved{639, 479, true}));
    // 1600 is 320 + 1280, the first column past the right edge, so x is 640 and the point is
    // outside although its y is within the picture.
    EXPECT_EQ(vale_platform::map_pointer(p, 1600.0, 500.0), (InputEvent::PointerMoved{640, 220, false}));
}

}  // namespace
