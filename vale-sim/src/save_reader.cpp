/*
 * Decodes the basic values of a saved park from a byte cursor and refuses anything out of range.
 * The readers that take the cursor by reference check size and content first and advance it only
 * on success, so a failed read leaves it where it was. Readers made of several steps work on a
 * copy and assign it back at the end. Functions that take a single byte only check and convert it.
 * Errors travel back as text.
 */
#include "save_reader.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "vale_base/bytes.hpp"

namespace vale_sim {

namespace {

std::unexpected<std::string> fail(std::string detail) { return std::unexpected(std::move(detail)); }
std::unexpected<std::string> truncated() { return read_detail::truncated(); }

// What is wrong with bytes that should be UTF-8, or nothing when they are.
// Overlong forms, surrogates and values above U+10FFFF are refused, as every
// strict decoder does.
std::optional<std::string> utf8_fault(ByteCursor bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        std::size_t len = 0;
        // These bounds apply to the second byte only; later bytes may take the full range 0x80 to
        // 0xBF.
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            len = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            len = 3;
            // E0 80 80 would be an overlong form, and ED A0 80 would be the surrogate U+D800;
            // narrowing the second byte shuts out both.
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            len = 4;
            // F0 needs at least 0x90 to reach U+10000, and F4 8F BF BF is U+10FFFF, the highest
            // code point.
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return fmt::format("invalid UTF-8 byte {:#04x} at index {}", lead, i);
        }
        for (std::size_t k = 1; k < len; ++k) {
            // Both messages give the index of the lead byte, not of the byte that is missing or
            // wrong.
            if (i + k >= bytes.size()) return fmt::format("incomplete UTF-8 sequence at index {}", i);
            const std::uint8_t next = bytes[i + k];
            const std::uint8_t min = k == 1 ? lo : 0x80;
            const std::uint8_t max = k == 1 ? hi : 0xBF;
            if (next < min || next > max) return fmt::format("invalid UTF-8 sequence at index {}", i);
        }
        i += len;
    }
    return std::nullopt;
}

}  // namespace

namespace read_detail {

std::unexpected<std::string> truncated() { return fail(std::string(TRUNCATED)); }
std::unexpected<std::string> bad_flag(std::uint8_t byte) { return fail(fmt::format("bad flag {}", byte)); }

}  // namespace read_detail

ReadResult<float> read_f32(ByteCursor& in) {
    if (in.size() < 4) return truncated();
    const float value = std::bit_cast<float>(vale_base::load_le<std::uint32_t>(in.data()));
    // NaN and the infinities are refused here, so later arithmetic starts from finite numbers.
    if (!std::isfinite(value)) return fail(fmt::format("float {}", float_text(value)));
    in = in.subspan(4);
    return value;
}

ReadResult<ByteCursor> read_bytes(ByteCursor& in, std::size_t n) {
    if (in.size() < n) return truncated();
    // The result is a view of the save's bytes, not a copy, and must not outlive them.
    const ByteCursor bytes = in.first(n);
    in = in.subspan(n);
    return bytes;
}

ReadResult<std::uint32_t> read_count(ByteCursor& in, std::uint32_t min_record_size) {
    if (in.size() < 4) return truncated();
    const std::uint32_t count = vale_base::load_le<std::uint32_t>(in.data());
    // The product is formed in 64 bits, because a large count times the record size could wrap in
    // 32 and pass the test. A record size of 0 is treated as 1.
    const std::uint64_t needed = std::uint64_t{count} * std::max<std::uint64_t>(min_record_size, 1);
    // With 20 bytes left and records of at least 4, the 16 bytes after the count allow up to 4
    // records; a count of 5 fails.
    if (needed > in.size() - 4) return fail(fmt::format("count {} exceeds the data", count));
    in = in.subspan(4);
    return count;
}

ReadResult<std::string> read_string(ByteCursor& in) {
    ByteCursor rest = in;
    auto length = read_count(rest, 1);
    if (!length) return std::unexpected(length.error());
    // read_count has already checked the length against the remaining bytes, so first() stays in
    // bounds.
    const ByteCursor bytes = rest.first(*length);
    if (auto fault = utf8_fault(bytes)) return fail(fmt::format("name: {}", *fault));
    in = rest.subspan(*length);
    return std::string(bytes.begin(), bytes.end());
}

