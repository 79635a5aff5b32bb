// What SDL's queue has no room for is kept by the window's event filter and
// read after what SDL queued, in the order it came; runs of moves merge, so
// that a stall of any length costs a bounded few events.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vale_platform/testing/sdl_events.hpp"
#include "window/early_watches.hpp"
#include "window/kept_events.hpp"

namespace {

namespace events = vale_platform::test_support;
using vale_platform::KeptEvents;

SDL_Event stamped(SDL_Event e, Uint32 at) {
    e.common.timestamp = at;
    return e;
}

// A move of mouse `which` by (1, 2), in window 1.
SDL_Event move(int x, int y, Uint32 at, Uint32 which = 0, Uint32 buttons = 0) {
    SDL_Event e = events::motion_event(x, y, which == SDL_TOUCH_MOUSEID);
    e.motion.which = which;
    e.motion.windowID = 1;
    e.motion.xrel = 1;
    e.motion.yrel = 2;
    e.motion.state = buttons;
    return stamped(e, at);
}

SDL_Event finger_move(SDL_FingerID id, float x, Uint32 at) {
    SDL_Event e = events::finger_event(SDL_FINGERMOTION, id, x, 0.0f, 1, 1);
    e.tfinger.windowID = 1;
    e.tfinger.dx = 0.25f;
    return stamped(e, at);
}

// The latest of a run of moves takes the last move's place, time and buttons,
// and the movement of all those merged into it.
SDL_Event merged(SDL_Event last, int moves) {
    if (last.type == SDL_MOUSEMOTION) {
        last.motion.xrel *= moves;
        last.motion.yrel *= moves;
    } else {
        last.tfinger.dx *= static_cast<float>(moves);
    }
    return last;
}

std::string described(const SDL_Event& e) {
    using std::to_string;
    const std::string at = " @" + to_string(e.common.timestamp);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            return "mouse " + to_string(e.motion.which) + " window " + to_string(e.motion.windowID) + " " +
                   to_string(e.motion.x) + "," + to_string(e.motion.y) + " by " + to_string(e.motion.xrel) + "," +
                   to_string(e.motion.yrel) + " buttons " + to_string(e.motion.state) + at;
        case SDL_FINGERMOTION:
            return "finger " + to_string(e.tfinger.fingerId) + " " + to_string(e.tfinger.x) + " by " +
                   to_string(e.tfinger.dx) + at;
        default: return "event " + to_string(e.type) + at;
    }
}

std::vector<std::string> described(const KeptEvents& kept) {
    std::vector<std::string> out;
    for (const SDL_Event& e : kept.events()) out.push_back(described(e));
    return out;
}

TEST(KeptEvents, RunsOfMovesKeepEachMoversFirstAndLatest) {
    const SDL_Event press = stamped(events::button_event(true), 5);
    struct Row {
        const char* what;
        std::vector<SDL_Event> came;
        std::vector<SDL_Event> kept;
    };
    const Uint32 TOUCH = SDL_TOUCH_MOUSEID;
    const Row rows[]{
        {"one mouse's moves",
         {move(1, 1, 1), move(2, 2, 2), move(3, 3, 3, 0, 1), move(4, 4, 4, 0, 1)},
         {move(1, 1, 1), merged(move(4, 4, 4, 0, 1), 3)}},
        {"a finger, with the mouse SDL makes of it, taking turns",
         {move(1, 1, 1, TOUCH), finger_move(7, 0.1f, 1), move(2, 2, 2, TOUCH), finger_move(7, 0.2f, 2),
          move(3, 3, 3, TOUCH), finger_move(7, 0.3f, 3)},
         {move(1, 1, 1, TOUCH), finger_move(7, 0.1f, 1), merged(move(3, 3, 3, TOUCH), 2),
          merged(finger_move(7, 0.3f, 3), 2)}},
        {"moves parted by a press: those after it keep their own first",
         {move(1, 1, 1), move(2, 2, 2), move(3, 3, 3), press, move(6, 6, 6), move(7, 7, 7), move(8, 8, 8)},
         {move(1, 1, 1), merged(move(3, 3, 3), 2), press, move(6, 6, 6), merged(move(8, 8, 8), 2)}},
        {"two fingers, and two mice",
         {finger_move(7, 0.1f, 1), finger_move(8, 0.5f, 1), finger_move(7, 0.2f, 2), finger_move(8, 0.6f, 2),
          finger_move(7, 0.3f, 3), move(1, 1, 3), move(2, 2, 4, 1), move(3, 3, 5), move(4, 4, 6, 1), move(5, 5, 7)},
         {finger_move(7, 0.1f, 1), finger_move(8, 0.5f, 1), merged(finger_move(7, 0.3f, 3), 2), finger_move(8, 0.6f, 2),
          move(1, 1, 3), move(2, 2, 4, 1), merged(move(5, 5, 7), 2), move(4, 4, 6, 1)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KeptEvents kept;
        for (const SDL_Event& e : row.came) kept.keep(e);
        std::vector<std::string> expected;
        for (const SDL_Event& e : row.kept) expected.push_back(described(e));
        EXPECT_EQ(described(kept), expected);
    }
}

// Read while they come: the moves left unread go on as the run's first.
TEST(KeptEvents, TakenFromTheFrontTheyComeOutInOrder) {
    KeptEvents kept;
    const SDL_Event press = stamped(events::button_event(true), 2);
    for (const SDL_Event& e : {move(1, 1, 1), press, move(2, 2, 3), move(3, 3, 4), move(4, 4, 5)}) kept.keep(e);
    EXPECT_EQ(described(kept.take()), described(move(1, 1, 1)));
    EXPECT_EQ(described(kept.take()), described(press));
    EXPECT_EQ(described(kept.take()), described(move(2, 2, 3)));
    kept.keep(move(5, 5, 6));
    kept.keep(move(6, 6, 7));
    EXPECT_EQ(described(kept), (std::vector{described(merged(move(4, 4, 5), 2)), described(merged(move(6, 6, 7), 2))}));
    EXPECT_EQ(kept.bytes(), 2 * sizeof(SDL_Event));
}

// The window's event filter on SDL's queue, its room cut down to a few events.
class KeptInput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        vale_platform::add_early_watch(&none, nullptr);
        vale_platform::set_sdl_queue_room(ROOM);
    }
    void TearDown() override {
        vale_platform::set_sdl_queue_room(vale_platform::SDL_QUEUE_ROOM);
        vale_platform::remove_early_watch(&none, nullptr);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    static int SDLCALL none(void*, SDL_Event*) { return 1; }

    static SDL_Event user(Sint32 code) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = code;
        return e;
    }
    // Pushed, as the window system's events are; answers whether SDL queued
    // it rather than the filter keeping it.
    static bool queued_by_sdl(SDL_Event e) {
        const std::size_t kept = vale_platform::kept_size().events;
        EXPECT_TRUE(vale_platform::push_event(e)) << "neither queued nor kept";
        return vale_platform::kept_size().events == kept;
    }
    // The codes of the user events read, and how many others.
    static std::vector<Sint32> read() {
        std::vector<Sint32> codes;
        SDL_Event e;
        while (vale_platform::poll_event(e)) codes.push_back(e.type == SDL_USEREVENT ? e.user.code : -1);
        return codes;
    }

    static constexpr int ROOM = 2;
};

