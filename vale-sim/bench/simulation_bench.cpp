// The simulation of a busy park of the sample game: thousands of plants,
// hundreds of animals and visitors. A tick runs every 125 ms of play and the
// period step every 40th, both on the game thread between two frames; a whole
// year is what a fast-forwarding headless run pays for 48 periods.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "vale_sim/simulation.hpp"
#include "vale_test/bench_smoke.hpp"
#include "vale_test/sim/busy_park.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/sim/store_catalog.hpp"

namespace {

using namespace vale_sim;

constexpr std::uint32_t TICKS_PER_YEAR = TICKS_PER_PERIOD * 48;
constexpr std::uint32_t SMOKE_SIDE = 16;

SubsystemList clone(const SubsystemList& subsystems) {
    SubsystemList copy;
    for (const auto& subsystem : subsystems) copy.push_back(subsystem->clone_box());
    return copy;
}

struct BusyGame {
    Simulation sim;
    // The game as built, session and all, to start again from.
    World start_world;
    SubsystemList start_subsystems;

    // A smoke run plays a corner of the park only: building the whole one and
    // playing a year on it takes the sanitized build seconds.
    BusyGame()
        : sim(vale_test::busy_simulation(vale_test::store_catalog(*vale_test::bench_sample_game().store),
                                         vale_test::BUSY_PARK_SEED, vale_test::bench_smoke() ? SMOKE_SIDE : MAP_SIZE)),
          start_world(sim.world()),
          start_subsystems(clone(sim.subsystems())) {}

    void restart() {
        world_of(sim) = start_world;
        subsystems_of(sim) = clone(start_subsystems);
    }
};

void report_park(benchmark::State& state, const Simulation& sim) {
    state.counters["objects"] = static_cast<double>(sim.park().objects().size());
    state.counters["creatures"] = static_cast<double>(sim.park().creatures().size());
}

// One tick between two period steps; the park starts afresh every year.
void BM_Tick(benchmark::State& state) {
    BusyGame game;
    std::uint32_t ticks = 0;
    for (auto _ : state) {
        if (ticks >= TICKS_PER_YEAR || game.sim.world().tick_in_period == TICKS_PER_PERIOD - 1) {
            state.PauseTiming();
            if (ticks >= TICKS_PER_YEAR) {
                game.restart();
                ticks = 0;
            } else {
                benchmark::DoNotOptimize(game.sim.tick());
                ++ticks;
            }
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(game.sim.tick());
        ++ticks;
    }
    report_park(state, game.sim);
}

// The period step alone (the visit phases, the arrival, the calendar); the
// park starts afresh every year.
void BM_PeriodStep(benchmark::State& state) {
    BusyGame game;
    std::uint32_t periods = 0;
    for (auto _ : state) {
        if (++periods == 48) {
            state.PauseTiming();
            game.restart();
            periods = 0;
            state.ResumeTiming();
        }
        SimContext ctx(game.sim.catalog(), world_of(game.sim));
        world_period(ctx, subsystems_of(game.sim));
        benchmark::DoNotOptimize(ctx.events);
    }
    report_park(state, game.sim);
}

// A whole game year of ticks from the park as built; a smoke run plays one
// period of them.
void BM_Year(benchmark::State& state) {
    BusyGame game;
    const std::uint32_t ticks = vale_test::bench_smoke() ? TICKS_PER_PERIOD : TICKS_PER_YEAR;
    for (auto _ : state) {
        state.PauseTiming();
        game.restart();
        state.ResumeTiming();
        for (std::uint32_t tick = 0; tick < ticks; ++tick) benchmark::DoNotOptimize(game.sim.tick());
    }
    report_park(state, game.sim);
}

}  // namespace

BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeriodStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Year)->Unit(benchmark::kMillisecond);
