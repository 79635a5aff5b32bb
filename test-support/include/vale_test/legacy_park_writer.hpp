#pragma once
// Writes saved parks of the earlier edition (the VIFF container with its PARK
// chunks) for the tests of the reader and of the import into the simulation.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vale_test {

// One CRET or PERS record by its fields.
struct LegacyIndividualRecord {
    // High nibble 0 moving (low nibble the direction 1-8), 1-4 standing with
    // facing 0-3; 0x10 stands facing 0.
    std::uint8_t motion = 0x10;
    std::uint8_t progress = 24;
    bool dead = false;
    std::uint32_t colour_set = 0;
    std::uint16_t object_type = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t age = 0;
    std::uint16_t health = 0;
};

// One NSPC record by its fields. Ring samples shorter than the ring are padded
// with zeros; `capacities` may be changed to write a broken record.
struct LegacySpeciesRecord {
    std::uint32_t object_type = 0;
    std::array<float, 5> tally_values{};
    std::array<std::uint16_t, 5> tally_counters{};
    std::uint32_t flags = 0;
    std::array<std::vector<std::uint16_t>, 5> samples{};
    std::array<std::uint32_t, 5> positions{};
    std::array<std::uint32_t, 5> capacities = {50, 40, 25, 40, 25};
    std::uint32_t sample_count = 0;
};

// One EML record; the date text is written as given (Windows-1252 bytes),
// followed by zeros, at most 32 bytes in all.
struct LegacyMailRecord {
    std::uint32_t mail_id = 16000;
    std::uint32_t read = 0;
    std::uint32_t deleted = 0;
    std::uint32_t answered = 0;
    std::string date_text = "Jan. '00";
};

struct LegacyStatRecord {
    // balance last year, tax revenue, park revenue, eco awards, plants,
    // animals, people stuff.
    std::array<std::uint32_t, 7> budget{};
    std::uint32_t money = 15000;
    std::uint32_t seed = 1;
    std::uint32_t calendar_step = 0;
    // Bit 1: disasters off.
    std::uint8_t flags = 0;
    std::uint8_t temperature = 70;
    std::uint8_t ranger_class = 0;
    std::uint8_t difficulty = 0;
};

// A chunk as a test lists it: the tag in reading order ("MAP ") and the body.
struct LegacyChunkBytes {
    std::string tag{};
    std::vector<std::uint8_t> body{};
};

// A whole saved park by its fields; the defaults make a valid empty 128 × 128
// park of land.
struct LegacyParkWriter {
    std::uint32_t info_value = 0;
    std::uint16_t width = 128;
    std::uint16_t height = 128;
    std::uint8_t climate = 0;
    std::uint8_t vegetation_code = 1;
    // Windows-1252 bytes, at most 18.
    std::string ranger_name = "Ranger";
    // width × height bytes; empty means land (1) everywhere.
    std::vector<std::uint8_t> terrain{};
    LegacyStatRecord stat{};
    std::vector<LegacyIndividualRecord> individuals{};
    std::vector<LegacyIndividualRecord> visitors{};
    std::vector<LegacySpeciesRecord> species{};
    std::vector<LegacyMailRecord> mails{};
    std::array<std::uint32_t, 5> graph_slots{};

    std::vector<std::uint8_t> info_body() const;
    std::vector<std::uint8_t> map_body() const;
    std::vector<std::uint8_t> stat_body() const;
    std::vector<std::uint8_t> graf_body() const;
    static std::vector<std::uint8_t> individual_body(const LegacyIndividualRecord& record);
    static std::vector<std::uint8_t> species_body(const LegacySpeciesRecord& record);
    static std::vector<std::uint8_t> mail_body(const LegacyMailRecord& record);

    // Every chunk in the container's order.
    std::vector<LegacyChunkBytes> chunks() const;
    // The whole file.
    std::vector<std::uint8_t> bytes() const;
};

// A chunk as the file stores it: the tag's characters last first, the body
// length, the body.
std::vector<std::uint8_t> legacy_chunk(std::string_view tag, std::span<const std::uint8_t> body);
// The container around chunks listed in any order: "FFIV", the length of what
// follows, "KRAP", then the chunks.
std::vector<std::uint8_t> legacy_container(std::span<const LegacyChunkBytes> chunks);

// A small park: a plant and a dead plant of `plant_type`, two animals of
// `animal_type` (one walking, one standing), two visitors, the animal's species
// record with a short history, three mails (one deleted) and the animal in the
// first graph slot.
LegacyParkWriter small_legacy_park(std::uint16_t plant_type, std::uint16_t animal_type);

}  // namespace vale_test
