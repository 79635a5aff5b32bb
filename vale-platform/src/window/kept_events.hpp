#pragma once
// The events SDL's queue has no room for, in the order they came, kept by the
// window's event filter (`early_watches.hpp`) and read after all that SDL
// queued. A long stall may bring far more moves of the pointer than SDL's
// queue holds (a fast mouse sends a thousand a second). So that memory stays
// bounded, moves that come one after another with nothing else between them
// keep, for each mouse and each finger, the first of them as it came and the
// latest, into which those after it merge: the latest takes the place, the
// time and the buttons of the last move and the movement of all of them. A
// million moves cost two events, and what is judged by when the pointer or a
// finger began to move (a drag, a long press) still sees when it did. Every
// other event is kept as it came.

#include <SDL.h>

#include <cstddef>
#include <deque>

namespace vale_platform {

class KeptEvents {
public:
    void keep(const SDL_Event& event);

    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    // The oldest; not empty.
    const SDL_Event& front() const { return events_.front(); }
    SDL_Event take();
    // As SDL_FilterEvents: each in order, which the filter may change, and
    // those it answers 0 for are dropped.
    void filter(SDL_EventFilter filter, void* data);
    const std::deque<SDL_Event>& events() const { return events_; }
    // Takes them all, in order.
    std::deque<SDL_Event> take_all();

    // What the events kept take of memory, their storage's overhead aside.
    std::size_t bytes() const { return events_.size() * sizeof(SDL_Event); }

private:
    std::deque<SDL_Event> events_;
    // Where the moves at the end begin: every event from here on is a move.
    std::size_t moves_from_ = 0;
};

}  // namespace vale_platform
