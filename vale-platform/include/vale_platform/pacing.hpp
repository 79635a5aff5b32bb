#pragma once
// Frame pacing: the game advances in fixed steps of wall time while redraws
// come whenever the window allows. `Pacing` turns the time between redraws into
// a whole number of steps, caps the burst after a stall and says when the window
// loop is to wake next. Three modes: paced (a usable frame rate), unpaced (one
// step per redraw) and event-driven (no steps; redraws only on demand).
// Everything here is pure arithmetic on the clock values it is given.

#include <chrono>
#include <cstdint>
#include <optional>

namespace vale_platform {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::steady_clock::time_point;

// The loop's answer to "what now?" once its event queue is empty.
struct Wake {
    enum class Kind : std::uint8_t { Wait, RedrawNow, WakeAt };
    Kind kind = Kind::Wait;
    Instant at{};  // only for WakeAt

    friend bool operator==(const Wake&, const Wake&) = default;
};

struct Control;

class Pacing {
public:
    // max_steps 0 counts as 1.
    Pacing(bool unpaced, double frame_rate, std::uint32_t max_steps);

    bool unpaced() const { return unpaced_; }
    double frame_rate() const { return frame_rate_; }
    std::uint32_t max_steps() const { return max_steps_; }
    Duration accumulated() const { return accumulated_; }

    // 1 / frame_rate seconds rounded to the nearest nanosecond, paced or
    // not; none when the rate is not above 0 (NaN included) or when the
    // period would be zero or beyond the range of a duration.
    std::optional<Duration> step_period() const;
    // The step period that paces the steps: none when unpaced.
    std::optional<Duration> period() const { return unpaced_ ? std::nullopt : step_period(); }

    // The number of steps to run for `elapsed` wall time since the last redraw.
    // At most max_steps; whole periods beyond that are dropped, the fraction of
    // the next step is kept.
    std::uint32_t advance(Duration elapsed);

    Wake next_wake(bool vsync, bool has_surface, bool redraw_needed, std::optional<Instant> last_redraw,
                   Instant now) const;

    // Takes the application's mode from the control. Switching from
    // event-driven to paced forgets the time gathered so far (and answers true:
    // the caller forgets its last redraw instant too), so the switch brings no
    // burst of catch-up steps.
    bool sync(bool unpaced, double frame_rate);
    bool sync(const Control& control);

    // Forgets the gathered time (after the window surface was made again).
    void reset() { accumulated_ = Duration::zero(); }

private:
    bool unpaced_;
    double frame_rate_;
    Duration accumulated_{};
    std::uint32_t max_steps_;
};

}  // namespace vale_platform
