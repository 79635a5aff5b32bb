// Where the window's input goes, the game or the overlay, through the
// overlay's input bridge in the real window loop: each input where the same
// input typed slowly goes, in its order, with its modifiers, and a press cut
// off by the focus or a hidden window cancelled, never a click.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "bridge_rig.hpp"
#include "vale_base/fs.hpp"
#include "vale_platform/testing/nudges.hpp"
#include "window_fixture.hpp"

using vale_platform::Key;
using vale_platform::TouchPhase;

namespace {

using namespace vale_test_window;

TEST_F(Window, ClicksOverTheOverlayStayWithTheOverlay) {
    rec_.show_overlay = true;
    WindowState& state = open();
    state.redraw();
    // Outside the overlay window: the press reaches the application.
    SDL_WarpMouseInWindow(state.window(), 500, 400);
    pump();
    state.redraw();
    state.redraw();
    push(button(true));
    push(button(false));
    pump();
    auto presses = events_of<InputEvent::PointerButton>();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].x, 500);
    EXPECT_EQ(presses[0].y, 400);
    EXPECT_TRUE(presses[0].pressed);

    // Over it: the toolkit wants the pointer, the application sees nothing.
    SDL_WarpMouseInWindow(state.window(), 100, 100);
    pump();
    state.redraw();
    state.redraw();
    ASSERT_TRUE(state.overlay()->wants_pointer());
    rec_.events.clear();
    push(button(true));
    push(button(false));
    pump();
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
}

TEST_F(Window, AFocusedTextFieldTakesLettersButNotTheBackKey) {
    rec_.show_text_field = true;
    WindowState& state = open();
    // Focus asked for in one pass is taken in the next and reported in the one after.
    for (int i = 0; i < 3; ++i) state.redraw();
    ASSERT_TRUE(state.overlay()->wants_keyboard());
    SDL_Event letter{};
    letter.type = SDL_KEYDOWN;
    letter.key.state = SDL_PRESSED;
    letter.key.keysym.sym = SDLK_a;
    const SDL_Event text = text_input("a");
    SDL_Event back = letter;
    back.key.keysym.sym = SDLK_AC_BACK;
    push(letter);
    push(text);
    push(back);
    pump();
    const auto keys = events_of<InputEvent::Key>();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, Key::named(Key::Code::Back));
    EXPECT_TRUE(events_of<InputEvent::Text>().empty());
}

TEST_F(Window, AButtonBeforeAnyPointerMoveIsNotDelivered) {
    open();
    push(button(true, SDL_BUTTON_X1));
    pump();
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
}

TEST_F(Window, KeysArePairedWithTheTextTheyType) {
    open();
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = SDLK_q;
    down.key.keysym.mod = KMOD_LSHIFT;
    const SDL_Event text = text_input("Q");
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    const SDL_Event commit = text_input("\xe3\x81\x82");
    push(down);
    push(text);
    push(up);
    push(commit);
    pump();
    const auto keys = events_of<InputEvent::Key>();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, Key::character(U'q'));
    EXPECT_EQ(keys[0].text, std::optional<std::string>("Q"));
    EXPECT_TRUE(keys[0].modifiers.shift);
    EXPECT_FALSE(keys[1].pressed);
    EXPECT_FALSE(keys[1].text);
    const auto texts = events_of<InputEvent::Text>();
    ASSERT_EQ(texts.size(), 1u);  // the paired "Q" is not typed a second time
    EXPECT_EQ(texts[0].text, "\xe3\x81\x82");
}

TEST_F(Window, TouchesAreSeenOnceAndInFramePixels) {
    WindowConfig config = one_to_one();
    config.fit = true;
    config.width = 320;
    config.height = 240;
    open(config);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_Event mouse = button(true);
    mouse.button.which = SDL_TOUCH_MOUSEID;
    push(finger);
    push(mouse);
    pump();
    const auto touches = events_of<InputEvent::Touch>();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0], (InputEvent::Touch{7, 160, 60, vale_platform::TouchPhase::Started}));
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
}

TEST_F(Window, WheelTurnsArriveInLines) {
    open();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    push(wheel);
    pump();
    const auto wheels = events_of<InputEvent::Wheel>();
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0], (InputEvent::Wheel{0.0f, 1.0f}));
}

// The overlay reads the keys once per pass: a press and its release between
// two passes still make one press, and two taps two.
TEST_F(Window, QuickKeyTapsEachReachTheOverlayOnce) {
    rec_.take_keyboard = true;
    WindowState& state = open();
    state.redraw();
    push(key(true, SDL_SCANCODE_ESCAPE));
    push(key(false, SDL_SCANCODE_ESCAPE));
    settle();
    EXPECT_EQ(rec_.escapes, 1);

    for (int tap = 0; tap < 2; ++tap) {
        push(key(true, SDL_SCANCODE_ESCAPE));
        push(key(false, SDL_SCANCODE_ESCAPE));
    }
    pump();
    for (int i = 0; i < 5; ++i) state.redraw();
    EXPECT_EQ(rec_.escapes, 3);

    // A held key with the system's repeats is one press, as before.
    push(key(true, SDL_SCANCODE_ESCAPE));
    pump();
    state.redraw();
    for (int i = 0; i < 3; ++i) push(key(true, SDL_SCANCODE_ESCAPE, true));
    pump();
    state.redraw();
    state.redraw();
    EXPECT_TRUE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));
    push(key(false, SDL_SCANCODE_ESCAPE));
    pump();
    state.redraw();
    EXPECT_EQ(rec_.escapes, 4);
    EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));
    // Keys the overlay takes are never the application's.
    EXPECT_TRUE(events_of<InputEvent::Key>().empty());
}

// Event-driven, the loop redraws only when asked: a key the overlay holds
// back for its next pass asks for that pass itself, or the second of two
// quick taps would wait for some unrelated event.
TEST_F(Window, AnEventDrivenLoopRunsThePassesThatHeldBackKeysWaitFor) {
    rec_.take_keyboard = true;
    WindowConfig config = one_to_one();
    config.frame_rate = 0.0;
    WindowState& state = open(config);
    pump();
    state.step();
    for (int tap = 0; tap < 2; ++tap) {
        push(key(true, SDL_SCANCODE_ESCAPE));
        push(key(false, SDL_SCANCODE_ESCAPE));
    }
    // Events that ask for nothing: the loop wakes, and waits again.
    const vale_platform::test_support::Nudges nudges;
    for (int i = 0; i < 10; ++i) state.step();
    EXPECT_EQ(rec_.escapes, 2);
    EXPECT_FALSE(state.overlay()->input_waiting());
}

// The toolkit holds a button press for one pass by itself: a quick click on an
// overlay button counts once.
TEST_F(Window, AQuickClickOnAnOverlayButtonCountsOnce) {
    rec_.show_overlay = true;
    WindowState& state = open();
    state.redraw();
    state.redraw();
    push(motion(rec_.button_centre));
    pump();
    state.redraw();
    push(button(true));
    push(button(false));
    settle();
    EXPECT_EQ(rec_.resumes, 1);
}

