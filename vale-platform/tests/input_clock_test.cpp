// The clock the game hears its input by: the bridge's 32-bit times carried on
// as a count that neither wraps nor goes back, and the window loop handing
// the game each input at the time it came, what has no time of its own at
// the latest input's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "window/input_clock.hpp"
#include "window_fixture.hpp"

namespace {

using vale_platform::InputClock;
using namespace vale_test_window;

TEST(InputClock, CarriesTheTimesOnWithoutAWrapOrAStepBack) {
    const struct {
        const char* what;
        std::vector<Uint32> came;
        std::vector<std::uint64_t> heard;
    } cases[]{
        {"from the first time on", {1000, 1000, 1250, 2250}, {1000, 1000, 1250, 2250}},
        {"across the wrap", {0xFFFFFF00u, 0xFFFFFFFFu, 0x10u}, {0xFFFFFF00u, 0xFFFFFFFFu, 0x100000010u}},
        {"a time before the latest keeps the latest", {5000, 4000, 5100}, {5000, 5000, 5100}},
        {"weeks after the latest is later", {1000, 1000u + 0x90000000u}, {1000, 1000u + 0x90000000u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputClock clock;
        EXPECT_EQ(clock.now(), 0u);
        std::vector<std::uint64_t> heard;
        for (const Uint32 at : c.came) {
            clock.came(at);
            heard.push_back(clock.now());
        }
        EXPECT_EQ(heard, c.heard);
    }
}

// An earlier input is as far before the latest on the clock as it came
// before it, across the wrap too; one that would come after the latest is
// the latest's.
TEST(InputClock, TimesAnEarlierInputFromTheLatest) {
    InputClock clock;
    EXPECT_EQ(clock.time_of(500), 0u) << "nothing came yet";
    clock.came(0xFFFFFF00u);
    clock.came(0x10u);
    EXPECT_EQ(clock.time_of(0x10u), 0x100000010u);
    EXPECT_EQ(clock.time_of(0xFFFFFFF0u), 0xFFFFFFF0u);
    EXPECT_EQ(clock.time_of(0x8u), 0x100000008u);
    EXPECT_EQ(clock.time_of(0x20u), 0x100000010u) << "after the latest";
}

// Read now, the clock is as far past the latest input as the moment read
// comes after it, and never before it; a moment more than an hour ahead is
// of another clock than the input's, and tells nothing.
TEST(InputClock, ReadsTheTimeNowFromTheLatestInput) {
    InputClock clock;
    EXPECT_EQ(clock.at_moment(500), 0u) << "nothing came yet";
    clock.came(0xFFFFFF00u);
    clock.came(0x10u);
    EXPECT_EQ(clock.at_moment(0x10u + 3000), 0x100000010u + 3000);
    EXPECT_EQ(clock.at_moment(0x10u), 0x100000010u);
    EXPECT_EQ(clock.at_moment(0x8u), 0x100000010u) << "before the latest";
    EXPECT_EQ(clock.at_moment(0x10u + 3 * 3600 * 1000), 0x100000010u + 3 * 3600 * 1000) << "after a stall of hours";
}

// Read by the loop at once, as after a stall: the game still hears the
// press and the release as far apart as they came, the focus lost right
// after the release (SDL stamps each as it is pushed, and a loaded machine
// pushed them a millisecond apart), and the change of size after it no
// earlier. A close comes at its own time, which the question it asks is
// timed from.
TEST_F(Window, TheGameHearsEachInputAtTheTimeItCame) {
    WindowState& state = open_afresh({});
    state.redraw();
    rec_.events.clear();
    push(motion(ImVec2(300, 200)));
    push(button(true));
    SDL_Delay(300);
    push(button(false));
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_LOST));
    settle();
    SDL_SetWindowSize(state.window(), 700, 500);
    settle();
    SDL_Delay(300);
    push(window_event(state, SDL_WINDOWEVENT_CLOSE));
    settle();
    std::vector<std::uint64_t> times;
    std::vector<std::string> heard;
    for (const InputEvent& e : rec_.events) {
        if (const auto* b = e.get<InputEvent::PointerButton>())
            heard.push_back(b->pressed ? "press" : "release");
        else if (e.get<InputEvent::Focus>())
            heard.push_back("focus");
        else if (e.get<InputEvent::Resized>())
            heard.push_back("resized");
        else if (e.get<InputEvent::CloseRequested>())
            heard.push_back("close");
        else
            continue;
        times.push_back(e.time_ms());
    }
    ASSERT_EQ(heard, (std::vector<std::string>{"press", "release", "focus", "resized", "close"}));
    // Within a few milliseconds: SDL stamps whole milliseconds of a clock
    // that its delay does not sleep by (the system may slew one, not the
    // other); a loaded machine read 299.
    EXPECT_GE(times[1] - times[0], 295u);
    EXPECT_GE(times[2], times[1]);
    EXPECT_LT(times[2] - times[1], 100u);
    EXPECT_GE(times[3], times[1]);
    EXPECT_GE(times[4] - times[1], 295u);
}

// After each redraw of a window that can be seen, the game is told from when
// the picture it drew is on the screen, on the clock of the inputs' times:
// read once the picture was presented, as far after the latest input as that
// moment comes after it. The overlay pass of a redraw is drawn; the passes
// that only catch up with a burst are not. A minimised window shows nothing,
// and the game is told nothing.
TEST_F(Window, TheGameIsToldFromWhenEachPictureIsOnTheScreen) {
    WindowState& state = open_with_button();
    Uint32 now = SDL_GetTicks();
    state.ticks = [&] { return now; };
    rec_.drawn_passes.clear();
    push(motion(rec_.button_centre));
    for (int i = 0; i < 2; ++i) {
        push(button(true));
        push(button(false));
    }
    pump();
    ASSERT_GE(rec_.resumes, 1);
    EXPECT_FALSE(rec_.drawn_passes.empty()) << "the burst took no passes of its own";
    EXPECT_EQ(std::count(rec_.drawn_passes.begin(), rec_.drawn_passes.end(), true), 0);

    rec_.events.clear();
    push(key(true, SDL_SCANCODE_A));
    pump();
    ASSERT_FALSE(rec_.events.empty());
    const std::uint64_t latest = rec_.events.back().time_ms();
    rec_.order.clear();
    now = SDL_GetTicks() + 700;
    state.redraw();
    ASSERT_FALSE(rec_.shown.empty());
    EXPECT_EQ(rec_.order.back(), "shown");
    EXPECT_EQ(rec_.drawn_passes.back(), true);
    EXPECT_GE(rec_.shown.back(), latest + 700);
    // Nothing changed: the window shows the picture already.
    const std::uint64_t presents = state.presents();
    now += 300;
    state.redraw();
    EXPECT_EQ(state.presents(), presents);
    EXPECT_EQ(rec_.shown.back(), rec_.shown[rec_.shown.size() - 2] + 300);

    const std::size_t told = rec_.shown.size();
    push(window_event(state, SDL_WINDOWEVENT_MINIMIZED));
    pump();
    ASSERT_EQ(state.surface_state(), vale_platform::SurfaceState::Hidden);
    state.redraw();
    EXPECT_EQ(rec_.shown.size(), told) << "told of a picture nobody saw";
}

// After a stall the loop may run its steps while input of the burst still
// waits for the overlay's passes: by the player's clock, those steps stand no
// later than the first input still waiting, however late the stall ended, so
// that a press whose release waits does not count as held all the while.
TEST_F(Window, AStepWhileInputOfABurstWaitsStandsNoLaterThanIt) {
    WindowState& state = open_with_button();
    vale_platform::Instant at = std::chrono::steady_clock::now();
    state.clock = [&] { return at; };
    push(motion(rec_.button_centre));
    for (int i = 0; i < 40; ++i) {
        push(button(true));
        push(button(false));
    }
    const Uint32 made = SDL_GetTicks();
    Uint32 now = made + 5000;
    state.ticks = [&] { return now; };
    pump();
    ASSERT_TRUE(state.overlay()->input().input_waiting()) << "the burst outlasts the passes of one step";
    at += std::chrono::milliseconds(100);
    state.redraw();
    ASSERT_FALSE(rec_.steps_now.empty());
    EXPECT_LT(rec_.steps_now.back(), made + 1000u);

    while (state.overlay()->input().input_waiting()) pump();
    at += std::chrono::milliseconds(100);
    state.redraw();
    EXPECT_GE(rec_.steps_now.back(), made + 5000u) << "all handed over, the step stands now";
}

}  // namespace
