// Writes a fuzz harness's seed inputs into the directory given as argument,
// and its dictionary, where it has one, into the file given second.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "vale_test/fuzz.hpp"

// A harness's own definition replaces this one.
__attribute__((weak)) std::vector<std::vector<std::uint8_t>> vale_test::fuzz_dictionary() { return {}; }

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DIR [DICT]\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    std::size_t i = 0;
    for (const auto& seed : vale_test::fuzz_seeds()) {
        std::ofstream out(std::filesystem::path(argv[1]) / ("seed-" + std::to_string(i++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
    if (argc == 3) {
        // No file where there is no dictionary, so none from before is used.
        const auto tokens = vale_test::fuzz_dictionary();
        std::filesystem::remove(argv[2]);
        if (tokens.empty()) return 0;
        std::ofstream out(argv[2]);
        for (const auto& token : tokens) {
            out << '"';
            for (const std::uint8_t b : token) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", b);
                out << hex;
            }
            out << "\"\n";
        }
    }
    return 0;
}
