// What SDL's queue has no room for is kept by the window's event filter and
// read after what SDL queued, in the order it came; runs of hover moves
// merge, so that a stall of any length costs a bounded few events, and every
// move made with a button or a finger held is kept.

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

SDL_Event finger(Uint32 type, SDL_FingerID id, Uint32 at) {
    SDL_Event e = events::finger_event(type, id, 0.5f, 0.0f, 1, 1);
    e.tfinger.windowID = 1;
    return stamped(e, at);
}

TEST(KeptEvents, HoverMovesKeepEachMoversFirstAndLatestAndHeldOnesAllInOrder) {
    const SDL_Event press = stamped(events::button_event(true), 5);
    const SDL_Event release = stamped(events::button_event(false), 9);
    struct Row {
        const char* what;
        std::vector<SDL_Event> came;
        std::vector<SDL_Event> kept;
    };
    const Uint32 TOUCH = SDL_TOUCH_MOUSEID;
    const Row rows[]{
        {"one mouse's hover moves",
         {move(1, 1, 1), move(2, 2, 2), move(3, 3, 3), move(4, 4, 4)},
         {move(1, 1, 1), merged(move(4, 4, 4), 3)}},
        {"hover moves parted by a press, moves under it, hover moves after its release",
         {move(1, 1, 1), move(2, 2, 2), move(3, 3, 3), press, move(6, 6, 6), move(7, 7, 7), move(8, 8, 8), release,
          move(10, 10, 10), move(11, 11, 11), move(12, 12, 12)},
         {move(1, 1, 1), merged(move(3, 3, 3), 2), press, move(6, 6, 6), move(7, 7, 7), move(8, 8, 8), release,
          move(10, 10, 10), merged(move(12, 12, 12), 2)}},
        {"moves that carry a button held, whose press SDL kept to itself",
         {move(1, 1, 1, 0, 1), move(2, 2, 2, 0, 1), move(3, 3, 3, 0, 1), move(4, 4, 4)},
         {move(1, 1, 1, 0, 1), move(2, 2, 2, 0, 1), move(3, 3, 3, 0, 1), move(4, 4, 4)}},
        {"a finger, with the mouse SDL makes of it",
         {move(1, 1, 1, TOUCH), finger_move(7, 0.1f, 1), move(2, 2, 2, TOUCH), finger_move(7, 0.2f, 2),
          move(3, 3, 3, TOUCH), finger_move(7, 0.3f, 3)},
         {move(1, 1, 1, TOUCH), finger_move(7, 0.1f, 1), move(2, 2, 2, TOUCH), finger_move(7, 0.2f, 2),
          move(3, 3, 3, TOUCH), finger_move(7, 0.3f, 3)}},
        {"two fingers in turn, and the mouse while one is held",
         {finger(SDL_FINGERDOWN, 7, 1), finger_move(7, 0.1f, 1), finger_move(8, 0.5f, 2), finger_move(7, 0.2f, 3),
          finger_move(8, 0.6f, 4), finger_move(7, 0.3f, 5), move(1, 1, 6), move(2, 2, 7), move(3, 3, 8),
          finger(SDL_FINGERUP, 7, 9), move(4, 4, 10), move(5, 5, 11), move(6, 6, 12)},
         {finger(SDL_FINGERDOWN, 7, 1), finger_move(7, 0.1f, 1), finger_move(8, 0.5f, 2), finger_move(7, 0.2f, 3),
          finger_move(8, 0.6f, 4), finger_move(7, 0.3f, 5), move(1, 1, 6), move(2, 2, 7), move(3, 3, 8),
          finger(SDL_FINGERUP, 7, 9), move(4, 4, 10), merged(move(6, 6, 12), 2)}},
        {"two mice hovering in turn stay in the order they came",
         {move(1, 1, 3), move(2, 2, 4, 1), move(3, 3, 5), move(4, 4, 6, 1), move(5, 5, 7), move(6, 6, 8, 1)},
         {move(1, 1, 3), move(2, 2, 4, 1), merged(move(5, 5, 7), 2), merged(move(6, 6, 8, 1), 2)}},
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
    const SDL_Event release = stamped(events::button_event(false), 2);
    for (const SDL_Event& e : {move(1, 1, 1), release, move(2, 2, 3), move(3, 3, 4), move(4, 4, 5)}) kept.keep(e);
    EXPECT_EQ(described(kept.take()), described(move(1, 1, 1)));
    EXPECT_EQ(described(kept.take()), described(release));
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

// A press held, whether SDL queued it or it was kept, keeps every move made
// under it, in order with its time, though the moves carry no button of
// their own; after its release, hover moves merge again.
TEST_F(KeptInput, EveryMoveUnderAHeldPressIsKeptInOrder) {
    constexpr int MOVES = 1000;
    // SDL stamps what is pushed with its clock: each move is stamped with
    // its place, as the window system's times would stamp it.
    const SDL_EventFilter stamp = [](void*, SDL_Event* e) {
        if (e->type == SDL_MOUSEMOTION) e->common.timestamp = static_cast<Uint32>(e->motion.x);
        return 1;
    };
    vale_platform::add_early_watch(stamp, nullptr);
    for (const bool press_queued : {true, false}) {
        SCOPED_TRACE(press_queued ? "the press in SDL's queue" : "the press kept");
        if (!press_queued) {
            EXPECT_TRUE(queued_by_sdl(user(1)));
            EXPECT_TRUE(queued_by_sdl(user(2)));
        }
        EXPECT_EQ(queued_by_sdl(events::button_event(true)), press_queued);
        if (press_queued) {
            EXPECT_TRUE(queued_by_sdl(user(1)));
        }
        for (int i = 0; i < 2 * MOVES; ++i) {
            if (i == MOVES) {
                EXPECT_FALSE(queued_by_sdl(events::button_event(false)));
            }
            SDL_Event e = move(i, 0, static_cast<Uint32>(i));
            EXPECT_TRUE(vale_platform::push_event(e));
        }
        // Each move under the press, the release, the first and the latest
        // hover move after it.
        EXPECT_EQ(vale_platform::kept_size().events, static_cast<std::size_t>(MOVES + 3 + !press_queued));
        std::vector<int> moved;
        SDL_Event e;
        while (vale_platform::poll_event(e))
            if (e.type == SDL_MOUSEMOTION) {
                EXPECT_EQ(e.common.timestamp, static_cast<Uint32>(e.motion.x));
                moved.push_back(e.motion.x);
            }
        ASSERT_EQ(moved.size(), static_cast<std::size_t>(MOVES + 2));
        for (int i = 0; i < MOVES; ++i) EXPECT_EQ(moved[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(moved.back(), 2 * MOVES - 1);
    }
    vale_platform::remove_early_watch(stamp, nullptr);
}

// What reads the queue ahead sees what is kept: the text that goes with a
// key, kept behind SDL's queue (though SDL queued a change of size it tells
// after the press), the releases waiting, a finger's landing stamped again
// where it waits, and a wait returns at once.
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
    EXPECT_EQ(read(), (std::vector<Sint32>{-1}));

    EXPECT_TRUE(queued_by_sdl(user(2)));
    EXPECT_TRUE(queued_by_sdl(key)) << "the press takes the last place";
    EXPECT_TRUE(queued_by_sdl(events::window_event(1, SDL_WINDOWEVENT_RESIZED)));
    EXPECT_FALSE(queued_by_sdl(events::text_event("b")));
    ASSERT_TRUE(vale_platform::poll_event(e));
    ASSERT_TRUE(vale_platform::poll_event(e));
    EXPECT_EQ(e.type, Uint32{SDL_KEYDOWN});
    EXPECT_EQ(vale_platform::take_key_text(), std::optional<std::string>("b"));
    EXPECT_EQ(read(), (std::vector<Sint32>{-1})) << "the change of size alone is left";

    // One landing SDL queued, one kept; each stamped as its finger's latest.
    EXPECT_TRUE(queued_by_sdl(events::finger_event(SDL_FINGERDOWN, 5, 0, 0, 1, 1)));
    vale_platform::restamp_finger(SDL_FINGERDOWN, 1, 5, 77);
    EXPECT_TRUE(queued_by_sdl(user(3)));
    EXPECT_FALSE(queued_by_sdl(events::finger_event(SDL_FINGERDOWN, 6, 0, 0, 1, 1)));
    vale_platform::restamp_finger(SDL_FINGERDOWN, 1, 6, 78);
    vale_platform::restamp_finger(SDL_FINGERDOWN, 1, 5, 1);  // no longer the latest landing
    std::vector<Uint32> stamps;
    while (vale_platform::poll_event(e))
        if (e.type == SDL_FINGERDOWN) stamps.push_back(e.common.timestamp);
    EXPECT_EQ(stamps, (std::vector<Uint32>{77, 78}));

    EXPECT_TRUE(queued_by_sdl(user(4)));
    EXPECT_TRUE(queued_by_sdl(user(5)));
    EXPECT_FALSE(queued_by_sdl(user(6)));
    ASSERT_TRUE(vale_platform::poll_event(e));
    ASSERT_TRUE(vale_platform::poll_event(e));
    ASSERT_TRUE(vale_platform::wait_event(e, 10000)) << "waited for SDL with an event kept";
    EXPECT_EQ(e.user.code, 6);
}

}  // namespace