// A finger jumps where a mouse glides: it lands with the pointer the overlay
// last saw still where the previous touch ended. A press goes to the side it
// lands on, its release follows it, and the mouse is routed the same way.
TEST_F(Window, APressGoesWhereItLandsAndItsReleaseFollowsIt) {
    WindowState& state = open_with_button();
    const ImVec2 on = rec_.button_centre, off(500, 400);
    struct Tap {
        const char* what;
        ImVec2 at;
        bool mouse;
        bool pass_while_down;
        bool to_app;
    };
    const Tap taps[] = {
        {"a finger on the picture", off, false, true, true},
        {"a quick finger on the overlay's button, from the picture", on, false, false, false},
        {"a quick finger on the picture, right after the button", off, false, false, true},
        {"a finger held on the button, from the picture", on, false, true, false},
        {"a finger held on the picture, from the button", off, false, true, true},
        {"the mouse moved onto the button since the last pass", on, true, true, false},
        {"the mouse moved off it since the last pass", off, true, true, true},
    };
    SDL_FingerID id = 10;
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        rec_.events.clear();
        if (t.mouse) {
            SDL_WarpMouseInWindow(state.window(), static_cast<int>(t.at.x), static_cast<int>(t.at.y));
            push(button(true));
        } else {
            push_finger(++id, t.at, true);
        }
        pump();
        if (t.pass_while_down) state.redraw();
        if (t.mouse)
            push(button(false));
        else
            push_finger(id, t.at, false);
        pump();
        state.redraw();
        state.redraw();
        const std::size_t delivered =
            t.mouse ? events_of<InputEvent::PointerButton>().size() : events_of<InputEvent::Touch>().size();
        EXPECT_EQ(delivered, t.to_app ? 2u : 0u);
    }
    EXPECT_EQ(rec_.resumes, 3) << "the overlay's button saw every press it took";
}

// SDL follows the pointer by moves it may have had no room for (its queue
// full after a stall), and gives a press, a release and a turn of the wheel
// the place it has the pointer at: each acts there, the move to it heard
// first, wherever the last move SDL passed on went.
TEST_F(Window, APressAReleaseAndATurnActWhereTheirOwnEventsSay) {
    const ImVec2 off(500, 400);
    using Buttons = std::vector<InputEvent::PointerButton>;
    // Places of the scene; none: the picture.
    using Place = ImVec2 Recorder::*;
    struct Row {
        const char* what;
        Place from;  // where the last move SDL passed on went
        std::vector<std::pair<Uint32, Place>> made;
        std::function<void(const Recorder&, const Buttons&)> check;
    };
    const auto on_picture = [&](const InputEvent::PointerButton& b) { return b.x == off.x && b.y == off.y; };
    const Row rows[] = {
        {"a click on the overlay's button, from the picture",
         nullptr,
         {{SDL_MOUSEBUTTONDOWN, &Recorder::button_centre}, {SDL_MOUSEBUTTONUP, &Recorder::button_centre}},
         [](const Recorder& r, const Buttons& buttons) {
             EXPECT_EQ(r.resumes, 1);
             EXPECT_TRUE(buttons.empty());
         }},
        {"a click on the picture, from the overlay's button",
         &Recorder::button_centre,
         {{SDL_MOUSEBUTTONDOWN, nullptr}, {SDL_MOUSEBUTTONUP, nullptr}},
         [&](const Recorder& r, const Buttons& buttons) {
             EXPECT_EQ(r.resumes, 0);
             ASSERT_EQ(buttons.size(), 2u);
             EXPECT_TRUE(on_picture(buttons[0]) && on_picture(buttons[1]));
         }},
        {"a turn over the list, from the picture",
         nullptr,
         {{SDL_MOUSEWHEEL, &Recorder::list_centre}},
         [](const Recorder& r, const Buttons&) { EXPECT_GT(r.list_scroll, 0.0f); }},
        {"a press on the picture let go where the drag went",
         nullptr,
         {{SDL_MOUSEBUTTONDOWN, nullptr}, {SDL_MOUSEBUTTONUP, &Recorder::list_centre}},
         [&](const Recorder& r, const Buttons& buttons) {
             ASSERT_EQ(buttons.size(), 2u);
             EXPECT_TRUE(on_picture(buttons[0]));
             EXPECT_EQ(buttons[1], (InputEvent::PointerButton{{},
                                                              static_cast<std::int32_t>(r.list_centre.x),
                                                              static_cast<std::int32_t>(r.list_centre.y),
                                                              false}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open_afresh({&Recorder::show_overlay, &Recorder::panel_widgets});
        settle();
        const auto place = [&](Place p) { return p ? rec_.*p : off; };
        push(motion(place(row.from)));
        settle();
        rec_.events.clear();
        for (const auto& [type, at] : row.made) {
            SDL_Event e =
                type == SDL_MOUSEWHEEL ? test_support::wheel_event(-1.0f) : button(type == SDL_MOUSEBUTTONDOWN);
            const ImVec2 p = place(at);
            (type == SDL_MOUSEWHEEL ? e.wheel.mouseX : e.button.x) = static_cast<Sint32>(p.x);
            (type == SDL_MOUSEWHEEL ? e.wheel.mouseY : e.button.y) = static_cast<Sint32>(p.y);
            ASSERT_TRUE(vale_platform::push_event(e)) << SDL_GetError();
            settle();
        }
        row.check(rec_, events_of<InputEvent::PointerButton>());
    }
}

// The pointer belongs to whoever holds the first press, as the toolkit has
// it: a second finger follows the first.
TEST_F(Window, ASecondFingerFollowsTheFirst) {
    WindowState& state = open_with_button();
    const ImVec2 on = rec_.button_centre, off(500, 400);
    struct Case {
        const char* what;
        ImVec2 first, second;
        std::size_t delivered;
    };
    const Case cases[] = {
        {"held on the button, then one on the picture", on, off, 0},
        {"held on the picture, then one on the button", off, on, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec_.events.clear();
        push_finger(1, c.first, true);
        pump();
        state.redraw();
        push_finger(2, c.second, true, false);
        pump();
        state.redraw();
        push_finger(2, c.second, false, false);
        push_finger(1, c.first, false);
        pump();
        state.redraw();
        EXPECT_EQ(events_of<InputEvent::Touch>().size(), c.delivered);
    }
    // A finger whose release the window never heard of, because the window
    // lost the focus meanwhile, holds nothing afterwards.
    rec_.events.clear();
    push_finger(3, on, true);
    pump();
    state.redraw();
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_LOST));
    push_finger(4, off, true, false);
    push_finger(4, off, false, false);
    pump();
    EXPECT_EQ(events_of<InputEvent::Touch>().size(), 2u);
}

// An open popup closes at a press anywhere else: the press is the overlay's.
TEST_F(Window, WhileAPopupIsOpenEveryPressIsTheOverlays) {
    rec_.show_popup = true;
    WindowState& state = open();
    for (int i = 0; i < 3; ++i) state.redraw();
    push_finger(1, ImVec2(600, 450), true);
    push_finger(1, ImVec2(600, 450), false);
    pump();
    EXPECT_TRUE(events_of<InputEvent::Touch>().empty());
}

// A gesture acts on one side only: the game's press, with its moves and its
// release, is never a press, a hover or a click in the overlay, however the
// overlay's passes fall between its events; the overlay's press never
// reaches the game. The mouse rests where the game's gesture ended, so the
// overlay sees it there afterwards; a lifted finger points nowhere.
TEST_F(Window, AGestureActsOnOneSideOnly) {
    WindowState& state = open_with_button();
    const ImVec2 on = rec_.button_centre, off(500, 400);
    struct Case {
        const char* what;
        bool finger;
        bool from_picture;
        bool passes;  // an overlay pass after each of the gesture's events
    };
    const Case cases[] = {
        {"the mouse from the picture onto the button, in one burst", false, true, false},
        {"the mouse from the picture onto the button, slowly", false, true, true},
        {"a finger from the picture onto the button, in one burst", true, true, false},
        {"a finger from the picture onto the button, slowly", true, true, true},
        {"the mouse from the button onto the picture, in one burst", false, false, false},
        {"the mouse from the button onto the picture, slowly", false, false, true},
        {"a finger from the button onto the picture, in one burst", true, false, false},
        {"a finger from the button onto the picture, slowly", true, false, true},
    };
    SDL_FingerID id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImVec2 from = c.from_picture ? off : on, to = c.from_picture ? on : off;
        push(motion(off));
        pump();
        state.redraw();
        state.redraw();
        rec_.events.clear();
        const int hovers = rec_.hovers, resumes = rec_.resumes;
        const auto next = [&] {
            pump();
            if (c.passes) state.redraw();
        };
        if (c.finger) {
            push_finger(++id, from, true);
        } else {
            push(motion(from));
            push(button(true));
        }
        next();
        if (c.finger)
            push_finger_move(id, to);
        else
            push(motion(to));
        next();
        if (c.from_picture) {
            EXPECT_EQ(rec_.hovers, hovers) << "hovered while the game held the pointer";
        }
        if (c.finger)
            push_finger(id, to, false);
        else
            push(button(false));
        settle();
        EXPECT_EQ(rec_.resumes, resumes) << "clicked";
        const std::size_t game_saw =
            c.finger ? events_of<InputEvent::Touch>().size() : events_of<InputEvent::PointerButton>().size();
        EXPECT_EQ(game_saw, c.from_picture ? (c.finger ? 3u : 2u) : 0u);
        if (c.from_picture) {
            EXPECT_EQ(rec_.hovers > hovers, !c.finger) << "where the gesture ended";
        }
    }
}

// Once the overlay lets the pointer go, the application learns where it went
// meanwhile (hover, captions and the cursor follow at once, not at the next
// move): when the overlay's window closes under it, and when a press the
// overlay held ends elsewhere.
TEST_F(Window, TheApplicationLearnsWhereThePointerWentOnceTheOverlayLetsItGo) {
    WindowState& state = open_with_button();
    // A place a finger's fraction of the window hits exactly.
    const ImVec2 on = rec_.button_centre, off(500, 360);
    push(motion(on));
    pump();
    state.redraw();
    state.redraw();
    ASSERT_TRUE(state.overlay()->wants_pointer());
    rec_.events.clear();
    const ImVec2 rest(on.x + 10, on.y + 5);
    push(motion(rest));
    push(button(true));
    push(button(false));
    settle();
    ASSERT_EQ(rec_.resumes, 1);
    EXPECT_TRUE(rec_.events.empty()) << "the overlay holds the pointer";
    rec_.show_overlay = false;
    state.redraw();
    state.redraw();
    EXPECT_EQ(events_of<InputEvent::PointerMoved>(),
              (std::vector<InputEvent::PointerMoved>{{static_cast<int>(rest.x), static_cast<int>(rest.y), true}}));

    rec_.show_overlay = true;
    for (int i = 0; i < 3; ++i) state.redraw();
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "a finger" : "the mouse");
        push(motion(on));
        pump();
        state.redraw();
        rec_.events.clear();
        if (finger) {
            push_finger(1, on, true);
            push_finger_move(1, off);
            push_finger(1, off, false);
        } else {
            push(button(true));
            push(motion(off));
            push(button(false));
        }
        pump();
        EXPECT_TRUE(rec_.events.empty()) << "the overlay's press reached the game";
        state.redraw();
        state.redraw();
        // A lifted finger points nowhere: the game hears nothing of it.
        const auto moves = events_of<InputEvent::PointerMoved>();
        if (finger)
            EXPECT_TRUE(moves.empty());
        else
            EXPECT_EQ(moves, (std::vector<InputEvent::PointerMoved>{{500, 360, true}}));
    }
}


