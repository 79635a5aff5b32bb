#pragma once
// The window's drawable: the OpenGL default framebuffer at the window's pixel
// size, clamped to the largest texture side. A zero-sized, minimised or hidden
// window has no usable frame until it is shown again or resized: its redraws
// still run the game's steps but draw nothing.
//
// Where the window system can copy a region of the back buffer to the window
// by itself (Mesa's software renderer on X11, with GLX_MESA_copy_sub_buffer),
// a small change is shown without the swap, which would put every pixel of
// the window again: a blinking caret then costs its own pixels, not the
// window's.

#include <SDL.h>

#include <cstdint>
#include <utility>

#include "gpu.hpp"

namespace vale_platform {

class Surface {
public:
    // Vertical sync through the swap interval; the size is the window's drawable.
    static Surface configure(SDL_Window* window, bool vsync, std::uint32_t max_side);

    void resize(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);
    // Minimised or hidden: false.
    void set_shown(bool shown) { shown_ = shown; }

    enum class Frame : std::uint8_t { Draw, Skip };
    Frame acquire() const;
    void present();
    // The window takes a region of the back buffer without a swap; the rest
    // of what it shows stays.
    bool copies_regions() const { return copies_regions_; }
    // Needs `copies_regions()`; the region counts rows from the top.
    void present_region(const PixelRect& region);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    Target target() const { return {width_, height_, drawable_height_}; }
    bool usable() const { return width_ != 0 && height_ != 0 && shown_; }

private:
    SDL_Window* window_ = nullptr;
    bool copies_regions_ = false;
    std::uint32_t width_ = 0, height_ = 0;
    // Not clamped: OpenGL counts its rows from the bottom.
    std::uint32_t drawable_height_ = 0;
    bool shown_ = true;
};

// The window's drawable size in pixels.
std::pair<std::uint32_t, std::uint32_t> drawable_size(SDL_Window* window);

}  // namespace vale_platform
