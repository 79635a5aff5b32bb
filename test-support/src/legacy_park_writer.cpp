/*
 * Serialises a park save into a byte vector, low byte first, from the plain values held in
 * LegacyParkWriter. The body functions each lay out one record at fixed offsets, using resize to
 * pad up to the next known offset, so the order of their appends is the format itself. chunks()
 * pairs those bodies with their tags, legacy_chunk puts a tag and a length before each, and
 * legacy_container joins them behind a header whose size field is filled in last.
 * small_legacy_park sets up a ready writer with a pond, a few individuals, a species and some
 * mails.
 */
#include "vale_test/legacy_park_writer.hpp"

#include <algorithm>
#include <bit>

#include "vale_base/bytes.hpp"

namespace vale_test {

using vale_base::append_le;

namespace {

// Takes up exactly field bytes: longer text is cut and then has no terminator, shorter text is
// padded with zeros. "Ada" in a field of 18 gives three letters and fifteen zeros.
void put_text(std::vector<std::uint8_t>& out, std::string_view text, std::size_t field) {
    const std::size_t at = out.size();
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), field)));
    out.resize(at + field, 0);
}

}  // namespace

// The body is 116 bytes: four letters, the four-byte value, then 108 zeros.
std::vector<std::uint8_t> LegacyParkWriter::info_body() const {
    std::vector<std::uint8_t> out = {'N', 'I', 'W', '_'};
    append_le<std::uint32_t>(out, info_value);
    out.resize(116, 0);
    return out;
}

// A 68-byte head comes first, then one terrain byte per tile. The ranger's name fills bytes 14 to
// 31, and the gaps before and after it stay zero.
std::vector<std::uint8_t> LegacyParkWriter::map_body() const {
    std::vector<std::uint8_t> out;
    append_le<std::uint16_t>(out, width);
    append_le<std::uint16_t>(out, height);
    out.push_back(climate);
    out.push_back(vegetation_code);
    append_le<std::uint16_t>(out, 0);
    out.resize(14, 0);
    put_text(out, ranger_name, 18);
    out.resize(68, 0);
    // Without a terrain, tiles are filled with 1; the size_t factor keeps width * height from
    // overflowing int. A given terrain is copied as it stands, so it must hold width * height
    // bytes to agree with the head.
    if (terrain.empty())
        out.resize(out.size() + std::size_t{width} * height, 1);
    else
        out.insert(out.end(), terrain.begin(), terrain.end());
    return out;
}

// With seven budget values the fields end at byte 45 (28 + 12 + 5), and the last resize brings the
// body to 52.
std::vector<std::uint8_t> LegacyParkWriter::stat_body() const {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : stat.budget) append_le<std::uint32_t>(out, v);
    append_le<std::uint32_t>(out, stat.money);
    append_le<std::uint32_t>(out, stat.seed);
    append_le<std::uint32_t>(out, stat.calendar_step);
    out.push_back(0);
    out.push_back(stat.flags);
    out.push_back(stat.temperature);
    out.push_back(stat.ranger_class);
    out.push_back(stat.difficulty);
    out.resize(52, 0);
    return out;
}

std::vector<std::uint8_t> LegacyParkWriter::graf_body() const {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : graph_slots) append_le<std::uint32_t>(out, v);
    return out;
}

// Serves both CRET and PERS chunks and gives 20 bytes. Death is carried by the top bit of the
// fourth byte, not by the health value.
std::vector<std::uint8_t> LegacyParkWriter::individual_body(const LegacyIndividualRecord& r) {
    std::vector<std::uint8_t> out;
    out.push_back(r.motion);
    out.push_back(r.progress);
    out.push_back(0);
    out.push_back(r.dead ? 0x80 : 0);
    append_le<std::uint32_t>(out, r.colour_set);
    append_le<std::uint16_t>(out, r.object_type);
    append_le<std::uint16_t>(out, r.x);
    append_le<std::uint16_t>(out, r.y);
    append_le<std::uint16_t>(out, r.age);
    append_le<std::uint16_t>(out, r.health);
    append_le<std::uint16_t>(out, 0);
    return out;
}

// The body is 516 bytes. The five sample rings start at byte 54 and hold 180 two-byte slots, so
// the sample count lands at 414 and the capacity and position pairs at 418.
std::vector<std::uint8_t> LegacyParkWriter::species_body(const LegacySpeciesRecord& r) {
    constexpr std::array<std::size_t, 5> ring_sizes = {50, 40, 25, 40, 25};
    std::vector<std::uint8_t> out;
    append_le<std::uint32_t>(out, r.object_type);
    // Floats go out as their raw bit pattern rather than converted to an integer: 1.5f becomes
    // 0x3FC00000.
    for (float v : r.tally_values) append_le<std::uint32_t>(out, std::bit_cast<std::uint32_t>(v));
    out.resize(28, 0);
    for (std::uint16_t c : r.tally_counters) append_le<std::uint16_t>(out, c);
    out.resize(40, 0);
    append_le<std::uint32_t>(out, r.flags);
    out.resize(54, 0);
    // Ring sizes are fixed, so a shorter list is filled up with zeros and a longer one is cut;
    // otherwise everything behind it would shift.
    for (std::size_t ring = 0; ring < 5; ++ring)
        for (std::size_t i = 0; i < ring_sizes[ring]; ++i)
            append_le<std::uint16_t>(out, i < r.samples[ring].size() ? r.samples[ring][i] : 0);
    append_le<std::uint32_t>(out, r.sample_count);
    for (std::size_t ring = 0; ring < 5; ++ring) {
        append_le<std::uint32_t>(out, r.capacities[ring]);
        append_le<std::uint32_t>(out, r.positions[ring]);
    }
    out.resize(516, 0);
    return out;
}