// Keys and text reach the overlay in the order they came: a burst of keys
// types what slow typing does.
TEST_F(Window, ABurstOfKeysTypesWhatSlowTypingDoes) {
    rec_.show_text_field = true;
    WindowState& state = open();
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        const char* typed;
    };
    const Case cases[] = {
        {"backspace",
         {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_BACKSPACE}, {SDL_SCANCODE_C, "c"}},
         "ac"},
        {"arrows",
         {{SDL_SCANCODE_A, "a"},
          {SDL_SCANCODE_B, "b"},
          {SDL_SCANCODE_C, "c"},
          {SDL_SCANCODE_LEFT},
          {SDL_SCANCODE_LEFT},
          {SDL_SCANCODE_BACKSPACE},
          {SDL_SCANCODE_X, "x"},
          {SDL_SCANCODE_RIGHT},
          {SDL_SCANCODE_Y, "y"}},
         "xbyc"},
        {"a key typed again and again", {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_A, "a"}}, "aaa"},
        {"a key held down", {{SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_A, "a", 2}}, "baaa"},
        {"backspace again and again",
         {{SDL_SCANCODE_A, "a"},
          {SDL_SCANCODE_B, "b"},
          {SDL_SCANCODE_C, "c"},
          {SDL_SCANCODE_BACKSPACE},
          {SDL_SCANCODE_BACKSPACE}},
         "a"},
        // Also two quick taps of one key, as the window system takes them.
        {"backspace held down",
         {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_C, "c"}, {SDL_SCANCODE_BACKSPACE, nullptr, 1}},
         "a"},
        {"arrows held down",
         {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_LEFT, nullptr, 1}, {SDL_SCANCODE_X, "x"}},
         "xab"},
        {"enter ends the editing", {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_RETURN}, {SDL_SCANCODE_B, "b"}}, "a"},
        // Each key with the modifiers held when it came.
        {"select all, then type over it",
         {{SDL_SCANCODE_X, "x"},
          {SDL_SCANCODE_Y, "y"},
          {SDL_SCANCODE_Z, "z"},
          {SDL_SCANCODE_A, nullptr, 0, SDL_SCANCODE_LCTRL},
          {SDL_SCANCODE_BACKSPACE},
          {SDL_SCANCODE_Z, "Z", 0, SDL_SCANCODE_LSHIFT},
          {SDL_SCANCODE_E, "e"},
          {SDL_SCANCODE_D, "d"}},
         "Zed"},
        {"shift and home select",
         {{SDL_SCANCODE_A, "a"},
          {SDL_SCANCODE_B, "b"},
          {SDL_SCANCODE_HOME, nullptr, 0, SDL_SCANCODE_LSHIFT},
          {SDL_SCANCODE_X, "x"}},
         "x"},
        {"escape undoes it", {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_ESCAPE}, {SDL_SCANCODE_B, "b"}}, ""},
    };
    for (const Case& c : cases) {
        for (const bool burst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (burst ? ", in one burst" : ", slowly"));
            ++rec_.field;
            std::memset(rec_.name, 0, sizeof rec_.name);
            rec_.focus_name = true;
            for (int i = 0; i < 3; ++i) state.redraw();
            ASSERT_TRUE(state.overlay()->wants_keyboard());
            const auto next = [&] {
                if (burst) return;
                pump();
                state.redraw();
            };
            for (const Stroke& s : c.strokes) {
                for (const SDL_Event& e : stroke_events(s, true)) push(e);
                next();
                for (const SDL_Event& e : stroke_events(s, false)) push(e);
                next();
            }
            pump();
            for (int i = 0; i < 64 && state.overlay()->input_waiting(); ++i) state.redraw();
            state.redraw();
            EXPECT_STREQ(rec_.name, c.typed);
        }
    }
}

