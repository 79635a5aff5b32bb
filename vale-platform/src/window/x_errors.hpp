#pragma once
// SDL's X11 back end in 2.26 (as Debian 12 ships it) asks, at every real
// ConfigureNotify, for the window's parent (the window manager's frame) and
// then translates the window's place through it; it does the same where it
// reads and sets the window's place. The window manager may destroy that
// frame between the two requests (the window being hidden, unmanaged or
// moved into another frame); the server then answers BadWindow to the
// translation, and SDL hands every error on to Xlib's default handler, which
// prints it and ends the process: the game vanishes with the park. SDL mended
// this upstream (its pull request 16262, for its issue 16240) with a handler
// that survives that answer; until the SDL in use has it, the game brings its
// own.
//
// That answer alone is survived, and logged the first time: BadWindow to a
// translation that names a window other than the game's own. SDL's requests
// of the frame's attributes or tree name only its own window or the root, so
// nothing else can come from the race. The translation failed, which leaves
// SDL's coordinates as they were (relative to the frame, not to the screen),
// and SDL still reports a move to them; the game ignores moves of its window.
// Every other error, and any error that names the game's own window (drawing
// into it once it is destroyed, say), goes on unchanged to the handler this
// one replaced: the game must not go on with a window it no longer has.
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
