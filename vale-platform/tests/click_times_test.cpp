// A press cut off before its release (the focus went, the window was
// minimised, hidden, or relaid on a touch screen) clicked nothing: the next
// click on the overlay's text field, however soon, is a first click, which
// places the caret, not the second of a double click, which would select the
// word for the next letter to replace. On a touch screen a press that dragged
// is no first click either. And a pass tells the application when the input
// it acts on was made: a click's press, a key.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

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
    // The panel's field holding "ab", its last click long enough ago.
    WindowState& field_with_ab(WindowConfig config = one_to_one()) {
        WindowState& state = open_afresh({&Recorder::show_overlay, &Recorder::panel_field}, config);
        // Long enough for the redraws between the press before and the click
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
        return state;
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
        WindowState& state = field_with_ab(config);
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

// A press that dragged and the tap after it where it began: on the desktop
// the toolkit counts them as a double click (the word is selected, and the
// letter typed replaces it); on a touch screen only a tap is a first tap, so
// the tap places the caret and the letter is added. A press that moved less
// than the toolkit's drag threshold is still a tap there.
TEST_F(CutClicks, OnATouchScreenOnlyATapIsAFirstTap) {
    const struct {
        const char* what;
        bool touch;
        float moved;
        const char* text;
    } cases[]{
        {"the desktop, dragged", false, 50, "a"},
        {"a touch screen, dragged", true, 50, "aba"},
        {"a touch screen, moved within the threshold", true, 3, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        field_with_ab();
        if (c.touch) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_IsTouchScreen;
        const ImVec2 at = rec_.panel_field_centre;
        push(button(true));
        push(motion(ImVec2(at.x + c.moved, at.y)));
        push(button(false));
        push(motion(at));
        click();
        type(SDL_SCANCODE_A, "a");
        settle();
        EXPECT_STREQ(rec_.panel_name, c.text);
    }
}

// The pass that takes a click's release acts on the click, which the player
// made when they pressed; a pass that takes a key acts on the key. The loop
// tells each at that time, whether it reads the input as it comes or all at
// once after a stall.
TEST_F(CutClicks, APassIsToldWhenTheInputItActsOnWasMade) {
    for (const bool stalled : {false, true}) {
        SCOPED_TRACE(stalled ? "after a stall" : "as it comes");
        WindowState& state = open_afresh({&Recorder::show_overlay, &Recorder::take_keyboard});
        state.redraw();
        state.redraw();
        const Uint32 t0 = SDL_GetTicks() + 1000;
        const auto at = [](SDL_Event e, Uint32 t) {
            e.common.timestamp = t;
            return e;
        };
        // The button's events carry the place SDL has the mouse at.
        const auto on_button = [this](SDL_Event e) {
            e.button.x = static_cast<Sint32>(rec_.button_centre.x);
            e.button.y = static_cast<Sint32>(rec_.button_centre.y);
            return e;
        };
        const SDL_Event events[]{at(motion(rec_.button_centre), t0), at(on_button(button(true)), t0 + 10),
                                 at(on_button(button(false)), t0 + 400), at(key(true, SDL_SCANCODE_ESCAPE), t0 + 900),
                                 at(key(false, SDL_SCANCODE_ESCAPE), t0 + 950)};
        for (const SDL_Event& e : events) {
            state.handle_event(e);
            if (stalled) continue;
            state.catch_up();
            state.redraw();
        }
        state.catch_up();
        for (int i = 0; i < 3; ++i) state.redraw();
        ASSERT_EQ(rec_.resumes, 1);
        ASSERT_EQ(rec_.escapes, 1);
        EXPECT_EQ(rec_.acted_at, (std::vector<std::uint64_t>{t0 + 10, t0 + 900}));
    }
}

}  // namespace
