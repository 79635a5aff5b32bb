#pragma once
// Writes run-length sprites and the master palette as the archives store them,
// for tests, benchmarks and sample data.

#include <array>
#include <cstdint>
#include <vector>

#include "vale_formats/palette.hpp"
#include "vale_formats/sprite.hpp"

namespace vale_test {

enum class RunOp : std::uint8_t { Literal = 1, Fill = 2, Skip = 3, LiteralTransparent = 4 };

// One operation of a row, covering `length` pixels (1..256). `colours` holds
// the literal's bytes (one per pixel) or the fill's single colour.
struct SpriteRun {
    RunOp op = RunOp::Skip;
    std::size_t length = 1;
    std::vector<std::uint8_t> colours;

    static SpriteRun literal(std::vector<std::uint8_t> colours);
    static SpriteRun literal_transparent(std::vector<std::uint8_t> colours);
    static SpriteRun fill(std::size_t length, std::uint8_t colour);
    static SpriteRun skip(std::size_t length);

    friend bool operator==(const SpriteRun&, const SpriteRun&) = default;
};

using SpriteRow = std::vector<SpriteRun>;

// A sprite entry as laid out on disk. The rows are written as given, however
// many there are; `padding` zero bytes follow the last one.
struct SpriteLayout {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t x_offset = 0;
    std::int16_t y_offset = 0;
    std::uint8_t transparent_index = 0;
    std::vector<SpriteRow> rows;
    std::size_t padding = 0;
};

// One row: its u16 length (the length field included) and its operations.
std::vector<std::uint8_t> write_row(const SpriteRow& row);
// The whole entry, with its size field.
std::vector<std::uint8_t> write_sprite(const SpriteLayout& layout);

// The runs that redraw one row of a decoded sprite: skips for transparent
// pixels of colour 0, fills for three or more equal opaque pixels, and literal
// runs, with transparency where a transparent pixel holds `transparent_index`.
// Transparent pixels at the end of a row are left out. A transparent pixel of
// any other colour cannot be stored and is written as colour 0.
SpriteRow encode_row(const vale_formats::Sprite& sprite, std::size_t row);
// encode_row for every row, with the sprite's header.
SpriteLayout encode_layout(const vale_formats::Sprite& sprite);
std::vector<std::uint8_t> encode_sprite(const vale_formats::Sprite& sprite);

// An object-like picture: an opaque ellipse on a transparent ground, banded
// with flat colour and textured with varied colours, with a few holes that hold
// the transparent index. The same size always gives the same sprite.
vale_formats::Sprite sample_sprite(std::uint16_t width, std::uint16_t height);

// The stored form of a red-green-blue palette: blue, green, red per colour.
std::vector<std::uint8_t> write_palette(const std::array<std::uint8_t, vale_formats::PALETTE_BYTES>& rgb);

}  // namespace vale_test
