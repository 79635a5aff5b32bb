// Writes a fuzz harness's seed inputs into the directory given as argument.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "vale_test/fuzz.hpp"


int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    std::size_t i = 0;
    for (const auto& seed : vale_test::fuzz_seeds()) {
        std::ofstream out(std::filesystem::path(argv[1]) / ("seed-" + std::to_string(i++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
    return 0;
}
