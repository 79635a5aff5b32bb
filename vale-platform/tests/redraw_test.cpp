// The window loop's decisions without a window: when it wakes, and whether a
// redraw presents a picture.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "window/redraw.hpp"

using namespace std::chrono_literals;
using vale_platform::Instant;
using vale_platform::Pacing;
using vale_platform::PresentCause;
using vale_platform::SurfaceState;
using vale_platform::Wake;

namespace {

constexpr Instant T0{std::chrono::seconds(100)};

// A minimised or hidden window keeps the pace of a shown one (its steps feed
// the music and tick the park); only a window without a surface waits.
TEST(Redraw, OnlyAWindowWithoutASurfaceStopsTheSteps) {
    struct Case {
        SurfaceState surface;
        double frame_rate;
        bool redraw_needed;
        std::optional<Instant> last;
        Instant now;
        Wake wake;
    };
    const Wake wait{Wake::Kind::Wait, {}}, now{Wake::Kind::RedrawNow, {}}, at_25{Wake::Kind::WakeAt, T0 + 25ms};
    const Case cases[] = {
        {SurfaceState::None, 40.0, false, T0, T0 + 30ms, wait},
        {SurfaceState::None, 40.0, true, T0, T0, wait},
        {SurfaceState::Hidden, 40.0, false, T0, T0 + 5ms, at_25},
        {SurfaceState::Hidden, 40.0, false, T0, T0 + 25ms, now},
        {SurfaceState::Hidden, 40.0, false, std::nullopt, T0, now},
        {SurfaceState::Hidden, 40.0, true, T0, T0, now},
        {SurfaceState::Shown, 40.0, false, T0, T0 + 5ms, at_25},
        {SurfaceState::Shown, 40.0, false, T0, T0 + 26ms, now},
        // Event-driven: hidden or shown, only a wanted redraw wakes the loop.
        {SurfaceState::Hidden, 0.0, false, T0, T0 + 30ms, wait},
        {SurfaceState::Hidden, 0.0, true, T0, T0, now},
    };
    for (const Case& c : cases) {
        const Pacing pacing(false, c.frame_rate, 8);
        EXPECT_EQ(vale_platform::loop_wake(pacing, c.surface, c.redraw_needed, c.last, c.now), c.wake)
            << static_cast<int>(c.surface) << " rate " << c.frame_rate << " needed " << c.redraw_needed << " at "
            << (c.now - T0).count();
    }
}

TEST(Redraw, APictureIsPresentedOnlyWhenShownAndSomethingChanged) {
    struct Case {
        SurfaceState surface;
        PresentCause cause;
        bool present;
    };
    const Case cases[] = {
        {SurfaceState::Shown, {}, false},
        {SurfaceState::Shown, {.forced = true}, true},
        {SurfaceState::Shown, {.picture_changed = true}, true},
        {SurfaceState::Shown, {.overlay_now = true}, true},
        {SurfaceState::Shown, {.overlay_before = true}, true},
        {SurfaceState::Hidden, {true, true, true, true}, false},
        {SurfaceState::None, {true, true, true, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vale_platform::present_wanted(c.surface, c.cause), c.present)
            << static_cast<int>(c.surface) << " " << c.cause.forced << c.cause.picture_changed << c.cause.overlay_now
            << c.cause.overlay_before;
}

// Every part of what the player sees counts: the pixels, the palette, the
// frame's size, the window's size and the scaling.
TEST(Redraw, ThePresentedPictureTellsEveryKindOfChange) {
    struct Shown {
        vale_render::FrameBuffer frame{8, 4};
        vale_render::Palette palette = vale_render::grey_palette();
        std::uint32_t target_width = 16, target_height = 8;
        bool fit = false;
    };
    const std::pair<const char*, std::function<void(Shown&)>> changes[] = {
        {"pixel", [](Shown& s) { s.frame.pixels.back() = 1; }},
        {"palette", [](Shown& s) { s.palette[767] = 0; }},
        {"frame size", [](Shown& s) { s.frame.resize(4, 8); }},
        {"target width", [](Shown& s) { s.target_width = 17; }},
        {"target height", [](Shown& s) { s.target_height = 9; }},
        {"scaling", [](Shown& s) { s.fit = true; }},
    };
    for (const auto& [name, change] : changes) {
        Shown s;
        vale_platform::PresentedPicture presented;
        EXPECT_TRUE(presented.differs(s.frame, s.palette, s.target_width, s.target_height, s.fit))
            << "nothing shown yet";
        presented.remember(s.frame, s.palette, s.target_width, s.target_height, s.fit);
        EXPECT_FALSE(presented.differs(s.frame, s.palette, s.target_width, s.target_height, s.fit)) << name;
        change(s);
        EXPECT_TRUE(presented.differs(s.frame, s.palette, s.target_width, s.target_height, s.fit)) << name;
    }
}

}  // namespace
