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
// nothing else can come from the race. Every other error, and any error that
// names the game's own window (drawing into it once it is destroyed, say),
// goes on unchanged to the handler this one replaced: the game must not go on
// with a window it no longer has.
//
// What surviving costs: the translation failed, so until the next
// ConfigureNotify (the window's next move or change of size) SDL keeps the
// window's place relative to the frame rather than the screen, near the top
// left corner of the screen. Asked which display holds the window, SDL then
// names the one under that place: for the refresh an unpaced loop waits for
// (`WindowState::display_refresh`), and for the display a switch to full
// screen fills. With one display the answer is right anyway. With several, a
// window on another display meanwhile waits for the refresh of the display
// at the top left, and goes full screen there. The game reads nothing else
// from that place.
//
// Xlib has one error handler for the whole process. SDL sets its own when its
// video starts (and puts Xlib's back when it ends), so this one is set after
// it; and before the window is made, since SDL already translates through the
// frame while it makes one (a window made full screen, say). It learns the
// window once it exists. It hands on to SDL's, which is put back when the
// window loop ends, unless another handler was set over this one meanwhile.
// On other back ends this does nothing.

#include <SDL.h>

namespace vale_platform {

class XErrorGuard {
public:
    // Sets the handler where SDL's video runs on X11, which must have started;
    // nothing elsewhere.
    XErrorGuard();
    // The game's window, once made: an error that names it is never survived.
    void watch(SDL_Window* window);
    ~XErrorGuard();
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;

private:
    bool installed_ = false;
};

}  // namespace vale_platform
