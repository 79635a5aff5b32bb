/*
 * Keeps events in a deque and folds runs of hover moves into at most two entries per mouse and
 * window. The buttons and fingers noted from earlier events decide whether a new one may merge or
 * ends the run. Places handed out count from the first event kept, so `taken_` converts them to
 * deque indices.
 */
#include "window/kept_events.hpp"

#include <algorithm>
#include <limits>

namespace vale_platform {

namespace {

// The same mouse in the same window.
bool same_mover(const SDL_Event& a, const SDL_Event& b) {
    return a.motion.which == b.motion.which && a.motion.windowID == b.motion.windowID;
}

// Adds in 64 bits and clamps: 2147483647 and 1 give 2147483647, where a 32-bit sum would overflow.
Sint32 sum(Sint32 a, Sint32 b) {
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<Sint32>(
        std::clamp<std::int64_t>(s, std::numeric_limits<Sint32>::min(), std::numeric_limits<Sint32>::max()));
}

}  // namespace

bool KeptEvents::hovers(const SDL_Event& e) const {
    return e.type == SDL_MOUSEMOTION && e.motion.which != SDL_TOUCH_MOUSEID && e.motion.state == 0 && buttons_ == 0 &&
           fingers_.empty();
}

void KeptEvents::note(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other numbers have no bit in the 32-bit mask, and shifting by them would be
            // undefined.
            if (e.button.button == 0 || e.button.button > 32) return;
            const Uint32 bit = SDL_BUTTON(e.button.button);
            buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const std::pair finger{e.tfinger.touchId, e.tfinger.fingerId};
            // Erased on landing too, so a finger that lands twice is held once.
            std::erase(fingers_, finger);
            if (e.type == SDL_FINGERDOWN) fingers_.push_back(finger);
            return;
        }
        default: return;
    }
}

void KeptEvents::forget_held() {
    buttons_ = 0;
    fingers_.clear();
}

std::uint64_t KeptEvents::keep(const SDL_Event& event) {
    if (!hovers(event)) {
        events_.push_back(event);
        // Later hover moves cannot merge across this event, and its place never shifts.
        hover_from_ = events_.size();
        note(event);
        return taken_ + events_.size() - 1;
    }
    // Among the hover moves at the end, the mover's own: its first and its
    // latest, where it has both. They are two at most for each mouse, so
    // the walk is short.
    std::size_t own = 0, latest = 0;
    for (std::size_t i = events_.size(); i > hover_from_ && own < 2; --i) {
        if (!same_mover(events_[i - 1], event)) continue;
        if (own++ == 0) latest = i - 1;
    }
    if (own == 2) {
        SDL_Event merged = event;
        merged.motion.xrel = sum(events_[latest].motion.xrel, event.motion.xrel);
        merged.motion.yrel = sum(events_[latest].motion.yrel, event.motion.yrel);
        // With A1 B1 A2 B2 kept, another A move removes A2, shifts B2 forward and goes last.
        events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(latest));
        events_.push_back(merged);
    } else {
        events_.push_back(event);
    }
    return taken_ + events_.size() - 1;
}

SDL_Event KeptEvents::take() {
    const SDL_Event e = events_.front();
    events_.pop_front();
    ++taken_;
    // An index into the deque, so it moves down with the front.
    if (hover_from_ > 0) --hover_from_;
    return e;
}

std::deque<SDL_Event> KeptEvents::take_all() {
    taken_ += events_.size();
    hover_from_ = 0;
    return std::exchange(events_, {});
}

SDL_Event* KeptEvents::at(std::uint64_t place) {
    // The first test keeps the unsigned subtraction from wrapping.
    if (place < taken_ || place - taken_ >= events_.size()) return nullptr;
    return &events_[static_cast<std::size_t>(place - taken_)];
}

}  // namespace vale_platform
