#include "window/x_event_memory.hpp"

#include "window/x11_window.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <malloc.h>
// Last: Xlib's own header defines common words.
#include <X11/Xlibint.h>
#endif

namespace vale_platform {

#if defined(SDL_VIDEO_DRIVER_X11)

XEventMemory::XEventMemory(SDL_Window* window) {
    if (const auto x11 = x11_window(window)) display_ = x11->display;
}

void XEventMemory::give_back() {
    if (!display_) return;
    auto* display = static_cast<Display*>(display_);
    _XQEvent* past = nullptr;
    LockDisplay(display);
    _XQEvent* last_kept = display->qfree;
    for (int i = 1; last_kept && i < KEPT_PLACES; ++i) last_kept = last_kept->next;
    if (last_kept) past = last_kept->next;
    if (past) last_kept->next = nullptr;
    UnlockDisplay(display);
    if (!past) return;
    while (past) {
        _XQEvent* next = past->next;
        Xfree(past);
        past = next;
    }
    malloc_trim(0);
}

int XEventMemory::places_kept() const {
    if (!display_) return 0;
    auto* display = static_cast<Display*>(display_);
    int places = 0;
    LockDisplay(display);
    for (const _XQEvent* q = display->qfree; q; q = q->next) ++places;
    UnlockDisplay(display);
    return places;
}

#else

XEventMemory::XEventMemory(SDL_Window*) {}
void XEventMemory::give_back() {}
int XEventMemory::places_kept() const { return 0; }

#endif

}  // namespace vale_platform
