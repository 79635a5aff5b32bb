#include "x11_queue.hpp"

#include <SDL_syswm.h>
#include <X11/extensions/XInput2.h>

namespace vale_test_window {

namespace {

// The window and the property that answer when the model is asked its time,
// and the code of XInput2.
constexpr ::Window CLOCK_WINDOW = 1;
constexpr Atom CLOCK_ATOM = 1;
// WM_PROTOCOLS and WM_DELETE_WINDOW, by which the window manager asks the
// window to close.
constexpr Atom PROTOCOLS_ATOM = 2, DELETE_WINDOW_ATOM = 3;
constexpr int XINPUT = 131;

void queue(const XEvent& x) { queue_window_system_event(&x); }

// An XInput2 event of the given kind, with the server's time: its data lives
// only while it is about to be queued, as SDL frees it once its filter saw it.
void queue_xi(int evtype, Time at, int device = 0, int detail = 0) {
    XIDeviceEvent data{};
    data.type = GenericEvent;
    data.extension = XINPUT;
    data.evtype = evtype;
    data.time = at;
    data.sourceid = device;
    data.detail = detail;
    XEvent x{};
    x.xcookie.type = GenericEvent;
    x.xcookie.extension = XINPUT;
    x.xcookie.evtype = evtype;
    x.xcookie.data = &data;
    queue(x);
}

// The window system's buttons: 4 to 7 turn the wheel, up, down, left, right
// as SDL reads them; the side buttons come after them.
unsigned x_button(Uint8 button) { return button >= SDL_BUTTON_X1 ? button + 8u - SDL_BUTTON_X1 : button; }

unsigned wheel_button(const SDL_MouseWheelEvent& wheel) {
    if (wheel.y != 0) return wheel.y > 0 ? 4 : 5;
    return wheel.x < 0 ? 6 : 7;
}

// SDL takes a pending change of size out of its queue before it queues the
// next.
int SDLCALL drop_size_change(void* window, SDL_Event* e) {
    const bool size = e->type == SDL_WINDOWEVENT &&
                      (e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e->window.event == SDL_WINDOWEVENT_RESIZED);
    return size && e->window.windowID == *static_cast<Uint32*>(window) ? 0 : 1;
}

}  // namespace

void queue_window_system_event(const void* x_event) {
    SDL_SysWMmsg msg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event = *static_cast<const XEvent*>(x_event);
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    SDL_PushEvent(&e);
}

X11Queue::~X11Queue() { taken(); }

void X11Queue::put(SDL_Event e) { SDL_PushEvent(&e); }

void X11Queue::taken() { vale_platform::set_sdl_queue_room(vale_platform::SDL_QUEUE_ROOM); }

vale_platform::InputTimes::System X11Queue::clock(std::function<Uint32()> now) {
    vale_platform::InputTimes::System system;
    system.window = CLOCK_WINDOW;
    system.atom = CLOCK_ATOM;
    system.xinput = XINPUT;
    system.protocols = PROTOCOLS_ATOM;
    system.delete_window = DELETE_WINDOW_ATOM;
    system.ask_time = [this, now = std::move(now)] {
        const Uint32 asked = now();
        answer_ = asked + SERVER_AHEAD;
        return asked;
    };
    return system;
}

void X11Queue::send(const SDL_Event& event) {
    if (answer_) {
        XEvent x{};
        x.xproperty.type = PropertyNotify;
        x.xproperty.window = CLOCK_WINDOW;
        x.xproperty.atom = CLOCK_ATOM;
        x.xproperty.time = *answer_;
        answer_.reset();
        queue(x);
    }
    if (event.type == QUEUE_FILLED) {
        vale_platform::set_sdl_queue_room(0);
        return;
    }
    const Time at = event.common.timestamp + SERVER_AHEAD;
    XEvent x{};
    SDL_Event made = event;
    // Where SDL has the pointer, which its presses, releases and turns carry.
    const auto place = [&](int& px, int& py) {
        px = x_;
        py = y_;
        if (place_) place_(&px, &py);
    };
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            x.xkey.type = event.type == SDL_KEYDOWN ? KeyPress : KeyRelease;
            x.xkey.time = at;
            break;
        case SDL_MOUSEMOTION:
            // A server with XInput 2.2 sends the pointer's moves as XInput2's;
            // a finger's mouse comes with the finger.
            x_ = event.motion.x;
            y_ = event.motion.y;
            put(event);
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            queue_xi(XI_Motion, at);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            x.xbutton.type = event.type == SDL_MOUSEBUTTONDOWN ? ButtonPress : ButtonRelease;
            x.xbutton.time = at;
            x.xbutton.button = x_button(event.button.button);
            place(x.xbutton.x, x.xbutton.y);
            made.button.x = x.xbutton.x;
            made.button.y = x.xbutton.y;
            break;
        case SDL_MOUSEWHEEL:
            x.xbutton.type = ButtonPress;
            x.xbutton.time = at;
            x.xbutton.button = wheel_button(event.wheel);
            place(x.xbutton.x, x.xbutton.y);
            made.wheel.mouseX = x.xbutton.x;
            made.wheel.mouseY = x.xbutton.y;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            put(event);
            queue_xi(event.type == SDL_FINGERDOWN ? XI_TouchBegin
                     : event.type == SDL_FINGERUP ? XI_TouchEnd
                                                  : XI_TouchUpdate,
                     at, static_cast<int>(event.tfinger.touchId), static_cast<int>(event.tfinger.fingerId));
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    x.xfocus.type = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? FocusIn : FocusOut;
                    x.xfocus.mode = NotifyNormal;
                    x.xfocus.detail = NotifyNonlinear;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    x.xcrossing.type = LeaveNotify;
                    x.xcrossing.time = at;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: x.type = UnmapNotify; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: x.type = MapNotify; break;
                case SDL_WINDOWEVENT_CLOSE:
                    // Sent by the window manager, with the time of the
                    // player's click on the frame's button.
                    x.xclient.type = ClientMessage;
                    x.xclient.send_event = True;
                    x.xclient.window = CLOCK_WINDOW;
                    x.xclient.message_type = PROTOCOLS_ATOM;
                    x.xclient.format = 32;
                    x.xclient.data.l[0] = static_cast<long>(DELETE_WINDOW_ATOM);
                    x.xclient.data.l[1] = static_cast<long>(at);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    x.xconfigure.type = ConfigureNotify;
                    x.xconfigure.width = event.window.data1;
                    x.xconfigure.height = event.window.data2;
                    queue(x);
                    // SDL takes the window's new size as it reads it, and
                    // queues the change itself.
                    if (SDL_Window* window = SDL_GetWindowFromID(window_)) {
                        SDL_SetWindowSize(window, event.window.data1, event.window.data2);
                        return;
                    }
                    Uint32 window = window_;
                    SDL_FilterEvents(&drop_size_change, &window);
                    put(event);
                    return;
                }
                default: break;
            }
            break;
        // Text an input method commits, and the text of a key, which comes
        // with the key's own event.
        default: break;
    }
    if (x.type) queue(x);
    put(made);
}

}  // namespace vale_test_window
