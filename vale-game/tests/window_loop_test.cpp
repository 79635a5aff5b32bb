// The game's shell in the real window loop (SDL's offscreen driver, Mesa's
// software renderer), with a mixer whose engine the test renders by hand at
// the pace of the loop's clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/game_window.hpp"
#include "common/shell_clicks.hpp"
#include "vale_game/headless/runner.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/startup.hpp"
#include "vale_platform/testing/nudges.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "vale_platform/testing/window_loop.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace vale_game;
using namespace vale_test_game;
using vale_platform::test_support::Nudges;
using vale_platform::test_support::Video;
using vale_platform::test_support::WindowLoop;
namespace test_support = vale_platform::test_support;

namespace {

// The walked shell in a real window loop, resumed, with the video up for as
// long as the loop lives; `skip` says why no window can be had here.
struct GameInALoop {
    explicit GameInALoop(Walked& w) {
        if (!video.ok()) return;
        window = game_window(w);
        window->resume();
        if (window->first_error()) skip = window->first_error()->message();
    }
    Video video;
    std::unique_ptr<WindowLoop> window;
    std::optional<std::string> skip;
};

constexpr std::size_t FRAMES_PER_STEP = 48000 / 40;
// Minimised, the window still runs the game's steps, and each step tops up
// the music: its 2-second ring never runs dry, however long the window stays
// down.
TEST(WindowLoop, TheMusicPlaysOnWhileTheWindowIsMinimised) {
    auto [mixer, engine] = vale_audio::create_mixer(sound::audio_config());
    Walked w = walked(INTO_THE_PARK, false, sound::Audio{std::move(mixer), vale_audio::AudioOutput{}});
    ASSERT_TRUE(w.ok);
    const shell::Shell& shell = w.shell();
    ASSERT_TRUE(shell.context.sound_player.music_playing);

    const Video video;
    ASSERT_TRUE(video.ok()) << video.error();
    const auto window = game_window(w);
    WindowLoop& loop = *window;
    auto now = std::chrono::steady_clock::now();
    loop.set_clock([&] { return now; });
    loop.resume();
    if (loop.first_error()) GTEST_SKIP() << "no window here: " << loop.first_error()->message();
    loop.step();  // the first redraw runs no step
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    event.window.windowID = loop.window_id();
    SDL_PushEvent(&event);
    const std::uint64_t start_ms = shell.context.time_ms;
    // Should the loop wait for events, the timer's events wake it soon.
    const Nudges nudges;
    for (int i = 0; i < 120; ++i) {
        now += std::chrono::milliseconds(25);
        engine.apply_commands();
        for (std::size_t done = 0; done < FRAMES_PER_STEP; done += vale_audio::CHUNK_FRAMES)
            engine.mix(std::min(vale_audio::CHUNK_FRAMES, FRAMES_PER_STEP - done));
        engine.flush_backlog();
        loop.step();
    }
    EXPECT_EQ(loop.surface(), WindowLoop::Surface::Hidden);
    EXPECT_EQ(shell.context.time_ms - start_ms, 120u * 25) << "the game ran at its pace";
    EXPECT_TRUE(engine.current_stream());
    EXPECT_EQ(engine.stats().underruns.load(), 0u) << "the music ran dry";
}

// A new touch park with the Trees tool chosen, in the real loop at 640 × 480
// with fit scaling, and where the touch bar's tool button lies.
class TouchBar : public testing::Test {
protected:
    void SetUp() override {
        Walked w = park_with_trees();
        ASSERT_TRUE(w.ok);
        shell_ = w.walk.shell.get();
        ASSERT_EQ(tool(), TREES_TOOL);
        video_.emplace();
        ASSERT_TRUE(video_->ok()) << video_->error();
        loop_ = game_window(w, Scaling::Fit);
        loop_->resume();
        if (loop_->first_error()) GTEST_SKIP() << "no window here: " << loop_->first_error()->message();
        const auto button = widget_centre(*loop_, "✕ Trees");
        ASSERT_TRUE(button);
        button_ = *button;
    }
    void TearDown() override { loop_.reset(); }

