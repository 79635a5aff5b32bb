#pragma once
// The events SDL's queue has no room for, in the order they came, kept by the
// window's event filter (`early_watches.hpp`) and read after all that SDL
// queued. A long stall may bring far more moves of the pointer than SDL's
// queue holds (a fast mouse sends a thousand a second). So that memory stays
// bounded, hover moves (no mouse button and no finger held) that come one
// after another with nothing else between them keep, for each mouse, the
// first of them as it came and the latest, into which those after it merge:
// the latest takes the place, the time and the buttons of the last move and
// the movement of all of them, and goes behind the other movers' moves, so
// that the events kept stay in the order they came. A million hover moves
// cost two events, and what is judged by when the pointer began to move still
// sees when it did. Nothing decides by a hover move's path; by a held
// press's it does (trees planted along a drag, a slider, a pan, two
// fingers), so every move made while a button or a finger is held is kept as
// it came, with its time: 56 bytes a move, where SDL's queue takes some 290.
// Every other event is kept as it came.
//
// Held is what the events tell: the presses and releases of the mouse's
// buttons and the landings and lifts of fingers, those SDL queued (`passed`)
// and those kept alike, and a move's own buttons. SDL's mouse of a touch
// moves only while a finger is held.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace vale_platform {

class KeptEvents {
public:
    // An event that went to SDL's queue: what it holds or lets go of counts
    // for the events kept after it.
    void passed(const SDL_Event& event) { note(event); }
    // Answers the place of the event kept (as `at` takes it).
    std::uint64_t keep(const SDL_Event& event);
    // Nothing held from now on: a new window's input starts afresh.
    void forget_held();

    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    // The oldest; not empty.
    const SDL_Event& front() const { return events_.front(); }
    SDL_Event take();
    const std::deque<SDL_Event>& events() const { return events_; }
    // Takes them all, in order.
    std::deque<SDL_Event> take_all();
    // The event kept at `place`, as `keep` answered it; none once read. A
    // place stays the event's while hover moves merge behind it.
    SDL_Event* at(std::uint64_t place);

    // What the events kept take of memory, their storage's overhead aside.
    std::size_t bytes() const { return events_.size() * sizeof(SDL_Event); }

private:
    void note(const SDL_Event& event);
    bool hovers(const SDL_Event& event) const;

    std::deque<SDL_Event> events_;
    // Events read from the front since the first: the place of the front.
    std::uint64_t taken_ = 0;
    // Where the hover moves at the end begin: every event from here on is one.
    std::size_t hover_from_ = 0;
    // The mouse's buttons held (SDL's masks, of any mouse), and the fingers.
    Uint32 buttons_ = 0;
    std::vector<std::pair<SDL_TouchID, SDL_FingerID>> fingers_;
};

}  // namespace vale_platform
