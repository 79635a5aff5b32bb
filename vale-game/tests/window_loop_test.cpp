// The game's shell in the real window loop (SDL's offscreen driver, Mesa's
// software renderer), with a mixer whose engine the test renders by hand at
// the pace of the loop's clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "vale_game/headless/runner.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/startup.hpp"
#include "vale_platform/testing/nudges.hpp"
#include "vale_platform/testing/window_loop.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace vale_game;
using vale_platform::test_support::Nudges;
using vale_platform::test_support::Video;
using vale_platform::test_support::WindowLoop;

namespace {

constexpr std::size_t FRAMES_PER_STEP = 48000 / 40;
// From the logo into a new park.
constexpr const char* INTO_THE_PARK =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\nclick 515 385\nclick 515 385\n"
    "expect park\n";

// Minimised, the window still runs the game's steps, and each step tops up
// the music: its 2-second ring never runs dry, however long the window stays
// down.
TEST(WindowLoop, TheMusicPlaysOnWhileTheWindowIsMinimised) {
    auto [mixer, engine] = vale_audio::create_mixer(sound::audio_config());
    Settings s;
    s.seed = 1;
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store,
                            sound::Audio{std::move(mixer), vale_audio::AudioOutput{}}, std::move(s)));
    headless::HeadlessShell walk(std::move(sh), std::nullopt);
    ASSERT_TRUE(headless::run_script(walk, INTO_THE_PARK, "."));
    const shell::Shell& shell = *walk.shell;
    ASSERT_TRUE(shell.context.sound_player.music_playing);

    const Video video;
    ASSERT_TRUE(video.ok()) << video.error();
    config::MergedConfig merged;
    merged.scale = 1;
    WindowLoop loop(game_window_config(merged), std::move(walk.shell));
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

// The first finger ever to land lands on the touch bar's tool button: the bar
// takes the tap and drops the tool, and the map below it plants no tree.
TEST(WindowLoop, ATapOnTheTouchBarNeverReachesTheMapBelowIt) {
    Settings s;
    s.seed = 1;
    s.touch = true;
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store, std::nullopt, std::move(s)));
    headless::HeadlessShell walk(std::move(sh), std::nullopt);
    ASSERT_TRUE(headless::run_script(walk, INTO_THE_PARK, "."));
    shell::Shell& shell = *walk.shell;
    const auto trees = park_of(shell.screen)->panels().category_buttons[0];
    walk.click(trees.x + 5, trees.y + 5, 0);
    ASSERT_EQ(park_of(shell.screen)->tool, 0);

    const Video video;
    ASSERT_TRUE(video.ok()) << video.error();
    config::MergedConfig merged;
    merged.scale = 1;
    merged.scaling = Scaling::Fit;
    WindowLoop loop(game_window_config(merged), std::move(walk.shell));
    loop.resume();
    if (loop.first_error()) GTEST_SKIP() << "no window here: " << loop.first_error()->message();
    std::vector<overlay::WidgetRecord> widgets;
    overlay::set_widget_recorder(&widgets);
    for (int i = 0; i < 3; ++i) loop.redraw();
    overlay::set_widget_recorder(nullptr);
    const auto button = std::find_if(widgets.rbegin(), widgets.rend(),
                                     [](const overlay::WidgetRecord& w) { return w.label == "✕ Trees"; });
    ASSERT_NE(button, widgets.rend());
    const int x = static_cast<int>((button->min_x + button->max_x) / 2);
    const int y = static_cast<int>((button->min_y + button->max_y) / 2);
    const auto money = shell.context.simulation.world().park.money;
    // As the window system sends a tap: the mouse it makes of the finger, then the finger.
    for (const bool down : {true, false}) {
        SDL_Event e{};
        if (down) {
            e.type = SDL_MOUSEMOTION;
            e.motion.which = SDL_TOUCH_MOUSEID;
            e.motion.x = x;
            e.motion.y = y;
            SDL_PushEvent(&e);
        }
        e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        e = {};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        e.tfinger.x = static_cast<float>(x) / 640;
        e.tfinger.y = static_cast<float>(y) / 480;
        SDL_PushEvent(&e);
    }
    loop.pump();
    for (int i = 0; i < 3; ++i) loop.redraw();
    EXPECT_EQ(park_of(shell.screen)->tool, park::NO_TOOL) << "the bar took the tap";
    EXPECT_EQ(shell.context.simulation.world().park.money, money);
}

