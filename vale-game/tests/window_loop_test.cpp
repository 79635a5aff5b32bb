// The game's shell in the real window loop (SDL's offscreen driver, Mesa's
// software renderer), with a mixer whose engine the test renders by hand at
// the pace of the loop's clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "nudges.hpp"
#include "vale_game/headless/runner.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/startup.hpp"
#include "vale_test/sample_game_store.hpp"
#include "window/state.hpp"

using namespace vale_game;

namespace {

constexpr std::size_t FRAMES_PER_STEP = 48000 / 40;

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
    ASSERT_TRUE(headless::run_script(walk,
                                     "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\n"
                                     "click 515 385\nclick 515 385\nexpect park\n",
                                     "."));
    const shell::Shell& shell = *walk.shell;
    ASSERT_TRUE(shell.context.sound_player.music_playing);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        config::MergedConfig merged;
        merged.scale = 1;
        vale_platform::WindowState loop(game_window_config(merged), std::move(walk.shell),
                                        vale_platform::window_cursor_backend());
        auto now = std::chrono::steady_clock::now();
        loop.clock = [&] { return now; };
        loop.resume();
        if (loop.first_error()) GTEST_SKIP() << "no window here: " << loop.first_error()->message();
        loop.step();  // the first redraw runs no step
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_MINIMIZED;
        event.window.windowID = SDL_GetWindowID(loop.window());
        SDL_PushEvent(&event);
        const std::uint64_t start_ms = shell.context.time_ms;
        // Should the loop wait for events, the timer's events wake it soon.
        const vale_test::Nudges nudges;
        for (int i = 0; i < 120; ++i) {
            now += std::chrono::milliseconds(25);
            engine.apply_commands();
            for (std::size_t done = 0; done < FRAMES_PER_STEP; done += vale_audio::CHUNK_FRAMES)
                engine.mix(std::min(vale_audio::CHUNK_FRAMES, FRAMES_PER_STEP - done));
            engine.flush_backlog();
            loop.step();
        }
        EXPECT_EQ(loop.surface_state(), vale_platform::SurfaceState::Hidden);
        EXPECT_EQ(shell.context.time_ms - start_ms, 120u * 25) << "the game ran at its pace";
        EXPECT_TRUE(engine.current_stream());
        EXPECT_EQ(engine.stats().underruns.load(), 0u) << "the music ran dry";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
