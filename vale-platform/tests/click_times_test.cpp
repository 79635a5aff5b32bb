// A press cut off before its release (the focus went, the window was
// minimised, hidden, or relaid on a touch screen) clicked nothing: the next
// click on the overlay's text field, however soon, is a first click, which
// places the caret, not the second of a double click, which would select the
// word for the next letter to replace.

#include <gtest/gtest.h>

#include <optional>

#include "window_fixture.hpp"

namespace {

using namespace vale_test_window;

class CutClicks : public Window {
protected:
    void click() {
        push(button(true));
        push(button(false));
    }
    void type(SDL_Scancode code, const char* text) {
        push(key(true, code));
        push(text_input(text));
        push(key(false, code));
    }
};

TEST_F(CutClicks, APressCutOffIsNoFirstClick) {
    const struct {
        const char* what;
        std::optional<Uint8> cut;  // none: the press is lifted
        Uint8 back = 0;            // what undoes the cut
        bool relaid = false;       // the window's size changes and back
        const char* text;
    } cases[]{
        {"lifted: a double click selects the word", std::nullopt, 0, false, "a"},
        {"the focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false, "aba"},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, false, "aba"},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, false, "aba"},
        {"relaid", std::nullopt, 0, true, "aba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowConfig config = one_to_one();
        config.resize_ends_presses = c.relaid;
        WindowState& state = open_afresh({&Recorder::show_overlay, &Recorder::panel_field}, config);
        // Long enough for the redraws between the cut press and the click
        // after it, however slow, to fall within it.
        ImGui::GetIO().MouseDoubleClickTime = 1.0f;
        state.redraw();
        state.redraw();
        push(motion(rec_.panel_field_centre));
        click();
        type(SDL_SCANCODE_A, "a");
        type(SDL_SCANCODE_B, "b");
        settle();
        // Beyond the double-click time after that click.
        SDL_Delay(1100);
        push(button(true));
        if (c.cut) {
            push(window_event(state, *c.cut));
            push(window_event(state, c.back));
        } else if (c.relaid) {
            settle();
            SDL_SetWindowSize(state.window(), 700, 500);
            settle();
            SDL_SetWindowSize(state.window(), 640, 480);
        }
        push(button(false));
        settle();
        click();
        type(SDL_SCANCODE_A, "a");
        settle();
        EXPECT_STREQ(rec_.panel_name, c.text);
    }
}

}  // namespace
