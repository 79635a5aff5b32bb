#pragma once
// The clock of the times the game hears its input by. The bridge times each
// input by the window system's 32-bit milliseconds (`InputTimes` puts the X
// server's on SDL's), which wrap after some seven weeks; the game compares
// the times of inputs far apart in a long run, so they are carried on here as
// a count that never wraps and never goes back. An input whose time comes
// before the latest (a window system that stamps out of order) keeps the
// latest: only the differences between inputs mean anything.

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "window/input_times.hpp"

namespace vale_platform {

class InputClock {
public:
    // The input the game hears next came at `at`, by the bridge's clock.
    void came(Uint32 at) {
        if (!last_) {
            now_ = at;
        } else if (comes_after(at, *last_)) {
            now_ += static_cast<Uint32>(at - *last_);
        } else {
            return;
        }
        last_ = at;
    }
    // The time of the latest input; what has no time of its own (the
    // window's size, a suspension) is timed by it too; a close tells its own.
    std::uint64_t now() const { return now_; }
    // The time at the moment `at` by the bridge's clock, read now: as long
    // after the latest input as `at` comes after it, and never before it.
    std::uint64_t at_moment(Uint32 at) const {
        if (!last_ || !comes_after(at, *last_)) return now_;
        return now_ + static_cast<Uint32>(at - *last_);
    }
    // The time of an earlier input that came at `at`: as long before the
    // latest as it came before it. One that would come after the latest
    // takes the latest's; none comes before 0.
    std::uint64_t time_of(Uint32 at) const {
        if (!last_ || !comes_after(*last_, at)) return now_;
        const Uint32 before = *last_ - at;
        return before < now_ ? now_ - before : 0;
    }

private:
    std::optional<Uint32> last_;
    std::uint64_t now_ = 0;
};

}  // namespace vale_platform
