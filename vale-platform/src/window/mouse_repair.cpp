#include "window/mouse_repair.hpp"

#include <SDL_syswm.h>

#include <optional>
#include <utility>

#include "window/early_watches.hpp"
#include "window/events.hpp"
#include "window/x11_window.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XI2.h>
#endif

namespace vale_platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The window system's numbers of the mouse buttons: 4 to 7 turn the wheel,
// and the side buttons follow them.
constexpr unsigned X_WHEEL_FIRST = 4, X_WHEEL_LAST = 7, X_SIDE_FIRST = 8;
// SDL takes a press this soon after the window gained the focus for the
// click that gave it, and ignores it.
constexpr Uint32 FOCUS_CLICK_MS = 10;

std::optional<Uint8> sdl_button(unsigned x_button) {
    if (x_button >= X_WHEEL_FIRST && x_button <= X_WHEEL_LAST) return std::nullopt;
    if (x_button >= X_SIDE_FIRST) return static_cast<Uint8>(x_button - (X_SIDE_FIRST - SDL_BUTTON_X1));
    return static_cast<Uint8>(x_button);
}

unsigned x_button(Uint8 button) { return button >= SDL_BUTTON_X1 ? button + (X_SIDE_FIRST - SDL_BUTTON_X1) : button; }

MouseRepair::System x11_system(SDL_Window* window) {
    const auto x11 = x11_window(window);
    if (!x11) return {};
    Display* display = x11->display;
    const ::Window target = x11->window;
    MouseRepair::System system;
    system.hand = [] { return SDL_GetGlobalMouseState(nullptr, nullptr); };
    system.place = [](int* x, int* y) { return SDL_GetMouseState(x, y); };
    system.pump = [] { SDL_PumpEvents(); };
    // Sent to the window itself, whose creator alone hears an event sent
    // with no mask: SDL takes it as the release the hand made elsewhere, or
    // as any move.
    const auto send = [display, target](XEvent& e) {
        e.xany.display = display;
        e.xany.window = target;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    };
    system.release = [display, send](Uint8 button) {
        XEvent e{};
        e.xbutton.type = ButtonRelease;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.time = CurrentTime;
        e.xbutton.button = x_button(button);
        // Held until now; the side buttons have no mask.
        e.xbutton.state = button <= SDL_BUTTON_RIGHT ? Button1Mask << (button - SDL_BUTTON_LEFT) : 0;
        e.xbutton.same_screen = True;
        send(e);
    };
    system.tell_place = [display, send](int x, int y) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.root = DefaultRootWindow(display);
        e.xmotion.time = CurrentTime;
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.same_screen = True;
        send(e);
    };
    return system;
}

#else

MouseRepair::System x11_system(SDL_Window*) { return {}; }

#endif

Uint32 bit_of(Uint8 button) { return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0; }

// What SDL makes of a move or a release it was told is marked as coming from
// this mouse: SDL numbers its own mice from 0, and its mouse of the touch
// screens is SDL_TOUCH_MOUSEID.
constexpr Uint32 TOLD_MOUSE = SDL_TOUCH_MOUSEID - 1;

}  // namespace

MouseRepair::MouseRepair(SDL_Window* window) : system(x11_system(window)), window_(window) {
    // The window system's events reach the watch when SDL takes them, ahead
    // of what SDL makes of them.
    if (system.release) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    add_early_watch(&MouseRepair::on_event, this);
}

MouseRepair::~MouseRepair() { remove_early_watch(&MouseRepair::on_event, this); }

int SDLCALL MouseRepair::on_event(void* self, SDL_Event* event) {
    return static_cast<MouseRepair*>(self)->watch(*event);
}

bool MouseRepair::settle(Uint32 held_by_input) {
    queued_ = false;
    // The last move SDL made never reached the loop, which has taken what
    // waited: it is put back.
    if (seen_move_ && seen_move_ != taken_move_) push_move(seen_move_->first, seen_move_->second);
    put_back();
    if (!due_ || !system.release) return queued_;
    due_ = false;
    // The hand first: what the window system sent the window meanwhile is
    // then taken before SDL's own buttons are read, so that a release on its
    // way is not taken for one missed, nor a press made since for a button
    // still held.
    pressed_ = 0;
    const Uint32 hand = system.hand();
    system.pump();
    put_back();
    const Uint32 sdl = system.place(nullptr, nullptr);
    const Uint32 missed = sdl & ~hand & ~held_by_input & ~pressed_ & ~in_flight_;
    for (Uint8 button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button) {
        if (!(missed & bit_of(button))) continue;
        in_flight_ |= bit_of(button);
        system.release(button);
    }
    if (const Uint32 let_go = held_by_input & ~sdl & ~hand & ~pressed_ & ~in_flight_) lost_ |= let_go & ~releases_queued();
    return queued_;
}

bool MouseRepair::passes(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: return event.motion.which != TOLD_MOUSE;
        case SDL_MOUSEBUTTONUP: return event.button.which != TOLD_MOUSE;
        default: return true;
    }
}

bool MouseRepair::take(const SDL_Event& event) {
    if (!passes(event)) return false;
    if (event.type == SDL_MOUSEMOTION && !from_touch(event)) taken_move_ = std::pair{event.motion.x, event.motion.y};
    return true;
}

// Only asked when the input holds a press that SDL let go of.
Uint32 MouseRepair::releases_queued() {
    Uint32 bits = 0;
    for (const SDL_Event& release : queued_events(SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP))
        if (passes(release)) bits |= bit_of(release.button.button);
    return bits;
}

