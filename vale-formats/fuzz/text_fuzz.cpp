// Decoding must accept any bytes.
#include "vale_formats/text.hpp"
#include "vale_test/fuzz.hpp"

// Mixes a CR LF line end with 0x81, which Windows-1252 leaves unassigned.
std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() { return {{0x41, 0x0D, 0x0A, 0x80, 0x81, 0xFF}}; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No result is compared; both calls just have to return.
    auto text = vale_formats::decode_windows1252(std::span<const std::uint8_t>(data, size));
    (void)vale_formats::split_lines(text);
    return 0;
}