// Touch mode, the Trees tool chosen: a press on the map that moves onto the
// touch bar's tool button and ends there plants its tree and leaves the tool
// chosen, with the mouse standing in for a finger and with a finger, however
// fast the gesture goes: the bar never takes the map's press for its own.
TEST(WindowLoop, AGestureFromTheMapOntoTheTouchBarIsTheMapsAlone) {
    Settings s;
    s.seed = 1;
    s.touch = true;
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store, std::nullopt, std::move(s)));
    headless::HeadlessShell walk(std::move(sh), std::nullopt);
    ASSERT_TRUE(headless::run_script(walk, INTO_THE_PARK, "."));
    shell::Shell& shell = *walk.shell;
    const auto trees = park_of(shell.screen)->panels().category_buttons[0];
    walk.click(trees.x + 5, trees.y + 5, 0);
    ASSERT_EQ(park_of(shell.screen)->tool, 0);

    const Video video;
    ASSERT_TRUE(video.ok()) << video.error();
    config::MergedConfig merged;
    merged.scale = 1;
    merged.scaling = Scaling::Fit;
    WindowLoop loop(game_window_config(merged), std::move(walk.shell));
    loop.resume();
    if (loop.first_error()) GTEST_SKIP() << "no window here: " << loop.first_error()->message();
    std::vector<overlay::WidgetRecord> widgets;
    overlay::set_widget_recorder(&widgets);
    for (int i = 0; i < 3; ++i) loop.redraw();
    overlay::set_widget_recorder(nullptr);
    const auto button = std::find_if(widgets.rbegin(), widgets.rend(),
                                     [](const overlay::WidgetRecord& w) { return w.label == "✕ Trees"; });
    ASSERT_NE(button, widgets.rend());
    const int bx = static_cast<int>((button->min_x + button->max_x) / 2);
    const int by = static_cast<int>((button->min_y + button->max_y) / 2);
    // As the window system sends them; a finger also moves the mouse it makes of it.
    const auto mouse = [](Uint32 type, int x, int y, bool from_finger) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = from_finger ? SDL_TOUCH_MOUSEID : 0;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = from_finger ? SDL_TOUCH_MOUSEID : 0;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    const auto finger = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        e.tfinger.x = static_cast<float>(x) / 640;
        e.tfinger.y = static_cast<float>(y) / 480;
        SDL_PushEvent(&e);
    };
    for (const bool by_finger : {false, true}) {
        SCOPED_TRACE(by_finger ? "a finger" : "the mouse");
        const int mx = 366, my = by_finger ? 250 : 150;
        const auto money = shell.context.simulation.world().park.money;
        mouse(SDL_MOUSEMOTION, mx, my, by_finger);
        mouse(SDL_MOUSEBUTTONDOWN, mx, my, by_finger);
        if (by_finger) finger(SDL_FINGERDOWN, mx, my);
        mouse(SDL_MOUSEMOTION, bx, by, by_finger);
        if (by_finger) finger(SDL_FINGERMOTION, bx, by);
        mouse(SDL_MOUSEBUTTONUP, bx, by, by_finger);
        if (by_finger) finger(SDL_FINGERUP, bx, by);
        loop.pump();
        for (int i = 0; i < 3; ++i) loop.redraw();
        EXPECT_EQ(park_of(shell.screen)->tool, 0) << "the bar took the map's press";
        EXPECT_LT(shell.context.simulation.world().park.money, money) << "no tree was planted";
    }
}

