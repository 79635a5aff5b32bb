// Saving and loading the busy park of the sample game after a year of play
// (some 470 KB). Both run on the game thread between ticks (the suspend
// autosave among them), so they must stay well below a frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vale_sim/simulation.hpp"
#include "vale_test/bench_smoke.hpp"
#include "vale_test/sim/busy_park.hpp"
#include "vale_test/sim/store_catalog.hpp"

namespace {

using namespace vale_sim;

constexpr std::uint32_t TICKS_PER_YEAR = TICKS_PER_PERIOD * 48;
constexpr std::uint32_t SMOKE_SIDE = 16;

// Built and played once for both benchmarks. A smoke run plays one period on a
// corner of the park only: building the whole one and playing a year on it
// takes the sanitized build seconds.
const Simulation& played_year() {
    static const Simulation sim = [] {
        const bool smoke = vale_test::bench_smoke();
        Simulation busy = vale_test::busy_simulation(vale_test::store_catalog(*vale_test::bench_sample_game().store),
                                                     vale_test::BUSY_PARK_SEED, smoke ? SMOKE_SIDE : MAP_SIZE);
        const std::uint32_t ticks = smoke ? TICKS_PER_PERIOD : TICKS_PER_YEAR;
        for (std::uint32_t tick = 0; tick < ticks; ++tick) busy.tick();
        return busy;
    }();
    return sim;
}

void report_park(benchmark::State& state, const Simulation& sim, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["objects"] = static_cast<double>(sim.park().objects().size());
    state.counters["creatures"] = static_cast<double>(sim.park().creatures().size());
}

void BM_SaveBusyPark(benchmark::State& state) {
    const Simulation& sim = played_year();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = sim.save();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    report_park(state, sim, size);
}

void BM_LoadBusyPark(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = played_year().save();
    Simulation sim(played_year().catalog(), 1);
    for (auto _ : state) {
        if (!sim.load(bytes)) std::abort();
        benchmark::DoNotOptimize(sim.world());
    }
    report_park(state, sim, bytes.size());
}

}  // namespace

BENCHMARK(BM_SaveBusyPark)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBusyPark)->Unit(benchmark::kMicrosecond);
