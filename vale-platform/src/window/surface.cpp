#include "window/surface.hpp"

#include <algorithm>
#include <utility>

#include "vale_base/log.hpp"

namespace vale_platform {

namespace {

constexpr std::string_view TARGET = "vale_platform::window::surface";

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
    s.shown_ = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
    const auto [w, h] = drawable_size(window);
    s.resize(w, h, max_side);
    return s;
}

void Surface::resize(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
    width_ = std::min(width, max_side);
    height_ = std::min(height, max_side);
}

Surface::Frame Surface::acquire() const { return usable() ? Frame::Draw : Frame::Skip; }

void Surface::present() const { SDL_GL_SwapWindow(window_); }

}  // namespace vale_platform
