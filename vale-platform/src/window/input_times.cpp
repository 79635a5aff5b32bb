#include "window/input_times.hpp"

#include <SDL_syswm.h>

#include <utility>

#include "window/early_watches.hpp"
#include "window/x11_window.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#endif

namespace vale_platform {

namespace {

// Offsets between the two clocks differ by their drift and by the delays of
// reading, far less than half the clocks' turn.
bool lower(Uint32 a, Uint32 b) { return static_cast<Sint32>(a - b) < 0; }

#if defined(SDL_VIDEO_DRIVER_X11)

InputTimes::System x11_clock(SDL_Window* window) {
    const auto x11 = x11_window(window);
    if (!x11) return {};
    Display* display = x11->display;
    const ::Window target = x11->window;
    const Atom atom = XInternAtom(display, "_VERDALE_CLOCK", False);
    InputTimes::System system;
    system.window = target;
    system.atom = atom;
    system.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    system.delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int first_event = 0, first_error = 0;
    if (!XQueryExtension(display, "XInputExtension", &system.xinput, &first_event, &first_error)) system.xinput = -1;
    // Appending nothing changes nothing but the time the property changed.
    system.ask_time = [display, target, atom] {
        static const unsigned char NOTHING = 0;
        const Uint32 asked = SDL_GetTicks();
        XChangeProperty(display, target, atom, XA_INTEGER, 8, PropModeAppend, &NOTHING, 0);
        XFlush(display);
        return asked;
    };
    return system;
}

#else

InputTimes::System x11_clock(SDL_Window*) { return {}; }

#endif

}  // namespace

// The watch goes live with the clock it reads already set: SDL's other
// threads may queue events from then on.
InputTimes::InputTimes(SDL_Window* window) : system_(x11_clock(window)) {
    ask_time();
    add_early_watch(&InputTimes::on_event, this);
}

InputTimes::~InputTimes() { remove_early_watch(&InputTimes::on_event, this); }

int SDLCALL InputTimes::on_event(void* self, SDL_Event* event) { return static_cast<InputTimes*>(self)->watch(*event); }

void InputTimes::use(System system) {
    system_ = std::move(system);
    ask_time();
}

void InputTimes::ask_time() {
    if (!system_.ask_time) return;
    // The window system's events reach the watch ahead of what SDL makes of
    // them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    asked_at_ = system_.ask_time();
}

int InputTimes::watch(SDL_Event& event) {
    if (!system_.ask_time) return 1;
    if (event.type == SDL_SYSWMEVENT) {
        if (event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11)
            read_window_system_event(&event.syswm.msg->msg.x11.event, event.common.timestamp);
        return 1;
    }
    if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP)
        finger_ = Finger{event.type, event.tfinger.touchId, event.tfinger.fingerId};
    if (latest_ && event.type != SDL_QUIT) event.common.timestamp = *latest_;
    return 1;
}

#if defined(SDL_VIDEO_DRIVER_X11)

void InputTimes::read_window_system_event(const void* event, Uint32 read) {
    const XEvent& x = *static_cast<const XEvent*>(event);
    const std::optional<Finger> finger = std::exchange(finger_, std::nullopt);
    // The window manager sends its request to close with the time of the
    // player's act that asked for it; CurrentTime where it knows none.
    if (x.type == ClientMessage) {
        const XClientMessageEvent& m = x.xclient;
        if (m.window == system_.window && m.message_type == system_.protocols && m.format == 32 &&
            static_cast<unsigned long>(m.data.l[0]) == system_.delete_window &&
            static_cast<Time>(m.data.l[1]) != CurrentTime)
            on_sdl_clock(static_cast<Time>(m.data.l[1]), read);
        return;
    }
    // What was sent rather than made by the player (by the game itself, say)
    // tells no time of the player's.
    if (x.xany.send_event) return;
    Time at = CurrentTime;
    switch (x.type) {
        case PropertyNotify:
            if (asked_at_ && x.xproperty.window == system_.window && x.xproperty.atom == system_.atom) {
                // The server changed the property after it was asked: SDL's
                // clock is at least this far ahead of its. The input read
                // after the answer came after the asking.
                const Uint32 offset = *asked_at_ - static_cast<Uint32>(x.xproperty.time);
                if (!offset_ || lower(offset, *offset_)) offset_ = offset;
                if (!latest_ || comes_after(*asked_at_, *latest_)) latest_ = *asked_at_;
                asked_at_.reset();
            }
            return;
        case KeyPress:
        case KeyRelease: at = x.xkey.time; break;
        case ButtonPress:
        case ButtonRelease: at = x.xbutton.time; break;
        case MotionNotify: at = x.xmotion.time; break;
        case EnterNotify:
        case LeaveNotify: at = x.xcrossing.time; break;
        case GenericEvent: {
            // Comes after the events SDL made of it.
            const auto* xi = static_cast<const XIEvent*>(x.xcookie.data);
            if (x.xcookie.extension != system_.xinput || !xi || xi->send_event || xi->time == CurrentTime) return;
            const Uint32 stamp = on_sdl_clock(xi->time, read);
            const Uint32 told = x.xcookie.evtype == XI_TouchBegin ? SDL_FINGERDOWN
                                : x.xcookie.evtype == XI_TouchEnd ? SDL_FINGERUP
                                                                  : 0;
            if (!told || !finger || finger->type != told) return;
            const auto* touch = static_cast<const XIDeviceEvent*>(x.xcookie.data);
            if (finger->touch != touch->sourceid || finger->finger != touch->detail) return;
            restamp_finger(told, finger->touch, finger->finger, stamp);
            return;
        }
        default: return;
    }
    if (at != CurrentTime) on_sdl_clock(at, read);
}

#else

void InputTimes::read_window_system_event(const void*, Uint32) {}

#endif

Uint32 InputTimes::on_sdl_clock(unsigned long at, Uint32 read) {
    // The server's clock is a millisecond count of 32 bits, as SDL's.
    const auto server = static_cast<Uint32>(at);
    const Uint32 least = read - server;
    if (!offset_ || lower(least, *offset_)) offset_ = least;
    Uint32 stamp = server + *offset_;
    if (latest_ && !comes_after(stamp, *latest_)) stamp = *latest_;
    latest_ = stamp;
    return stamp;
}

}  // namespace vale_platform
