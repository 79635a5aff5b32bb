// The clock the game hears its input by: the bridge's 32-bit times carried on
// as a count that neither wraps nor goes back, and the window loop handing
// the game each input at the time it came, what has no time of its own at
// the latest input's.

#include <gtest/gtest.h>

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

}  // namespace
