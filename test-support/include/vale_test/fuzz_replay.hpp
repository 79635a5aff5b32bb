#pragma once
// The fuzz harnesses linked into one replay program, each under its own name.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vale_test {

struct FuzzHarness {
    std::string_view name;
    int (*test_one_input)(const std::uint8_t* data, std::size_t size);
    std::vector<std::vector<std::uint8_t>> (*seeds)();
};

extern const std::vector<FuzzHarness> fuzz_harnesses;

}  // namespace vale_test
