// The window loop stalls while the player acts: for a while it reads nothing
// of the window system (its process stopped, say), the player goes on with
// real time between the acts, and then the loop takes everything at once.
// SDL stamps each event of that burst with the time it read it, and of the
// window's size changes still waiting it keeps only the last. What the
// player did must end as it ends when the loop keeps up. The player is a
// second connection to the tests' own X server, which makes its input as a
// device's (the server's test extension), so that the server times it and
// sends it as it sends a real one. The loop, not stepped meanwhile, stalls as
// a stopped process does: SDL reads the server's events only when the loop
// asks for them, and stamps them then.

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Last: the window system's headers name common words.
#include "x_server.hpp"

#include "vale_platform/testing/stall_pace.hpp"
#include "vale_platform/testing/x_hand.hpp"

#include <X11/keysym.h>

namespace {

using namespace vale_test_window;

// The player's mouse and keyboard, at the overlay's places.
class Hand : public vale_platform::test_support::XHand {
public:
    using XHand::move_to;
    using XHand::wiggle;
    void move_to(ImVec2 at) { move_to(static_cast<int>(at.x), static_cast<int>(at.y)); }
    void wiggle(ImVec2 a, ImVec2 b, int moves) {
        wiggle(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y), moves);
    }
};

using vale_platform::test_support::Pace;

class XServerStall : public XServerWindow {
protected:
    void SetUp() override {
        XServerWindow::SetUp();
        // The server's name is known from here on.
        if (!IsSkipped() && !HasFatalFailure()) hand_ = std::make_unique<Hand>();
    }

    // The loop's window on the scene, settled, with the hand on it; ended
    // where no OpenGL 3.3 core context can be made on the server.
    WindowState& open_scene(WindowConfig config) {
        config.overlay_fonts = {regular_, bold_};
        state_ = std::make_unique<WindowState>(std::move(config), std::make_unique<TestApp>(rec_), cursors_);
        state_->resume();
        if (state_->ended()) return *state_;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(state_->window(), &info)) {
            ADD_FAILURE() << SDL_GetError();
            return *state_;
        }
        hand_->use(info.info.x11.window);
        run_for(SETTLING_MS);
        return *state_;
    }
    // A fresh scene with the overlay's window (and its text field), in touch
    // mode where a change of the window's size ends the presses held.
    WindowState& open_overlay(bool touch, bool field = false) {
        state_.reset();
        rec_ = Recorder{};
        rec_.show_overlay = true;
        rec_.panel_field = field;
        WindowConfig config = one_to_one();
        config.resize_ends_presses = touch;
        return open_scene(config);
    }
    // A fresh scene on the desktop with the overlay's window, centred as the
    // game's settings are, and its widgets.
    WindowState& open_centred_widgets() {
        state_.reset();
        rec_ = Recorder{};
        rec_.show_overlay = true;
        rec_.panel_widgets = true;
        rec_.panel_centred = true;
        return open_scene(one_to_one());
    }
    // The pointer at this place of the window, and the loop as it is once
    // the pointer has rested there.
    void rest_on(ImVec2 at) {
        hand_->move_to(at);
        run_for(SETTLING_MS);
    }

    void pause(Pace pace, int ms) { vale_platform::test_support::pause(*state_, pace, ms); }
    void run_for(int ms) { vale_platform::test_support::run_for(*state_, ms); }

    // The level the centred widgets' slider ends at after the acts, played
    // running and then stalled (from the slider's left end and its width);
    // skipped where no OpenGL 3.3 core context can be made.
    template <class Acts>
    std::vector<int> slider_levels(Acts acts) {
        std::vector<int> levels;
        for (const Pace pace : {Pace::Running, Pace::Stalled}) {
            SCOPED_TRACE(name_of(pace));
            WindowState& state = open_centred_widgets();
            if (state.ended()) {
                [&] { SKIP_WITHOUT_GL(state); }();
                return {};
            }
            acts(pace, rec_.slider_left, rec_.slider_width);
            run_for(SETTLING_MS);
            levels.push_back(rec_.level);
        }
        return levels;
    }

    // What the game heard of the left button's presses, in order.
    std::vector<std::string> presses_heard() const {
        std::vector<std::string> heard;
        for (const auto& e : rec_.events) {
            if (const auto* b = e.get<InputEvent::PointerButton>()) heard.push_back(b->pressed ? "press" : "release");
            if (e.get<InputEvent::PointerCancelled>()) heard.push_back("cancel");
        }
        return heard;
    }

    // After a burst: however long the server takes to send it and SDL to
    // read it (a loaded machine), the loop runs on until the overlay has
    // taken it and the button has clicked, or ten seconds have passed.
    void settle_burst(WindowState& state) {
        XSync(connection(), False);
        run_for(SETTLING_MS);
        for (int i = 0; i < 50 && (state.overlay()->input().pass_wanted() || rec_.resumes == 0); ++i)
            run_for(SETTLING_MS);
    }

    static constexpr int SETTLING_MS = 200;
    std::unique_ptr<Hand> hand_;
};

