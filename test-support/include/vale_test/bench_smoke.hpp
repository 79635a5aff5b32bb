#pragma once
// What the benchmarks change when the test build runs them. There each program
// is a test that runs every benchmark once, with VALE_BENCH_SMOKE set, to show
// that it still starts and runs to its end; under the sanitizers, fixtures
// sized for measuring would cost most of that run, so a benchmark builds
// smaller ones then, and skips its larger arguments. Without it set every
// benchmark measures what it always did.

#include "vale_test/sample_game_store.hpp"

namespace vale_test {

// Whether VALE_BENCH_SMOKE is set.
bool bench_smoke();

// The sample game the benchmarks read, opened on first use: the one in the
// directory VALE_BENCH_SAMPLE_GAME names when set (the test build writes it
// once for all its benchmark runs, since drawing the sample costs each
// sanitized program seconds), otherwise the process's own
// (`shared_sample_game`). Aborts when it cannot be written or opened.
const OpenSampleGame& bench_sample_game();

}  // namespace vale_test
