/*
 * Pins down how Pacing turns elapsed time into whole steps and decides when its caller should
 * wake. The advance calls add time to a store, take out whole periods up to the step limit and
 * keep the remainder, which next_wake then uses to find the next deadline. Durations and instants
 * are passed in by the tests, so no clock is read and nothing sleeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "vale_platform/pacing.hpp"

using namespace std::chrono_literals;
using vale_platform::Duration;
using vale_platform::Instant;
using vale_platform::Pacing;
using vale_platform::Wake;

namespace {

Duration ms(std::int64_t n) { return std::chrono::milliseconds(n); }

TEST(Pacing, PeriodFromTheFrameRate) {
    EXPECT_EQ(Pacing(false, 40.0, 8).period(), ms(25));
    // One second over 60 is 16666666.67 ns, so the period is rounded to the nearest nanosecond,
    // not cut off.
    EXPECT_EQ(Pacing(false, 60.0, 8).period(), Duration(16666667));
    // 1e300 is a finite positive rate, but its period is far below one nanosecond, so it counts as
    // no period, just like zero or NaN.
    for (double rate : {0.0, -1.0, std::nan(""), 1e300, -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Pacing(false, rate, 8).period()) << rate;
    EXPECT_FALSE(Pacing(true, 40.0, 8).period());
    // A rate so slow that its period is beyond any duration.
    EXPECT_FALSE(Pacing(false, 1e-12, 8).period());
    EXPECT_EQ(Pacing(false, 40.0, 0).max_steps(), 1u);
}

TEST(Pacing, AdvanceTurnsElapsedTimeIntoSteps) {
    struct Case {
        std::vector<std::int64_t> elapsed_ms;
        std::vector<std::uint32_t> steps;
        std::int64_t left_ms;
    };
    // The period is 25 ms. 1010 ms holds 40 periods and 10 ms over: 8 steps are returned, 32 are
    // dropped and 10 ms stay.
    const Case cases[] = {
        {{60}, {2}, 10},
        {{1000}, {8}, 0},
        {{1010}, {8}, 10},    // the excess whole steps are dropped, the fraction stays
        {{24, 1}, {0, 1}, 0},
        {{25, 25, 25}, {1, 1, 1}, 0},
        {{200}, {8}, 0},      // exactly max_steps is not a burst
        {{225}, {8}, 0},
    };
    for (const Case& c : cases) {
        Pacing p(false, 40.0, 8);
        for (std::size_t i = 0; i < c.elapsed_ms.size(); ++i)
            EXPECT_EQ(p.advance(ms(c.elapsed_ms[i])), c.steps[i]) << c.elapsed_ms[0] << " step " << i;
        EXPECT_EQ(p.accumulated(), ms(c.left_ms)) << c.elapsed_ms[0];
    }
}

TEST(Pacing, AdvanceSaturatesAfterAnEnormousStall) {
    Pacing p(false, 40.0, 8);
    EXPECT_EQ(p.advance(Duration::max()), 8u);
    EXPECT_LT(p.accumulated(), ms(25));
    // The store may still hold part of a period here, so a plain sum with the maximum would
    // overflow the signed count; it has to saturate.
    EXPECT_EQ(p.advance(Duration::max()), 8u);
}

TEST(Pacing, EventDrivenAndUnpacedModes) {
    const Instant t{std::chrono::seconds(100)};
    for (double rate : {0.0, -5.0, std::nan("")}) {
        Pacing p(false, rate, 8);
        EXPECT_EQ(p.advance(ms(1000)), 0u);
        EXPECT_EQ(p.accumulated(), Duration::zero());
        EXPECT_EQ(p.next_wake(false, true, false, t, t).kind, Wake::Kind::Wait);
        EXPECT_EQ(p.next_wake(true, true, false, t, t).kind, Wake::Kind::RedrawNow);
        EXPECT_EQ(p.next_wake(false, true, true, t, t).kind, Wake::Kind::RedrawNow);
    }
    Pacing u(true, 40.0, 8);
    for (std::int64_t e : {0, 1, 25, 100000}) EXPECT_EQ(u.advance(ms(e)), 1u);
    EXPECT_EQ(u.next_wake(false, true, false, t, t).kind, Wake::Kind::RedrawNow);
    EXPECT_EQ(u.next_wake(false, false, true, t, t).kind, Wake::Kind::Wait);  // no surface: wait, whatever else
}

TEST(Pacing, NextWakeSleepsUntilTheNextStep) {
    const Instant t{std::chrono::seconds(100)};
    Pacing p(false, 40.0, 8);
    EXPECT_EQ(p.advance(ms(10)), 0u);
    // 10 of 25 ms are gathered, so the deadline is the last redraw plus 15 ms. It hangs on the
    // last redraw, not on the current time, and so stays put as time passes.
    EXPECT_EQ(p.next_wake(false, true, false, t, t), (Wake{Wake::Kind::WakeAt, t + ms(15)}));
    EXPECT_EQ(p.next_wake(false, true, false, t, t + ms(14)), (Wake{Wake::Kind::WakeAt, t + ms(15)}));
    EXPECT_EQ(p.next_wake(false, true, false, t, t + ms(15)).kind, Wake::Kind::RedrawNow);
    EXPECT_EQ(p.next_wake(false, true, false, std::nullopt, t).kind, Wake::Kind::RedrawNow);
    // Adding 15 ms to the largest instant cannot be represented; the answer is to redraw at once.
    EXPECT_EQ(p.next_wake(false, true, false, Instant::max(), t).kind, Wake::Kind::RedrawNow);
    EXPECT_EQ(p.next_wake(false, false, false, t, t).kind, Wake::Kind::Wait);
}

TEST(Pacing, SwitchingFromEventDrivenToPacedBringsNoBurst) {
    Pacing p(false, 0.0, 8);
    EXPECT_FALSE(p.sync(false, 0.0));
    EXPECT_TRUE(p.sync(false, 40.0));  // the caller forgets its last redraw
    EXPECT_EQ(p.accumulated(), Duration::zero());
    EXPECT_EQ(p.advance(Duration::zero()), 0u);

    // Paced to paced keeps the time gathered so far.
    EXPECT_EQ(p.advance(ms(10)), 0u);
    // The period shrinks from 25 to 20 ms, and the 10 ms gathered stay valid because they are
    // below both.
    EXPECT_FALSE(p.sync(false, 50.0));
    EXPECT_EQ(p.accumulated(), ms(10));

    // Leaving unpaced copies the fields without a reset.
    Pacing u(true, 40.0, 8);
    EXPECT_FALSE(u.sync(false, 40.0));
    EXPECT_FALSE(u.unpaced());
    EXPECT_EQ(u.advance(ms(50)), 2u);
}

}  // namespace
