// The real window loop driving the game's shell for a few seconds of wall time
// at scale 2 (a 1280 × 960 window) on SDL's offscreen driver (Mesa's software
// renderer serves OpenGL): on the idle main menu, whose picture does not
// change, and in a new park crowded with animals (the FERNSWAMP word), each
// with the mouse and in touch mode, where the overlay's touch controls are
// always drawn (fitted to the window, as the game does for touch); and on the
// new-game name screen in touch mode with the name editor open, whose caret
// blinks over an unchanged frame, measured once the editor has settled. It
// reports the pictures presented and the steps run per second, and the
// process's CPU time per second of play (1.0 is one core; the renderer's own
// threads count too). In touch mode the window is the one `--touch` gives the
// game: fitted, and a change of its size ends the presses held.
//
// And one step of the crowded park presented in a window of an X server of
// the benchmark's own, where Mesa's software renderer copies a region of the
// window by itself: drawn whole and swapped, as after an expose, against
// drawn and copied by its changes. Each step is the park's tick, in which
// its animals move; its updates and its drawing into the 8-bit frame are the
// same both ways. It reports the time of a step and the process's CPU time
// of it (the renderer's threads included).
//
// With VALE_BENCH_SMOKE set (as the tests' run of every benchmark sets it)
// each plays for a moment only: enough to show that it starts and runs.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "vale_game/headless/runner.hpp"
#include "vale_game/startup.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "vale_platform/testing/window_loop.hpp"
#include "vale_platform/testing/xvfb.hpp"
#include "vale_test/bench_smoke.hpp"

using namespace vale_game;

