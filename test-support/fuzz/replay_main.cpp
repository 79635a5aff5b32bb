// Runs a fuzz harness over its seeds and over every saved regression input, so
// the normal tests keep each input that once crashed a reader.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vale_test/fuzz.hpp"

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (const auto& seed : vale_test::fuzz_seeds()) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++count;
    }
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(data.data(), data.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
