#include "window/x_errors.hpp"

#include <SDL_syswm.h>

#include <atomic>
#include <optional>
#include <string_view>
#include <thread>

#include "vale_base/log.hpp"
#include "window/x11_window.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

namespace vale_platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

constexpr std::string_view TARGET = "vale_platform::window";

// The game's window: an error that names it is never the race's.
std::atomic<::Window> own_window{0};
// The handler set before ours. Xlib tells which it was only as ours goes in,
// and errors may come on any thread that speaks to the server: one that
// reaches ours meanwhile (`installing`) waits the few instructions until
// `previous` is set, rather than hand on to none, or to the one an earlier
// guard replaced. The thread setting ours makes no request meanwhile and
// holds nothing an erring thread needs, so the wait ends.
std::atomic<XErrorHandler> previous{nullptr};
std::atomic<bool> installing{false};
// A window hidden and shown again and again would otherwise fill the log.
std::atomic<bool> logged{false};

// The one answer the window manager's race can bring: a translation through
// its frame, which it destroyed meanwhile.
bool from_the_race(const XErrorEvent& error) {
    return error.error_code == BadWindow && error.request_code == X_TranslateCoords &&
           error.resourceid != own_window.load();
}

int on_error(Display* display, XErrorEvent* error) {
    if (from_the_race(*error)) {
        // A handler must not speak to the server: the names are written out.
        if (!logged.exchange(true))
            vale_base::log_warn(TARGET,
                                "the window system answered BadWindow to TranslateCoords for window {:#x}, which "
                                "the window manager may have just destroyed; going on (not logged again)",
                                error->resourceid);
        return 0;
    }
    while (installing.load()) std::this_thread::yield();
    const XErrorHandler next = previous.load();
    return next ? next(display, error) : 0;
}

bool on_x11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "x11";
}

#endif

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11)

XErrorGuard::XErrorGuard() {
    if (!on_x11()) return;
    // The game's window comes to be inside SDL_CreateWindow, after this, and
    // `watch` learns it only once SDL hands it back: until then an error that
    // names it would pass for the race's. None can: the one answer survived is
    // BadWindow to a translation, which names a window the server does not
    // have, and the game's window goes only when the loop ends (or, when
    // making it fails, inside SDL_CreateWindow, and the game ends then too).
    // The window of a guard before this one, gone with its loop, is forgotten.
    own_window.store(0);
    installing.store(true);
    const XErrorHandler before = XSetErrorHandler(&on_error);
    // Another guard holds it already: handing on to ourselves would never end.
    if (before != &on_error) {
        previous.store(before);
        installed_ = true;
    }
    installing.store(false);
}

void XErrorGuard::watch(SDL_Window* window) {
    if (const auto own = x11_window(window)) own_window.store(own->window);
}

XErrorGuard::~XErrorGuard() {
    if (!installed_) return;
    // A handler set over ours meanwhile may hand on to ours: it stays, and
    // ours goes on handing on to the one before it.
    const XErrorHandler current = XSetErrorHandler(previous.load());
    if (current != &on_error) XSetErrorHandler(current);
}

#else

XErrorGuard::XErrorGuard() {}
void XErrorGuard::watch(SDL_Window*) {}
XErrorGuard::~XErrorGuard() = default;

#endif

}  // namespace vale_platform