namespace {

constexpr double PLAY_SECONDS = 5.0;
constexpr double SMOKE_SECONDS = 0.1;

// How long to play what would take `seconds`.
double play_seconds(double seconds) { return vale_test::bench_smoke() ? std::min(seconds, SMOKE_SECONDS) : seconds; }

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr std::string_view TO_THE_MAIN_MENU = "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nexpect main-menu\n";
constexpr std::string_view TO_THE_NAME_EDITOR =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nexpect name\nclick 300 140\n";
constexpr std::string_view TO_A_CROWDED_PARK =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\nclick 515 385\n"
    "click 515 385\nexpect park\ntype FERNSWAMP\n";

// What the game plans for `vale-game --no-config --seed 1 --scale 2`, with
// `--touch` in touch mode: its settings and its window come from this, as
// the game's own do.
StartupPlan game_plan(bool touch) {
    Cli cli;
    cli.no_config = true;
    cli.seed = 1;
    cli.scale = 2;
    cli.touch = touch;
    return plan_startup(cli, std::nullopt);
}

// The shell after a script has walked it somewhere; none when the walk failed.
std::unique_ptr<shell::Shell> walked(std::string_view script, Settings settings) {
    auto sh =
        std::make_unique<shell::Shell>(common::GameContext(vale_test::bench_sample_game().store, std::move(settings)));
    headless::HeadlessShell h(std::move(sh), std::nullopt);
    if (!headless::run_script(h, script, ".")) return nullptr;
    return std::move(h.shell);
}

// Plays `settle` seconds unmeasured first: what the screen shows once, as
// it opens, is not what it costs to stay on it.
void play(benchmark::State& state, const std::string& script, bool touch, double settle = 0.0) {
    StartupPlan plan = game_plan(touch);
    auto sh = walked(script, plan.settings);
    if (!sh) {
        state.SkipWithError("the walk to the screen failed");
        return;
    }
    const shell::Shell& shell = *sh;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const vale_platform::test_support::Video video;
    if (!video.ok()) {
        state.SkipWithError(video.error().c_str());
        return;
    }
    vale_platform::test_support::WindowLoop loop(game_window_config(plan.merged, plan.settings.touch), std::move(sh));
    loop.resume();
    if (loop.first_error()) {
        state.SkipWithError(loop.first_error()->message().c_str());
        return;
    }
    const auto settled = std::chrono::steady_clock::now() + std::chrono::duration<double>(play_seconds(settle));
    while (!loop.ended() && std::chrono::steady_clock::now() < settled) loop.step();
    for (auto _ : state) {
        const std::uint64_t start_ms = shell.context.time_ms;
        const std::uint64_t presents = loop.presents();
        const double cpu = cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(play_seconds(PLAY_SECONDS));
        while (!loop.ended() && std::chrono::steady_clock::now() < end) loop.step();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["presents_per_s"] = static_cast<double>(loop.presents() - presents) / wall;
        state.counters["steps_per_s"] = static_cast<double>(shell.context.time_ms - start_ms) / 25.0 / wall;
        state.counters["cpu_per_s"] = (cpu_seconds() - cpu) / wall;
    }
}

void BM_WindowLoopIdleMainMenu(benchmark::State& state) {
    play(state, std::string(TO_THE_MAIN_MENU) + "move 5 5\nsleep 2000\n", false);
}
BENCHMARK(BM_WindowLoopIdleMainMenu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WindowLoopCrowdedPark(benchmark::State& state) {
    play(state, std::string(TO_A_CROWDED_PARK) + "sleep 3000\n", false);
}
BENCHMARK(BM_WindowLoopCrowdedPark)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WindowLoopIdleTouchMainMenu(benchmark::State& state) {
    play(state, std::string(TO_THE_MAIN_MENU) + "sleep 2000\n", true);
}
BENCHMARK(BM_WindowLoopIdleTouchMainMenu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WindowLoopCrowdedTouchPark(benchmark::State& state) {
    play(state, std::string(TO_A_CROWDED_PARK) + "sleep 3000\n", true);
}
BENCHMARK(BM_WindowLoopCrowdedTouchPark)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WindowLoopTouchNameEditor(benchmark::State& state) { play(state, std::string(TO_THE_NAME_EDITOR), true, 2.0); }
BENCHMARK(BM_WindowLoopTouchNameEditor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Argument: 0 drawn whole, 1 by its changes.
void BM_CrowdedParkStepOnAnXServer(benchmark::State& state) {
    namespace support = vale_platform::test_support;
    const bool whole = state.range(0) == 0;
    std::string why;
    const auto server = support::Xvfb::start(&why);
    if (!server) {
        state.SkipWithError(why.c_str());
        return;
    }
    const support::DisplayNamed display(server->display);
    StartupPlan plan = game_plan(false);
    auto sh = walked(std::string(TO_A_CROWDED_PARK) + "sleep 3000\n", plan.settings);
    if (!sh) {
        state.SkipWithError("the walk to the screen failed");
        return;
    }
    const support::Video video("x11");
    if (!video.ok()) {
        state.SkipWithError(video.error().c_str());
        return;
    }
    support::WindowLoop loop(game_window_config(plan.merged, false), std::move(sh));
    vale_platform::Instant now{};
    loop.set_clock([&] { return now; });
    loop.resume();
    if (loop.first_error()) {
        state.SkipWithError(loop.first_error()->message().c_str());
        return;
    }
    // A tick of the park at each redraw: its animals move.
    const auto tick = [&] {
        now += std::chrono::milliseconds(125);
        if (whole) loop.handle_event(support::window_event(loop.window_id(), SDL_WINDOWEVENT_EXPOSED));
        loop.redraw();
    };
    for (int i = 0; i < 8; ++i) tick();
    const std::uint64_t presents = loop.presents();
    const double cpu = cpu_seconds();
    for (auto _ : state) tick();
    const auto steps = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_step"] = (cpu_seconds() - cpu) * 1e3 / steps;
    state.counters["presents_per_step"] = static_cast<double>(loop.presents() - presents) / steps;
}
// A smoke run, which needs only to see the window open and present, skips the
// whole: each case starts its own X server.
void whole_or_by_changes(benchmark::internal::Benchmark* b) {
    if (!vale_test::bench_smoke()) b->Arg(0);
    b->Arg(1);
}
BENCHMARK(BM_CrowdedParkStepOnAnXServer)->Apply(whole_or_by_changes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