// A window minimised while a button is held never hears the release, and the
// window system would then take the next press for a repeat and drop it: a
// minimise asked for on a press waits for the release.
TEST_F(Window, AMinimiseAskedForOnAPressWaitsForTheRelease) {
    rec_.minimize_on_press = true;
    WindowState& state = open();
    push(motion(ImVec2(100, 100)));
    push(button(true));
    pump();
    ASSERT_EQ(events_of<InputEvent::PointerButton>().size(), 1u);
    EXPECT_TRUE(state.control().minimize) << "taken with the button held";
    state.redraw();
    EXPECT_TRUE(state.control().minimize) << "taken with the button held";
    push(button(false));
    pump();
    EXPECT_FALSE(state.control().minimize) << "not taken with the release";
    state.control().minimize = true;
    state.redraw();
    EXPECT_FALSE(state.control().minimize) << "not taken at once with no button held";
}

// ---- the same input slowly and in one burst --------------------------------

// The overlay's window with its button and text field, and the game's menu
// that Escape opens, each run in a window of its own, where a change of the
// window's size ends the presses held, as on a touch screen. SDL's clock
// reads the script's times from the run's start.
// A run of acts, and what its outcome must show.
struct ActsCase {
    const char* what;
    std::vector<Act> acts;
    std::function<void(const Outcome&)> check;
};

class Bridge : public Window {
protected:
    void open_panel() {
        WindowConfig config = one_to_one();
        config.resize_ends_presses = true;
        // Before the window's own watches, which read its stamps as SDL's.
        sdl_clock_.emplace();
        WindowState& state = open_afresh(PROOF_SCENE, config);
        // The window's own events first, so that none falls among the acts.
        settle();
        places_ = Places::laid_out(rec_, [&state] { state.redraw(); });
        rec_.events.clear();
    }

    // A pass after each event as slow input has (several: a window the
    // overlay opens settles in its second), a backlog the passes take at
    // once, or everything as SDL hands it over after a stall.
    Outcome play(const std::vector<Act>& acts, Pace pace) {
        open_panel();
        const Uint32 start = SDL_GetTicks();
        const auto at = [start](const SDL_Event& e) { return start + e.common.timestamp; };
        Script script(SDL_GetWindowID(state_->window()), places_);
        for (const Act act : acts) script.add(act);
        const std::vector<SDL_Event>& events = script.events;
        if (pace == Pace::Stall && !events.empty()) {
            X11Queue stall(SDL_GetWindowID(state_->window()));
            state_->input_times()->use(stall.clock([start] { return start; }));
            sdl_clock_->set(at(events.back()));
            for (SDL_Event e : events) {
                e.common.timestamp = at(e);
                stall.send(e);
                // The script's hand steps part what SDL reads at once: the
                // loop takes what came before them first, and runs its
                // repair but where it reads only.
                if (e.type != SDL_USEREVENT) continue;
                SDL_Event came;
                while (vale_platform::poll_event(came)) state_->handle_event(came);
                stall.taken();
                if (static_cast<HandOp>(e.user.code) != HandOp::Read) state_->catch_up();
            }
        }
        for (std::size_t i = 0; pace != Pace::Stall && i < events.size(); ++i) {
            sdl_clock_->set(at(events[i]));
            push(events[i]);
            // A key's text comes with the press, in the same call of the window system.
            const bool text_follows =
                events[i].type == SDL_KEYDOWN && i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT;
            if (pace == Pace::Backlog || text_follows) continue;
            settle();
        }
        pump();
        for (int i = 0; i < BridgeRig::MAX_PASSES && state_->overlay()->input_waiting(); ++i) state_->redraw();
        EXPECT_FALSE(state_->overlay()->input_waiting());
        for (int i = 0; i < BridgeRig::SETTLING_PASSES; ++i) state_->redraw();
        Outcome o = outcome_of(rec_, state_->overlay()->input().presses_held());
        // On the script's clock, as the harness has them.
        for (std::uint64_t& t : o.acted_at) t -= start;
        return o;
    }

    Places places_;
    std::optional<SdlClock> sdl_clock_;
};

// The proof of the bridge: whatever the player does, the game, the overlay's
// widgets and what stays held come out the same whether the overlay's passes
// fall between the events, take them as a backlog at once, or take them as
// SDL hands them over after a stall, and every press the game hears ends for
// it. The fuzz harness plays many more sequences, drawing nothing; these run
// through the whole window loop.
TEST_F(Bridge, ABurstGoesWhereTheSameInputGoesSlowly) {
    for (const auto& [what, acts] : HAND_WRITTEN_RUNS) {
        SCOPED_TRACE(what);
        const Outcome slow = play(acts, Pace::Slowly);
        EXPECT_EQ(slow.unended, 0);
        for (const Pace pace : AT_ONCE) EXPECT_EQ(play(acts, pace), slow) << testing::PrintToString(pace);
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<Act> acts = random_acts(seed, 16);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Outcome slow = play(acts, Pace::Slowly);
        for (const Pace pace : AT_ONCE) EXPECT_EQ(play(acts, pace), slow) << testing::PrintToString(pace);
    }
}