    park::ParkTool tool() const { return park_of(shell_->screen)->tool; }
    vale_sim::Money money() const { return shell_->context.simulation.world().park.money; }
    void settle() { ::settle(*loop_); }

    // Opens the touch game menu by a tap and finds one of its widgets.
    std::optional<std::pair<int, int>> open_menu_at(const char* label) {
        const auto menu = widget_centre(*loop_, "☰ Menu");
        if (!menu) return std::nullopt;
        push_mouse(SDL_MOUSEMOTION, menu->first, menu->second);
        push_mouse(SDL_MOUSEBUTTONDOWN, menu->first, menu->second);
        push_mouse(SDL_MOUSEBUTTONUP, menu->first, menu->second);
        settle();
        if (!park_of(shell_->screen)->touch_menu_open) return std::nullopt;
        return widget_centre(*loop_, label);
    }

    // Owned by the loop.
    shell::Shell* shell_ = nullptr;
    std::optional<Video> video_;
    std::unique_ptr<WindowLoop> loop_;
    std::pair<int, int> button_;
};

// The first finger ever to land lands on the touch bar's tool button: the bar
// takes the tap and drops the tool, and the map below it plants no tree.
TEST_F(TouchBar, ATapOnTheToolButtonNeverReachesTheMapBelowIt) {
    const auto [x, y] = button_;
    const auto before = money();
    // As the window system sends a tap: the mouse it makes of the finger, then the finger.
    push_mouse(SDL_MOUSEMOTION, x, y, true);
    push_mouse(SDL_MOUSEBUTTONDOWN, x, y, true);
    push_finger(SDL_FINGERDOWN, x, y);
    push_mouse(SDL_MOUSEBUTTONUP, x, y, true);
    push_finger(SDL_FINGERUP, x, y);
    settle();
    EXPECT_EQ(tool(), park::NO_TOOL) << "the bar took the tap";
    EXPECT_EQ(money(), before);
}

// A press on the map that moves onto the tool button and ends there plants
// its tree and leaves the tool chosen, with the mouse standing in for a
// finger and with a finger, however fast the gesture goes: the bar never
// takes the map's press for its own.
TEST_F(TouchBar, AGestureFromTheMapOntoTheToolButtonIsTheMapsAlone) {
    const auto [bx, by] = button_;
    for (const bool by_finger : {false, true}) {
        SCOPED_TRACE(by_finger ? "a finger" : "the mouse");
        const int mx = 366, my = by_finger ? 250 : 150;
        const auto before = money();
        push_mouse(SDL_MOUSEMOTION, mx, my, by_finger);
        push_mouse(SDL_MOUSEBUTTONDOWN, mx, my, by_finger);
        if (by_finger) push_finger(SDL_FINGERDOWN, mx, my);
        push_mouse(SDL_MOUSEMOTION, bx, by, by_finger);
        if (by_finger) push_finger(SDL_FINGERMOTION, bx, by);
        push_mouse(SDL_MOUSEBUTTONUP, bx, by, by_finger);
        if (by_finger) push_finger(SDL_FINGERUP, bx, by);
        settle();
        EXPECT_EQ(tool(), TREES_TOOL) << "the bar took the map's press";
        EXPECT_LT(money(), before) << "no tree was planted";
    }
}

// Escape with nothing open and no tool opens the touch game menu, and the
// menu, not the park below it, answers the next Escape: a key the park took
// never also counts in the menu.
TEST_F(TouchBar, EscapeOpensTheGameMenuAndTheMenuAnswersTheNext) {
    const auto& park = *park_of(shell_->screen);
    for (int escape = 1; escape <= 3; ++escape) {
        push_key(SDL_SCANCODE_ESCAPE, true);
        push_key(SDL_SCANCODE_ESCAPE, false);
        settle();
        SCOPED_TRACE(escape);
        EXPECT_EQ(tool(), park::NO_TOOL);
        EXPECT_EQ(park.touch_menu_open, escape == 2);
    }
}

// Along the top edge, where the desktop's menu bar shows, neither the mouse
// standing in for a finger nor a finger shows the bar or opens a list; a
// press on the Menu button's top rows opens the game menu.
TEST_F(TouchBar, TheTopEdgeShowsNoMenuBarAndTheMenuButtonTakesItsTopRows) {
    const auto& park = *park_of(shell_->screen);
    const auto menu = widget_of(*loop_, "☰ Menu");
    ASSERT_TRUE(menu);
    const int menu_x = static_cast<int>((menu->min_x + menu->max_x) / 2);
    const int menu_top = static_cast<int>(menu->min_y + 1);
    ASSERT_LT(menu_top, 10) << "the Menu button lies below the top edge";
    const auto bar_closed = [&] { return !park.menu_bar.bar_visible && !park.menu_bar.open; };

    push_mouse(SDL_MOUSEMOTION, 300, 200);
    settle();
    for (int y = 0; y < 10; ++y) {
        for (const int x : {25, 150, menu_x, 600}) push_mouse(SDL_MOUSEMOTION, x, y);
        settle();
        EXPECT_TRUE(bar_closed()) << "the mouse at y " << y;
    }
    push_mouse(SDL_MOUSEBUTTONDOWN, 25, 5);
    push_mouse(SDL_MOUSEBUTTONUP, 25, 5);
    settle();
    EXPECT_TRUE(bar_closed()) << "a tap on the Park title";
    // A finger swiped down from the top edge.
    push_finger(SDL_FINGERDOWN, 150, 3);
    push_finger(SDL_FINGERMOTION, 150, 8);
    settle();
    EXPECT_TRUE(bar_closed()) << "a finger on the top edge";
    push_finger(SDL_FINGERMOTION, 150, 60);
    push_finger(SDL_FINGERUP, 150, 60);
    settle();
    EXPECT_TRUE(bar_closed()) << "a finger swiped down";
    EXPECT_FALSE(park.touch_menu_open);

    for (const int y : {menu_top, 9}) {
        SCOPED_TRACE(y);
        push_mouse(SDL_MOUSEMOTION, menu_x, y);
        push_mouse(SDL_MOUSEBUTTONDOWN, menu_x, y);
        push_mouse(SDL_MOUSEBUTTONUP, menu_x, y);
        settle();
        EXPECT_TRUE(park.touch_menu_open);
        EXPECT_TRUE(bar_closed());
        push_key(SDL_SCANCODE_ESCAPE, true);
        push_key(SDL_SCANCODE_ESCAPE, false);
        settle();
        ASSERT_FALSE(park.touch_menu_open);
    }
}

// A press on the menu's Music switch cut off by another window taking the
// focus, and released elsewhere, switches nothing and leaves the menu open.
TEST_F(TouchBar, APressTheFocusCutsOffSwitchesNothing) {
    const auto& park = *park_of(shell_->screen);
    const auto music = open_menu_at("Music");
    ASSERT_TRUE(music);
    const bool before = park.menu_state(shell_->context).background_sounds_off;
    push_mouse(SDL_MOUSEMOTION, music->first, music->second);
    push_mouse(SDL_MOUSEBUTTONDOWN, music->first, music->second);
    settle();
    push_window_event(*loop_, SDL_WINDOWEVENT_FOCUS_LOST);
    push_mouse(SDL_MOUSEMOTION, 600, 460);
    push_mouse(SDL_MOUSEBUTTONUP, 600, 460);
    settle();
    EXPECT_EQ(park.menu_state(shell_->context).background_sounds_off, before);
    EXPECT_TRUE(park.touch_menu_open);
}

// A tap on the menu's Music switch switches it, whether the overlay's pass
// that sees its press draws the picture and the one that sees its release
// only catches up with input, or the other way round.
TEST_F(TouchBar, ATapOnASwitchSwitchesItWhicheverPassesTakeIt) {
    const auto& park = *park_of(shell_->screen);
    const auto music = open_menu_at("Music");
    ASSERT_TRUE(music);
    const auto off = [&] { return park.menu_state(shell_->context).background_sounds_off; };
    for (const bool press_drawn : {true, false}) {
        SCOPED_TRACE(press_drawn ? "the press seen in a drawn pass" : "the release seen in a drawn pass");
        const bool before = off();
        push_mouse(SDL_MOUSEMOTION, music->first, music->second);
        loop_->pump();
        loop_->redraw();
        push_mouse(SDL_MOUSEBUTTONDOWN, music->first, music->second);
        // A move behind a button change waits for a pass of its own, which
        // the loop runs at once to catch up.
        if (!press_drawn) push_mouse(SDL_MOUSEMOTION, music->first + 1, music->second);
        loop_->pump();
        loop_->redraw();
        push_mouse(SDL_MOUSEBUTTONUP, music->first + 1, music->second);
        if (press_drawn) push_mouse(SDL_MOUSEMOTION, music->first, music->second);
        loop_->pump();
        settle();
        EXPECT_NE(off(), before);
    }
}

// A finger held on the settings' Effects slider while the window changes size
// (a rotation, a split screen) is left on whatever moved under it: its lifting
// sets nothing, however the touch screen's press comes (the mouse standing in
// for it, or the finger with the mouse the window system makes of it), and
// the next tap sets the slider as usual.
TEST_F(TouchBar, AResizeUnderAFingerHeldOnASliderSetsNothing) {
    SDL_Window* window = SDL_GetWindowFromID(loop_->window_id());
    ASSERT_NE(window, nullptr);
    int width = 1280, height = 960;
    const auto resize = [&](int w, int h) {
        width = w;
        height = h;
        SDL_SetWindowSize(window, w, h);
    };
    // At a size where the settings show whole.
    resize(1280, 960);
    settle();
    const auto settings = open_menu_at("Settings...");
    ASSERT_TRUE(settings);
    const auto& volume = shell_->context.sound_player.effects_volume;
    const auto press = [&](Uint32 type, int x, int y, bool by_finger) {
        push_mouse(type == SDL_FINGERMOTION ? SDL_MOUSEMOTION
                   : type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN
                                            : SDL_MOUSEBUTTONUP,
                   x, y, by_finger);
        if (!by_finger) return;
        SDL_Event e = test_support::finger_event(type, 1, static_cast<float>(x), static_cast<float>(y), width, height);
        SDL_PushEvent(&e);
    };
    const auto tap = [&](int x, int y, bool by_finger) {
        press(SDL_FINGERMOTION, x, y, by_finger);
        press(SDL_FINGERDOWN, x, y, by_finger);
        press(SDL_FINGERUP, x, y, by_finger);
        settle();
    };
    tap(settings->first, settings->second, false);

    struct Resize {
        int from_w, from_h, to_w, to_h;
    };
    for (const bool by_finger : {false, true}) {
        for (const Resize r : {Resize{1000, 700, 1280, 960}, Resize{1280, 960, 1000, 700}, Resize{1280, 960, 900, 540}}) {
            SCOPED_TRACE(testing::Message() << (by_finger ? "a finger, " : "the mouse, ") << r.from_w << " × "
                                            << r.from_h << " to " << r.to_w << " × " << r.to_h);
            resize(r.from_w, r.from_h);
            settle();
            const auto slider = widget_of(*loop_, "Effects vol:");
            ASSERT_TRUE(slider);
            const int y = static_cast<int>((slider->min_y + slider->max_y) / 2);
            const int middle = static_cast<int>((slider->min_x + slider->max_x) / 2);
            tap(middle, y, by_finger);
            const int before = volume;
            ASSERT_GT(before, 30);
            ASSERT_LT(before, 70);

            press(SDL_FINGERMOTION, middle, y, by_finger);
            press(SDL_FINGERDOWN, middle, y, by_finger);
            settle();
            resize(r.to_w, r.to_h);
            settle();
            press(SDL_FINGERUP, middle, y, by_finger);
            settle();
            EXPECT_EQ(static_cast<int>(volume), before) << "the lifting set the slider";

            // The next tap acts as usual, back where the slider shows whole.
            resize(r.from_w, r.from_h);
            settle();
            tap(static_cast<int>(slider->min_x + (slider->max_x - slider->min_x) / 4), y, by_finger);
            EXPECT_LT(static_cast<int>(volume), before) << "the next tap set nothing";
        }
    }
}

// From the logo to the name screen, its name editor open in touch mode.
constexpr const char* INTO_THE_NAME_EDITOR =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 300 140\n";

// A key pressed with the text it types, and let go.
void push_typed(SDL_Scancode code, const char* text) {
    push_key(code, true);
    if (text) {
        SDL_Event e = test_support::text_event(text);
        SDL_PushEvent(&e);
    }
    push_key(code, false);
}

// The loop takes what was pushed, and the passes what waits for them.
void take_all(WindowLoop& loop) {
    loop.pump();
    for (int i = 0; i < 32 && loop.input_waiting(); ++i) loop.redraw();
    loop.redraw();
}

// The touch name editor in the real loop: keys typed in one burst give the
// name that slow typing gives.
TEST(WindowLoop, KeysTypedInABurstInTheTouchNameEditorKeepTheirOrder) {
    Walked w = walked(INTO_THE_NAME_EDITOR, true);
    ASSERT_TRUE(w.ok);
    shell::Shell& shell = w.shell();
    ASSERT_TRUE(std::get<screens::NameScreen>(shell.screen).editor_open);
    ASSERT_EQ(shell.context.ranger_name, "Ranger ");

    GameInALoop in(w);
    ASSERT_TRUE(in.video.ok()) << in.video.error();
    if (in.skip) GTEST_SKIP() << "no window here: " << *in.skip;
    WindowLoop& loop = *in.window;
    for (int i = 0; i < 3; ++i) loop.redraw();  // the field takes the keyboard
    const std::pair<SDL_Scancode, const char*> keys[] = {
        {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_BACKSPACE, nullptr}, {SDL_SCANCODE_C, "c"}};
    for (const auto& [code, text] : keys) push_typed(code, text);
    take_all(loop);
    EXPECT_EQ(shell.context.ranger_name, "Ranger ac");
}

// The touch name editor in the real loop: a press on the name that drags
// (selecting), then a tap where it began and a letter. Only a tap is a first
// tap in touch mode: the tap places the caret and the letter is added, where
// a double tap would select the word for the letter to replace.
TEST(WindowLoop, InTheTouchNameEditorADragThenATapPlacesTheCaret) {
    for (const bool by_finger : {false, true}) {
        SCOPED_TRACE(by_finger ? "a finger" : "the mouse in touch mode");
        Walked w = walked(INTO_THE_NAME_EDITOR, true);
        ASSERT_TRUE(w.ok);
        shell::Shell& shell = w.shell();
        ASSERT_TRUE(std::get<screens::NameScreen>(shell.screen).editor_open);
        GameInALoop in(w);
        ASSERT_TRUE(in.video.ok()) << in.video.error();
        if (in.skip) GTEST_SKIP() << "no window here: " << *in.skip;
        WindowLoop& loop = *in.window;
        const auto field = widget_of(loop, "ranger_name");
        ASSERT_TRUE(field);
        // On "Ranger", a few letters in.
        const int x = static_cast<int>(field->min_x) + 40, y = static_cast<int>((field->min_y + field->max_y) / 2);
        const auto push = [&](Uint32 finger, Uint32 mouse, int at_x) {
            if (by_finger)
                push_finger(finger, at_x, y);
            else
                push_mouse(mouse, at_x, y);
        };
        if (!by_finger) push_mouse(SDL_MOUSEMOTION, x, y);
        push(SDL_FINGERDOWN, SDL_MOUSEBUTTONDOWN, x);
        push(SDL_FINGERMOTION, SDL_MOUSEMOTION, x + 50);
        push(SDL_FINGERUP, SDL_MOUSEBUTTONUP, x + 50);
        if (!by_finger) push_mouse(SDL_MOUSEMOTION, x, y);
        push(SDL_FINGERDOWN, SDL_MOUSEBUTTONDOWN, x);
        push(SDL_FINGERUP, SDL_MOUSEBUTTONUP, x);
        push_typed(SDL_SCANCODE_X, "x");
        take_all(loop);
        std::string name = shell.context.ranger_name;
        ASSERT_EQ(name.size(), 8u) << name;
        name.erase(name.find('x'), 1);
        EXPECT_EQ(name, "Ranger ");
    }
}

// Touch mode, the main menu: "Play a Saved Park" opens the file picker, its
// Cancel closes it, and the sign under which the picker opened no longer
// shows lit with the pointer resting on the Cancel button's place.
TEST(WindowLoop, ASignIsNotLitOnceThePickerThatCoveredItIsCancelled) {
    Walked w = walked("click 10 10\nsleep 300\nclick 10 10\nsleep 100\nexpect main-menu\n", true);
    ASSERT_TRUE(w.ok);
    shell::Shell& shell = w.shell();
    const auto& menu = std::get<screens::MainMenu>(shell.screen);

    GameInALoop in(w);
    ASSERT_TRUE(in.video.ok()) << in.video.error();
    if (in.skip) GTEST_SKIP() << "no window here: " << *in.skip;
    WindowLoop& loop = *in.window;
    const auto click = [&](int x, int y) {
        push_mouse(SDL_MOUSEMOTION, x, y);
        push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        push_mouse(SDL_MOUSEBUTTONUP, x, y);
        loop.pump();
    };
    loop.redraw();
    const auto [saved_x, saved_y] = vale_test_ui::centre(vale_test_ui::SAVED_PARK);
    click(saved_x, saved_y);
    ASSERT_TRUE(menu.file_picker);
    const auto cancel = widget_centre(loop, "Cancel");
    ASSERT_TRUE(cancel);
    click(cancel->first, cancel->second);
    for (int i = 0; i < 3; ++i) loop.redraw();
    ASSERT_FALSE(menu.file_picker);
    EXPECT_EQ(menu.hovered(shell.context), std::nullopt);
}

// Desktop, the Trees tool: a press on the map held while the window is
// minimised ends there. After the restore the pointer moves with no button
// down and plants nothing, and the next click plants a tree.
TEST(WindowLoop, APressHeldThroughAMinimisePlantsNothingAfterTheRestore) {
    Walked w = park_with_trees(false);
    ASSERT_TRUE(w.ok);
    shell::Shell& shell = w.shell();
    const auto money = [&] { return shell.context.simulation.world().park.money; };
    GameInALoop in(w);
    ASSERT_TRUE(in.video.ok()) << in.video.error();
    if (in.skip) GTEST_SKIP() << "no window here: " << *in.skip;
    WindowLoop& loop = *in.window;
    loop.redraw();
    push_mouse(SDL_MOUSEMOTION, 300, 200);
    push_mouse(SDL_MOUSEBUTTONDOWN, 300, 200);
    settle(loop);
    push_window_event(loop, SDL_WINDOWEVENT_MINIMIZED);
    settle(loop);
    push_window_event(loop, SDL_WINDOWEVENT_RESTORED);
    settle(loop);
    const auto after_press = money();
    for (int x = 310; x <= 420; x += 10) push_mouse(SDL_MOUSEMOTION, x, 220);
    settle(loop);
    EXPECT_EQ(money(), after_press) << "the moves planted";
    push_mouse(SDL_MOUSEBUTTONDOWN, 420, 220);
    push_mouse(SDL_MOUSEBUTTONUP, 420, 220);
    settle(loop);
    EXPECT_LT(money(), after_press) << "the next click planted nothing";
}

}  // namespace
