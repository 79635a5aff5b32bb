// On a real X server, whose GL can copy a region of the back buffer to the
// window, a change of the overlay alone over an unchanged picture (a caret
// that blinks) is drawn and copied only where it lies, without the swap that
// puts every pixel of the window again; and the window shows what drawing it
// whole shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Last: the window system's headers name common words.
#include "x_server.hpp"

#include <X11/Xutil.h>

namespace {

using namespace vale_test_window;

// The window's pixels as the server holds them.
std::vector<std::uint32_t> window_pixels(Display* display, ::Window window, int width, int height) {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
}

std::size_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_F(XServerWindow, AChangeOfTheOverlayAloneIsCopiedToTheWindowWhereItLies) {
    rec_.backdrop = true;
    rec_.show_overlay = true;
    WindowState& state = open_shown();
    SKIP_WITHOUT_GL(state);
    if (!state.surface()->copies_regions()) GTEST_SKIP() << "the server's GL copies no region to the window";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(state.window(), &info)) << SDL_GetError();
    const auto shown = [&] { return window_pixels(connection(), info.info.x11.window, 640, 480); };

    // The square shows after the first change, and is gone after the second.
    for (int change = 1; change <= 2; ++change) {
        const std::uint64_t before = state.presents();
        rec_.mark = !rec_.mark;
        state.redraw();
        ASSERT_EQ(state.presents(), before + 1) << "every change shows at once";
        EXPECT_LT(state.pipeline()->pixels_drawn(), 640u * 480 / 100) << change;
        const std::vector<std::uint32_t> copied = shown();
        ASSERT_EQ(copied.size(), 640u * 480);

        push(window_event(state, SDL_WINDOWEVENT_EXPOSED));
        pump();
        state.redraw();
        ASSERT_EQ(state.pipeline()->pixels_drawn(), 640u * 480) << "drawn whole";
        EXPECT_EQ(differing(copied, shown()), 0u) << "the square shown: " << rec_.mark;
    }
}

}  // namespace
