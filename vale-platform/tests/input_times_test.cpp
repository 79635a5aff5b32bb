// The times SDL's events carry when the window system tells its own: the
// input that came while the loop stalled, all read at once, is timed as the
// player made it, on SDL's clock, each event in its place.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vale_platform/testing/sdl_events.hpp"
#include "window/input_times.hpp"
#include "x11_queue.hpp"

namespace {

using vale_test_window::SdlClock;
using vale_test_window::X11Queue;
namespace events = vale_platform::test_support;

class InputTimesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
};

SDL_Event at(Uint32 time, SDL_Event e) {
    e.common.timestamp = time;
    return e;
}

SDL_Event finger(Uint32 type, Uint32 time) { return at(time, events::finger_event(type, 3, 10, 10, 640, 480)); }

SDL_Event window_event(Uint8 which, Uint32 time, int width = 0, int height = 0) {
    SDL_Event e = at(time, events::window_event(1, which));
    e.window.data1 = width;
    e.window.data2 = height;
    return e;
}

SDL_Event quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// The input a player made, each event stamped with the time it was made.
struct Case {
    const char* what;
    std::vector<SDL_Event> made;
    Uint32 read;                  // when SDL reads it all
    bool told = true;             // the window system tells its times
    std::vector<Uint32> stamped;  // what SDL queues, but the window system's own events
};

TEST_F(InputTimesTest, InputReadAfterAStallIsTimedAsItWasMade) {
    const SDL_Event touch_move = events::motion_event(10, 10, true);
    const SDL_Event touch_press = events::button_event(true, SDL_BUTTON_LEFT, true, 10, 10);
    const Case cases[] = {
        {"keys with their text, a click and a turn of the wheel",
         {at(1000, events::key_event(true, SDL_SCANCODE_A)), at(1000, events::text_event("a")),
          at(1100, events::key_event(false, SDL_SCANCODE_A)), at(2000, events::button_event(true)),
          at(2100, events::button_event(false)), at(2500, events::wheel_event(-1.0f))},
         5000,
         true,
         {1000, 1000, 1100, 2000, 2100, 2500}},
        {"the same where the window system tells no time",
         {at(1000, events::key_event(true, SDL_SCANCODE_A)), at(2000, events::button_event(true))},
         5000,
         false,
         {5000, 5000}},
        // Told after the events made of them: a move keeps the time before
        // it (before any input, that of the window system's answer to the
        // asking), and so do a finger's moves and the mouse made of it; its
        // landing and its lift are stamped again as they came.
        {"a move and a finger",
         {at(1000, events::motion_event(50, 60)), at(1500, events::key_event(true, SDL_SCANCODE_A)),
          at(2000, touch_move), at(2000, touch_press), finger(SDL_FINGERDOWN, 2000), finger(SDL_FINGERMOTION, 2500),
          finger(SDL_FINGERUP, 3000), at(3500, events::key_event(false, SDL_SCANCODE_A))},
         5000,
         true,
         {0, 1500, 1500, 1500, 2000, 2000, 3000, 3500}},
        // Lifted in the same burst as it landed: it keeps the time it was
        // held, by which a long press is told from a tap.
        {"a finger held still", {finger(SDL_FINGERDOWN, 2000), finger(SDL_FINGERUP, 2450)}, 5000, true, {2000, 2450}},
        // The focus and the window's size tell no time; the pointer leaving
        // does. SDL merges the changes of size.
        {"the focus lost, the size changed and back, the pointer gone",
         {at(1000, events::key_event(true, SDL_SCANCODE_A)), window_event(SDL_WINDOWEVENT_FOCUS_LOST, 1500),
          window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 1600, 800, 600),
          window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 1700, 640, 480), window_event(SDL_WINDOWEVENT_LEAVE, 1800)},
         5000,
         true,
         {1000, 1000, 1000, 1800}},
        // The window manager tells when the player asked for the close; a
        // quit, which no input made, comes when SDL read it.
        {"a close and a quit",
         {at(1000, events::key_event(true, SDL_SCANCODE_A)), window_event(SDL_WINDOWEVENT_CLOSE, 2000),
          at(3000, quit())},
         5000,
         true,
         {1000, 2000, 5000}},
        {"across the wrap of the server's clock",
         {at(65000, events::key_event(true, SDL_SCANCODE_A)), at(66000, events::key_event(false, SDL_SCANCODE_A))},
         70000,
         true,
         {65000, 66000}},
        // A server whose clock runs fast: no input is timed after SDL read
        // it, nor before the input before it.
        {"never after it was read",
         {at(3000, events::key_event(true, SDL_SCANCODE_A)), at(3500, events::key_event(false, SDL_SCANCODE_A))},
         2000,
         true,
         {2000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlClock clock;
        vale_platform::InputTimes times(nullptr);
        X11Queue stall(1);
        if (c.told) times.use(stall.clock([] { return Uint32{0}; }));
        clock.set(c.read);
        for (const SDL_Event& e : c.made) stall.send(e);
        std::vector<Uint32> stamped;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type != SDL_SYSWMEVENT) stamped.push_back(e.common.timestamp);
        EXPECT_EQ(stamped, c.stamped);
    }
}

// Input weeks after the last, more than half the turn of SDL's clock (24.9
// days), is later: it is timed as it came, not held back at the time of the
// last.
TEST_F(InputTimesTest, InputWeeksAfterTheLastIsTimedAsItCame) {
    constexpr Uint32 WEEKS = 0x80000000u + 24u * 3600u * 1000u;
    SdlClock clock;
    vale_platform::InputTimes times(nullptr);
    X11Queue x11(1);
    times.use(x11.clock([] { return Uint32{0}; }));
    std::vector<Uint32> stamped;
    for (const Uint32 made : {Uint32{1000}, WEEKS + 1000}) {
        clock.set(made + 1000);
        x11.send(at(made, events::key_event(true, SDL_SCANCODE_A)));
        SDL_Event e;
        while (SDL_PollEvent(&e)) stamped.push_back(e.common.timestamp);
    }
    EXPECT_EQ(stamped, (std::vector<Uint32>{1000, WEEKS + 1000}));
}

// Which of two times of input comes after the other: the times never go back
// but by a little, so any gap up to the clock's whole turn counts as later.
TEST(InputTimeOrder, AGapOfWeeksCountsAsLater) {
    struct Row {
        Uint32 t, latest;
        bool after;
    };
    const Row rows[]{
        {1001, 1000, true},
        {1000, 1000, false},
        {999, 1000, false},
        {1000 - vale_platform::MAX_STEP_BACK_MS, 1000, false},
        {1000 + 0x80000000u + 1, 1000, true},  // more than half the clock's turn later
        {5, 0xfffffff0u, true},                // across the wrap
        {0xfffffff0u, 5, false},
    };
    for (const Row& r : rows) EXPECT_EQ(vale_platform::comes_after(r.t, r.latest), r.after) << r.t << " after " << r.latest;
}

}  // namespace
