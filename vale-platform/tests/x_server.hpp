#pragma once
// The window loop on a real X server, through SDL's X11 back end: an X
// server of the tests' own (Xvfb), started once for a suite on a display
// number nobody else holds, and the fixture that opens the loop's window on
// it. Where Xvfb is not installed, or no server would start, the suite's
// tests are skipped.
//
// Include it last: the window system's headers name common words.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vale_platform/testing/xvfb.hpp"
#include "window_fixture.hpp"

#include <SDL_syswm.h>

namespace vale_test_window {

using vale_platform::test_support::Xvfb;

// The window loop on a real X server, through SDL's X11 back end.
class XServerWindow : public Window {
protected:
    static void SetUpTestSuite() {
        if (auto server = Xvfb::start(&why_)) server_.emplace(std::move(*server));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_) GTEST_SKIP() << why_;
        display_.emplace(server_->display);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        regular_ = font_file("LiberationSans-Regular.ttf");
        bold_ = font_file("LiberationSans-Bold.ttf");
    }
    void TearDown() override {
        Window::TearDown();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        display_.reset();
    }

    // The window loop's window (SDL shows it before it returns it), with what
    // the server sent meanwhile taken; ended where no OpenGL 3.3 core context
    // can be made on the server.
    WindowState& open_shown(WindowConfig config = one_to_one()) {
        WindowState& state = open(std::move(config));
        if (!state.ended()) settle();
        return state;
    }

    // SDL's own connection to the server.
    Display* connection() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(state_->window(), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        return info.info.x11.display;
    }

    // Hands the server's events to the loop until the game heard of this size.
    bool resized_to(std::uint32_t width, std::uint32_t height) {
        for (int i = 0; i < 200; ++i) {
            pump();
            for (const auto& r : events_of<InputEvent::Resized>())
                if (r == InputEvent::Resized{width, height}) return true;
            SDL_Delay(10);
        }
        return false;
    }

    static inline std::optional<Xvfb> server_;
    static inline std::string why_;
    std::optional<vale_platform::test_support::DisplayNamed> display_;
};

#define SKIP_WITHOUT_GL(state)                                     \
    if ((state).ended())                                           \
    GTEST_SKIP() << "no OpenGL 3.3 core context on the X server: " \
                 << ((state).first_error() ? (state).first_error()->message() : std::string{})

}  // namespace vale_test_window
