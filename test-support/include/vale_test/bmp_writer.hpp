#pragma once
// Writes 8-bit bitmaps, uncompressed or RLE8, for the tests of the bitmap reader
// and of everything that draws the certificate.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vale_test {

using Rgb = std::array<std::uint8_t, 3>;

// Every header field of a bitmap file, each settable on its own so that a test
// can break exactly one of them.
struct BmpFile {
    std::int32_t width = 1;
    // Negative: rows stored top-down.
    std::int32_t height = 1;
    std::uint32_t info_size = 40;
    std::uint16_t planes = 1;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    // Defaults to the number of palette entries written.
    std::optional<std::uint32_t> colours_used{};
    std::vector<Rgb> palette{};
    // Defaults to right after the palette. The pixel data is written there
    // (never inside the palette), so an offset meant to lie past the end of the
    // file is better patched into the written bytes.
    std::optional<std::uint32_t> pixel_offset{};
    std::vector<std::uint8_t> pixel_data{};
};

// The header at 0, the palette at 14 + the info size (at least 40), zeros up
// to the pixel data offset, then the pixel data.
std::vector<std::uint8_t> write_bmp(const BmpFile& file);

// A picture as the reader returns it: indexes row-major, the top row first.
struct BmpPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels{};
    std::vector<Rgb> palette{};
};

// The rows in file order, each padded to a multiple of 4 bytes.
std::vector<std::uint8_t> bmp_rows(const BmpPicture& picture, bool top_down);
// RLE8 commands, bottom row first: repeated runs, absolute runs for mixed
// stretches, an end-of-line between rows and an end-of-bitmap at the end.
std::vector<std::uint8_t> bmp_rle8(const BmpPicture& picture);

std::vector<std::uint8_t> write_plain_bmp(const BmpPicture& picture, bool top_down = false);
std::vector<std::uint8_t> write_rle8_bmp(const BmpPicture& picture);

}  // namespace vale_test
