#pragma once
// The hand on the left button, and SDL's X11 back end between it and the
// window, as seen in SDL 2.26 under X with a window manager: SDL keeps the
// button down when its release went elsewhere and drops the next press of it
// as no change, passing on only its release; it drops the move to where the
// pointer enters and gives its buttons the place it had before; while the
// window system's own events tell the mouse repair of every press of the
// window and turn of its wheel, of where the pointer entered, and of the
// hand's release, wherever it happened. Played into SDL's queue, for the
// window loop's tests and the input bridge's fuzz harness.
//
// Include it last: the window system's headers name common words.

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "bridge_script.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "window/mouse_repair.hpp"
#include "x11_queue.hpp"

#include <SDL_syswm.h>
#include <X11/extensions/XI2.h>

namespace vale_test_window {

class X11Hand {
public:
    // `sdl_drops`: SDL drops a press of a button it holds still, as SDL 2.26
    // does; else it passes it on, as a later SDL may.
    X11Hand(vale_platform::MouseRepair& repair, Uint32 window, bool raw_events, bool sdl_drops = true)
        : window_(window), raw_events_(raw_events), sdl_drops_(sdl_drops) {
        vale_platform::MouseRepair::System& system = repair.system;
        system.hand = [this] { return hand_; };
        system.place = [this](int* x, int* y) {
            if (x) *x = static_cast<int>(sdl_at_.x);
            if (y) *y = static_cast<int>(sdl_at_.y);
            return sdl_;
        };
        system.pump = [this] {
            if (std::exchange(press_in_pump_, false)) press();
        };
        // Sent to the window itself: SDL takes it as any release.
        system.release = [this](Uint8 button) {
            if (button != SDL_BUTTON_LEFT) return;
            if (std::exchange(press_before_release_, false)) press();
            if (std::exchange(click_before_release_, false)) {
                press();
                release(true);
            }
            wm(ButtonRelease, true);
            if (sdl_) up();
        };
        // Sent to the window itself: SDL takes it as any move, and drops it
        // where it has the pointer there already.
        system.tell_place = [this](int x, int y) {
            XEvent e{};
            e.xmotion.type = MotionNotify;
            e.xmotion.send_event = True;
            e.xmotion.x = x;
            e.xmotion.y = y;
            send(e);
            const ImVec2 to(static_cast<float>(x), static_cast<float>(y));
            if (to.x == sdl_at_.x && to.y == sdl_at_.y) return;
            sdl_at_ = to;
            push(vale_platform::test_support::motion_event(x, y));
        };
    }

    // The next press comes once the repair has read the hand: while it
    // takes what the window system sent, or before the release it tells
    // SDL gets there.
    void press_while_reading() { press_in_pump_ = true; }
    void press_before_release() { press_before_release_ = true; }
    void click_before_release() { click_before_release_ = true; }

    // One step of a script (`HandOp`), at the step's time on the X server's
    // clock; answers false for any other event. The loop's repair
    // (`HandOp::Settle`) is the player's to run. A move of the script's own,
    // which the model of the back end queues (`X11Queue`), moves the hand
    // and SDL with it, a finger's mouse too.
    bool play(const SDL_Event& op) {
        if (op.type == SDL_MOUSEMOTION)
            at_ = sdl_at_ = ImVec2(static_cast<float>(op.motion.x), static_cast<float>(op.motion.y));
        if (op.type != SDL_USEREVENT) return false;
        time_ = op.common.timestamp + SERVER_AHEAD;
        const auto data = [](void* d) { return static_cast<int>(reinterpret_cast<std::intptr_t>(d)); };
        const ImVec2 at(static_cast<float>(data(op.user.data1)), static_cast<float>(data(op.user.data2)));
        switch (static_cast<HandOp>(op.user.code)) {
            case HandOp::Move: move(at); break;
            case HandOp::Press: press(); break;
            case HandOp::ReleaseAway: release(false); break;
            case HandOp::Release: release(true); break;
            case HandOp::Window: window(static_cast<Uint8>(data(op.user.data1))); break;
            case HandOp::PressWhileReading: press_while_reading(); break;
            case HandOp::PressBeforeRelease: press_before_release(); break;
            case HandOp::Settle:
            case HandOp::Read: break;
        }
        return true;
    }

