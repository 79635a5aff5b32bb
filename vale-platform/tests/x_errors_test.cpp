// An X error that comes from a race with the window manager never ends the
// game, and no other error is hidden from the handler before the game's.
// SDL's X11 back end translates the window's place through the window
// manager's frame, which may be gone by then; the server's BadWindow went on
// to Xlib's default handler, which ends the process. Here the server is made
// to give that answer on SDL's own connection, by naming a window that no
// longer exists, and the window loop must go on: a resize still reaches the
// game and the window still presents. These tests need a real X server: they
// start their own Xvfb, and are skipped where it is not installed.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vale_base/log.hpp"

// Last: the window system's headers name common words.
#include "x_server.hpp"

#include <X11/Xproto.h>

namespace {

using namespace vale_test_window;

// A window that was there a moment ago, as the window manager's frame is
// when SDL asks about it.
::Window gone_window(Display* x) {
    const ::Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, w);
    XSync(x, False);
    return w;
}

TEST_F(XServerWindow, AFrameGoneUnderATranslationIsLoggedOnceAndTheGameGoesOn) {
    WindowState& state = open_shown();
    SKIP_WITHOUT_GL(state);
    Display* x = connection();
    ASSERT_NE(x, nullptr);
    const ::Window gone = gone_window(x);

    // The translation SDL makes through the window manager's frame, as if the
    // frame went away just before, and the resize that follows; again and
    // again, as a window hidden and shown over and over meets it.
    vale_base::install_logger({vale_base::Level::Warn, true});
    testing::internal::CaptureStderr();
    std::uint32_t width = 700, height = 500;
    for (int round = 0; round < 3; ++round) {
        SDL_SetWindowSize(state.window(), static_cast<int>(width), static_cast<int>(height));
        int tx = 0, ty = 0;
        ::Window child = 0;
        XTranslateCoordinates(x, gone, DefaultRootWindow(x), 0, 0, &tx, &ty, &child);
        XSync(x, False);
        ASSERT_TRUE(resized_to(width, height));
        width += 10;
    }
    const std::string log = testing::internal::GetCapturedStderr();

    // The game goes on: it heard every resize, and the window still shows
    // what is drawn.
    EXPECT_FALSE(state.ended());
    const std::uint64_t presents = state.presents();
    state.control().redraw = true;
    settle();
    EXPECT_GT(state.presents(), presents);
    // Once, however often it comes (and once a process: the tests below,
    // which come after this one, meet it again).
    const std::string line = "to TranslateCoords for window";
    int times = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++times;
    EXPECT_EQ(times, 1) << log;
}

std::vector<std::pair<int, int>> heard;  // error and request codes
int record_error(Display*, XErrorEvent* e) {
    heard.emplace_back(e->error_code, e->request_code);
    return 0;
}

TEST_F(XServerWindow, EveryOtherErrorGoesOnToTheHandlerReplaced) {
    // Set where SDL's was, before the window loop sets its own.
    const XErrorHandler sdl = XSetErrorHandler(&record_error);
    heard.clear();
    WindowState& state = open_shown();
    if (state.ended()) XSetErrorHandler(sdl);
    SKIP_WITHOUT_GL(state);
    Display* x = connection();
    ASSERT_NE(x, nullptr);
    const ::Window gone = gone_window(x);

    // A window with no width; a window gone, for a request SDL makes only of
    // its own windows.
    XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 0, 10, 0, 0, 0);
    XMapWindow(x, gone);
    // Survived: SDL's handler would end the process.
    int tx = 0, ty = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, gone, DefaultRootWindow(x), 0, 0, &tx, &ty, &child);
    XSync(x, False);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{BadValue, X_CreateWindow}, {BadWindow, X_MapWindow}}));

    // When the loop ends, the handler before it is back.
    state_.reset();
    EXPECT_EQ(XSetErrorHandler(sdl), &record_error);
}

// The race's answer on SDL's connection at the first window event, which SDL
// sends while it still makes the window. Whether it still did is kept: the
// loop (`loop`, the fixture's) has its window only once SDL_CreateWindow
// returns it, and an answer after that would test nothing here.
bool answered = false, answered_while_made = false;
int answer_while_made(void* loop, SDL_Event* event) {
    if (answered || event->type != SDL_WINDOWEVENT) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    answered = true;
    const auto& state = *static_cast<const std::unique_ptr<WindowState>*>(loop);
    answered_while_made = state && !state->window();
    Display* x = info.info.x11.display;
    const ::Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, gone);
    int tx = 0, ty = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, gone, DefaultRootWindow(x), 0, 0, &tx, &ty, &child);
    XSync(x, False);
    return 0;
}

// SDL places a window through the window manager's frame while it makes it
// (one made full screen, say): the race may come before the window is there.
TEST_F(XServerWindow, ARaceWhileTheWindowIsMadeIsSurvived) {
    const XErrorHandler sdl = XSetErrorHandler(&record_error);
    heard.clear();
    answered = answered_while_made = false;
    SDL_AddEventWatch(&answer_while_made, &state_);
    WindowConfig config = one_to_one();
    config.fullscreen = true;
    WindowState& state = open(config);
    SDL_DelEventWatch(&answer_while_made, &state_);
    if (state.ended()) XSetErrorHandler(sdl);
    SKIP_WITHOUT_GL(state);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(answered_while_made) << "answered only once SDL_CreateWindow had returned the window";
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{}));
    state_.reset();
    XSetErrorHandler(sdl);
}

// The one answer the race brings is survived; beside it, each answer the
// handler once survived too, though no race brings it, reaches the handler
// before the game's unchanged. The answers are made as the server makes them
// and handed to the handler Xlib has: the game's window still exists, so no
// server would answer about it.
TEST_F(XServerWindow, OnlyATranslationThroughAnotherWindowIsSurvived) {
    const XErrorHandler sdl = XSetErrorHandler(&record_error);
    WindowState& state = open_shown();
    if (state.ended()) XSetErrorHandler(sdl);
    SKIP_WITHOUT_GL(state);
    Display* x = connection();
    ASSERT_NE(x, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(state.window(), &info));
    const ::Window own = info.info.x11.window, gone = gone_window(x);
    const XErrorHandler handler = XSetErrorHandler(&record_error);
    XSetErrorHandler(handler);

    struct Answer {
        const char* name;
        unsigned char error, request;
        ::Window named;
        bool survived;
    };
    const Answer answers[]{
        {"a translation through the frame, gone", BadWindow, X_TranslateCoords, gone, true},
        {"a translation through the game's window", BadWindow, X_TranslateCoords, own, false},
        {"the tree of a window gone", BadWindow, X_QueryTree, gone, false},
        {"the attributes of a window gone", BadWindow, X_GetWindowAttributes, gone, false},
        {"the game's drawable, gone from under the GL driver", BadDrawable, X_GetGeometry, own, false},
        {"a translation answered BadMatch", BadMatch, X_TranslateCoords, gone, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        heard.clear();
        XErrorEvent error{};
        error.type = 0;
        error.display = x;
        error.resourceid = a.named;
        error.serial = NextRequest(x) - 1;
        error.error_code = a.error;
        error.request_code = a.request;
        handler(x, &error);
        using Heard = std::vector<std::pair<int, int>>;
        const Heard expected = a.survived ? Heard{} : Heard{{a.error, a.request}};
        EXPECT_EQ(heard, expected);
    }
    EXPECT_FALSE(state.ended());
    state_.reset();
    XSetErrorHandler(sdl);
}

}  // namespace