// Clicks a second apart are two clicks, however late the loop reads them:
// the field keeps its text and the letter typed after the second goes after
// it. Taken for a double click, the second would select the word, and the
// letter would replace it.
TEST_F(XServerStall, ClicksASecondApartAreTwoSingleClicks) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    for (const Pace pace : {Pace::Running, Pace::Stalled}) {
        SCOPED_TRACE(name_of(pace));
        WindowState& state = open_overlay(false, true);
        SKIP_WITHOUT_GL(state);
        const ImVec2 field = rec_.panel_field_centre;
        rest_on(field);

        hand_->button(true);
        pause(pace, 50);
        hand_->button(false);
        pause(pace, 50);
        hand_->type(XK_a);
        pause(pace, 50);
        hand_->type(XK_b);
        pause(pace, 1000);
        hand_->button(true);
        pause(pace, 50);
        hand_->button(false);
        pause(pace, 50);
        hand_->type(XK_a);
        run_for(SETTLING_MS);

        EXPECT_STREQ(rec_.panel_name, "aba");
    }
}

// In touch mode a change of the window's size ends the presses held, and a
// change to another size and back is two changes, though SDL, reading them
// late, hands over only the last, to the size the game already knew: the
// press ends, and its release acts on nothing. On the overlay's button the
// button does not click; on the game's picture the game hears the press
// cancelled, not released.
TEST_F(XServerStall, AResizeAndBackUnderAHeldPressEndsItInTouchMode) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    struct Row {
        const char* name;
        bool on_button;
        std::vector<std::string> game_hears;
    };
    const Row rows[]{
        {"on the overlay's button", true, {}},
        {"on the game's picture", false, {"press", "cancel"}},
    };
    for (const Row& row : rows) {
        for (const Pace pace : {Pace::Running, Pace::Stalled}) {
            SCOPED_TRACE(std::string(row.name) + ", " + name_of(pace));
            WindowState& state = open_overlay(true);
            SKIP_WITHOUT_GL(state);
            rest_on(row.on_button ? rec_.button_centre : ImVec2(500, 400));

            hand_->button(true);
            pause(pace, 100);
            hand_->resize(700, 500);
            pause(pace, 150);
            hand_->resize(640, 480);
            pause(pace, 150);
            hand_->button(false);
            run_for(SETTLING_MS);

            EXPECT_EQ(rec_.resumes, 0);
            EXPECT_EQ(presses_heard(), row.game_hears);
        }
    }
}

// In touch mode a change of size that moves the window's left edge under a
// mouse at rest ends the press held, and the pointer comes back where the
// mouse is in the window as it now lies: the X server tells it by a move,
// after the change of size. The next tap in place, with no move of the hand
// before it, acts there, not where the mouse was in the window before.
TEST_F(XServerStall, AfterAResizeFromTheLeftATapInPlaceActsWhereTheMouseIs) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    constexpr int SHIFT = 100;
    for (const Pace pace : {Pace::Running, Pace::Stalled}) {
        SCOPED_TRACE(name_of(pace));
        WindowState& state = open_overlay(true);
        SKIP_WITHOUT_GL(state);
        // Right of the button, in the overlay's window: once the window's left
        // edge has moved right by as much, the mouse is on the button.
        rest_on(ImVec2(rec_.button_centre.x + SHIFT, rec_.button_centre.y));

        hand_->button(true);
        pause(pace, 100);
        hand_->narrow_from_left(SHIFT);
        pause(pace, 150);
        hand_->button(false);
        pause(pace, 100);
        EXPECT_EQ(rec_.resumes, 0);
        hand_->button(true);
        pause(pace, 50);
        hand_->button(false);
        run_for(SETTLING_MS);

        EXPECT_EQ(rec_.resumes, 1) << "the tap in place acted where the mouse was before the resize";
    }
}

