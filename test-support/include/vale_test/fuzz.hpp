#pragma once
// What every fuzz harness provides besides LLVMFuzzerTestOneInput: its seed
// inputs, made with the test writers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vale_test {
std::vector<std::vector<std::uint8_t>> fuzz_seeds();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