ReadResult<Tile> read_tile(ByteCursor& in) {
    if (in.size() < 2) return truncated();
    // The save stores x before y, while Tile is built with y first.
    const std::uint8_t x = in[0];
    const std::uint8_t y = in[1];
    if (x >= MAP_SIZE || y >= MAP_SIZE) return fail(fmt::format("tile ({}, {})", x, y));
    in = in.subspan(2);
    return Tile{y, x};
}

ReadResult<ObjectType> read_type_key(ByteCursor& in, std::string_view label) {
    if (in.size() < 2) return truncated();
    const ObjectType type = vale_base::load_le<std::uint16_t>(in.data());
    // Type 0 stands for the visitor and is no valid key; the label tells the reader of the message
    // which key was wrong.
    if (type == 0) return fail(fmt::format("{}: type 0", label));
    in = in.subspan(2);
    return type;
}

ReadResult<std::uint8_t> read_colour_set(ByteCursor& in) {
    if (in.empty()) return truncated();
    const std::uint8_t byte = in[0];
    if (byte > MAX_COLOUR_SET) return fail(fmt::format("colour set {}", byte));
    in = in.subspan(1);
    return byte;
}

ReadResult<TerrainLevel> read_terrain_level(std::uint8_t byte) {
    if (byte > 2) return fail(fmt::format("terrain level {}", byte));
    return static_cast<TerrainLevel>(byte);
}

ReadResult<Vegetation> read_vegetation(std::uint8_t byte) {
    if (byte > 2) return fail(fmt::format("vegetation {}", byte));
    return static_cast<Vegetation>(byte);
}

ReadResult<RangerClass> read_ranger_class(std::uint8_t byte) {
    if (byte > 4) return fail(fmt::format("ranger class {}", byte));
    return static_cast<RangerClass>(byte);
}

// Bits 0 and 1 hold the level, bit 2 must be clear, bit 3 is the low mark and the upper four are
// the shore. 0x9A gives deep water, low, with shore 9; a level of 3 is refused.
ReadResult<TileTerrain> decode_tile_byte(std::uint8_t byte) {
    if (byte & 0x04) return fail(fmt::format("terrain byte {:#04x}", byte));
    auto level = read_terrain_level(byte & 0x03);
    if (!level) return std::unexpected(level.error());
    return TileTerrain{(byte & 0x08) != 0, *level, static_cast<std::uint8_t>(byte >> 4)};
}

ReadResult<ObjectUse> read_object_use(ByteCursor& in) {
    ByteCursor rest = in;
    auto in_use = read_bool(rest);
    if (!in_use) return std::unexpected(in_use.error());
    auto colour_set = read_u8(rest);
    if (!colour_set) return std::unexpected(colour_set.error());
    if (*colour_set > MAX_COLOUR_SET) return fail(fmt::format("colour set {}", *colour_set));
    if (rest.size() < 2) return truncated();
    const std::uint8_t code = rest[0];
    const std::uint8_t value = rest[1];
    if (code > 3) return fail(fmt::format("use phase {}", code));
    ObjectUse use;
    if (*in_use) {
        // Codes 0..2 are the phases 1..3 and code 3 the phase 0.
        use = ObjectUse{static_cast<std::uint8_t>((code + 1) % 4), *colour_set, value};
    } else if (*colour_set != 0 || code != 0 || value != 0) {
        return fail("use state on a free object");
    }
    in = rest.subspan(2);
    return use;
}

ReadResult<CreatureMotion> read_creature_motion(ByteCursor& in) {
    if (in.size() < 3) return truncated();
    const CreatureMotion motion{in[0], in[1], in[2]};
    // A moving creature may have any step with directions 1 to 8; a standing one needs direction 0
    // to 3 and step 0. So 1/8/5 passes, while 0/2/5 and any moving value above 1 fail.
    const bool turning = motion.moving == 1 && motion.direction >= 1 && motion.direction <= 8;
    const bool standing = motion.moving == 0 && motion.direction <= 3 && motion.step == 0;
    if (!turning && !standing)
        return fail(fmt::format("creature motion {}/{}/{}", motion.moving, motion.direction, motion.step));
    in = in.subspan(3);
    return motion;
}

// Fixes the spelling of the special values, as fmt alone would print "nan"; finite values use
// fmt's shortest form that reads back the same.
std::string float_text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return fmt::format("{}", value);
}

}  // namespace vale_sim
