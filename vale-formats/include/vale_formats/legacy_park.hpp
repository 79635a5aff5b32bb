#pragma once
// Saved parks of the earlier edition: a chunked container (signature VIFF, form
// type PARK) read into its chunks. Only what must be checked is interpreted; the
// import into the simulation gives the kept bytes their meaning.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "vale_base/bytes.hpp"
#include "vale_formats/reader.hpp"

namespace vale_formats {

// A four-character tag. The file stores the characters last first; `value` is
// the file's little-endian word with its bytes swapped, so its bytes in memory
// are the characters in reading order.
struct ChunkTag {
    std::uint32_t value = 0;

    // The tag whose reading order is `text` (four characters).
    static constexpr ChunkTag from_text(std::string_view text) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(text[i])} << (8 * i);
        return ChunkTag{v};
    }
    // The tag stored as these four file bytes.
    static constexpr ChunkTag from_file(std::span<const std::uint8_t, 4> bytes) {
        return ChunkTag{std::uint32_t{bytes[3]} | std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[1]} << 16 |
                        std::uint32_t{bytes[0]} << 24};
    }
    // The characters in reading order.
    constexpr std::array<std::uint8_t, 4> chars() const {
        return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    }
    // Reading order; bytes outside 0x20..0x7E as "\x" and two lowercase hex digits.
    std::string to_string() const;

    friend constexpr bool operator==(ChunkTag, ChunkTag) = default;
};

inline constexpr ChunkTag CHUNK_INFO = ChunkTag::from_text("INFO");
inline constexpr ChunkTag CHUNK_MAP = ChunkTag::from_text("MAP ");
inline constexpr ChunkTag CHUNK_STAT = ChunkTag::from_text("STAT");
inline constexpr ChunkTag CHUNK_CRET = ChunkTag::from_text("CRET");
inline constexpr ChunkTag CHUNK_PERS = ChunkTag::from_text("PERS");
inline constexpr ChunkTag CHUNK_NSPC = ChunkTag::from_text("NSPC");
inline constexpr ChunkTag CHUNK_EML = ChunkTag::from_text("EML ");
inline constexpr ChunkTag CHUNK_GRAF = ChunkTag::from_text("GRAF");

// Body sizes of the fixed-size chunks and the MAP header.
inline constexpr std::size_t LEGACY_INFO_SIZE = 116;
inline constexpr std::size_t LEGACY_MAP_HEADER_SIZE = 68;
inline constexpr std::size_t LEGACY_STAT_SIZE = 52;
inline constexpr std::size_t LEGACY_INDIVIDUAL_SIZE = 20;
inline constexpr std::size_t LEGACY_SPECIES_SIZE = 516;
inline constexpr std::size_t LEGACY_MAIL_SIZE = 48;
inline constexpr std::size_t LEGACY_GRAF_SIZE = 20;
// The fixed capacities of a species' five history rings, in order.
inline constexpr std::array<std::uint32_t, 5> LEGACY_RING_CAPACITIES = {50, 40, 25, 40, 25};
// Mail ids are this base plus the mail's number.
inline constexpr std::uint32_t LEGACY_MAIL_ID_BASE = 16000;

struct LegacyMap {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t climate = 0;
    // The vegetation plus one (1 green, 2 autumn, 3 winter); not judged here.
    std::uint8_t vegetation_code = 0;
    // The whole header; bytes 14 to 31 hold the ranger name.
    std::array<std::uint8_t, LEGACY_MAP_HEADER_SIZE> header{};
    // The header's u32 at offset 64.
    std::uint32_t value_at_64 = 0;
    // width × height bytes, index y × width + x: bits 0-2 the kind (1 land,
    // 2 shallow, 4 deep), bit 3 the low flag of land, bits 4-7 the shore mask of water.
    std::vector<std::uint8_t> terrain;

    friend bool operator==(const LegacyMap&, const LegacyMap&) = default;
};

// One 20-byte record: a fixed object or creature (CRET) or a visitor (PERS).
struct LegacyIndividual {
    std::array<std::uint8_t, LEGACY_INDIVIDUAL_SIZE> bytes{};

