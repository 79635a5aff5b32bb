#pragma once
// The edition's catalogue of object types: one record per kind of plant,
// animal and visitor facility, stored as group (3, 1) of the main archive.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vale_formats/archive.hpp"
#include "vale_formats/reader.hpp"

namespace vale_formats {

// The table is the group (object-table, 1) of the main archive.
inline constexpr std::uint32_t OBJECT_TABLE_FIRST_ID = 1;
// Slot i holds the type i + 1, and types are 16-bit.
inline constexpr std::size_t MAX_OBJECT_RECORDS = 65535;

enum class ObjectCategory : std::uint8_t {
    Tree = 0,
    Shrub = 1,
    Flower = 2,
    People = 3,
    Mammal = 4,
    Bird = 5,
    Reptile = 6,
};

// "tree", "shrub", ... as messages name them.
std::string_view category_name(ObjectCategory category);

// The number (0..6) of the single set bit among bits 0..6, or 255 when none or
// several are set; bit 7 is ignored.
std::uint8_t category_from_byte(std::uint8_t category_byte);

// What trees, shrubs, flowers and animals share.
struct PlantPart {
    std::uint16_t season_mask = 0;
    std::uint8_t alternate = 0;
    std::uint8_t brood = 0;
    std::uint32_t spawn_type = 0;
    std::uint32_t food_mask = 0;
    std::uint8_t min_temperature = 0;
    std::uint8_t climate_mask = 0;
    std::uint8_t people_sensitive = 0;
    std::uint32_t attracts = 0;

    friend bool operator==(const PlantPart&, const PlantPart&) = default;
};

struct TreeBody {
    PlantPart plant;
    std::uint32_t mature_age = 0;
    std::uint32_t next_stage = 0;
    std::uint8_t tree_byte = 0;
    friend bool operator==(const TreeBody&, const TreeBody&) = default;
};

// Shrubs and flowers.
struct PlantBody {
    PlantPart plant;
    friend bool operator==(const PlantBody&, const PlantBody&) = default;
};

// Mammals, birds and reptiles.
struct AnimalBody {
    PlantPart plant;
    std::uint32_t diet_mask = 0;
    friend bool operator==(const AnimalBody&, const AnimalBody&) = default;
};

// Visitor facilities.
struct PeopleBody {
    std::array<std::uint8_t, 5> people_bytes{};
    bool people_extra_present = false;
    // Meaningful only when present.
    std::uint8_t people_extra = 0;
    friend bool operator==(const PeopleBody&, const PeopleBody&) = default;
};

// The category-specific part of a record. The variant's index is the body
// number: 0 Tree, 1 Plant, 2 Animal, 3 People.
struct ObjectBody {
    using Tree = TreeBody;
    using Plant = PlantBody;
    using Animal = AnimalBody;
    using People = PeopleBody;
    using Variant = std::variant<Tree, Plant, Animal, People>;

    Variant value;

    std::size_t number() const { return value.index(); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    // The plant part of a Tree, Plant or Animal body; nothing for People.
    const PlantPart* plant_part() const;

    friend bool operator==(const ObjectBody&, const ObjectBody&) = default;
};

// The tile offset of a visitor facility: people byte 2 along x and byte 3
// along y, both signed; nothing when both are zero.
std::optional<std::pair<std::int8_t, std::int8_t>> people_offset(const ObjectBody::People& people);

struct ObjectRecord {
    std::uint16_t id = 0;
    std::uint16_t code = 0;
    std::string name;
    std::uint8_t category_byte = 0;
    std::uint8_t terrain_mask = 0;
    std::uint16_t price = 0;
    std::uint16_t lifespan = 0;
    std::uint8_t growth_step = 0;
    std::uint8_t spare_byte = 0;
    std::uint8_t food_need = 0;
    std::uint8_t max_health = 0;
    ObjectCategory category = ObjectCategory::Tree;
    ObjectBody body;

    // One archive entry; errors carry the context "object record".
    static Result<ObjectRecord> parse(std::span<const std::uint8_t> bytes);

    friend bool operator==(const ObjectRecord&, const ObjectRecord&) = default;
};

struct ObjectTable {
    // Slot i holds the type i + 1.
    std::vector<ObjectRecord> records;

    // Reads group (3, 1) of the main archive; errors of the table itself carry
    // the context "object table", those of a record "object record".
    static Result<ObjectTable> parse(const Archive& archive);

    // The record of type `id` (slot id − 1); nothing for 0 and past the end.
    const ObjectRecord* get(std::uint32_t id) const;

    std::size_t size() const { return records.size(); }
};

}  // namespace vale_formats
