#pragma once
// What every fuzz harness provides besides LLVMFuzzerTestOneInput: its seed
// inputs, made with the test writers, and where it has one, a dictionary.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vale_test {
std::vector<std::vector<std::uint8_t>> fuzz_seeds();
// Byte strings the fuzzer inserts whole, where a run it needs joins steps no
// coverage tells apart. Harnesses without them leave out the definition.
std::vector<std::vector<std::uint8_t>> fuzz_dictionary();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
