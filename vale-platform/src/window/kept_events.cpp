#include "window/kept_events.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace vale_platform {

namespace {

bool is_move(const SDL_Event& e) { return e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION; }

// The same mouse, or the same finger, in the same window.
bool same_mover(const SDL_Event& a, const SDL_Event& b) {
    if (a.type != b.type) return false;
    if (a.type == SDL_MOUSEMOTION) return a.motion.which == b.motion.which && a.motion.windowID == b.motion.windowID;
    return a.tfinger.touchId == b.tfinger.touchId && a.tfinger.fingerId == b.tfinger.fingerId &&
           a.tfinger.windowID == b.tfinger.windowID;
}

Sint32 sum(Sint32 a, Sint32 b) {
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<Sint32>(
        std::clamp<std::int64_t>(s, std::numeric_limits<Sint32>::min(), std::numeric_limits<Sint32>::max()));
}

// The later move, with the movement of both.
void merge(SDL_Event& into, const SDL_Event& later) {
    if (later.type == SDL_MOUSEMOTION) {
        const Sint32 xrel = sum(into.motion.xrel, later.motion.xrel), yrel = sum(into.motion.yrel, later.motion.yrel);
        into.motion = later.motion;
        into.motion.xrel = xrel;
        into.motion.yrel = yrel;
    } else {
        const float dx = into.tfinger.dx + later.tfinger.dx, dy = into.tfinger.dy + later.tfinger.dy;
        into.tfinger = later.tfinger;
        into.tfinger.dx = dx;
        into.tfinger.dy = dy;
    }
}

}  // namespace

void KeptEvents::keep(const SDL_Event& event) {
    if (!is_move(event)) {
        events_.push_back(event);
        moves_from_ = events_.size();
        return;
    }
    // Among the moves at the end, the mover's own: its first and its latest,
    // where it has both. Moves of other mice and fingers may lie between;
    // a finger's comes with the move of the mouse SDL makes of it.
    std::size_t own = 0, latest = 0;
    for (std::size_t i = events_.size(); i > moves_from_ && own < 2; --i) {
        if (!same_mover(events_[i - 1], event)) continue;
        if (own++ == 0) latest = i - 1;
    }
    if (own == 2) {
        merge(events_[latest], event);
        return;
    }
    events_.push_back(event);
}

SDL_Event KeptEvents::take() {
    const SDL_Event e = events_.front();
    events_.pop_front();
    if (moves_from_ > 0) --moves_from_;
    return e;
}

void KeptEvents::filter(SDL_EventFilter filter, void* data) {
    std::size_t left = 0;
    for (SDL_Event& e : events_)
        if (filter(data, &e) != 0) events_[left++] = e;
    events_.resize(left);
    moves_from_ = left;
    while (moves_from_ > 0 && is_move(events_[moves_from_ - 1])) --moves_from_;
}

std::deque<SDL_Event> KeptEvents::take_all() {
    moves_from_ = 0;
    return std::exchange(events_, {});
}

}  // namespace vale_platform