// The runs kept among the fuzz harness's regressions, each with the acts it
// was found as, as counts of one act. A kept run guards the fault it found
// only while it plays those acts.
const std::map<std::string, std::vector<std::pair<int, Act>>> KEPT_RUNS = [] {
    using A = Act;
    return std::map<std::string, std::vector<std::pair<int, Act>>>{
        {"a-turn-seconds-after-the-one-before-it-in-one-pass",
         {{1, A::ClickRow}, {2, A::PressWheel}, {1, A::TapOff}, {1, A::Wheel}, {1, A::Wait}, {1, A::Wheel}}},
        {"a-slanted-turn-over-the-strip-in-one-pass", {{1, A::MoveStrip}, {1, A::WheelSlanted}}},
        {"turns-seconds-apart-after-a-resize-ended-a-press",
         {{1, A::MoveList}, {1, A::WheelBack}, {1, A::ResizeUnderPress}, {1, A::WheelsApart}}},
        {"turns-seconds-apart-after-a-tap-on-the-game",
         {{1, A::MoveList}, {1, A::PressWheel}, {1, A::TapOff}, {1, A::WheelsApart}}},
        {"presses-on-the-button-through-resizes-read-after-a-stall", {{1, A::DragOn}, {2, A::ResizeUnderPress}}},
        {"presses-on-the-picture-through-resizes-read-after-a-stall", {{1, A::MoveOff}, {2, A::ResizeUnderPress}}},
        {"turns-seconds-apart-around-a-tap-read-after-a-stall",
         {{1, A::MoveList}, {1, A::WheelsApart}, {1, A::TapClose}, {1, A::WheelsApart}}},
        {"typed-past-the-field-then-dragged-across-it",
         {{1, A::TapField},
          {1, A::MoveOn},
          {1, A::TypeA},
          {2, A::MoveOn},
          {1, A::TapOn},
          {4, A::FingerDragOff},
          {26, A::TypeA},
          {4, A::FingerDragOff},
          {2, A::TypeA},
          {2, A::FingerDragOff},
          {4, A::TypeA}}},
        {"wheel-after-a-tap-once-the-pointer-left-the-turned-list",
         {{1, A::ClickRow}, {1, A::PressWheel}, {1, A::MoveOn}, {1, A::ClickRow}, {1, A::TapClose}, {1, A::Wheel}}},
        {"a-finger-along-the-slider-across-a-resize-read-after-a-stall",
         {{1, A::FingerAcrossResize}, {1, A::ShiftDrag}}},
        {"a-finger-across-a-resize-then-turns-and-a-tap-read-after-a-stall",
         {{1, A::FingerAcrossResize}, {1, A::WheelSideways}, {1, A::TapOff}}},
        {"a-click-on-the-button-then-a-resize-on-the-desktop-read-after-a-stall",
         {{1, A::OnDesktop}, {1, A::MoveOn}, {1, A::ClickThenResize}}},
        {"a-drag-along-the-slider-across-a-resize-on-the-desktop-read-after-a-stall",
         {{1, A::OnDesktop}, {1, A::DragAcrossResize}}},
        {"a-finger-held-on-the-slider-through-a-resize-on-the-desktop-in-a-backlog",
         {{1, A::ClickThenResize}, {1, A::FingerAcrossResize}, {1, A::OnDesktop}, {1, A::ResizeUnderFinger}}},
        {"wheel-on-the-list-again-after-a-move-off-it-and-back",
         {{1, A::MoveOff},
          {1, A::MoveList},
          {1, A::ShiftWheel},
          {2, A::MoveOn},
          {1, A::MoveList},
          {1, A::CutByFocus},
          {5, A::WheelBack},
          {1, A::TapOn},
          {1, A::LeaveHeld},
          {1, A::MoveList},
          {1, A::DragSlider},
          {1, A::DragOff},
          {1, A::ShiftDrag}}},
    };
}();

// Every kept run plays the acts recorded with it, each kept as its own value,
// so that no act added later takes one of its bytes; every record has its run.
TEST(BridgeFuzz, AKeptRunPlaysTheActsItWasFoundAs) {
    std::size_t runs = 0;
    for (const auto& file : std::filesystem::directory_iterator(VALE_PLATFORM_KEPT_RUNS)) {
        const std::string name = file.path().filename().string();
        SCOPED_TRACE(name);
        auto bytes = vale_base::fs::read_file(file.path());
        ASSERT_TRUE(bytes.has_value());
        const std::vector<Act> plays = acts_of(bytes->data(), bytes->size());
        const auto record = KEPT_RUNS.find(name);
        ASSERT_NE(record, KEPT_RUNS.end()) << "no acts recorded for it; it plays " << testing::PrintToString(plays);
        std::vector<Act> found_as;
        for (const auto& [count, act] : record->second) found_as.insert(found_as.end(), count, act);
        EXPECT_EQ(plays, found_as);
        EXPECT_EQ(*bytes, bytes_of(found_as));
        ++runs;
    }
    EXPECT_EQ(runs, KEPT_RUNS.size());
}

// Each input goes where slow input would have sent it, decided when the
// overlay takes it: a key behind Enter in a field is the game's, a key behind
// a click into a field is the field's alone, and a wheel turn follows the
// move before it.
TEST_F(Bridge, EachInputIsDecidedWhenTheOverlayWouldTakeIt) {
    const auto keys = [&] { return events_of<InputEvent::Key>(); };
    {
        SCOPED_TRACE("a, Enter, x");
        const Outcome o = play({Act::MoveField, Act::Click, Act::TypeA, Act::Enter, Act::TypeB}, Pace::Backlog);
        EXPECT_EQ(o.panel, "a");
        ASSERT_EQ(keys().size(), 2u);
        EXPECT_EQ(keys()[0].text, std::optional<std::string>("b"));
    }
    {
        SCOPED_TRACE("a click into the field, then q");
        const Outcome o = play({Act::MoveField, Act::Click, Act::TypeB}, Pace::Backlog);
        EXPECT_EQ(o.panel, "b");
        EXPECT_TRUE(keys().empty());
    }
    {
        SCOPED_TRACE("the wheel right after moving onto the window, and off it");
        const Outcome o = play({Act::MoveOff, Act::MoveOn, Act::Wheel}, Pace::Backlog);
        EXPECT_EQ(o.wheels, 1);
        EXPECT_TRUE(events_of<InputEvent::Wheel>().empty());
        const Outcome off = play({Act::MoveOn, Act::MoveOff, Act::Wheel}, Pace::Backlog);
        EXPECT_EQ(off.wheels, 0);
        EXPECT_EQ(events_of<InputEvent::Wheel>().size(), 1u);
    }
}

// A key the game takes never also counts in the overlay: Escape opens the
// game's menu, which answers Escape itself, and the menu stays open.
TEST_F(Bridge, AKeyTheGameTakesIsNotTheOverlays) {
    for (const Pace pace : {Pace::Slowly, Pace::Backlog}) {
        SCOPED_TRACE(testing::PrintToString(pace));
        const Outcome o = play({Act::MoveOff, Act::Escape}, pace);
        EXPECT_TRUE(o.menu_open);
        EXPECT_EQ(o.menu_escapes, 0);
        ASSERT_EQ(events_of<InputEvent::Key>().size(), 2u) << "the game's Escape";
        const Outcome again = play({Act::MoveOff, Act::Escape, Act::Escape}, pace);
        EXPECT_FALSE(again.menu_open);
        EXPECT_EQ(again.menu_escapes, 1);
        EXPECT_EQ(events_of<InputEvent::Key>().size(), 2u) << "the menu's Escape reached the game";
    }
}

