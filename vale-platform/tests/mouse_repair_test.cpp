// A press cut off by the focus, a minimise or a hide is over for good: the
// next press acts where and when it happens, as a first press would, though
// SDL's X11 back end went on holding the button whose release went elsewhere,
// and lost the place where the pointer came back into the window. The window
// system is played as that back end has it (`X11Hand`).

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <initializer_list>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bridge_script.hpp"
#include "window_fixture.hpp"
// Last: the window system's headers name common words.
#include "x11_hand.hpp"

namespace {

using namespace vale_test_window;

enum class Cut : std::uint8_t { Focus, Minimise, Hide };
enum class Target : std::uint8_t { Button, Row, Slider, MapTap, MapHold, MapPan };
// How the repair learns of the cut-off press's end, and how the next press
// comes: the release seen where it happened (the window system's raw
// events) or only once the window is back; SDL dropping the next press or
// passing it on; the next press coming while the repair reads the hand, or
// before the release it tells SDL gets there.
enum class Repair : std::uint8_t { AtRelease, AtPress, PassedOn, PressWhileReading, PressBeforeRelease };

std::string name_of(Repair r) {
    switch (r) {
        case Repair::AtRelease: return "corrected when the hand let go";
        case Repair::AtPress: return "put back at the press";
        case Repair::PassedOn: return "SDL passing the press on";
        case Repair::PressWhileReading: return "the press while the hand is read";
        case Repair::PressBeforeRelease: return "the press before the release told gets there";
    }
    return "";
}

// The window system's headers name a type Window too.
class CutOff : public vale_test_window::Window {
protected:
    // The press cut off, the window back, and the next press at the target:
    // it acts where and when it happens.
    void play(Repair repair, std::initializer_list<Cut> cuts) {
        const bool raw_events = repair != Repair::AtPress && repair != Repair::PassedOn;
        WindowState& state = open_afresh({&Recorder::show_overlay, &Recorder::panel_field, &Recorder::panel_widgets});
        settle();
        X11Hand hand(*state.mouse_repair(), SDL_GetWindowID(state.window()), raw_events, repair != Repair::PassedOn);
        for (const Cut cut : cuts)
            for (const Target target : {Target::Button, Target::Row, Target::Slider, Target::MapTap, Target::MapHold,
                                        Target::MapPan}) {
                SCOPED_TRACE(name_of(repair) + ", cut " + std::to_string(static_cast<int>(cut)) + ", target " +
                             std::to_string(static_cast<int>(target)));
                play(state, hand, repair, cut, target);
            }
    }

private:
    void play(WindowState& state, X11Hand& hand, Repair repair, Cut cut, Target target) {
        const ImVec2 map(500, 400);
        rec_.resumes = rec_.chooses = 0;
        rec_.level = 50;
        rec_.chosen_row = -1;
        // The press cut off lies on another of the overlay's buttons.
        const ImVec2 first = target == Target::Button ? rec_.choose_centre : rec_.button_centre;
        hand.move(first);
        pump();
        state.redraw();
        hand.press();
        pump();
        state.redraw();
        // The loop runs on while the window is away: it hears the hand let go
        // where the window system tells it.
        const Uint8 away = cut == Cut::Focus      ? SDL_WINDOWEVENT_FOCUS_LOST
                           : cut == Cut::Minimise ? SDL_WINDOWEVENT_MINIMIZED
                                                  : SDL_WINDOWEVENT_HIDDEN;
        hand.window(away);
        pump();
        hand.release(false);
        if (repair == Repair::AtRelease) pump();
        if (cut == Cut::Minimise) hand.window(SDL_WINDOWEVENT_RESTORED);
        if (cut == Cut::Hide) hand.window(SDL_WINDOWEVENT_SHOWN);
        hand.window(SDL_WINDOWEVENT_FOCUS_GAINED);
        // Later than a click that gives the focus: SDL ignores a press within
        // 10 ms of the focus coming, and the repair, which must not put back
        // what SDL ignored, times it on SDL's clock, which SDL gives no way
        // to drive. 15 ms clear the 10 on a clock of whole milliseconds, and
        // a busy machine only sleeps longer. Letting clicks through the focus
        // instead (as the fuzz harness does) would skip that timing, and with
        // it the press these tests play: the first after the focus came.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const ImVec2 at = target == Target::Button   ? rec_.button_centre
                          : target == Target::Row    ? rec_.row_centre
                          : target == Target::Slider ? ImVec2(rec_.slider_left.x + rec_.slider_width / 2,
                                                              rec_.slider_left.y)
                                                     : map;
        if (cut == Cut::Focus)
            hand.move(at);
        else
            hand.enter(at);
        if (repair == Repair::PressWhileReading)
            hand.press_while_reading();
        else if (repair == Repair::PressBeforeRelease)
            hand.press_before_release();
        else
            hand.press();
        rec_.events.clear();
        rec_.hovers = 0;
        settle();
        // Held: a press on the map is the game's at once; a slider follows.
        const auto buttons = events_of<InputEvent::PointerButton>();
        const bool on_map = target == Target::MapTap || target == Target::MapHold || target == Target::MapPan;
        if (on_map) {
            EXPECT_EQ(buttons, (std::vector<InputEvent::PointerButton>{{{}, 500, 400, true}}));
        } else {
            EXPECT_TRUE(buttons.empty());
        }
        EXPECT_EQ(rec_.resumes, 0) << "acted on the press";
        ImVec2 end = at;
        if (target == Target::Slider || target == Target::MapPan) {
            end = ImVec2(at.x + 40, at.y);
            hand.move(end);
            settle();
            if (target == Target::Slider) {
                EXPECT_GT(rec_.level, 60) << "the slider follows while held";
            }
        }
        hand.release(true);
        settle();
        EXPECT_EQ(rec_.resumes, target == Target::Button ? 1 : 0);
        EXPECT_EQ(rec_.chooses, 0) << "the button held before the cut-off acted";
        EXPECT_EQ(rec_.chosen_row, target == Target::Row ? 1 : -1);
        if (target != Target::Button) {
            EXPECT_EQ(rec_.hovers, 0) << "the pointer went back where the press was cut off";
        }
        if (on_map) {
            const auto x = static_cast<std::int32_t>(end.x), y = static_cast<std::int32_t>(end.y);
            EXPECT_EQ(events_of<InputEvent::PointerButton>(),
                      (std::vector<InputEvent::PointerButton>{{{}, 500, 400, true}, {{}, x, y, false}}));
            const auto moves = events_of<InputEvent::PointerMoved>();
            EXPECT_TRUE(!moves.empty() && moves.back() == (InputEvent::PointerMoved{x, y, true}));
        }
        EXPECT_EQ(unended_presses(rec_.events), 0);
        EXPECT_FALSE(state.overlay()->input().presses_held());
        EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
    }

};

// {the focus lost and the release made outside, minimised and released while
// hidden, hidden} × {an overlay button, a list row, a slider, a tap, a hold and
// a pan on the map}, with the hand's release seen where it happened (the
// window system's raw events) or only once the window is back, and the next
// press right after the window is back: moved onto the place after the focus
// came back, or moved there while the window was away.
TEST_F(CutOff, ThePressAfterItActsWhereAndWhenItHappens) {
    for (const Repair repair : {Repair::AtRelease, Repair::AtPress})
        play(repair, {Cut::Focus, Cut::Minimise, Cut::Hide});
}

// The repair never ends the player's new press, nor gives it twice: a press
// that comes while it reads the hand, or before the release it tells SDL
// gets there, is held until the player's own release; a press SDL passes on
// is not put back as well.
TEST_F(CutOff, TheRepairNeverEndsNorDoublesTheNextPress) {
    for (const Repair repair : {Repair::PassedOn, Repair::PressWhileReading, Repair::PressBeforeRelease})
        play(repair, {Cut::Focus, Cut::Minimise});
}

// A whole click before the release SDL is told gets there is a click, once,
// and so is the next: the release told, coming after the click's own, ends
// nothing and holds nothing back.
TEST_F(CutOff, AClickBeforeTheReleaseToldGetsThereCountsOnce) {
    WindowState& state = open_afresh({&Recorder::show_overlay});
    settle();
    X11Hand hand(*state.mouse_repair(), SDL_GetWindowID(state.window()), true);
    hand.move(rec_.button_centre);
    hand.press();
    settle();
    hand.window(SDL_WINDOWEVENT_FOCUS_LOST);
    hand.release(false);
    hand.window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Later than a click that gives the focus, on SDL's clock (see `play`).
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    hand.move(rec_.button_centre);
    hand.click_before_release();
    settle();
    EXPECT_EQ(rec_.resumes, 1);
    hand.press();
    settle();
    hand.release(true);
    settle();
    EXPECT_EQ(rec_.resumes, 2);
    EXPECT_FALSE(state.overlay()->input().presses_held());
}

// The window comes back from a minimise under a press held still, and the
// window manager's animation had SDL follow the pointer outside the window;
// SDL keeps that place when the pointer comes back in. The lift acts on
// nothing, and a tap in place, with no move before it, acts where the
// pointer is: not on the window's edge, where SDL would have placed it.
TEST_F(CutOff, ATapInPlaceAfterAMinimiseActsWhereThePointerIs) {
    WindowState& state = open_afresh({&Recorder::show_overlay});
    settle();
    X11Hand hand(*state.mouse_repair(), SDL_GetWindowID(state.window()), true);
    const ImVec2 on = rec_.button_centre;
    hand.move(on);
    hand.press();
    settle();
    hand.window(SDL_WINDOWEVENT_MINIMIZED);
    settle();
    hand.window(SDL_WINDOWEVENT_RESTORED);
    hand.window(SDL_WINDOWEVENT_FOCUS_GAINED);
    hand.drift(ImVec2(on.x - 40, on.y - 900));
    hand.enter(on);
    hand.release(true);
    settle();
    EXPECT_EQ(rec_.resumes, 0) << "the lift acted";
    // Later than a click that gives the focus, on SDL's clock (see `play`).
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    rec_.events.clear();
    hand.press();
    hand.release(true);
    settle();
    EXPECT_EQ(rec_.resumes, 1) << "the tap in place";
    EXPECT_TRUE(events_of<InputEvent::PointerLeft>().empty()) << "the pointer never left";
    EXPECT_FALSE(state.overlay()->input().presses_held());
}

// SDL drops the move to where the pointer came back into the window, and
// gives its turns of the wheel the place it had before: a turn with no move
// turns what the pointer is over.
TEST_F(CutOff, ATurnWhereThePointerCameBackTurnsWhatItIsOver) {
    WindowState& state = open_afresh({&Recorder::show_overlay, &Recorder::panel_widgets});
    settle();
    X11Hand hand(*state.mouse_repair(), SDL_GetWindowID(state.window()), true);
    hand.move(ImVec2(500, 400));
    settle();
    hand.enter(rec_.list_centre);
    hand.turn_down();
    settle();
    EXPECT_GT(rec_.list_scroll, 0.0f);
    EXPECT_TRUE(events_of<InputEvent::Wheel>().empty());
}

// SDL's queue as a long stall leaves it, with no room: what comes is kept by
// the window's event filter; or, should SDL drop an event it was let queue,
// full to its own limit (65,535 events) of events the loop passes over.
enum class Full : std::uint8_t { Kept, Dropped };

class FullQueue : public vale_test_window::Window {
protected:
    void TearDown() override {
        vale_platform::set_sdl_queue_room(vale_platform::SDL_QUEUE_ROOM);
        Window::TearDown();
    }
    static void fill_queue(Full full) {
        if (full == Full::Kept) {
            vale_platform::set_sdl_queue_room(0);
            return;
        }
        vale_platform::set_sdl_queue_room(std::numeric_limits<int>::max());
        SDL_Event user{};
        user.type = SDL_USEREVENT;
        std::vector<SDL_Event> filler(65535, user);
        SDL_PeepEvents(filler.data(), static_cast<int>(filler.size()), SDL_ADDEVENT, 0, 0);
        ASSERT_FALSE(vale_platform::push_event(user)) << "the queue has room";
    }
    // Pushed as the window system's event: SDL has no room for it.
    static void push_with_no_room(Full full, SDL_Event e) {
        EXPECT_EQ(vale_platform::push_event(e), full == Full::Kept);
    }
};

constexpr Full FULL[]{Full::Kept, Full::Dropped};

const char* name_of(Full full) { return full == Full::Kept ? "kept" : "dropped by SDL"; }

// SDL followed the pointer by a move it had no room for: the game hears
// where the pointer rests (as the next press will), the move read where it
// was kept, or put back once the loop has taken what SDL queued.
TEST_F(FullQueue, AMoveSdlHadNoRoomForIsHeard) {
    for (const Full full : FULL) {
        SCOPED_TRACE(name_of(full));
        open_afresh({&Recorder::show_overlay});
        settle();
        push(motion(ImVec2(500, 400)));
        settle();
        fill_queue(full);
        push_with_no_room(full, motion(ImVec2(520, 410)));
        settle();
        const auto moves = events_of<InputEvent::PointerMoved>();
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back(), (InputEvent::PointerMoved{520, 410, true}));
        vale_platform::set_sdl_queue_room(vale_platform::SDL_QUEUE_ROOM);
    }
}

