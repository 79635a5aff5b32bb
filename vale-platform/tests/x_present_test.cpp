// On a real X server, whose GL can copy a region of the back buffer to the
// window, a change of the overlay alone over an unchanged picture (a caret
// that blinks), and a change of the frame's pixels alone (animals that move
// about a park), is drawn and copied only where it lies, without the swap
// that puts every pixel of the window again; and the window shows what
// drawing it whole shows.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

class XServerPresent : public XServerWindow {
protected:
    // The window with the overlay dimming it, on a renderer that copies
    // regions; null where the test cannot run.
    WindowState* open_copying(WindowConfig config = one_to_one()) {
        rec_.backdrop = true;
        rec_.show_overlay = true;
        WindowState& state = open_shown(std::move(config));
        if (state.ended()) {
            skip_why_ = "no OpenGL 3.3 core context on the X server";
            return nullptr;
        }
        if (!state.surface()->copies_regions()) {
            skip_why_ = "the server's GL copies no region to the window";
            return nullptr;
        }
        return &state;
    }
    std::vector<std::uint32_t> shown(int width, int height) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(state_->window(), &info)) return {};
        return window_pixels(connection(), info.info.x11.window, width, height);
    }
    // Blinks the square: every change shows at once, and is drawn small.
    void toggle_mark() {
        const std::uint64_t before = state_->presents();
        rec_.mark = !rec_.mark;
        state_->redraw();
        ASSERT_EQ(state_->presents(), before + 1) << "every change shows at once";
        EXPECT_LT(state_->pipeline()->pixels_drawn(), 640u * 480 / 100);
    }
    // Moves the animals a step on, each its own way, and blinks the square
    // at every other step: every change shows at once, and is drawn in
    // parts. One animal walks with its right and bottom edges on those of
    // the frame's tiles, where a part of the frame ends; one walks across
    // the rows of tiles, one along the frame's bottom edge, and one under
    // the overlay's window.
    void animals_move(int step, std::uint32_t width, std::uint32_t height) {
        const std::uint64_t before = state_->presents();
        rec_.animals = {{12 + 16 * step, 94}, {150, 100 + 9 * step}, {300 - 11 * step, 222}, {40 + 5 * step, 30}};
        if (step % 2) rec_.mark = !rec_.mark;
        state_->redraw();
        ASSERT_EQ(state_->presents(), before + 1) << "every change shows at once";
        EXPECT_LT(state_->pipeline()->pixels_drawn(), std::uint64_t{width} * height / 20) << "drawn in parts";
    }
    void resize(std::uint32_t width, std::uint32_t height) {
        if (state_->surface()->width() == width && state_->surface()->height() == height) return;
        SDL_SetWindowSize(state_->window(), static_cast<int>(width), static_cast<int>(height));
        ASSERT_TRUE(resized_to(width, height));
    }
    // What the window shows differs in this many pixels from what drawing
    // it whole again shows.
    std::size_t differs_from_whole(int width, int height) {
        const std::vector<std::uint32_t> before = shown(width, height);
        push(window_event(*state_, SDL_WINDOWEVENT_EXPOSED));
        pump();
        state_->redraw();
        EXPECT_EQ(state_->pipeline()->pixels_drawn(), std::uint64_t(width) * std::uint64_t(height)) << "drawn whole";
        return differing(before, shown(width, height));
    }

    std::string skip_why_;
};

TEST_F(XServerPresent, AChangeOfTheOverlayAloneIsCopiedToTheWindowWhereItLies) {
    if (!open_copying()) GTEST_SKIP() << skip_why_;
    // The square shows after the first change, and is gone after the second.
    for (int change = 1; change <= 2; ++change) {
        toggle_mark();
        EXPECT_EQ(differs_from_whole(640, 480), 0u) << "the square shown: " << rec_.mark;
    }
}

// The software renderer reads the window's size again only at a swap: once
// anything was drawn after the last one (copies of regions, which make no
// swap, or a drawing that presented nothing), the first picture at the new
// size must still fill the window.
TEST_F(XServerPresent, AfterADrawingSinceTheLastSwapThePictureAtANewSizeFillsTheWindow) {
    for (const bool copies : {true, false}) {
        SCOPED_TRACE(copies ? "copies of regions" : "a drawing that presented nothing");
        state_.reset();
        rec_ = Recorder{};
        WindowState* state = open_copying();
        if (!state) GTEST_SKIP() << skip_why_;
        // Swapped whole last.
        push(window_event(*state, SDL_WINDOWEVENT_EXPOSED));
        pump();
        state->redraw();
        if (copies) {
            toggle_mark();
            toggle_mark();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
        }
        SDL_SetWindowSize(state->window(), 800, 600);
        ASSERT_TRUE(resized_to(800, 600));
        state->redraw();
        EXPECT_EQ(differs_from_whole(800, 600), 0u);
    }
}

// A frame of 320 × 240 pixels in a window twice its size.
WindowConfig twice() {
    WindowConfig config;
    config.width = 320;
    config.height = 240;
    config.scale = 2;
    return config;
}

TEST_F(XServerPresent, TheFramesChangesAreCopiedToTheWindowWhereTheyLie) {
    WindowState* state = open_copying(twice());
    if (!state) GTEST_SKIP() << skip_why_;
    struct Case {
        const char* what;
        std::uint32_t width, height;
        bool fit;
    };
    const Case cases[] = {
        {"twice the frame's size", 640, 480, false},
        {"twice, with a border around", 701, 531, false},
        {"fitted, at no whole multiple", 701, 531, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resize(c.width, c.height);
        state->control().fit = c.fit;
        rec_.animals.clear();
        state->redraw();
        for (int step = 0; step < 6; ++step) animals_move(step, c.width, c.height);
        EXPECT_EQ(differs_from_whole(static_cast<int>(c.width), static_cast<int>(c.height)), 0u);
    }
}

// OpenGL counts the drawable's rows from its bottom: where the target is cut
// to the largest texture side, a region lies as far from the drawable's top
// as from the target's, and is copied from there.
TEST_F(XServerPresent, ARegionIsCopiedFromWhereItIsDrawnInADrawableTallerThanTheTarget) {
    WindowState* state = open_copying(twice());
    if (!state) GTEST_SKIP() << skip_why_;
    state->set_max_texture_size(400);
    resize(600, 450);
    ASSERT_EQ(state->surface()->target().height, 400u);
    state->redraw();
    toggle_mark();
    toggle_mark();
    for (int step = 0; step < 3; ++step) animals_move(step, 400, 400);
    EXPECT_EQ(differs_from_whole(400, 400), 0u);
}

}  // namespace