// What may share one pass of the overlay: in one burst each of these acts as
// it does slowly. A slider and a flick follow the last move before the
// release; a wheel turn while a press is held is seen with it held; the
// game's Escape waits for the pass of the overlay's wheel turn before it; the
// game's press held as the pointer leaves ends by its release, and the next
// press needs no move; shift held while the game has the keyboard shifts the
// overlay's wheel turn; a key, text or shift during a drag acts where the
// drag was when it came; a turn of the wheel back does not cancel the one
// before it; a press of a button held still ends the held one first; the
// pointer taken away and back in one pass lets go of the window the wheel
// last turned, as it does slowly.
TEST_F(Bridge, WhatMayShareOnePassActsAsItDoesSlowly) {
    using A = Act;
    const std::vector<ActsCase> cases{
        // From the middle, a quarter of its width on; a flick ends 60 points on.
        {"a slider dragged", {A::DragSlider}, [](const Outcome& o) { EXPECT_GT(o.level, 70); }},
        {"a slider flicked by a finger", {A::FlickSlider}, [](const Outcome& o) { EXPECT_GT(o.level, 75); }},
        {"a press, a wheel turn and the release over the list",
         {A::MoveList, A::PressWheel},
         [](const Outcome& o) { EXPECT_GT(o.list_scroll, 0); }},
        {"a click, a wheel turn and the game's Escape",
         {A::MoveList, A::Click, A::Wheel, A::Escape},
         [](const Outcome& o) {
             EXPECT_EQ(o.wheels, 1);
             EXPECT_TRUE(o.menu_open);
         }},
        {"the game's press held as the pointer leaves, then a click",
         {A::MoveOff, A::LeaveHeld, A::Click},
         [](const Outcome& o) {
             EXPECT_EQ(o.game, (std::vector<std::string>{"button 500,400 down", "button 500,400 up",
                                                          "button 500,400 down", "button 500,400 up"}));
         }},
        {"the wheel with shift held, the game having the keyboard",
         {A::MoveList, A::ShiftWheel},
         [](const Outcome& o) {
             EXPECT_EQ(o.wheels, 1);
             EXPECT_EQ(o.shifted_wheels, 1);
         }},
        // The drag selects all of "abab" before the key, and selects nothing
        // on its way back.
        {"Backspace while a drag selects the field's text",
         {A::TapField, A::TypeA, A::TypeB, A::TypeA, A::TypeB, A::DragBackspace},
         [](const Outcome& o) { EXPECT_EQ(o.panel, ""); }},
        {"b typed while a drag selects the field's text",
         {A::TapField, A::TypeA, A::TypeB, A::TypeA, A::TypeB, A::DragTypeB},
         [](const Outcome& o) { EXPECT_EQ(o.panel, "b"); }},
        // Shift pressed halfway: the second half goes ten times as far.
        {"shift pressed while dragging a number", {A::ShiftDrag}, [](const Outcome& o) { EXPECT_GT(o.amount, 100); }},
        // At the list's top the notch up moves nothing; the one down does.
        {"a notch up and one down over the list",
         {A::MoveList, A::WheelBack},
         [](const Outcome& o) { EXPECT_GT(o.list_scroll, 0); }},
        {"the game's press, then another of the button, then the release",
         {A::MoveOff, A::PressAgain},
         [](const Outcome& o) {
             EXPECT_EQ(o.game, (std::vector<std::string>{"button 500,400 down", "button cancelled",
                                                          "button 500,400 down", "button 500,400 up"}));
         }},
        {"the overlay's press, then another of the button, then the release",
         {A::MoveOn, A::PressAgain},
         [](const Outcome& o) { EXPECT_EQ(o.resumes, 1); }},
        // The turn down holds the list to the wheel until the pointer strays;
        // after the tap on the game the toolkit's pointer is nowhere, and a
        // list still held would take the turn up.
        {"the pointer away from the turned list and back, a tap on the game, the wheel",
         {A::ClickRow, A::PressWheel, A::MoveOn, A::ClickRow, A::TapClose, A::Wheel},
         [](const Outcome& o) { EXPECT_GT(o.list_scroll, 0); }},
    };
    for (const ActsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome burst = play(c.acts, Pace::Backlog);
        c.check(burst);
        EXPECT_EQ(burst, play(c.acts, Pace::Slowly));
        EXPECT_EQ(burst.unended, 0);
    }
}

// The toolkit sends the wheel to the window it last turned for a while after
// the turn, and lets go of it as long after the turn as the window system's
// clock tells, however soon after each other the passes that take the input
// come: after a tap on the game, which leaves the toolkit's pointer nowhere,
// a turn within that while turns the list back, and one after it nothing.
// The rig's passes follow each other at once, as in a burst.
TEST_F(Window, TheWheelsWindowIsLetGoAsLongAfterTheTurnAsTheInputTells) {
    using A = Act;
    BridgeRig rig;
    for (const Pace pace : {Pace::Slowly, Pace::Backlog, Pace::Stall}) {
        SCOPED_TRACE(testing::PrintToString(pace));
        EXPECT_EQ(rig.play({A::ClickRow, A::PressWheel, A::TapOff, A::Wheel}, pace).list_scroll, 0);
        EXPECT_GT(rig.play({A::ClickRow, A::PressWheel, A::Wait, A::TapOff, A::Wheel}, pace).list_scroll, 0);
        // Two turns that nothing parts but the wait, each at its own time:
        // the first still reaches the list, the second nothing.
        const std::vector<Act> down{A::ClickRow, A::PressWheel, A::PressWheel};
        std::vector<Act> up = down;
        up.insert(up.end(), {A::TapOff, A::Wheel});
        std::vector<Act> up_again = up;
        up_again.insert(up_again.end(), {A::Wait, A::Wheel});
        const int once = rig.play(up, pace).list_scroll;
        EXPECT_LT(once, rig.play(down, pace).list_scroll);
        EXPECT_EQ(rig.play(up_again, pace).list_scroll, once);
    }
}

// Once a change of size has ended the mouse's press, the toolkit's pointer is
// where the mouse is, as after a release: the next turn of the wheel scrolls
// the list under it at once (the window changed size and back, so that the
// list lies where it lay), and the release clicks nothing. A finger's pointer
// goes away, as after its lift, and its turn reaches nothing.
TEST_F(Bridge, AfterAResizeEndedAPressTheWheelTurnsWhatThePointerIsOver) {
    using A = Act;
    for (const Pace pace : {Pace::Slowly, Pace::Backlog, Pace::Stall}) {
        SCOPED_TRACE(testing::PrintToString(pace));
        const Outcome mouse = play({A::MoveList, A::ResizeAndBack, A::WheelBack}, pace);
        EXPECT_GT(mouse.list_scroll, 0);
        EXPECT_EQ(mouse.chosen_row, -1);
        EXPECT_EQ(play({A::MoveOn, A::ResizeUnderPress}, pace).resumes, 0);
        EXPECT_EQ(play({A::MoveList, A::ResizeUnderFinger, A::WheelBack}, pace).list_scroll, 0);
    }
}

// After a stall, clicks and taps count by the times they came: two a second
// apart are two clicks, and the letter typed after them goes in beside the
// text, where a double click would select the word for the letter to
// replace; two that come together still select it. A change of the window's
// size and back under a press ends the press, though SDL hands over one
// change of size, behind the release.
TEST_F(Bridge, AfterAStallClicksAndResizesEndAsTheyCame) {
    using A = Act;
    const std::vector<ActsCase> cases{
        {"two clicks a second apart into typed text, then a letter",
         {A::MoveField, A::Click, A::TypeA, A::TypeB, A::ClicksApart, A::TypeA},
         [](const Outcome& o) { EXPECT_EQ(o.panel, "aba"); }},
        {"two taps a second apart into typed text, then a letter",
         {A::TapField, A::TypeA, A::TypeB, A::TapsApart, A::TypeA},
         [](const Outcome& o) { EXPECT_EQ(o.panel, "aba"); }},
        {"a double click into typed text, then a letter",
         {A::MoveField, A::Click, A::TypeA, A::TypeB, A::Pause, A::Click, A::Click, A::TypeA},
         [](const Outcome& o) { EXPECT_EQ(o.panel, "a"); }},
        {"a press on the overlay's button through a resize and back",
         {A::MoveOn, A::ResizeAndBack},
         [](const Outcome& o) {
             EXPECT_EQ(o.resumes, 0);
             EXPECT_TRUE(o.game.empty());
         }},
        {"a press on the picture through a resize and back",
         {A::MoveOff, A::ResizeAndBack},
         [](const Outcome& o) {
             EXPECT_EQ(o.game, (std::vector<std::string>{"button 500,400 down", "button cancelled"}));
         }},
    };
    for (const ActsCase& c : cases) {
        for (const Pace pace : {Pace::Slowly, Pace::Stall}) {
            SCOPED_TRACE(std::string(c.what) + ", " + testing::PrintToString(pace));
            c.check(play(c.acts, pace));
        }
    }
}

