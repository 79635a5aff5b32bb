/*
 * Opens sample games for tests, aborting with a message on failure, and keeps one shared game that
 * is written and opened on first use.
 */
#include "vale_test/sample_game_store.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "vale_test/sample_game.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_test {

const OpenSampleGame& shared_sample_game() {
    // Must stay declared before the game: statics are destroyed in reverse order, so the directory
    // is removed only after the game is destroyed.
    static const TempDir dir;
    static const OpenSampleGame game = [] {
        if (auto written = write_sample_game(dir.path()); !written) {
            std::fprintf(stderr, "writing the sample game: %s\n", written.error().message().c_str());
            std::abort();
        }
        return open_sample_game(dir.path());
    }();
    return game;
}

OpenSampleGame open_sample_game(std::filesystem::path dir) {
    auto opened = game_data::GameData::open(dir);
    if (!opened) {
        std::fprintf(stderr, "opening the sample game: %s\n", opened.error().message().c_str());
        std::abort();
    }
    return OpenSampleGame{std::move(dir), std::move(*opened)};
}

}  // namespace vale_test