// Once SDL's queue is full, every later event is kept, though the loop has
// read a few of SDL's meanwhile: SDL's queue, past the mark that ends its
// poll too, and what is kept read as one, in order. Read to the end, SDL's
// queue takes events again.
TEST_F(KeptInput, WhatSdlHasNoRoomForIsReadAfterWhatItQueuedInOrder) {
    SDL_Event e;
    EXPECT_TRUE(queued_by_sdl(user(1)));
    // SDL marks the end of its poll behind what it read.
    ASSERT_TRUE(vale_platform::poll_event(e));
    EXPECT_EQ(e.user.code, 1);
    EXPECT_TRUE(queued_by_sdl(user(2)));
    EXPECT_TRUE(queued_by_sdl(user(3)));
    EXPECT_FALSE(queued_by_sdl(user(4)));
    ASSERT_TRUE(vale_platform::poll_event(e));
    EXPECT_EQ(e.user.code, 2);
    EXPECT_FALSE(queued_by_sdl(user(5))) << "queued ahead of what was kept";
    EXPECT_EQ(read(), (std::vector<Sint32>{3, 4, 5}));
    EXPECT_TRUE(queued_by_sdl(user(6)));
    EXPECT_EQ(read(), (std::vector<Sint32>{6}));
}

// A million moves and a click in one stall: the moves keep two events, and
// the click keeps its place among them.
TEST_F(KeptInput, AFloodOfMovesKeepsAFewEvents) {
    constexpr int MOVES = 100000;
    std::vector<Sint32> made;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < MOVES; ++i) {
            SDL_Event e = events::motion_event(i % 2, 0);
            vale_platform::push_event(e);
        }
        SDL_Event click = user(round);
        vale_platform::push_event(click);
    }
    // Two moves in SDL's queue; then the rest of the first run of moves,
    // the click, the second run and its click.
    EXPECT_EQ(vale_platform::kept_size().events, std::size_t{6});
    EXPECT_EQ(read(), (std::vector<Sint32>{-1, -1, -1, -1, 0, -1, -1, 1}));
    EXPECT_EQ(vale_platform::kept_size().events, std::size_t{0});
}

// What reads the queue ahead sees what is kept: the text that goes with a
// key, the releases waiting, the times restamped, and a wait returns at once.
TEST_F(KeptInput, WhatLooksAheadSeesWhatIsKept) {
    SDL_Event key = events::key_event(true, SDL_SCANCODE_A);
    EXPECT_TRUE(queued_by_sdl(key));
    EXPECT_TRUE(queued_by_sdl(user(1)));
    EXPECT_FALSE(queued_by_sdl(events::text_event("a")));
    EXPECT_FALSE(queued_by_sdl(events::button_event(false)));
    SDL_Event e;
    ASSERT_TRUE(vale_platform::poll_event(e));
    EXPECT_EQ(e.type, Uint32{SDL_KEYDOWN});
    EXPECT_EQ(vale_platform::take_key_text(), std::nullopt) << "the next is not the key's text";
    ASSERT_TRUE(vale_platform::poll_event(e));
    EXPECT_EQ(vale_platform::take_key_text(), std::optional<std::string>("a"));

    EXPECT_EQ(vale_platform::queued_events(SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP).size(), 1u);
    vale_platform::filter_queued(
        [](void*, SDL_Event* event) {
            event->common.timestamp = 77;
            return 1;
        },
        nullptr);
    ASSERT_TRUE(vale_platform::wait_event(e, 10000)) << "waited for SDL with an event kept";
    EXPECT_EQ(e.type, Uint32{SDL_MOUSEBUTTONUP});
    EXPECT_EQ(e.common.timestamp, 77u);
}

}  // namespace