// The runs that a stall made end otherwise, SDL stamping all their input
// with the moment it read it and merging their changes of size: with the
// window system's times, and each change of size at its place, they end as
// they do slowly. A turn of the wheel seconds after a tap on the game reaches
// no list; a turn seconds after the one before it is no longer held to the
// list; a press and a finger held while the window's size changes end there.
TEST_F(Window, TheRunsAStallChangedEndAsTheyDoSlowly) {
    using A = Act;
    struct Case {
        const char* what;
        std::vector<Act> acts;
        int Outcome::*count;
        int slowly;
    };
    const Case cases[] = {
        {"turns seconds apart after a tap on the game",
         {A::MoveList, A::PressWheel, A::TapOff, A::WheelsApart},
         &Outcome::list_scroll,
         88},
        {"a turn seconds after the one before it",
         {A::ClickRow, A::PressWheel, A::PressWheel, A::TapOff, A::Wheel, A::Wait, A::Wheel},
         &Outcome::list_scroll,
         44},
        {"presses and a finger held while the window's size changes",
         {A::MoveOn, A::ResizeUnderPress, A::ResizeUnderFinger, A::TapOn, A::MoveList, A::ResizeUnderPress},
         &Outcome::resumes,
         1},
    };
    BridgeRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome slow = rig.play(c.acts, Pace::Slowly);
        EXPECT_EQ(slow.*c.count, c.slowly);
        EXPECT_EQ(rig.play(c.acts, Pace::Stall), slow);
    }
}

// A close, a suspension or a minimise reaches the game after the input that
// came before it, and after the game's press held then has ended.
TEST_F(Window, TheWindowsEndComesAfterTheInputBeforeIt) {
    constexpr Uint32 MINIMISED = SDL_LASTEVENT;
    for (const Uint32 end :
         {Uint32{SDL_WINDOWEVENT}, Uint32{SDL_QUIT}, Uint32{SDL_APP_DIDENTERBACKGROUND}, MINIMISED}) {
        SCOPED_TRACE(end);
        WindowState& state = open_afresh({&Recorder::show_overlay}, closable());
        settle();
        rec_.events.clear();
        // A click on the overlay's button, then the game's press and a key it
        // takes: the press waits for the pass of the click.
        push(motion(rec_.button_centre));
        push(button(true));
        push(button(false));
        push(motion(ImVec2(500, 400)));
        push(button(true));
        push(key(true, SDL_SCANCODE_B));
        SDL_Event e{};
        e.type = end;
        if (end == SDL_WINDOWEVENT) e = window_event(state, SDL_WINDOWEVENT_CLOSE);
        if (end == MINIMISED) e = window_event(state, SDL_WINDOWEVENT_MINIMIZED);
        push(e);
        pump();
        std::vector<std::string> order;
        for (const InputEvent& event : rec_.events) {
            if (event.get<InputEvent::CloseRequested>()) order.push_back("close");
            if (event.get<InputEvent::Suspended>()) order.push_back("suspended");
            if (event.get<InputEvent::Hidden>()) order.push_back("hidden");
            if (std::string d = describe(event); !d.empty() && !event.get<InputEvent::PointerMoved>()) order.push_back(d);
        }
        const std::string last = end == SDL_APP_DIDENTERBACKGROUND ? "suspended"
                                 : end == MINIMISED                ? "hidden"
                                                                   : "close";
        EXPECT_EQ(order, (std::vector<std::string>{"button 500,400 down", "key 0:98 down", "button cancelled", last}));
        EXPECT_EQ(rec_.resumes, 1);
    }
}

// However long the burst, the overlay takes all the input before a close
// first: clicks on its button, each of which takes passes of its own, more
// than a bound on the passes would allow.
TEST_F(Window, AllTheInputBeforeACloseIsTakenFirstHoweverLong) {
    constexpr int CLICKS = 700;
    open_afresh({&Recorder::show_overlay}, closable());
    settle();
    rec_.events.clear();
    push(motion(rec_.button_centre));
    for (int i = 0; i < CLICKS; ++i) {
        push(button(true));
        push(button(false));
    }
    SDL_Event close{};
    close.type = SDL_QUIT;
    push(close);
    pump();
    EXPECT_EQ(rec_.resumes, CLICKS);
    ASSERT_FALSE(rec_.events.empty());
    EXPECT_TRUE(rec_.events.back().get<InputEvent::CloseRequested>());
}

// The window system's expose reaches the game in its order with the input:
// after a key that waits for the overlay's pass of a click made before it,
// before the key made after it. What the player did before the window was
// drawn again was done with the picture before in sight.
TEST_F(Window, AnExposeReachesTheGameInItsOrderWithTheInput) {
    WindowState& state = open_afresh({&Recorder::show_overlay});
    settle();
    rec_.events.clear();
    push(motion(rec_.button_centre));
    push(button(true));
    push(button(false));
    push(key(true, SDL_SCANCODE_A));
    push(window_event(state, SDL_WINDOWEVENT_EXPOSED));
    push(key(true, SDL_SCANCODE_B));
    pump();
    std::vector<std::string> order;
    for (const InputEvent& event : rec_.events)
        if (std::string d = describe(event); !d.empty()) order.push_back(d);
    EXPECT_EQ(order, (std::vector<std::string>{"key 0:97 down", "exposed", "key 0:98 down"}));
    EXPECT_EQ(rec_.resumes, 1);
}

// A minimise or a hide lets go of the keys the overlay holds, as focus loss
// does: a key whose release never comes is not held down in the overlay.
TEST_F(Window, AHiddenWindowLetsGoOfTheOverlaysKeys) {
    for (const Uint8 cut : {Uint8{SDL_WINDOWEVENT_MINIMIZED}, Uint8{SDL_WINDOWEVENT_HIDDEN}}) {
        SCOPED_TRACE(static_cast<int>(cut));
        WindowState& state = open_afresh({&Recorder::take_keyboard});
        settle();
        push(key(true, SDL_SCANCODE_ESCAPE));
        push(key(true, SDL_SCANCODE_LEFT));
        settle();
        ASSERT_TRUE(ImGui::IsKeyDown(SDL_SCANCODE_LEFT));
        push(window_event(state, cut));
        push(window_event(state, SDL_WINDOWEVENT_RESTORED));
        settle();
        EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));
        EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_LEFT));
        // Pressed again after the return, Escape acts again.
        push(key(true, SDL_SCANCODE_ESCAPE));
        settle();
        EXPECT_EQ(rec_.escapes, 2);
    }
}

