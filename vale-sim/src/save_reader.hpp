#pragma once
// The validating readers of saved-park bytes. The core's own reader and every
// subsystem's section and session reader use them, so that one kind of fault
// is always reported with one text.
//
// Each reader takes its bytes from the front of a `ByteCursor` (the not yet
// read rest of the data) and returns the value, or the detail text that the
// load then reports as "corrupt save: <detail>". On success the cursor has
// moved past the value; on failure it is left where it was, and the caller
// stops reading. Nothing here allocates for a count before the count is known
// to fit in the bytes that are left.
//
// Typical use in a subsystem's `load_park`:
//
//     auto count = read_count(in, 6);          // records of at least 6 bytes
//     if (!count) return std::unexpected(count.error());
//     for (std::uint32_t i = 0; i < *count; ++i) {
//         auto id = read_u32(in);
//         if (!id) return std::unexpected(id.error());
//         ...
//     }

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "vale_base/bytes.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

// A value, or the detail text of why it could not be read.
template <class T>
using ReadResult = std::expected<T, std::string>;

// The detail of every read that runs past the end of the data.
inline constexpr std::string_view TRUNCATED = "truncated";

// The highest colour set a visitor or a used facility can carry.
inline constexpr std::uint8_t MAX_COLOUR_SET = 107;

// The failures of the small readers below, kept out of line: a load reads
// tens of thousands of fields, and the readers are inlined into its loops.
namespace read_detail {
std::unexpected<std::string> truncated();
std::unexpected<std::string> bad_flag(std::uint8_t byte);

template <class T>
ReadResult<T> read_le(ByteCursor& in) {
    if (in.size() < sizeof(T)) return truncated();
    const T value = vale_base::load_le<T>(in.data());
    in = in.subspan(sizeof(T));
    return value;
}
}  // namespace read_detail

// Integers, little-endian. Fail only with "truncated".
inline ReadResult<std::uint8_t> read_u8(ByteCursor& in) { return read_detail::read_le<std::uint8_t>(in); }
inline ReadResult<std::uint16_t> read_u16(ByteCursor& in) { return read_detail::read_le<std::uint16_t>(in); }
inline ReadResult<std::uint32_t> read_u32(ByteCursor& in) { return read_detail::read_le<std::uint32_t>(in); }
inline ReadResult<std::int32_t> read_i32(ByteCursor& in) { return read_detail::read_le<std::int32_t>(in); }

// An IEEE single; a NaN or an infinity is refused with "float NaN", "float inf"
// or "float -inf".
ReadResult<float> read_f32(ByteCursor& in);

// One byte that must be 0 or 1: "bad flag {byte}" otherwise.
inline ReadResult<bool> read_bool(ByteCursor& in) {
    if (in.empty()) return read_detail::truncated();
    const std::uint8_t byte = in[0];
    if (byte > 1) return read_detail::bad_flag(byte);
    in = in.subspan(1);
    return byte == 1;
}

// The next n bytes, as a view into the data.
ReadResult<ByteCursor> read_bytes(ByteCursor& in, std::size_t n);

// The u32 count of a list whose records take at least `min_record_size` bytes
// each (0 counts as 1): "count {n} exceeds the data" when that many records
// cannot fit in the bytes left after the count. The product is taken in 64 bits,
// so a caller may reserve `count` records once this has succeeded.
ReadResult<std::uint32_t> read_count(ByteCursor& in, std::uint32_t min_record_size);

// A u32 byte length and that many bytes of UTF-8: "count {n} exceeds the data"
// for a length beyond the data, "name: {what is wrong}" for bytes that are not
// UTF-8.
ReadResult<std::string> read_string(ByteCursor& in);

// Two bytes, x then y: "tile ({x}, {y})" when either is 128 or more.
ReadResult<Tile> read_tile(ByteCursor& in);

// A u16 object type used as a map key, which cannot be the visitor:
// "{label}: type 0" for 0.
ReadResult<ObjectType> read_type_key(ByteCursor& in, std::string_view label);

// One byte 0..107: "colour set {byte}" otherwise.
ReadResult<std::uint8_t> read_colour_set(ByteCursor& in);

// Checks of a byte already read.
ReadResult<TerrainLevel> read_terrain_level(std::uint8_t byte);      // "terrain level {byte}"
ReadResult<Vegetation> read_vegetation(std::uint8_t byte);           // "vegetation {byte}"
ReadResult<RangerClass> read_ranger_class(std::uint8_t byte);        // "ranger class {byte}"
// A cell's terrain byte: bits 0-1 the level, bit 2 clear, bit 3 low, bits 4-7
// the shore. "terrain byte 0x04" style for bit 2, "terrain level 3" for level 3.
ReadResult<TileTerrain> decode_tile_byte(std::uint8_t byte);

// An object's use state, four bytes: in-use flag, colour set, phase code
// (0..3 for the phases 1, 2, 3, 0) and value. A free object must have zeros.
// Texts: "colour set {}", "truncated", "use phase {}", "use state on a free
// object".
ReadResult<ObjectUse> read_object_use(ByteCursor& in);

// A creature's motion, three bytes: moving (0 or 1), direction (a facing 0..3
// when standing, a turn code 1..8 when moving), step (0 when standing).
// "creature motion {moving}/{direction}/{step}" for any other combination.
ReadResult<CreatureMotion> read_creature_motion(ByteCursor& in);

// A float as load errors print it: the shortest text that reads back to the
// same value, with "NaN", "inf" and "-inf" for the special values.
std::string float_text(float value);

}  // namespace vale_sim
