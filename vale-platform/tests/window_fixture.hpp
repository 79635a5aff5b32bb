#pragma once
// The window loop of the platform's tests: a window as large as its frame
// (or as asked) driven step by step, with an application that records what
// the loop hands it and shows a few overlay widgets, and the window system's
// events as it sends them.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gl_window.hpp"
#include "overlay_scene.hpp"
#include "vale_base/fs.hpp"
#include "vale_platform/overlay.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "vale_platform/window.hpp"
#include "window/early_watches.hpp"
#include "window/state.hpp"

namespace vale_test_window {

using vale_platform::Control;
using vale_platform::InputEvent;
using vale_platform::WindowConfig;
using vale_platform::WindowState;
namespace test_support = vale_platform::test_support;

// Counts what the loop asks of the window's cursor.
class CountingCursors final : public vale_platform::CursorBackend {
public:
    std::vector<std::string> calls;
    std::expected<Handle, std::string> create(const vale_platform::CursorRequest& r) override {
        calls.push_back("create " + std::to_string(r.id));
        return &calls;
    }
    void set_default() override { calls.push_back("default"); }
    void set_custom(Handle) override { calls.push_back("custom"); }
    void destroy(Handle) override {}
};

inline std::vector<std::uint8_t> font_file(const char* name) {
    auto bytes = vale_base::fs::read_file(std::filesystem::path("/usr/share/fonts/truetype/liberation2") / name);
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// Where SDL has the mouse: where the last move it queued went, the first
// finger's mouse's too. An early watch follows them.
inline SDL_Point& sdl_mouse() {
    static SDL_Point at{};
    return at;
}

inline int SDLCALL follow_sdl_mouse(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION) sdl_mouse() = {e->motion.x, e->motion.y};
    return 1;
}

class Window : public testing::Test {
protected:
    void SetUp() override {
        // A window in memory, whatever display the tests run under: a real
        // one would send the window's own focus and pointer events among the
        // tests' own.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        std::string why;
        if (!vale_test::gl_available(&why)) GTEST_SKIP() << "no OpenGL 3.3 core context can be made here: " << why;
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        sdl_mouse() = {};
        vale_platform::add_early_watch(&follow_sdl_mouse, nullptr);
        regular_ = font_file("LiberationSans-Regular.ttf");
        bold_ = font_file("LiberationSans-Bold.ttf");
    }
    void TearDown() override {
        state_.reset();
        vale_platform::remove_early_watch(&follow_sdl_mouse, nullptr);
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A window as large as the frame unless the test says otherwise.
    static WindowConfig one_to_one() {
        WindowConfig config;
        config.scale = 1;
        return config;
    }
    WindowState& open(WindowConfig config = one_to_one()) {
        config.overlay_fonts = {regular_, bold_};
        state_ = std::make_unique<WindowState>(std::move(config), std::make_unique<TestApp>(rec_), cursors_);
        state_->resume();
        return *state_;
    }
    // A window the game's close does not end.
    static WindowConfig closable() {
        WindowConfig config = one_to_one();
        config.close_exits = false;
        return config;
    }
    // A new window and recorder, for the next row of a table, showing what
    // the flags name.
    WindowState& open_afresh(std::span<bool Recorder::* const> shown, WindowConfig config = one_to_one()) {
        state_.reset();
        rec_ = Recorder{};
        for (bool Recorder::*flag : shown) rec_.*flag = true;
        return open(std::move(config));
    }
    WindowState& open_afresh(std::initializer_list<bool Recorder::*> shown, WindowConfig config = one_to_one()) {
        return open_afresh(std::span(shown.begin(), shown.size()), std::move(config));
    }
    // With the overlay's window settled in its corner.
    WindowState& open_with_button() {
        rec_.show_overlay = true;
        WindowState& state = open();
        state.redraw();
        state.redraw();
        return state;
    }
    // Hands every queued event to the loop, which runs the overlay passes
    // that input waits for, as its step does.
    void pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (vale_platform::poll_event(e)) state_->handle_event(e);
        state_->catch_up();
    }
    // Hands the queued events to the loop, then runs a few redraws.
    void settle() {
        pump();
        for (int i = 0; i < 3; ++i) state_->redraw();
    }
    template <class T>
    std::vector<T> events_of() const {
        std::vector<T> out;
        for (const auto& e : rec_.events)
            if (const T* t = e.get<T>()) out.push_back(*t);
        return out;
    }

    Recorder rec_;
    CountingCursors cursors_;
    std::unique_ptr<WindowState> state_;
    std::vector<std::uint8_t> regular_, bold_;
};

// Queues the event as SDL would: its presses, releases and turns of the mouse
// carry the place it has the mouse at.
inline void push(SDL_Event e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            e.button.x = sdl_mouse().x;
            e.button.y = sdl_mouse().y;
            break;
        case SDL_MOUSEWHEEL:
            e.wheel.mouseX = sdl_mouse().x;
            e.wheel.mouseY = sdl_mouse().y;
            break;
        default: break;
    }
    ASSERT_TRUE(vale_platform::push_event(e)) << SDL_GetError();
}

inline SDL_Event button(bool down, Uint8 which = SDL_BUTTON_LEFT) { return test_support::button_event(down, which); }

inline SDL_Event window_event(const WindowState& state, Uint8 which) {
    return test_support::window_event(SDL_GetWindowID(state.window()), which);
}

inline SDL_Event motion(ImVec2 at) { return test_support::motion_event(static_cast<int>(at.x), static_cast<int>(at.y)); }

inline SDL_Event text_input(const char* text) { return test_support::text_event(text); }

inline SDL_Event key(bool down, SDL_Scancode code, bool repeat = false) {
    return test_support::key_event(down, code, KMOD_NONE, repeat);
}

// What the window system sends for a finger: the mouse it makes of the
// first finger (moved to the finger, then the button) ahead of the finger's
// own event, the button's release ahead of the finger's.
// A finger's own event at a point of the 640 × 480 window.
inline SDL_Event finger_event(Uint32 type, SDL_FingerID id, ImVec2 at) {
    return test_support::finger_event(type, id, at.x, at.y, 640, 480);
}

// The mouse the window system moves for the first finger.
inline SDL_Event touch_motion(ImVec2 at) {
    return test_support::motion_event(static_cast<int>(at.x), static_cast<int>(at.y), true);
}

inline void push_finger(SDL_FingerID id, ImVec2 at, bool down, bool first = true) {
    if (first && down) push(touch_motion(at));
    if (first) {
        push(test_support::button_event(down, SDL_BUTTON_LEFT, true, static_cast<int>(at.x), static_cast<int>(at.y)));
    }
    push(finger_event(down ? SDL_FINGERDOWN : SDL_FINGERUP, id, at));
}

// A moving finger, as the window system sends it: the first finger's mouse
// ahead of the finger's own event.
inline void push_finger_move(SDL_FingerID id, ImVec2 at) {
    push(touch_motion(at));
    push(finger_event(SDL_FINGERMOTION, id, at));
}

}  // namespace vale_test_window
