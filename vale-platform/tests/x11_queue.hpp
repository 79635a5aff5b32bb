#pragma once
// What SDL 2.26's X11 back end queues of the window system's input, for the
// input bridge's harness and tests: each event SDL makes, stamped with the
// moment SDL reads it (at once where the loop reads it as it comes, all at
// the moment the loop comes back after a stall), and the window system's own
// event it is made of (SDL_SYSWMEVENT) with the X server's time of the input:
// a core event (keys, buttons, the wheel, the focus, crossings, the window
// mapped, unmapped or resized) before the events SDL makes of it, an XInput2
// one (pointer moves, fingers) after them. SDL follows the pointer, and the
// first finger, and gives its presses, releases and turns of the wheel the
// place it has the pointer at. A change of the window's size changes SDL's
// window as SDL reads it, and SDL queues the change itself, taking out the
// one still waiting in its queue. What SDL reads at once may be more than its
// queue is let hold (`QUEUE_FILLED`): the window's event filter then keeps
// the rest, as it does in the loop. Played into SDL's queue, where the
// window's early watches see them and keep the window system's own out; the
// X headers stay in the model's own source, as they name common words.

#include <SDL.h>

#include <functional>
#include <optional>
#include <utility>

#include "window/early_watches.hpp"
#include "window/input_times.hpp"

namespace vale_test_window {

// The window system's event (an XEvent), as SDL hands it over: the early
// watches read it as it is about to be queued, and keep it out.
void queue_window_system_event(const void* x_event);

// The X server's clock reads SDL's plus this: near its wrap, so that a run
// crosses it.
inline constexpr Uint32 SERVER_AHEAD = 0xffff0000u;

// An event of a script that stands for as many pointer moves as SDL's queue
// is let hold: read at once with the input after it, as after a stall, it
// fills the queue, and the window's event filter keeps that input until the
// loop has taken what SDL queued; read alone, the loop takes the moves as
// they come, and they leave the queue as they found it.
inline constexpr Uint32 QUEUE_FILLED = SDL_USEREVENT + 1;

// SDL's clock as a test sets it: every event queued while it is set is
// stamped with its time. An early watch, as the window's own: made before
// them, which then read that stamp as SDL's.
class SdlClock {
public:
    SdlClock() { vale_platform::add_early_watch(&SdlClock::on_event, this); }
    ~SdlClock() { vale_platform::remove_early_watch(&SdlClock::on_event, this); }
    SdlClock(const SdlClock&) = delete;
    SdlClock& operator=(const SdlClock&) = delete;

    void set(std::optional<Uint32> now) { now_ = now; }

private:
    static int SDLCALL on_event(void* self, SDL_Event* event) {
        if (const auto now = static_cast<SdlClock*>(self)->now_) event->common.timestamp = *now;
        return 1;
    }
    std::optional<Uint32> now_;
};

class X11Queue {
public:
    // Where SDL has the pointer, as the mouse repair asks it (SDL's buttons
    // carry that place); none: where the last move went.
    using Place = std::function<Uint32(int* x, int* y)>;
    explicit X11Queue(Uint32 window, Place place = {}) : window_(window), place_(std::move(place)) {}
    ~X11Queue();
    X11Queue(const X11Queue&) = delete;
    X11Queue& operator=(const X11Queue&) = delete;

    // The window system's clock, for `InputTimes`: asked at SDL's `now()`,
    // it answers ahead of the next event sent.
    vale_platform::InputTimes::System clock(std::function<Uint32()> now);

    // Queues the event as SDL's X11 back end does when it reads it, with the
    // window system's event it is made of, whose time is the event's own
    // stamp on the server's clock.
    void send(const SDL_Event& event);
    // The loop took what SDL queued: there is room again.
    void taken();

private:
    // Into SDL's queue, where it has room: its watches see it, and what it
    // has no room for is kept.
    static void put(SDL_Event e);

    Uint32 window_;
    Place place_;
    int x_ = 0, y_ = 0;  // where the last move went
    std::optional<Uint32> answer_;
};

}  // namespace vale_test_window