// SDL had no room for the moves it made of the places the repair told it:
// none of them is left to take the player's own move to the same place.
TEST_F(FullQueue, APlaceToldThatSdlHadNoRoomForTakesNoMoveOfThePlayers) {
    for (const Full full : FULL) {
        SCOPED_TRACE(name_of(full));
        WindowState& state = open_afresh({&Recorder::show_overlay});
        settle();
        X11Hand hand(*state.mouse_repair(), SDL_GetWindowID(state.window()), true);
        const ImVec2 at(300, 300), beside(301, 300);
        hand.move(at);
        // SDL has the pointer outside the window as it comes back in: the
        // repair tells SDL the place beside where it entered, then that place.
        hand.drift(ImVec2(at.x, at.y - 900));
        settle();
        fill_queue(full);
        hand.enter(at);
        settle();
        vale_platform::set_sdl_queue_room(vale_platform::SDL_QUEUE_ROOM);
        rec_.events.clear();
        hand.move(beside);
        settle();
        const auto moves = events_of<InputEvent::PointerMoved>();
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back(), (InputEvent::PointerMoved{301, 300, true}));
    }
}

// SDL's queue full after a long stall, SDL let go of a button whose release it
// had no room for: the press the window's input holds ends, once the hand and
// SDL are both seen to have let go, and no release of it waits in the queue.
TEST(LostRelease, APressWhoseReleaseSdlDroppedEndsUnlessItWaits) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "its release waits" : "its release was dropped");
        vale_platform::MouseRepair repair(nullptr);
        repair.system.hand = [] { return Uint32{0}; };
        repair.system.place = [](int*, int*) { return Uint32{0}; };
        repair.system.pump = [] {};
        repair.system.release = [](Uint8) {};
        repair.system.tell_place = [](int, int) {};
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (waiting) {
            SDL_Event release = vale_platform::test_support::button_event(false);
            SDL_PushEvent(&release);
        }
        // The hand let go, as the window system's raw event tells.
        XEvent x{};
        x.xcookie.type = GenericEvent;
        x.xcookie.evtype = XI_RawButtonRelease;
        queue_window_system_event(&x);

        repair.settle(SDL_BUTTON_LMASK);
        EXPECT_EQ(repair.take_lost_releases(), waiting ? 0u : Uint32{SDL_BUTTON_LMASK});
        EXPECT_EQ(repair.take_lost_releases(), 0u) << "told once";
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
