/*
 * Turns elapsed time into a capped number of fixed steps and tells the loop when to wake next. The
 * time not yet spent on steps is carried in accumulated_: advancing adds to it and takes whole
 * periods out, and the wake time follows from what is left.
 */
#include "vale_platform/pacing.hpp"

#include <cmath>
#include <limits>

#include "vale_platform/window.hpp"

namespace vale_platform {

namespace {

constexpr Duration::rep MAX_NANOS = std::numeric_limits<Duration::rep>::max();

}  // namespace

Pacing::Pacing(bool unpaced, double frame_rate, std::uint32_t max_steps)
    : unpaced_(unpaced), frame_rate_(frame_rate), max_steps_(max_steps == 0 ? 1 : max_steps) {}

// The negated comparisons also turn away NaN. A rate of 60 gives 16666667 ns.
std::optional<Duration> Pacing::step_period() const {
    if (!(frame_rate_ > 0.0)) return std::nullopt;
    const double nanos = std::round(1e9 / frame_rate_);
    // The largest double below 2^63 still converts; anything at or above does not.
    if (!(nanos >= 1.0) || nanos >= 9223372036854775808.0) return std::nullopt;
    return Duration(static_cast<Duration::rep>(nanos));
}

// With a 25 ms period, 10 ms carried over and 70 ms elapsed, 80 ms give 3 steps and leave 5 ms.
std::uint32_t Pacing::advance(Duration elapsed) {
    const auto p = period();
    if (!p) {
        accumulated_ = Duration::zero();
        return unpaced_ ? 1 : 0;
    }
    const Duration::rep add = elapsed.count() < 0 ? 0 : elapsed.count();
    // Saturates, as signed overflow would be undefined.
    accumulated_ = Duration(accumulated_.count() > MAX_NANOS - add ? MAX_NANOS : accumulated_.count() + add);
    const Duration::rep steps = accumulated_.count() / p->count();
    const std::uint32_t n = steps > std::numeric_limits<std::uint32_t>::max()
                                ? std::numeric_limits<std::uint32_t>::max()
                                : static_cast<std::uint32_t>(steps);
    if (n <= max_steps_) {
        accumulated_ -= *p * static_cast<Duration::rep>(n);
        return n;
    }
    // Whole periods beyond the cap are dropped and only the fraction stays, so a stall is not
    // caught up in later calls.
    accumulated_ = Duration(accumulated_.count() % p->count());
    return max_steps_;
}

Wake Pacing::next_wake(bool vsync, bool has_surface, bool redraw_needed, std::optional<Instant> last_redraw,
                       Instant now) const {
    if (!has_surface) return {Wake::Kind::Wait, {}};
    if (vsync || redraw_needed || unpaced_) return {Wake::Kind::RedrawNow, {}};
    const auto p = period();
    if (!p) return {Wake::Kind::Wait, {}};
    const Duration remaining = accumulated_ >= *p ? Duration::zero() : *p - accumulated_;
    if (!last_redraw) return {Wake::Kind::RedrawNow, {}};
    // The deadline would overflow Instant, so the redraw comes at once.
    if (last_redraw->time_since_epoch().count() > Instant::max().time_since_epoch().count() - remaining.count())
        return {Wake::Kind::RedrawNow, {}};
    const Instant deadline = *last_redraw + remaining;
    if (now < deadline) return {Wake::Kind::WakeAt, deadline};
    return {Wake::Kind::RedrawNow, {}};
}

// True only when a period appears where the paced loop had none; time carried from before is then
// discarded.
bool Pacing::sync(bool unpaced, double frame_rate) {
    if (unpaced_) {
        unpaced_ = unpaced;
        frame_rate_ = frame_rate;
        return false;
    }
    const bool had_period = period().has_value();
    unpaced_ = unpaced;
    frame_rate_ = frame_rate;
    if (!had_period && period()) {
        accumulated_ = Duration::zero();
        return true;
    }
    return false;
}

bool Pacing::sync(const Control& control) { return sync(control.unpaced, control.frame_rate); }

}  // namespace vale_platform
