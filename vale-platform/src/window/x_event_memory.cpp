/*
 * Limits what bursts of X events cost in memory. On construction, raw pointer motion is taken out
 * of the events selected on the root window; later, `give_back` frees the spare entries of Xlib's
 * event queue beyond `KEPT_PLACES`. Both work on SDL's own connection, kept from construction;
 * where there is no X11 window, the methods return at once.
 */
#include "window/x_event_memory.hpp"

#include <optional>
#include <vector>

#include "window/x11_window.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <malloc.h>
// Last: Xlib's own header defines common words.
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>
#endif

namespace vale_platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// What SDL selected of XInput2's events on the root window for every master
// device; none where it selected nothing.
std::optional<std::vector<unsigned char>> root_mask(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return std::nullopt;
    int count = 0;
    XIEventMask* masks = XIGetSelectedEvents(display, DefaultRootWindow(display), &count);
    if (!masks) return std::nullopt;
    std::optional<std::vector<unsigned char>> found;
    for (int i = 0; i < count; ++i)
        if (masks[i].deviceid == XIAllMasterDevices) found.emplace(masks[i].mask, masks[i].mask + masks[i].mask_len);
    XFree(masks);
    return found;
}

}  // namespace

XEventMemory::XEventMemory(SDL_Window* window) {
    const auto x11 = x11_window(window);
    if (!x11) return;
    display_ = x11->display;
    auto mask = root_mask(x11->display);
    // `XI_RawMotion` is 17, so its bit lies in byte 2: a mask shorter than three bytes cannot hold
    // it and must not be read there.
    if (!mask || static_cast<int>(mask->size()) <= XI_RawMotion / 8 || !XIMaskIsSet(mask->data(), XI_RawMotion)) return;
    XIClearMask(mask->data(), XI_RawMotion);
    // A selection replaces the device's whole mask, so SDL's other events are sent along again.
    XIEventMask select{XIAllMasterDevices, static_cast<int>(mask->size()), mask->data()};
    XISelectEvents(x11->display, DefaultRootWindow(x11->display), &select, 1);
    XFlush(x11->display);
}

bool XEventMemory::raw_moves_sent() const {
    if (!display_) return false;
    const auto mask = root_mask(static_cast<Display*>(display_));
    return mask && static_cast<int>(mask->size()) > XI_RawMotion / 8 && XIMaskIsSet(mask->data(), XI_RawMotion);
}

void XEventMemory::give_back() {
    if (!display_) return;
    auto* display = static_cast<Display*>(display_);
    _XQEvent* past = nullptr;
    LockDisplay(display);
    _XQEvent* last_kept = display->qfree;
    // With a limit of 3 and five spare entries this stops at the third, and two are cut off; a
    // shorter list ends in null and stays whole.
    for (int i = 1; last_kept && i < KEPT_PLACES; ++i) last_kept = last_kept->next;
    if (last_kept) past = last_kept->next;
    // Once unlinked under the lock, the tail is out of Xlib's reach and can be freed without
    // holding it.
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
bool XEventMemory::raw_moves_sent() const { return false; }
void XEventMemory::give_back() {}
int XEventMemory::places_kept() const { return 0; }

#endif

}  // namespace vale_platform