// The overlay's window is centred, as the game's settings are: a change of
// the window's size moves it. A click on its slider, then a change of size,
// sets the slider as it does when the loop keeps up, however late the loop
// reads both: the pass that takes the click lays the window out at the size
// the player clicked at. Laid out at the new size, the click would miss.
TEST_F(XServerStall, ASliderClickThenAResizeSetsItAsRunning) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    const std::vector<int> levels = slider_levels([&](Pace pace, ImVec2 left, float width) {
        rest_on(ImVec2(left.x + width * 3 / 4, left.y));
        hand_->button(true);
        pause(pace, 50);
        hand_->button(false);
        pause(pace, 100);
        hand_->resize(800, 600);
    });
    if (IsSkipped()) return;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NE(levels[0], Recorder{}.level) << "running, the click set nothing";
    EXPECT_EQ(levels[1], levels[0]);
}

// A drag along the slider across a change of the window's size, on the
// desktop, where the change ends no press: it ends where it ends when the loop
// keeps up. Each move is laid out at the size it was made at: the moves
// before the change where the slider was, those after it where it moved to.
TEST_F(XServerStall, ASliderDragAcrossAResizeEndsAsRunning) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    const std::vector<int> levels = slider_levels([&](Pace pace, ImVec2 left, float width) {
        rest_on(ImVec2(left.x + width / 4, left.y));
        hand_->button(true);
        pause(pace, 50);
        hand_->move_to(ImVec2(left.x + width * 3 / 8, left.y));
        pause(pace, 100);
        hand_->resize(800, 600);
        pause(pace, 150);
        hand_->move_to(ImVec2(left.x + width * 5 / 8, left.y));
        pause(pace, 50);
        hand_->button(false);
    });
    if (IsSkipped()) return;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NE(levels[0], Recorder{}.level) << "running, the drag set nothing";
    EXPECT_EQ(levels[1], levels[0]);
}

// More moves of the pointer in a stall than SDL's queue holds (65,535
// events), the last of them onto the overlay's button: SDL queues the first,
// has no room for the rest, and follows the pointer all the same. Once the
// loop has read them, a click without a move acts where the pointer is: on
// the button, not where the last move SDL queued went.
TEST_F(XServerStall, AClickWithoutAMoveAfterMovesSdlHadNoRoomForActsWhereThePointerIs) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    constexpr int MOVES = 70000;
    WindowState& state = open_overlay(false);
    SKIP_WITHOUT_GL(state);
    rest_on(ImVec2(500, 400));

    hand_->wiggle(ImVec2(500, 400), ImVec2(520, 410), MOVES);
    hand_->move_to(rec_.button_centre);
    // All the server sent is on SDL's side once it answers SDL: SDL reads it
    // at the loop's next step.
    XSync(connection(), False);
    run_for(SETTLING_MS);
    ASSERT_LT(events_of<InputEvent::PointerMoved>().size(), std::size_t{MOVES}) << "SDL had room for every move";

    hand_->button(true);
    hand_->button(false);
    run_for(SETTLING_MS);
    EXPECT_EQ(rec_.resumes, 1);
}

// More moves of the pointer in a stall than SDL's queue holds, and in the
// same stall a click on the overlay's button, a click into its field and a
// letter: SDL's queue has no room for them, and the window's event filter
// keeps them. The button clicks once, and the letter is typed into the field;
// what reading the burst took of memory is given back.
TEST_F(XServerStall, AClickAndALetterAfterMovesSdlHadNoRoomForActWhereAndAsMade) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    constexpr int MOVES = 70000;
    WindowState& state = open_overlay(false, true);
    SKIP_WITHOUT_GL(state);
    rest_on(ImVec2(500, 400));

    hand_->wiggle(ImVec2(500, 400), ImVec2(520, 410), MOVES);
    hand_->move_to(rec_.button_centre);
    hand_->button(true);
    hand_->button(false);
    hand_->move_to(rec_.panel_field_centre);
    hand_->button(true);
    hand_->button(false);
    hand_->type(XK_a);
    settle_burst(state);

    EXPECT_EQ(rec_.resumes, 1);
    EXPECT_STREQ(rec_.panel_name, "a");
    EXPECT_LT(events_of<InputEvent::PointerMoved>().size(), std::size_t{MOVES})
        << "the moves SDL had no room for were kept one by one";
    EXPECT_LE(state.x_event_memory()->places_kept(), vale_platform::XEventMemory::KEPT_PLACES)
        << "what reading the burst took is kept";
}

