/*
 * Reads two benchmark settings from the environment: a smoke flag, on even when its variable is
 * empty, and the directory of an already written sample game.
 */
#include "vale_test/bench_smoke.hpp"

#include <cstdlib>

namespace vale_test {

bool bench_smoke() {
    static const bool smoke = std::getenv("VALE_BENCH_SMOKE") != nullptr;
    return smoke;
}

const OpenSampleGame& bench_sample_game() {
    const char* written = std::getenv("VALE_BENCH_SAMPLE_GAME");
    if (!written || !*written) return shared_sample_game();
    static const OpenSampleGame game = open_sample_game(written);
    return game;
}

}  // namespace vale_test
