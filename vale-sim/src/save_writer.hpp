#pragma once
// The writing half of the saved-park byte conventions, for the core and for
// the subsystems' sections and session bytes: little-endian, no padding, a flag
// is one byte, a list or a text starts with its u32 length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vale_sim/types.hpp"

namespace vale_sim {

using SaveBytes = std::vector<std::uint8_t>;

void write_u8(SaveBytes& out, std::uint8_t value);
void write_u16(SaveBytes& out, std::uint16_t value);
void write_u32(SaveBytes& out, std::uint32_t value);
void write_i32(SaveBytes& out, std::int32_t value);
void write_f32(SaveBytes& out, float value);
void write_bool(SaveBytes& out, bool value);
void write_bytes(SaveBytes& out, std::span<const std::uint8_t> bytes);
// A list's length; one beyond the u32 range is written as 4294967295.
void write_count(SaveBytes& out, std::size_t count);
// The byte length, then the text's bytes (UTF-8, no terminator).
void write_string(SaveBytes& out, std::string_view text);
// x, then y.
void write_tile(SaveBytes& out, Tile tile);

}  // namespace vale_sim
