#pragma once
// What the benchmarks change when the test build runs them. There each program
// is a test that runs every benchmark once, with VALE_BENCH_SMOKE set, to show
// that it still starts and runs to its end; under the sanitizers, fixtures
// sized for measuring would cost most of that run, so a benchmark builds
// smaller ones then, and skips its larger arguments. Without it set every
// benchmark measures what it always did.

#include <filesystem>

#include "game_data/store.hpp"

namespace vale_test {

// Whether VALE_BENCH_SMOKE is set.
bool bench_smoke();

// The sample game directory the benchmarks read: the one named by
// VALE_BENCH_SAMPLE_GAME when set (the test build writes it once for all its
// benchmark runs, since drawing the sample costs each sanitized program
// seconds), otherwise the sample written below a temporary directory on first
// use and removed when the process ends. Aborts when it cannot be written.
const std::filesystem::path& bench_sample_dir();

// The game data of bench_sample_dir(), opened on first use; aborts when it
// cannot be opened.
const game_data::SharedGameData& bench_sample_store();

}  // namespace vale_test
