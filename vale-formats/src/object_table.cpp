/*
 * Decodes object records and gathers them into a table that is looked up by id. A record is an id,
 * a code, a length-prefixed name, a 10-byte header and a body whose shape follows from the
 * category byte. The table takes its records from one archive group and insists that they are
 * complete and numbered from 1 in slot order, which lets a lookup index directly. Any bad record
 * fails the whole table.
 */
#include "vale_formats/object_table.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

constexpr const char* RECORD_WHAT = "object record";
constexpr const char* TABLE_WHAT = "object table";

}  // namespace

std::string_view category_name(ObjectCategory category) {
    switch (category) {
        case ObjectCategory::Tree: return "tree";
        case ObjectCategory::Shrub: return "shrub";
        case ObjectCategory::Flower: return "flower";
        case ObjectCategory::People: return "people";
        case ObjectCategory::Mammal: return "mammal";
        case ObjectCategory::Bird: return "bird";
        case ObjectCategory::Reptile: return "reptile";
    }
    // Reached by a value without a case above, since an enum can hold numbers that are not
    // enumerators.
    return "unknown";
}

// The low seven bits must have exactly one bit set, and its position is the category; the top bit
// is ignored. 0x04 and 0x84 both give 2, while 0x00, 0x80 and 0x06 give 255, the mark for no
// category.
std::uint8_t category_from_byte(std::uint8_t category_byte) {
    unsigned bits = category_byte & 0x7Fu;
    // Clearing the lowest set bit leaves something only if there was a second one: 6 & 5 is 4, but
    // 4 & 3 is 0.
    if (bits == 0 || (bits & (bits - 1)) != 0) return 255;
    return static_cast<std::uint8_t>(std::countr_zero(bits));
}

// Which alternatives have a plant member is settled at compile time; the others, such as People,
// give null. The pointer leads into this body and is valid only as long as the body holds the same
// alternative.
const PlantPart* ObjectBody::plant_part() const {
    return std::visit(
        [](const auto& b) -> const PlantPart* {
            if constexpr (requires { b.plant; }) return &b.plant;
            else return nullptr;
        },
        value);
}

// Two zero bytes mean no offset, but a single zero still counts: bytes 0 and 0xFF give (0, -1), as
// both are read as signed.
std::optional<std::pair<std::int8_t, std::int8_t>> people_offset(const ObjectBody::People& people) {
    if (people.people_bytes[2] == 0 && people.people_bytes[3] == 0) return std::nullopt;
    return std::pair{static_cast<std::int8_t>(people.people_bytes[2]), static_cast<std::int8_t>(people.people_bytes[3])};
}

namespace {

// Reads 19 bytes. The pointers in each list stand in file order, so reordering them would put
// values into the wrong fields.
Result<PlantPart> read_plant_part(ByteReader& r) {
    PlantPart p;
    auto season_mask = r.u16();
    if (!season_mask) return std::unexpected(season_mask.error());
    p.season_mask = *season_mask;
    for (std::uint8_t* field : {&p.alternate, &p.brood}) {
        auto v = r.u8();
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }
    for (std::uint32_t* field : {&p.spawn_type, &p.food_mask}) {
        auto v = r.u32();
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }
    for (std::uint8_t* field : {&p.min_temperature, &p.climate_mask, &p.people_sensitive}) {
        auto v = r.u8();
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }
    auto attracts = r.u32();
    if (!attracts) return std::unexpected(attracts.error());
    p.attracts = *attracts;
    return p;
}

// Bytes that must follow the name (header and body together) for each category.
std::span<const std::size_t> allowed_sizes(ObjectCategory category) {
    // Each size is the 10-byte header plus the body: a tree has the 19-byte plant part and 9 bytes
    // of its own, 38 in all; an animal has the plant part and a 4-byte diet mask, 33.
    static constexpr std::size_t TREE[] = {38};
    static constexpr std::size_t PLANT[] = {29};
    static constexpr std::size_t PEOPLE[] = {15, 16};
    static constexpr std::size_t ANIMAL[] = {33};
    switch (category) {
        case ObjectCategory::Tree: return TREE;
        case ObjectCategory::Shrub:
        case ObjectCategory::Flower: return PLANT;
        case ObjectCategory::People: return PEOPLE;
        case ObjectCategory::Mammal:
        case ObjectCategory::Bird:
        case ObjectCategory::Reptile: break;
    }
    return ANIMAL;
}

// Expects the reader to stand just behind the header. The size is checked against the category
// before anything is read, so a record with bytes left over is refused as well as one that is too
// short.
Result<ObjectBody> read_body(ByteReader& r, ObjectCategory category, std::size_t after_name) {
    auto sizes = allowed_sizes(category);
    bool fits = false;
    for (std::size_t n : sizes) fits = fits || n == after_name;
    if (!fits)
        return std::unexpected(FormatError::invalid(RECORD_WHAT, fmt::format("{}-byte body for a {} (expected [{}])", after_name,
                                                                             category_name(category), fmt::join(sizes, ", "))));
    if (category == ObjectCategory::People) {
        ObjectBody::People people;
        for (auto& b : people.people_bytes) {
            auto v = r.u8();
            if (!v) return std::unexpected(v.error());
            b = *v;
        }
        // Only the 16-byte form still has a byte here. The flag tells an extra byte of zero from
        // none at all.
        if (r.remaining() > 0) {
            auto v = r.u8();
            if (!v) return std::unexpected(v.error());
            people.people_extra_present = true;
            people.people_extra = *v;
        }
        return ObjectBody{people};
    }
    auto plant = read_plant_part(r);
    if (!plant) return std::unexpected(plant.error());
    switch (category) {
        case ObjectCategory::Tree: {
            ObjectBody::Tree tree{.plant = *plant};
            auto mature_age = r.u32();
            if (!mature_age) return std::unexpected(mature_age.error());
            auto next_stage = r.u32();
            if (!next_stage) return std::unexpected(next_stage.error());
            auto tree_byte = r.u8();
            if (!tree_byte) return std::unexpected(tree_byte.error());
            tree.mature_age = *mature_age;
            tree.next_stage = *next_stage;
            tree.tree_byte = *tree_byte;
            return ObjectBody{tree};
        }
        case ObjectCategory::Shrub:
        case ObjectCategory::Flower: return ObjectBody{ObjectBody::Plant{.plant = *plant}};
        // People returned earlier, so this is left to the three animal categories.
        default: {
            auto diet_mask = r.u32();
            if (!diet_mask) return std::unexpected(diet_mask.error());
            return ObjectBody{ObjectBody::Animal{.plant = *plant, .diet_mask = *diet_mask}};
        }
    }
}

}  // namespace

