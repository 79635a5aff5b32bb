#include "vale_test/bench_smoke.hpp"

#include <cstdio>
#include <cstdlib>

#include "vale_test/sample_game.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_test {

bool bench_smoke() {
    static const bool smoke = std::getenv("VALE_BENCH_SMOKE") != nullptr;
    return smoke;
}

const std::filesystem::path& bench_sample_dir() {
    static const std::filesystem::path dir = []() -> std::filesystem::path {
        if (const char* written = std::getenv("VALE_BENCH_SAMPLE_GAME"); written && *written) return written;
        static const TempDir temp;
        if (auto result = write_sample_game(temp.path()); !result) {
            std::fprintf(stderr, "writing the sample game: %s\n", result.error().message().c_str());
            std::abort();
        }
        return temp.path();
    }();
    return dir;
}

const game_data::SharedGameData& bench_sample_store() {
    static const game_data::SharedGameData store = [] {
        auto opened = game_data::GameData::open(bench_sample_dir());
        if (!opened) {
            std::fprintf(stderr, "opening the sample game: %s\n", opened.error().message().c_str());
            std::abort();
        }
        return std::move(*opened);
    }();
    return store;
}

}  // namespace vale_test