// More moves of the pointer in a stall than SDL's queue is let hold, then in
// the same stall a drag on the picture: the game hears every move made with
// the press held, in order and where it was made, as it does without the
// flood. The X server sends none of the raw moves SDL would not read.
TEST_F(XServerStall, ADragAfterMovesSdlHadNoRoomForKeepsItsPath) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    constexpr int STEPS = 20;
    for (const int flood : {0, vale_platform::SDL_QUEUE_ROOM + 6000}) {
        SCOPED_TRACE(flood);
        WindowState& state = open_overlay(false);
        SKIP_WITHOUT_GL(state);
        EXPECT_FALSE(state.x_event_memory()->raw_moves_sent());
        rest_on(ImVec2(500, 400));
        rec_.events.clear();

        if (flood > 0) hand_->wiggle(ImVec2(500, 400), ImVec2(520, 410), flood);
        hand_->move_to(ImVec2(300, 200));
        hand_->button(true);
        for (int i = 1; i <= STEPS; ++i) hand_->move_to(ImVec2(300.0f + 7.5f * i, 200.0f + 4.0f * i));
        hand_->button(false);
        XSync(connection(), False);
        run_for(SETTLING_MS);

        std::vector<std::pair<int, int>> path;
        bool held = false;
        for (const InputEvent& e : rec_.events) {
            if (const auto* b = e.get<InputEvent::PointerButton>()) held = b->pressed;
            if (const auto* m = e.get<InputEvent::PointerMoved>(); m && held) path.emplace_back(m->x, m->y);
        }
        std::vector<std::pair<int, int>> made;
        for (int i = 1; i <= STEPS; ++i) made.emplace_back(300 + 15 * i / 2, 200 + 4 * i);
        EXPECT_EQ(path, made);
    }
}

// Changes of the window's size in a stall, before and after more moves than
// SDL's queue is let hold: SDL takes the first change still waiting in its
// queue out as the second comes, which the window's event filter keeps. The
// game hears each, at its size, and the picture takes the last.
TEST_F(XServerStall, ChangesOfSizeAroundMovesSdlHadNoRoomForAreEachHeard) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    WindowState& state = open_overlay(false);
    SKIP_WITHOUT_GL(state);
    rest_on(ImVec2(300, 200));
    rec_.events.clear();

    hand_->resize(700, 500);
    hand_->wiggle(ImVec2(300, 200), ImVec2(320, 210), vale_platform::SDL_QUEUE_ROOM + 1000);
    hand_->resize(800, 600);
    XSync(connection(), False);
    run_for(SETTLING_MS);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (const InputEvent::Resized& r : events_of<InputEvent::Resized>()) sizes.emplace_back(r.width, r.height);
    EXPECT_EQ(sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{700, 500}, {800, 600}}));
    EXPECT_EQ(state.surface()->width(), 800u);
    EXPECT_EQ(state.surface()->height(), 600u);
}

// A click behind 30,000 moves of the pointer, all made while the loop reads
// nothing: SDL reads them at once, and queues what the game and the overlay
// are told of them, none of the window system's own events, so that the
// click still fits in its queue and acts.
TEST_F(XServerStall, AClickBehindThirtyThousandMovesActs) {
    ASSERT_TRUE(hand_->usable()) << "the X server takes no input from its test extension";
    WindowState& state = open_overlay(false);
    SKIP_WITHOUT_GL(state);
    rest_on(ImVec2(500, 400));

    hand_->wiggle(ImVec2(500, 400), ImVec2(520, 410), 30000);
    hand_->move_to(rec_.button_centre);
    hand_->button(true);
    hand_->button(false);
    settle_burst(state);

    EXPECT_EQ(rec_.resumes, 1) << rec_.events.size() << " events the game heard";
}

}  // namespace