    // The pointer moves within the window: SDL follows it.
    void move(ImVec2 to) {
        at_ = sdl_at_ = to;
        push(vale_platform::test_support::motion_event(static_cast<int>(to.x), static_cast<int>(to.y)));
    }
    // The pointer comes into the window at this place: SDL drops the move.
    void enter(ImVec2 to) {
        at_ = to;
        XEvent e{};
        e.xcrossing.type = EnterNotify;
        e.xcrossing.time = time_;
        e.xcrossing.x = static_cast<int>(to.x);
        e.xcrossing.y = static_cast<int>(to.y);
        send(e);
    }
    // The window moves under the pointer while SDL holds the button, as a
    // window manager's animation moves it when the window comes back from a
    // minimise: SDL follows the pointer to a place outside the window.
    void drift(ImVec2 sdl_to) {
        sdl_at_ = sdl_to;
        push(vale_platform::test_support::motion_event(static_cast<int>(sdl_to.x), static_cast<int>(sdl_to.y)));
    }
    void press() {
        hand_ = SDL_BUTTON_LMASK;
        // What SDL sees first, then what it makes of it: nothing, when it
        // holds the button still. A press where SDL has the pointer outside
        // the window is to SDL the pointer leaving it, at the edge.
        wm(ButtonPress);
        if (!sdl_ || !sdl_drops_) {
            if (const auto edge = off_window()) {
                sdl_at_ = *edge;
                push(vale_platform::test_support::motion_event(static_cast<int>(edge->x), static_cast<int>(edge->y)));
                push(vale_platform::test_support::window_event(window_, SDL_WINDOWEVENT_LEAVE));
            }
            sdl_ = SDL_BUTTON_LMASK;
            push(button_at(true));
        }
    }
    // A notch of the wheel down: the window system's press of the wheel's
    // button where the pointer is, and SDL's turn at the place it has.
    void turn_down() {
        XEvent e{};
        e.xbutton.type = ButtonPress;
        e.xbutton.time = time_;
        e.xbutton.button = Button5;
        e.xbutton.x = static_cast<int>(at_.x);
        e.xbutton.y = static_cast<int>(at_.y);
        send(e);
        SDL_Event turn = vale_platform::test_support::wheel_event(-1.0f);
        turn.wheel.mouseX = static_cast<Sint32>(sdl_at_.x);
        turn.wheel.mouseY = static_cast<Sint32>(sdl_at_.y);
        push(turn);
    }
    // The release goes to the window only where it is shown and has the pointer.
    void release(bool to_window) {
        hand_ = 0;
        if (raw_events_) raw(XI_RawButtonRelease);
        if (!to_window) return;
        wm(ButtonRelease);
        if (sdl_) up();
    }
    // The window system's own event first, then what SDL makes of it.
    void window(Uint8 which) {
        XEvent e{};
        switch (which) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                e.xfocus.type = which == SDL_WINDOWEVENT_FOCUS_GAINED ? FocusIn : FocusOut;
                e.xfocus.mode = NotifyNormal;
                e.xfocus.detail = NotifyNonlinear;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: e.type = UnmapNotify; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: e.type = MapNotify; break;
            default: break;
        }
        if (e.type) send(e);
        push(vale_platform::test_support::window_event(window_, which));
    }

private:
    // Where SDL has the pointer outside the window, the nearest place on its edge.
    std::optional<ImVec2> off_window() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(window_), &w, &h);
        const ImVec2 in(std::clamp(sdl_at_.x, 0.0f, static_cast<float>(w - 1)),
                        std::clamp(sdl_at_.y, 0.0f, static_cast<float>(h - 1)));
        if (in.x == sdl_at_.x && in.y == sdl_at_.y) return std::nullopt;
        return in;
    }
    // SDL's button events carry the place SDL has.
    SDL_Event button_at(bool down) const {
        return vale_platform::test_support::button_event(down, SDL_BUTTON_LEFT, false, static_cast<int>(sdl_at_.x),
                                          static_cast<int>(sdl_at_.y));
    }
    void up() {
        sdl_ = 0;
        push(button_at(false));
    }
    void wm(int type, bool sent = false) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.send_event = sent ? True : False;
        e.xbutton.time = time_;
        e.xbutton.button = Button1;
        e.xbutton.x = static_cast<int>(at_.x);
        e.xbutton.y = static_cast<int>(at_.y);
        send(e);
    }
    void raw(int evtype) {
        XEvent e{};
        e.xcookie.type = GenericEvent;
        e.xcookie.evtype = evtype;
        send(e);
    }
    static void send(const XEvent& x) { queue_window_system_event(&x); }

    static void push(SDL_Event e) { SDL_PushEvent(&e); }

    Uint32 window_;
    bool raw_events_, sdl_drops_;
    bool press_in_pump_ = false, press_before_release_ = false, click_before_release_ = false;
    Uint32 hand_ = 0, sdl_ = 0;
    ImVec2 at_{}, sdl_at_{};  // where the pointer is, and where SDL has it
    Time time_ = CurrentTime;  // of the step played; none outside a script
};

}  // namespace vale_test_window
