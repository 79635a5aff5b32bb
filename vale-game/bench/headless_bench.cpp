// The headless runner in the park: game minutes per second of wall time,
// with a shot every game minute as the end-to-end scripts take them. The park
// runs 8 simulation ticks per second of game time; the aim is at least 100
// times real time (`x_real_time` of 100 or more, `game_minutes_per_s` of 1.67
// or more). With VALE_BENCH_SMOKE set (as the tests' run of every benchmark
// sets it) it plays one minute only: enough to show that it starts and runs.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "vale_game/headless/runner.hpp"
#include "vale_test/bench_smoke.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;

namespace {

constexpr std::uint64_t GAME_MINUTE_MS = 60000;

// A new park entered through the new-game screens, with trees, shrubs,
// flowers, an animal, birds, insects and a building placed from the left
// bar's cards, so the simulation has things to tick and the view to draw.
std::unique_ptr<headless::HeadlessShell> in_the_park() {
    Settings s;
    s.seed = 1;
    s.headless = true;
    auto sh = std::make_unique<shell::Shell>(common::GameContext(vale_test::bench_sample_game().store, std::move(s)));
    auto h = std::make_unique<headless::HeadlessShell>(std::move(sh), std::nullopt);
    const auto walked = headless::run_script(
        *h, "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\nclick 515 385\n"
            "click 515 385\nexpect park\n"
            "click 32 101\nclick 90 446\nclick 320 240\nclick 380 270\nclick 260 210\n"
            "click 32 147\nclick 90 446\nclick 360 260\nclick 420 230\n"
            "click 32 193\nclick 90 446\nclick 280 260\n"
            "click 32 239\nclick 90 446\nclick 400 200\n"
            "click 32 285\nclick 90 446\nclick 250 180\n"
            "click 32 331\nclick 90 446\nclick 300 300\n"
            "click 32 377\nclick 90 446\nclick 480 150\n"
            "sleep 1000\nexpect park\ntrace placed\n",
        ".");
    if (!walked) return nullptr;
    // Without placed things the park would be an empty map that draws fast.
    if (h->lines.empty() || h->lines.back().find("Placed") == std::string::npos) return nullptr;
    return h;
}

void BM_HeadlessParkMinuteWithShot(benchmark::State& state) {
    auto h = in_the_park();
    if (!h) {
        state.SkipWithError("the walk into the park or the placing failed");
        return;
    }
    vale_test::TempDir out;
    for (auto _ : state) {
        h->sleep(GAME_MINUTE_MS);
        if (auto shot = h->shot(out.path() / "minute.png"); !shot) {
            state.SkipWithError(shot.error().c_str());
            return;
        }
    }
    const auto minutes = static_cast<double>(state.iterations());
    state.counters["game_minutes_per_s"] = benchmark::Counter(minutes, benchmark::Counter::kIsRate);
    // Game seconds per wall second (the rates are of real time, not CPU time).
    state.counters["x_real_time"] = benchmark::Counter(minutes * 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessParkMinuteWithShot)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vale_test::bench_smoke() ? 1e-3 : 2.0)
    ->UseRealTime();

}  // namespace