// Reads the fields strictly in file order, because the name's length shifts everything behind it.
// The category has to be known before the body, whose layout depends on it.
Result<ObjectRecord> ObjectRecord::parse(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes, RECORD_WHAT);
    ObjectRecord rec;
    auto id = r.u16();
    if (!id) return std::unexpected(id.error());
    rec.id = *id;
    auto code = r.u16();
    if (!code) return std::unexpected(code.error());
    rec.code = *code;
    auto name_len = r.u8();
    if (!name_len) return std::unexpected(name_len.error());
    auto name = r.bytes(*name_len);
    if (!name) return std::unexpected(name.error());
    rec.name = decode_windows1252(*name);

    for (std::uint8_t* field : {&rec.category_byte, &rec.terrain_mask}) {
        auto v = r.u8();
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }
    for (std::uint16_t* field : {&rec.price, &rec.lifespan}) {
        auto v = r.u16();
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }
    for (std::uint8_t* field : {&rec.growth_step, &rec.spare_byte, &rec.food_need, &rec.max_health}) {
        auto v = r.u8();
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }

    std::uint8_t category = category_from_byte(rec.category_byte);
    if (category == 255)
        return std::unexpected(
            FormatError::invalid(RECORD_WHAT, fmt::format("object {}: category byte {:#04x}", rec.id, rec.category_byte)));
    rec.category = static_cast<ObjectCategory>(category);

    // The header has been read, so at least its 10 bytes follow the name.
    std::size_t after_name = bytes.size() - 5 - *name_len;
    auto body = read_body(r, rec.category, after_name);
    // Wraps the body's error in the object's id and name, which the body reader does not know.
    if (!body)
        return std::unexpected(
            FormatError::invalid(RECORD_WHAT, fmt::format("object {} ({}): {}", rec.id, rec.name, body.error().message())));
    rec.body = std::move(*body);
    return rec;
}

// Slot n must hold object n + 1. ObjectTable::get depends on this, as it turns an id into an index
// without searching.
Result<ObjectTable> ObjectTable::parse(const Archive& archive) {
    auto found = archive.group_map.find({ResourceType::ObjectTable, OBJECT_TABLE_FIRST_ID});
    if (found == archive.group_map.end())
        return std::unexpected(FormatError::invalid(TABLE_WHAT, "no type 3 group 1 in the archive"));
    const ArchiveGroup& group = archive.groups.at(found->second);

    ObjectTable table;
    // Capped, so that a group with too many entries does not reserve memory for records that would
    // be refused anyway.
    table.records.reserve(std::min(group.entries.size(), MAX_OBJECT_RECORDS));
    for (std::size_t slot = 0; slot < group.entries.size(); ++slot) {
        if (slot + 1 > MAX_OBJECT_RECORDS)
            return std::unexpected(FormatError::invalid(TABLE_WHAT, "too many records: number too large to fit in target type"));
        auto bytes = archive.entry(ResourceType::ObjectTable, OBJECT_TABLE_FIRST_ID, slot);
        // An empty slot is an error and not skipped, because leaving it out would shift the later
        // records away from index id - 1.
        if (group.entries[slot].size == 0 || !bytes)
            return std::unexpected(FormatError::invalid(TABLE_WHAT, fmt::format("slot {} is empty", slot)));
        auto record = ObjectRecord::parse(*bytes);
        if (!record) return std::unexpected(std::move(record.error()));
        if (record->id != slot + 1)
            return std::unexpected(
                FormatError::invalid(TABLE_WHAT, fmt::format("slot {} holds object {}, expected {}", slot, record->id, slot + 1)));
        table.records.push_back(std::move(*record));
    }
    return table;
}

const ObjectRecord* ObjectTable::get(std::uint32_t id) const {
    // Id 0 has to be caught here, since id - 1 would wrap to the largest 32-bit value.
    if (id == 0 || id > MAX_OBJECT_RECORDS || id > records.size()) return nullptr;
    return &records[id - 1];
}

}  // namespace vale_formats
