#pragma once
// Events from a timer every few milliseconds while it lives: a window loop
// that waits for events wakes soon, so a test that steps it never blocks for
// long, whatever the loop decides. Needs SDL's timer, which the video
// subsystem brings.

#include <SDL.h>

namespace vale_platform::test_support {

class Nudges {
public:
    Nudges() = default;
    Nudges(const Nudges&) = delete;
    Nudges& operator=(const Nudges&) = delete;
    ~Nudges() { SDL_RemoveTimer(timer_); }

private:
    SDL_TimerID timer_ = SDL_AddTimer(
        5,
        [](Uint32 interval, void*) {
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
            return interval;
        },
        nullptr);
};

}  // namespace vale_platform::test_support
