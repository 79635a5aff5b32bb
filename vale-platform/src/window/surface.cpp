#include "window/surface.hpp"

#include <algorithm>
#include <utility>

#include "vale_base/log.hpp"
#include "window/x11_window.hpp"

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<epoxy/glx.h>)
#define VALE_PLATFORM_GLX 1
// Last: the window system's headers name common words.
#include <epoxy/glx.h>
#endif

namespace vale_platform {

namespace {

constexpr std::string_view TARGET = "vale_platform::window::surface";

#if defined(VALE_PLATFORM_GLX)
// The context is current on the window whenever it presents.
void copy_through_glx(const PixelRect& region, const Target& target) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable || region.empty()) return;
    // Rows count from the drawable's bottom, as for the scissor box.
    glXCopySubBufferMESA(display, drawable, region.x, target.bottom_of(region), region.width, region.height);
}

// Only a GLX context on an X11 window (SDL may run its X11 windows on EGL),
// and only a software renderer: where a GPU draws, drawing the kept copy
// costs next to nothing, and the swap stays the one way to the screen.
bool glx_copies_regions(SDL_Window* window) {
    const auto x11 = x11_window(window);
    if (!x11 || !glXGetCurrentContext() || !glXGetCurrentDrawable()) return false;
    const int screen = DefaultScreen(x11->display);
    if (!epoxy_has_glx_extension(x11->display, screen, "GLX_MESA_copy_sub_buffer") ||
        !epoxy_has_glx_extension(x11->display, screen, "GLX_MESA_query_renderer"))
        return false;
    unsigned accelerated = 1;
    return glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_ACCELERATED_MESA, &accelerated) && accelerated == 0;
}
#endif

}  // namespace

std::pair<std::uint32_t, std::uint32_t> drawable_size(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

Surface Surface::configure(SDL_Window* window, bool vsync, std::uint32_t max_side) {
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0)
        vale_base::log_debug(TARGET, "swap interval not set: {}", SDL_GetError());
    Surface s;
    s.window_ = window;
#if defined(VALE_PLATFORM_GLX)
    s.copies_regions_ = glx_copies_regions(window);
#endif
    s.shown_ = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
    const auto [w, h] = drawable_size(window);
    s.resize(w, h, max_side);
    return s;
}

void Surface::resize(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
    const std::uint32_t w = std::min(width, max_side), h = std::min(height, max_side);
    // Mesa's software renderer (the one that copies regions) reads the
    // window's size again at a swap: once anything was drawn after the last
    // one (a picture shown by copies of its regions, or any drawing at
    // all), it would draw the next picture at the old size. So a change of
    // size swaps at once, whatever was drawn since. The swap puts what the
    // back buffer holds: the picture presented last, and whatever was drawn
    // since without a present. Where that picture was shown by copies of its
    // regions, the back buffer holds it too, but for a pixel's width around
    // each region copied, where the overlay may be missing (the overlay drawn
    // for a region is held to it, a pixel wider than what is copied). The
    // whole picture at the new size follows at the next redraw, which a
    // change of size presents.
    if (copies_regions_ && (w != width_ || height != drawable_height_) && SDL_GL_GetCurrentWindow() == window_)
        present();
    width_ = w;
    height_ = h;
    drawable_height_ = height;
}

Surface::Frame Surface::acquire() const { return usable() ? Frame::Draw : Frame::Skip; }

void Surface::present() { SDL_GL_SwapWindow(window_); }

void Surface::present_region(const PixelRect& region) {
    if (!copies_regions_) return;
#if defined(VALE_PLATFORM_GLX)
    copy_through_glx(region, target());
#else
    (void)region;
#endif
}

}  // namespace vale_platform
