#pragma once
// SDL's window as the X server knows it, where SDL's video runs on X11: the
// connection SDL speaks to the server on, and the window's own. The parts of
// the window loop that read or send the window system's events start here.

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

namespace vale_platform {

#if defined(SDL_VIDEO_DRIVER_X11)

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

// None for no window, or one on another window system.
inline std::optional<X11Window> x11_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

#endif

}  // namespace vale_platform
