#include "vale_formats/object_table.hpp"

#include <fmt/format.h>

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
    return "unknown";
}

std::uint8_t category_from_byte(std::uint8_t category_byte) {
    unsigned bits = category_byte & 0x7Fu;
    if (bits == 0 || (bits & (bits - 1)) != 0) return 255;
    return static_cast<std::uint8_t>(__builtin_ctz(bits));
}

const PlantPart* ObjectBody::plant_part() const {
    return std::visit(
        [](const auto& b) -> const PlantPart* {
            if constexpr (requires { b.plant; }) return &b.plant;
            else return nullptr;
        },
        value);
}

std::optional<std::pair<std::int8_t, std::int8_t>> people_offset(const ObjectBody::People& people) {
    if (people.people_bytes[2] == 0 && people.people_bytes[3] == 0) return std::nullopt;
    return std::pair{static_cast<std::int8_t>(people.people_bytes[2]), static_cast<std::int8_t>(people.people_bytes[3])};
}

Result<ObjectRecord> ObjectRecord::parse(std::span<const std::uint8_t>) {
    return std::unexpected(FormatError::invalid(RECORD_WHAT, "not read yet"));
}

Result<ObjectTable> ObjectTable::parse(const Archive&) {
    return std::unexpected(FormatError::invalid(TABLE_WHAT, "not read yet"));
}

const ObjectRecord* ObjectTable::get(std::uint32_t id) const {
    if (id == 0 || id > MAX_OBJECT_RECORDS || id > records.size()) return nullptr;
    return &records[id - 1];
}

}  // namespace vale_formats