std::vector<std::uint8_t> LegacyParkWriter::mail_body(const LegacyMailRecord& r) {
    std::vector<std::uint8_t> out;
    append_le<std::uint32_t>(out, r.mail_id);
    append_le<std::uint32_t>(out, r.read);
    append_le<std::uint32_t>(out, r.deleted);
    append_le<std::uint32_t>(out, r.answered);
    put_text(out, r.date_text, 32);
    return out;
}

// INFO, MAP, STAT and GRAF appear once even in an empty park, while the other tags get one chunk
// per list element and vanish when the list is empty.
std::vector<LegacyChunkBytes> LegacyParkWriter::chunks() const {
    std::vector<LegacyChunkBytes> out;
    out.push_back({"INFO", info_body()});
    out.push_back({"MAP ", map_body()});
    out.push_back({"STAT", stat_body()});
    for (const auto& r : individuals) out.push_back({"CRET", individual_body(r)});
    for (const auto& r : visitors) out.push_back({"PERS", individual_body(r)});
    for (const auto& r : species) out.push_back({"NSPC", species_body(r)});
    for (const auto& r : mails) out.push_back({"EML ", mail_body(r)});
    out.push_back({"GRAF", graf_body()});
    return out;
}

std::vector<std::uint8_t> LegacyParkWriter::bytes() const {
    auto list = chunks();
    return legacy_container(list);
}

// Tags are stored backwards, so "MAP " becomes " PAM". Padding comes after the reversal, hence a
// tag should be passed with its trailing space. The length counts the body without the eight
// header bytes.
std::vector<std::uint8_t> legacy_chunk(std::string_view tag, std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> out(tag.rbegin(), tag.rend());
    out.resize(4, ' ');
    append_le<std::uint32_t>(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The two header words are reversed like the chunk tags, and the four zeros between them hold the
// place of the size.
std::vector<std::uint8_t> legacy_container(std::span<const LegacyChunkBytes> chunks) {
    std::vector<std::uint8_t> out = {'F', 'F', 'I', 'V', 0, 0, 0, 0, 'K', 'R', 'A', 'P'};
    for (const auto& c : chunks) {
        auto chunk = legacy_chunk(c.tag, c.body);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    // The size leaves out the first eight bytes and can only be known once the chunks are in. With
    // no chunks the output is 12 bytes and the size 4.
    const auto declared = static_cast<std::uint32_t>(out.size() - 8);
    for (std::size_t i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(declared >> (8 * i));
    return out;
}

LegacyParkWriter small_legacy_park(std::uint16_t plant_type, std::uint16_t animal_type) {
    LegacyParkWriter park;
    park.climate = 3;
    park.ranger_name = "Ada";
    park.stat.budget = {12000, 3000, 450, 0, 800, 1200, 300};
    park.stat.money = 14250;
    park.stat.seed = 20240;
    park.stat.calendar_step = 2 * 48 + 9;
    park.stat.temperature = 64;
    park.stat.ranger_class = 1;
    park.stat.difficulty = 1;
    // A pond of deep water ringed by shallows in the park's middle.
    park.terrain.assign(128 * 128, 1);
    // The pond covers 8 by 8 tiles: 28 edge tiles get 2 and the 36 inside get 4. Width and height
    // are not set here, so the writer's defaults have to match the rows of 128.
    for (int y = 60; y < 68; ++y)
        for (int x = 60; x < 68; ++x) {
            const bool edge = y == 60 || y == 67 || x == 60 || x == 67;
            park.terrain[static_cast<std::size_t>(y * 128 + x)] = edge ? 2 : 4;
        }
    park.individuals.push_back(
        {.motion = 0x10, .progress = 24, .object_type = plant_type, .x = 10, .y = 12, .age = 30, .health = 90});
    park.individuals.push_back(
        {.motion = 0x10, .dead = true, .object_type = plant_type, .x = 11, .y = 12, .age = 80, .health = 5});
    park.individuals.push_back(
        {.motion = 0x03, .progress = 12, .object_type = animal_type, .x = 40, .y = 41, .age = 6, .health = 70});
    // A health of 300 does not fit in one byte, so it shows whether both bytes (2C 01) are read.
    park.individuals.push_back(
        {.motion = 0x20, .progress = 30, .object_type = animal_type, .x = 42, .y = 41, .age = 9, .health = 300});
    park.visitors.push_back({.motion = 0x05, .progress = 10, .colour_set = 7, .x = 64, .y = 120, .age = 15});
    park.visitors.push_back({.motion = 0x40, .progress = 24, .colour_set = 107, .x = 65, .y = 121, .age = 0});
    LegacySpeciesRecord animals;
    animals.object_type = animal_type;
    animals.tally_values = {1.5f, 0.25f, 0.0f, 2.0f, 0.5f};
    animals.tally_counters = {3, 1, 0, 4, 2};
    animals.flags = 1;
    animals.samples[0] = {2, 2, 1};
    animals.samples[1] = {2};
    animals.positions = {2, 0, 0, 0, 0};
    animals.sample_count = 3;
    park.species.push_back(animals);
    // Each mail sets a different one of the three flags, so a mix-up between their fields would
    // show.
    park.mails.push_back({.mail_id = 16001, .read = 1, .date_text = "Jan. '01"});
    park.mails.push_back({.mail_id = 16002, .deleted = 1, .date_text = "Mar. '01"});
    park.mails.push_back({.mail_id = 16005, .answered = 1, .date_text = "Jun. '02"});
    park.graph_slots = {animal_type, 0, 0, 0, 0};
    return park;
}

}  // namespace vale_test