// A press that ends because the focus went away, or because the window was
// minimised, hidden or closed, is cancelled: it activates nothing, in the
// overlay and in the game, and holds nothing afterwards, so the next click
// counts.
TEST_F(Window, APressCutOffActivatesNothing) {
    struct Case {
        const char* what;
        bool finger;
        bool overlay;
        Uint8 cut;
    };
    const Case cases[] = {
        {"the mouse on the button, the focus lost", false, true, SDL_WINDOWEVENT_FOCUS_LOST},
        {"a finger on the button, the focus lost", true, true, SDL_WINDOWEVENT_FOCUS_LOST},
        {"the mouse on the button, minimised", false, true, SDL_WINDOWEVENT_MINIMIZED},
        {"a finger on the button, hidden", true, true, SDL_WINDOWEVENT_HIDDEN},
        {"the mouse on the button, closed", false, true, SDL_WINDOWEVENT_CLOSE},
        {"the mouse on the picture, the focus lost", false, false, SDL_WINDOWEVENT_FOCUS_LOST},
        {"the mouse on the picture, minimised", false, false, SDL_WINDOWEVENT_MINIMIZED},
        {"a finger on the picture, hidden", true, false, SDL_WINDOWEVENT_HIDDEN},
        {"a finger on the picture, closed", true, false, SDL_WINDOWEVENT_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowState& state = open_afresh({&Recorder::show_overlay}, closable());
        state.redraw();
        state.redraw();
        // A place a finger's fraction of the window hits exactly.
        const ImVec2 at = c.overlay ? rec_.button_centre : ImVec2(500, 360), elsewhere(560, 300);
        push(motion(at));
        if (c.finger)
            push_finger(1, at, true);
        else
            push(button(true));
        pump();
        state.redraw();
        state.redraw();
        push(window_event(state, c.cut));
        // The release comes elsewhere, or never.
        if (c.cut == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (c.finger) {
                push_finger_move(1, elsewhere);
                push_finger(1, elsewhere, false);
            } else {
                push(motion(elsewhere));
                push(button(false));
            }
        }
        settle();
        push(window_event(state, SDL_WINDOWEVENT_RESTORED));
        push(window_event(state, SDL_WINDOWEVENT_FOCUS_GAINED));
        settle();
        EXPECT_EQ(rec_.resumes, 0) << "the overlay's button was clicked";
        EXPECT_FALSE(state.overlay()->input().presses_held());
        EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
        std::vector<std::string> game;
        for (const InputEvent& e : rec_.events)
            if (e.get<InputEvent::PointerButton>() || e.get<InputEvent::PointerCancelled>() || e.get<InputEvent::Touch>())
                game.push_back(describe(e));
        if (c.overlay) {
            EXPECT_TRUE(game.empty()) << "the game heard of the overlay's press";
        } else if (c.finger) {
            EXPECT_EQ(game, (std::vector<std::string>{"touch 1 500,360 0", "touch 1 500,360 3"}));
        } else {
            EXPECT_EQ(game, (std::vector<std::string>{"button 500,360 down", "button cancelled"}));
        }
        // Nothing stays held: the next click counts.
        push(motion(rec_.button_centre));
        push(button(true));
        push(button(false));
        settle();
        EXPECT_EQ(rec_.resumes, 1);
    }
}

// A press held while the window is minimised never hears its release there:
// it ends as a cancel, and the game sees no drag after the restore.
TEST_F(Window, APressHeldThroughAMinimiseEndsThere) {
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "a finger" : "the mouse");
        WindowState& state = open_afresh({});
        const ImVec2 at(300, 200), later(340, 240);
        push(motion(at));
        if (finger)
            push_finger(1, at, true);
        else
            push(button(true));
        pump();
        push(window_event(state, SDL_WINDOWEVENT_MINIMIZED));
        push(window_event(state, SDL_WINDOWEVENT_RESTORED));
        pump();
        state.redraw();
        rec_.events.clear();
        if (finger) {
            push_finger_move(1, later);
            push_finger(1, later, false);
        } else {
            push(motion(later));
        }
        pump();
        EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
        EXPECT_TRUE(events_of<InputEvent::Touch>().empty()) << "the cancelled finger acted after the restore";
    }
}

// Held state ends with the focus, for the bridge and the toolkit alike: a
// minimise asked for while a button is held is taken when the focus goes
// without the release, and a key held across a focus lost and regained
// between two passes is pressed afresh.
TEST_F(Window, HeldStateEndsWithTheFocus) {
    rec_.minimize_on_press = true;
    rec_.take_keyboard = true;
    WindowState& state = open();
    push(motion(ImVec2(100, 100)));
    push(button(true));
    pump();
    ASSERT_TRUE(state.control().minimize);
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_LOST));
    pump();
    EXPECT_FALSE(state.control().minimize) << "the minimise waits on";
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_GAINED));
    pump();

    push(key(true, SDL_SCANCODE_ESCAPE));
    pump();
    state.redraw();
    ASSERT_EQ(rec_.escapes, 1);
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_LOST));
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_GAINED));
    push(key(true, SDL_SCANCODE_ESCAPE));
    settle();
    EXPECT_EQ(rec_.escapes, 2);
}

// A lifted finger points nowhere: when the window it lifted on closes later,
// the game hears nothing of the place it left.
TEST_F(Window, ALiftedFingerPointsNowhere) {
    WindowState& state = open_with_button();
    push_finger(1, rec_.button_centre, true);
    push_finger(1, rec_.button_centre, false);
    settle();
    ASSERT_EQ(rec_.resumes, 1);
    rec_.show_overlay = false;
    for (int i = 0; i < 3; ++i) state.redraw();
    EXPECT_TRUE(events_of<InputEvent::PointerMoved>().empty());
}

// The system's repeats are the only ones: a key held with none of them acts
// once, however long it is held, and each repeat acts once more.
TEST_F(Window, OnlyTheSystemRepeatsAHeldKey) {
    rec_.show_text_field = true;
    WindowState& state = open();
    for (int i = 0; i < 3; ++i) state.redraw();
    for (const char c : std::string("abcdefgh")) {
        const char text[2] = {c, '\0'};
        const auto code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        push(key(true, code));
        push(text_input(text));
        push(key(false, code));
    }
    pump();
    state.redraw();
    ASSERT_STREQ(rec_.name, "abcdefgh");
    const auto hold_for = [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            state.redraw();
        }
    };
    push(key(true, SDL_SCANCODE_BACKSPACE));
    pump();
    hold_for(12);
    push(key(false, SDL_SCANCODE_BACKSPACE));
    pump();
    state.redraw();
    EXPECT_STREQ(rec_.name, "abcdefg") << "the toolkit repeated the key itself";
    push(key(true, SDL_SCANCODE_BACKSPACE));
    pump();
    for (int r = 0; r < 3; ++r) {
        hold_for(2);
        push(key(true, SDL_SCANCODE_BACKSPACE, true));
        pump();
    }
    hold_for(2);
    push(key(false, SDL_SCANCODE_BACKSPACE));
    pump();
    state.redraw();
    EXPECT_STREQ(rec_.name, "abc");
}

// Text that needs no pass of its own goes in together: a burst of thirty
// characters shows in the next pass.
TEST_F(Window, ABurstOfTextShowsAtOnce) {
    rec_.show_text_field = true;
    WindowState& state = open();
    for (int i = 0; i < 3; ++i) state.redraw();
    const int passes = rec_.overlay_passes;
    const std::string typed = "the quick brown fox jumps over";
    for (const char c : typed) {
        const char text[2] = {c, '\0'};
        const SDL_Scancode code =
            c == ' ' ? SDL_SCANCODE_SPACE : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        push(key(true, code));
        push(text_input(text));
        push(key(false, code));
    }
    pump();
    state.redraw();
    EXPECT_EQ(std::string(rec_.name), typed);
    EXPECT_LE(rec_.overlay_passes - passes, 2);
}

}  // namespace
