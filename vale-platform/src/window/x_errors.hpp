#pragma once
// SDL's X11 back end in 2.26 (as Debian 12 ships it) asks, at every real
// ConfigureNotify, for the window's parent (the window manager's frame) and
// then translates the window's place through it. The window manager may
// destroy that frame between the two requests (the window being hidden,
// unmanaged or moved into another frame); the server then answers BadWindow,
// and SDL hands every error on to Xlib's default handler, which prints it and
// ends the process: the game vanishes with the park. SDL mended this upstream
// (its pull request 16262, for its issue 16240) with a handler that survives
// that answer; until the SDL in use has it, the game brings its own.
//
// Such an answer (BadWindow, BadDrawable or BadMatch) to a request that names a
// window the window manager owns (the window's attributes, geometry or parent,
// or a translation through it) is logged once for each kind and survived: the
// request failed, and SDL goes on as if the event had not come. Every other
// error goes on, unchanged, to the handler this one replaced.
//
// Xlib has one error handler for the whole process. SDL sets its own when its
// video starts (and puts Xlib's back when it ends), so this one is set after
// it, with the window, and hands on to it; SDL's is put back when the window
// loop ends, unless another handler was set over this one meanwhile. On other
// back ends this does nothing.

#include <SDL.h>

namespace vale_platform {

class XErrorGuard {
public:
    // Sets the handler where the window lives on X11; nothing elsewhere.
    explicit XErrorGuard(SDL_Window* window);
    ~XErrorGuard();
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;

private:
    bool installed_ = false;
};

}  // namespace vale_platform