void MouseRepair::put_back() {
    const std::optional<Change> change = std::exchange(pending_, std::nullopt);
    if (!change) return;
    const Uint32 id = SDL_GetWindowID(window_);
    if (!id) return;
    SDL_Event e{};
    e.type = change->down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = change->button;
    e.button.state = change->down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = change->x;
    e.button.y = change->y;
    if (push_event(e)) queued_ = true;
}

void MouseRepair::put_move(int x, int y) {
    int at_x = 0, at_y = 0;
    system.place(&at_x, &at_y);
    if (at_x == x && at_y == y) return;
    push_move(x, y);
    correct_place(x, y);
}

void MouseRepair::push_move(int x, int y) {
    const Uint32 id = SDL_GetWindowID(window_);
    if (!id) return;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = id;
    move.motion.x = x;
    move.motion.y = y;
    if (push_event(move)) queued_ = true;
}

void MouseRepair::correct_place(int x, int y) {
    int at_x = 0, at_y = 0;
    system.place(&at_x, &at_y);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const bool outside = at_x < 0 || at_y < 0 || at_x >= w || at_y >= h;
    if (!system.tell_place || !outside || !telling_.empty()) return;
    // SDL drops a move to the place it takes for its last, which the place
    // where the pointer entered is: a move beside it, then the move back.
    const int beside = x + 1 < w ? x + 1 : x - 1;
    for (const auto& place : {std::pair{beside, y}, std::pair{x, y}}) {
        telling_.push_back(place);
        system.tell_place(place.first, place.second);
    }
}

int MouseRepair::watch(SDL_Event& event) {
    watch_window_system(event);
    // The mouse's own moves, whether SDL queues them or not.
    if (event.type == SDL_MOUSEMOTION && passes(event) && !from_touch(event))
        seen_move_ = std::pair{event.motion.x, event.motion.y};
    return 1;
}

void MouseRepair::watch_window_system(SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!system.release) return;
    // SDL's answer to the window system's last press or release: passed on.
    if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && pending_ &&
        pending_->button == event.button.button && pending_->down == (event.type == SDL_MOUSEBUTTONDOWN))
        pending_.reset();
    if (place_now_ && !from_touch(event)) {
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            event.button.x = place_now_->first;
            event.button.y = place_now_->second;
            place_now_.reset();
        } else if (event.type == SDL_MOUSEWHEEL) {
            event.wheel.mouseX = place_now_->first;
            event.wheel.mouseY = place_now_->second;
            place_now_.reset();
        }
    }
    if (event.type == SDL_MOUSEBUTTONUP && (told_releases_ & bit_of(event.button.button))) {
        told_releases_ &= ~bit_of(event.button.button);
        event.button.which = TOLD_MOUSE;
    }
    if (event.type == SDL_MOUSEMOTION && std::exchange(told_now_, false)) event.motion.which = TOLD_MOUSE;
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    // SDL has dealt with the event before this one: a release or a place it
    // was told that it made nothing of leaves nothing to mark, and what it
    // dropped of it goes ahead of what it makes of this one.
    place_now_.reset();
    told_releases_ = 0;
    told_now_ = false;
    put_back();
    const XEvent& x = event.syswm.msg->msg.x11.event;
    switch (x.type) {
        case MotionNotify:
            if (x.xmotion.send_event && !telling_.empty() && telling_.front() == std::pair{x.xmotion.x, x.xmotion.y}) {
                telling_.pop_front();
                told_now_ = true;
            }
            return;
        case GenericEvent:
            // The hand let go of a button, wherever the pointer was.
            if (x.xcookie.evtype == XI_RawButtonRelease) due_ = true;
            return;
        case FocusIn:
            if (x.xfocus.mode == NotifyGrab || x.xfocus.mode == NotifyUngrab || x.xfocus.detail == NotifyInferior ||
                x.xfocus.detail == NotifyPointer)
                return;
            focus_changed_ = SDL_GetTicks();
            due_ = true;
            return;
        case EnterNotify:
            put_move(x.xcrossing.x, x.xcrossing.y);
            due_ = true;
            return;
        case FocusOut:
        case MapNotify: due_ = true; return;
        case ButtonPress: {
            place_now_ = std::pair{x.xbutton.x, x.xbutton.y};
            const auto button = sdl_button(x.xbutton.button);
            if (!button) return;
            const Uint32 bit = bit_of(*button);
            pressed_ |= bit;
            correct_place(x.xbutton.x, x.xbutton.y);
            const bool focus_click =
                focus_changed_ && !SDL_TICKS_PASSED(SDL_GetTicks(), focus_changed_ + FOCUS_CLICK_MS) &&
                !SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE);
            focus_changed_ = 0;
            // SDL ignores it, and its release, itself.
            if (focus_click) {
                focus_clicks_ |= bit;
                return;
            }
            pending_ = Change{*button, true, x.xbutton.x, x.xbutton.y};
            return;
        }
        case ButtonRelease: {
            const auto button = sdl_button(x.xbutton.button);
            if (!button) return;
            const Uint32 bit = bit_of(*button);
            if (x.xbutton.send_event) {
                // The release SDL was told came back. What SDL makes of it
                // ends no press of the window's input: it holds none, or one
                // the hand made meanwhile, whose own release SDL will drop.
                if (!(in_flight_ & bit)) return;
                in_flight_ &= ~bit;
                told_releases_ |= bit;
                return;
            }
            place_now_ = std::pair{x.xbutton.x, x.xbutton.y};
            if (focus_clicks_ & bit) {
                focus_clicks_ &= ~bit;
                return;
            }
            pending_ = Change{*button, false, x.xbutton.x, x.xbutton.y};
            return;
        }
        default: return;
    }
#else
    (void)event;
#endif
}

}  // namespace vale_platform