// The touch name editor in the real loop: keys typed in one burst give the
// name that slow typing gives.
TEST(WindowLoop, KeysTypedInABurstInTheTouchNameEditorKeepTheirOrder) {
    Settings s;
    s.seed = 1;
    s.touch = true;
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store, std::nullopt, std::move(s)));
    headless::HeadlessShell walk(std::move(sh), std::nullopt);
    ASSERT_TRUE(headless::run_script(
        walk, "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 300 140\n", "."));
    shell::Shell& shell = *walk.shell;
    ASSERT_TRUE(std::get<screens::NameScreen>(shell.screen).editor_open);
    ASSERT_EQ(shell.context.ranger_name, "Ranger ");

    const Video video;
    ASSERT_TRUE(video.ok()) << video.error();
    config::MergedConfig merged;
    merged.scale = 1;
    WindowLoop loop(game_window_config(merged), std::move(walk.shell));
    loop.resume();
    if (loop.first_error()) GTEST_SKIP() << "no window here: " << loop.first_error()->message();
    for (int i = 0; i < 3; ++i) loop.redraw();  // the field takes the keyboard
    const std::pair<SDL_Scancode, const char*> keys[] = {
        {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_BACKSPACE, nullptr}, {SDL_SCANCODE_C, "c"}};
    for (const auto& [code, text] : keys) {
        for (const bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(code);
            SDL_PushEvent(&e);
            if (down && text) {
                e = {};
                e.type = SDL_TEXTINPUT;
                std::strcpy(e.text.text, text);
                SDL_PushEvent(&e);
            }
        }
    }
    loop.pump();
    for (int i = 0; i < 32 && loop.input_waiting(); ++i) loop.redraw();
    loop.redraw();
    EXPECT_EQ(shell.context.ranger_name, "Ranger ac");
}

// Touch mode, the main menu: "Play a Saved Park" opens the file picker, its
// Cancel closes it, and the sign under which the picker opened no longer
// shows lit with the pointer resting on the Cancel button's place.
TEST(WindowLoop, ASignIsNotLitOnceThePickerThatCoveredItIsCancelled) {
    Settings s;
    s.seed = 1;
    s.touch = true;
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store, std::nullopt, std::move(s)));
    headless::HeadlessShell walk(std::move(sh), std::nullopt);
    ASSERT_TRUE(headless::run_script(walk, "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nexpect main-menu\n", "."));
    shell::Shell& shell = *walk.shell;
    const auto& menu = std::get<screens::MainMenu>(shell.screen);

    const Video video;
    ASSERT_TRUE(video.ok()) << video.error();
    config::MergedConfig merged;
    merged.scale = 1;
    WindowLoop loop(game_window_config(merged), std::move(walk.shell));
    loop.resume();
    if (loop.first_error()) GTEST_SKIP() << "no window here: " << loop.first_error()->message();
    const auto click = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        for (const bool down : {true, false}) {
            e = {};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        loop.pump();
    };
    loop.redraw();
    click(450, 210);
    ASSERT_TRUE(menu.file_picker);
    std::vector<overlay::WidgetRecord> widgets;
    overlay::set_widget_recorder(&widgets);
    for (int i = 0; i < 3; ++i) loop.redraw();
    overlay::set_widget_recorder(nullptr);
    const auto cancel = std::find_if(widgets.rbegin(), widgets.rend(),
                                     [](const overlay::WidgetRecord& w) { return w.label == "Cancel"; });
    ASSERT_NE(cancel, widgets.rend());
    click(static_cast<int>((cancel->min_x + cancel->max_x) / 2),
          static_cast<int>((cancel->min_y + cancel->max_y) / 2));
    for (int i = 0; i < 3; ++i) loop.redraw();
    ASSERT_FALSE(menu.file_picker);
    EXPECT_EQ(menu.hovered(shell.context), std::nullopt);
}

}  // namespace
