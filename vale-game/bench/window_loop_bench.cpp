// The real window loop driving the game's shell for a few seconds of wall time
// at scale 2 (a 1280 × 960 window) on SDL's offscreen driver (Mesa's software
// renderer serves OpenGL): on the idle main menu, whose picture does not
// change, and in a new park crowded with animals (the FERNSWAMP word). It
// reports the pictures presented and the steps run per second, and the
// process's CPU time per second of play (1.0 is one core; the renderer's own
// threads count too).

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include "vale_game/headless/runner.hpp"
#include "vale_game/startup.hpp"
#include "vale_test/sample_game_store.hpp"
#include "window/state.hpp"

using namespace vale_game;

namespace {

constexpr double PLAY_SECONDS = 5.0;

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The shell after a script has walked it somewhere; none when the walk failed.
std::unique_ptr<shell::Shell> walked(std::string_view script) {
    Settings s;
    s.seed = 1;
    s.scale = 2;
    auto sh = std::make_unique<shell::Shell>(common::GameContext(vale_test::shared_sample_game().store, std::move(s)));
    headless::HeadlessShell h(std::move(sh), std::nullopt);
    if (!headless::run_script(h, script, ".")) return nullptr;
    return std::move(h.shell);
}

void play(benchmark::State& state, std::string_view script) {
    auto sh = walked(script);
    if (!sh) {
        state.SkipWithError("the walk to the screen failed");
        return;
    }
    const shell::Shell& shell = *sh;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    config::MergedConfig merged;
    merged.scale = 2;
    {
        vale_platform::WindowState loop(game_window_config(merged), std::move(sh),
                                        vale_platform::window_cursor_backend());
        std::uint64_t presents = 0;
        loop.after_draw = [&] { ++presents; };
        loop.resume();
        if (loop.first_error()) {
            state.SkipWithError(loop.first_error()->message().c_str());
        } else {
            for (auto _ : state) {
                const std::uint64_t start_ms = shell.context.time_ms;
                const double cpu = cpu_seconds();
                const auto start = std::chrono::steady_clock::now();
                const auto end = start + std::chrono::duration<double>(PLAY_SECONDS);
                while (!loop.ended() && std::chrono::steady_clock::now() < end) loop.step();
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.counters["presents_per_s"] = static_cast<double>(presents) / wall;
                state.counters["steps_per_s"] = static_cast<double>(shell.context.time_ms - start_ms) / 25.0 / wall;
                state.counters["cpu_per_s"] = (cpu_seconds() - cpu) / wall;
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_WindowLoopIdleMainMenu(benchmark::State& state) {
    play(state, "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nexpect main-menu\nmove 5 5\nsleep 2000\n");
}
BENCHMARK(BM_WindowLoopIdleMainMenu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WindowLoopCrowdedPark(benchmark::State& state) {
    play(state,
         "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\nclick 515 385\n"
         "click 515 385\nexpect park\ntype FERNSWAMP\nsleep 3000\n");
}
BENCHMARK(BM_WindowLoopCrowdedPark)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