    // High nibble the kind (0 moving, 1-4 standing with facing 0-3), low nibble
    // the direction of a moving creature; a path's connection mask; 2 for a
    // people facility in use.
    std::uint8_t motion() const { return bytes[0]; }
    std::uint8_t progress() const { return bytes[1]; }
    // A dead plant.
    bool dead() const { return (bytes[3] & 0x80) != 0; }
    std::uint32_t colour_set() const { return vale_base::load_le<std::uint32_t>(&bytes[4]); }
    // 0 for a visitor.
    std::uint16_t object_type() const { return vale_base::load_le<std::uint16_t>(&bytes[8]); }
    std::uint16_t x() const { return vale_base::load_le<std::uint16_t>(&bytes[10]); }
    std::uint16_t y() const { return vale_base::load_le<std::uint16_t>(&bytes[12]); }
    std::uint16_t age() const { return vale_base::load_le<std::uint16_t>(&bytes[14]); }
    std::uint16_t health() const { return vale_base::load_le<std::uint16_t>(&bytes[16]); }

    friend bool operator==(const LegacyIndividual&, const LegacyIndividual&) = default;
};

// A population history ring: `samples` holds its capacity of values and
// `position` (below the capacity) the newest one.
struct HistoryRing {
    std::vector<std::uint16_t> samples;
    std::uint32_t position = 0;

    friend bool operator==(const HistoryRing&, const HistoryRing&) = default;
};

// One species record (NSPC).
struct LegacySpecies {
    std::array<HistoryRing, 5> rings;
    std::uint32_t type_id = 0;
    // In file order c0 to c4 and f0 to f4.
    std::array<std::uint16_t, 5> tally_counters{};
    std::array<float, 5> tally_values{};
    // Bit 0: the species has been identified.
    std::uint32_t flags = 0;
    std::uint32_t sample_count = 0;
    std::array<std::uint8_t, LEGACY_SPECIES_SIZE> body{};
};

// One letter (EML).
struct LegacyMail {
    // LEGACY_MAIL_ID_BASE + the mail's number.
    std::uint32_t mail_id = 0;
    // Non-zero flags are set.
    std::uint32_t read_flag = 0;
    std::uint32_t deleted_flag = 0;
    std::uint32_t answered_flag = 0;
    // The day the mail came, as the calendar shows it ("Mar. '05").
    std::string date_text;

    friend bool operator==(const LegacyMail&, const LegacyMail&) = default;
};

struct LegacyChunk {
    ChunkTag tag;
    std::vector<std::uint8_t> body;

    friend bool operator==(const LegacyChunk&, const LegacyChunk&) = default;
};

struct LegacyPark {
    std::array<std::uint8_t, LEGACY_INFO_SIZE> info{};
    // The INFO body's u32 at offset 4.
    std::uint32_t info_value = 0;
    LegacyMap map;
    // Seven budget u32, money, random seed, calendar step, then single bytes:
    // 41 flags (bit 1 disasters off), 42 temperature, 43 ranger class, 44 difficulty.
    std::array<std::uint8_t, LEGACY_STAT_SIZE> stat{};
    // The population-graph slots, 0 for an empty one.
    std::array<std::uint32_t, 5> graf{};
    std::vector<LegacyIndividual> individuals;
    std::vector<LegacyIndividual> visitors;
    std::vector<LegacySpecies> species;
    std::vector<LegacyMail> mails;
    // Every chunk in file order.
    std::vector<LegacyChunk> chunks;
    // The container's length field, never checked.
    std::uint32_t declared_length = 0;

    static Result<LegacyPark> parse(std::span<const std::uint8_t> bytes);
};

// The ranger name held in the MAP header (up to its first NUL), as UTF-8.
std::string decode_name_field(const LegacyMap& map);

// The mail number of a mail id, when the id lies in 16000..16999.
std::optional<std::uint32_t> mail_index(std::uint32_t mail_id);

}  // namespace vale_formats

template <>
struct fmt::formatter<vale_formats::ChunkTag> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(vale_formats::ChunkTag tag, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(tag.to_string(), ctx);
    }
};
