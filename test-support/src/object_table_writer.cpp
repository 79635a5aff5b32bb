/*
 * Turns ObjectRecord values into the bytes of object table entries, one byte vector per record.
 * object_record makes a record whose category byte and body kind agree; the caller fills in the
 * rest, and write_object_record emits the common fields followed by a tail chosen by the body.
 * Names go from UTF-8 to Windows-1252 on the way.
 */
#include "vale_test/object_table_writer.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "vale_base/bytes.hpp"

namespace vale_test {

namespace {

using vale_base::append_le;
using namespace vale_formats;

// The characters that Windows-1252 keeps at 0x80..0x9F (0 where unassigned).
constexpr std::array<char16_t, 32> HIGH = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Codes below 0x80 and from 0xA0 to 0xFF keep their value; others are looked up in HIGH, where the
// index gives the byte. 0x2019 sits at index 18 and becomes 0x92. What has no place turns into a
// question mark.
std::uint8_t windows1252_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < HIGH.size(); ++i)
        if (HIGH[i] != 0 && HIGH[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return '?';
}

std::vector<std::uint8_t> encode_name(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the text is shortened, so the loop below does not read
        // past it.
        if (len > text.size() - i) len = text.size() - i;
        char32_t c = lead;
        if (len > 1) {
            // The shift drops the length bits of the lead byte, leaving 0x1F, 0x0F or 0x07 as the
            // mask for two, three or four bytes. C3 A9 gives 3 * 64 + 0x29 = 0xE9.
            c = lead & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        }
        out.push_back(windows1252_byte(c));
        i += len;
    }
    return out;
}

// Trees, plants and animals share this block. Each field's width follows its member's type, so
// changing a type changes the format.
void append_plant(std::vector<std::uint8_t>& out, const PlantPart& p) {
    append_le(out, p.season_mask);
    append_le(out, p.alternate);
    append_le(out, p.brood);
    append_le(out, p.spawn_type);
    append_le(out, p.food_mask);
    append_le(out, p.min_temperature);
    append_le(out, p.climate_mask);
    append_le(out, p.people_sensitive);
    append_le(out, p.attracts);
}

}  // namespace

ObjectRecord object_record(std::uint16_t id, ObjectCategory category, std::string name) {
    ObjectRecord r;
    r.id = id;
    r.name = std::move(name);
    r.category = category;
    // The byte has a single bit set, at the position of the category's value: a value of 3 gives
    // 8.
    r.category_byte = static_cast<std::uint8_t>(1u << static_cast<unsigned>(category));
    switch (category) {
        case ObjectCategory::Tree: r.body.value = ObjectBody::Tree{}; break;
        case ObjectCategory::Shrub:
        case ObjectCategory::Flower: r.body.value = ObjectBody::Plant{}; break;
        case ObjectCategory::People: r.body.value = ObjectBody::People{}; break;
        case ObjectCategory::Mammal:
        case ObjectCategory::Bird:
        case ObjectCategory::Reptile: r.body.value = ObjectBody::Animal{}; break;
    }
    return r;
}

std::vector<std::uint8_t> write_object_record(const ObjectRecord& r) {
    std::vector<std::uint8_t> out;
    append_le(out, r.id);
    append_le(out, r.code);
    auto name = encode_name(r.name);
    // The length is stored in one byte, so the name is cut to 255, after encoding, when one
    // character is one byte.
    if (name.size() > 255) name.resize(255);
    append_le(out, static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    for (std::uint8_t b : {r.category_byte, r.terrain_mask}) append_le(out, b);
    append_le(out, r.price);
    append_le(out, r.lifespan);
    for (std::uint8_t b : {r.growth_step, r.spare_byte, r.food_need, r.max_health}) append_le(out, b);
    // The tail depends on which body the record holds, not on its category, so changing the
    // category alone leaves the old tail in place.
    if (const auto* tree = r.body.get<ObjectBody::Tree>()) {
        append_plant(out, tree->plant);
        append_le(out, tree->mature_age);
        append_le(out, tree->next_stage);
        append_le(out, tree->tree_byte);
    } else if (const auto* plant = r.body.get<ObjectBody::Plant>()) {
        append_plant(out, plant->plant);
    } else if (const auto* animal = r.body.get<ObjectBody::Animal>()) {
        append_plant(out, animal->plant);
        append_le(out, animal->diet_mask);
    } else if (const auto* people = r.body.get<ObjectBody::People>()) {
        out.insert(out.end(), people->people_bytes.begin(), people->people_bytes.end());
        // When absent, the extra field is left out altogether rather than written as zero, which
        // makes the record shorter.
        if (people->people_extra_present) append_le(out, people->people_extra);
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> write_object_table_entries(const std::vector<ObjectRecord>& records) {
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back(write_object_record(r));
    return out;
}

}  // namespace vale_test
