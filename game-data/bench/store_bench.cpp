// Opening the sample game data, and decoding every sprite it holds.

#include <benchmark/benchmark.h>

#include "game_data/store.hpp"
#include "vale_test/bench_smoke.hpp"

namespace {

// A failed open aborts the process, so neither benchmark can go on to time a missing store.
game_data::SharedGameData open_sample() {
    auto store = game_data::GameData::open(vale_test::bench_sample_game().dir);
    if (!store) std::abort();
    return *store;
}

void BM_OpenSampleGame(benchmark::State& state) {
    vale_test::bench_sample_game();
    for (auto _ : state) {
        auto store = open_sample();
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_OpenSampleGame)->Unit(benchmark::kMillisecond);

void BM_DecodeAllSprites(benchmark::State& state) {
    std::size_t decoded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Sprites stay decoded for a store's lifetime, so every pass needs a fresh store; a reused
        // one would time only the lookups.
        auto store = open_sample();
        state.ResumeTiming();
        decoded = 0;
        for (const auto& [id, slot] : store->sprites) decoded += store->sprite(id) != nullptr;
        benchmark::DoNotOptimize(decoded);
        state.PauseTiming();
        // The last reference goes while the clock is stopped, so freeing the decoded sprites is
        // not measured.
        store.reset();
        state.ResumeTiming();
    }
    state.counters["sprites"] = static_cast<double>(decoded);
}
BENCHMARK(BM_DecodeAllSprites)->Unit(benchmark::kMillisecond);

}  // namespace
