#pragma once
// The sample game written once per test process and opened as a store, for the
// many tests that only read it.

#include <filesystem>

#include "game_data/store.hpp"

namespace vale_test {

struct OpenSampleGame {
    std::filesystem::path dir;
    game_data::SharedGameData store;
};

// Written below a temporary directory and opened on first use; the directory is
// removed when the process ends. Aborts when the sample cannot be written or
// opened, since nothing that asks for it can run then.
const OpenSampleGame& shared_sample_game();

// A sample game already written in `dir`, opened; aborts as above when it
// cannot be.
OpenSampleGame open_sample_game(std::filesystem::path dir);

}  // namespace vale_test
