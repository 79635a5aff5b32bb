#pragma once
// Events from a timer every few milliseconds while it lives: a window loop
// that waits for events wakes soon, so a test that steps it never blocks for
// long, whatever the loop decides.

#include <SDL.h>

namespace vale_test {

struct Nudges {
    SDL_TimerID timer = SDL_AddTimer(
        5,
        [](Uint32 interval, void*) {
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
            return interval;
        },
        nullptr);
    Nudges() = default;
    Nudges(const Nudges&) = delete;
    Nudges& operator=(const Nudges&) = delete;
    ~Nudges() { SDL_RemoveTimer(timer); }
};

}  // namespace vale_test
