/*
 * Appends values to the end of a save buffer, the multi-byte ones with the lowest byte first.
 * Nothing here reports an error or marks where a field ends, so a reader must ask for the same
 * widths in the same order. Lists and texts begin with a count that stops at the u32 maximum.
 */
#include "save_writer.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "vale_base/bytes.hpp"

namespace vale_sim {

void write_u8(SaveBytes& out, std::uint8_t value) { out.push_back(value); }
void write_u16(SaveBytes& out, std::uint16_t value) { vale_base::append_le(out, value); }
void write_u32(SaveBytes& out, std::uint32_t value) { vale_base::append_le(out, value); }
void write_i32(SaveBytes& out, std::int32_t value) { vale_base::append_le(out, value); }
// The bits go out unchanged, NaN and infinities included, although read_f32 refuses those, so
// callers must pass finite values.
void write_f32(SaveBytes& out, float value) { vale_base::append_le(out, std::bit_cast<std::uint32_t>(value)); }
void write_bool(SaveBytes& out, bool value) { out.push_back(value ? 1 : 0); }
void write_bytes(SaveBytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void write_count(SaveBytes& out, std::size_t count) {
    write_u32(out, static_cast<std::uint32_t>(std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max())));
}

void write_string(SaveBytes& out, std::string_view text) {
    // The length field cannot say more than the u32 range, so the bytes stop there too.
    const std::size_t length = std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max());
    write_count(out, length);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void write_tile(SaveBytes& out, Tile tile) {
    out.push_back(tile.x);
    out.push_back(tile.y);
}

}  // namespace vale_sim
