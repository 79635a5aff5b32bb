// Runs one fuzz harness over its seeds and over every saved regression input,
// so the normal tests keep each input that once crashed a reader.
//
// usage: replay HARNESS [DIR ...]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "vale_test/fuzz_replay.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HARNESS [DIR ...]\n", argv[0]);
        return 2;
    }
    const vale_test::FuzzHarness* harness = nullptr;
    for (const auto& h : vale_test::fuzz_harnesses) {
        if (h.name == std::string_view(argv[1])) harness = &h;
    }
    if (harness == nullptr) {
        std::fprintf(stderr, "no fuzz harness named %s\n", argv[1]);
        return 2;
    }
    std::size_t count = 0;
    for (const auto& seed : harness->seeds()) {
        harness->test_one_input(seed.data(), seed.size());
        ++count;
    }
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            harness->test_one_input(data.data(), data.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs from %s\n", count, argv[1]);
    return 0;
}
