#pragma once
// The two paces the tests on a real X server play the player's acts at: the
// loop keeps up, stepping as `run` steps it between the acts, or it stalls,
// reading nothing until the acts are over, as a stopped process does. What
// the player did must end alike at both.

#include <SDL.h>

namespace vale_platform::test_support {

enum class Pace { Running, Stalled };

inline const char* name_of(Pace pace) { return pace == Pace::Running ? "running" : "stalled"; }

// At least one step, whatever the time.
template <class Loop>
void run_for(Loop& loop, int ms) {
    const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
    do loop.step();
    while (!loop.ended() && !SDL_TICKS_PASSED(SDL_GetTicks(), end));
}

// The time between two acts: the loop steps meanwhile, or, stalled, it reads
// nothing.
template <class Loop>
void pause(Loop& loop, Pace pace, int ms) {
    if (pace == Pace::Stalled)
        SDL_Delay(static_cast<Uint32>(ms));
    else
        run_for(loop, ms);
}

}  // namespace vale_platform::test_support
