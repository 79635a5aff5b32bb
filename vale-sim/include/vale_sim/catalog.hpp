#pragma once
// The simulation's read-only table of object types, built once from the game
// data before the simulation starts.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "vale_formats/animation.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_formats/sprite.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

using vale_formats::AnimationDef;
using vale_formats::ObjectRecord;

// Sprite ids whose presence sets the bytes of a type's resource flags.
inline constexpr std::uint32_t CARD_SPRITE_BASE = 8000;
inline constexpr std::uint32_t FLAG_SPRITE_BASE_1 = 6000;
inline constexpr std::uint32_t FLAG_SPRITE_BASE_2 = 7000;
inline constexpr std::uint32_t FLAG_SPRITE_BASE_3 = 4000;
// The sprites that draw the alien invasion layouts, one per layout.
inline constexpr std::uint32_t ALIEN_LAYOUT_SPRITE_BASE = 14000;
inline constexpr std::size_t ALIEN_LAYOUT_COUNT = 26;
// The colour index that marks an alien object's place in a layout sprite.
inline constexpr std::uint8_t ALIEN_LAYOUT_MARK = 1;
// A type's spawn type with this code stands for the type itself (an alias).
inline constexpr std::uint16_t ALIAS_CODE = 6;

// What the catalogue reads from the game data. The store provides it; tests
// provide their own.
class CatalogSource {
public:
    virtual ~CatalogSource() = default;
    // The object table's records; entry i describes the type i + 1.
    virtual std::span<const ObjectRecord> object_records() const = 0;
    // Whether the sprite exists, without decoding it.
    virtual bool has_sprite(std::uint32_t id) const = 0;
    // The decoded sprite; null when it is missing or cannot be decoded. Valid as
    // long as the source.
    virtual const vale_formats::Sprite* sprite(std::uint32_t id) const = 0;
    // The animation definition of object kind n (resource 30000 + 50 × n); null
    // when there is none. Valid as long as the source.
    virtual const AnimationDef* animation_for_kind(std::uint16_t kind) const = 0;
};

struct Catalog {
    // Entry i is the type i + 1.
    std::vector<ObjectRecord> records;
    // Where the alien objects of an invasion stand, one list per layout.
    std::array<std::vector<Tile>, ALIEN_LAYOUT_COUNT> alien_layouts;
    // The id of every record, in table order.
    std::vector<std::uint16_t> types;
    // Indexed by type, one entry more than the largest id; 0 for people types.
    std::vector<std::uint32_t> food_masks;
    // Byte 0: the card sprite exists (the type can be bought and is tallied);
    // bytes 1 to 3: the other three sprites.
    std::map<ObjectType, std::uint32_t> resource_flags;
    // Key 0 is the visitor.
    std::map<ObjectType, AnimationDef> animations;
    // Every tree → the last type of its growth chain.
    std::map<ObjectType, ObjectType> final_stage;
    std::map<ObjectType, ObjectType> alias;
    std::map<ObjectType, ObjectType> alias_of;

    // The record of a type; null for 0 and for types past the table.
    const ObjectRecord* object_type(ObjectType type) const;
    // The object table's lookup for the 32-bit type fields (`spawn_type`,
    // `next_stage`, `attracts`): null for 0, above 65535 and past the table.
    const ObjectRecord* get(std::uint32_t type) const;
    // The animation definition of a type, null when it has none.
    const AnimationDef* animation(ObjectType type) const;
};

// Cannot fail: missing sprites and animations only leave flags 0, entries
// out and layouts empty.
Catalog build_catalog(const CatalogSource& source);

}  // namespace vale_sim
