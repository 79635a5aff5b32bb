/*
 * Builds the lookup tables of object types once from a source of records, sprites and animations,
 * and answers queries by type. build_catalog copies the records first, since every later pass
 * reads them, and fills the sprite flags before the alias pass tests them. Lookups return pointers
 * into the catalog's own storage, or null for an unknown type.
 */
#include "vale_sim/catalog.hpp"

#include <algorithm>

#include "vale_sim/object_types.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;

const ObjectRecord* record_at(std::span<const ObjectRecord> records, std::uint32_t type) {
    // Types count from 1, so type 1 is the first record. This relies on the records being stored
    // in type order without gaps.
    if (type == 0 || type > 65535 || type > records.size()) return nullptr;
    return &records[type - 1];
}

std::uint32_t sprite_flags(const CatalogSource& source, ObjectType type) {
    // Each sprite base gets its own byte, so a caller can test one with a byte mask.
    std::uint32_t flags = 0;
    if (source.has_sprite(CARD_SPRITE_BASE + type)) flags |= 1u;
    if (source.has_sprite(FLAG_SPRITE_BASE_1 + type)) flags |= 1u << 8;
    if (source.has_sprite(FLAG_SPRITE_BASE_2 + type)) flags |= 1u << 16;
    if (source.has_sprite(FLAG_SPRITE_BASE_3 + type)) flags |= 1u << 24;
    return flags;
}

// Follows the chain of next stages from a tree while it stays among trees. The
// step bound ends chains that loop.
ObjectType last_stage(std::span<const ObjectRecord> records, ObjectType start) {
    // If 5 leads to 6, 6 to 7 and 7 to 0, the result is 7. A tree naming itself also ends the
    // walk. A next stage that has a record but is no tree is itself returned.
    const std::size_t count = records.size();
    std::uint32_t current = start;
    std::size_t steps = 0;
    while (steps < count && current != 0 && current <= count) {
        const auto* tree = records[current - 1].body.get<ObjectBody::Tree>();
        if (tree == nullptr) break;
        if (record_at(records, tree->next_stage) == nullptr) break;
        ++steps;
        if (tree->next_stage == current) break;
        current = tree->next_stage;
    }
    return static_cast<ObjectType>(current);
}

std::vector<Tile> alien_layout(const vale_formats::Sprite* sprite) {
    std::vector<Tile> tiles;
    if (sprite == nullptr) return tiles;
    // Guards the remainder and division below against a width of 0. With a width of 3, pixel 7
    // lies at x 1, y 2.
    const std::size_t width = std::max<std::size_t>(sprite->width, 1);
    for (std::size_t i = 0; i < sprite->pixels.size(); ++i) {
        if (sprite->pixels[i] != ALIEN_LAYOUT_MARK) continue;
        const std::size_t x = i % width;
        const std::size_t y = i / width;
        if (x >= MAP_SIZE || y >= MAP_SIZE) continue;
        tiles.push_back(Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)});
    }
    return tiles;
}

}  // namespace

const ObjectRecord* Catalog::object_type(ObjectType type) const { return record_at(records, type); }

// Takes the wider number as it is, so a value above 65535 finds nothing instead of being cut down
// to some other type.
const ObjectRecord* Catalog::get(std::uint32_t type) const { return record_at(records, type); }

const AnimationDef* Catalog::animation(ObjectType type) const {
    auto it = animations.find(type);
    return it == animations.end() ? nullptr : &it->second;
}

Catalog build_catalog(const CatalogSource& source) {
    Catalog catalog;
    const auto table = source.object_records();
    catalog.records.assign(table.begin(), table.end());
    const std::span<const ObjectRecord> records = catalog.records;

    // Type 0 has no record, so the loop below would never reach its animation.
    if (const auto* visitor = source.animation_for_kind(0)) catalog.animations.insert_or_assign(0, *visitor);
    for (const auto& record : records) {
        catalog.resource_flags.insert_or_assign(record.id, sprite_flags(source, record.id));
        if (const auto* def = source.animation_for_kind(record.id)) catalog.animations.insert_or_assign(record.id, *def);
    }

    for (const auto& record : records) {
        if (record.category != vale_formats::ObjectCategory::Tree) continue;
        catalog.final_stage.insert_or_assign(record.id, last_stage(records, record.id));
    }

    for (const auto& record : records) {
        if (is_people(record)) continue;
        // The low byte holds only the card flag, so this keeps just the types with a card sprite.
        if ((catalog.resource_flags[record.id] & 0xFFu) != 1) continue;
        const auto* plant = record.body.plant_part();
        if (plant == nullptr) continue;
        const auto* spawn = record_at(records, plant->spawn_type);
        if (spawn == nullptr || plant->spawn_type == record.id || spawn->code != ALIAS_CODE) continue;
        const auto target = static_cast<ObjectType>(plant->spawn_type);
        catalog.alias.insert_or_assign(record.id, target);
        // If several records name the same target, each keeps its alias, but the way back leads to
        // the last of them.
        catalog.alias_of.insert_or_assign(target, record.id);
    }

    catalog.types.reserve(records.size());
    std::uint16_t largest = 0;
    for (const auto& record : records) {
        catalog.types.push_back(record.id);
        largest = std::max(largest, record.id);
    }

    // Indexed directly by type, so a largest type of 40 needs 41 entries. Types without a plant
    // part keep a mask of 0.
    catalog.food_masks.assign(std::size_t{largest} + 1, 0);
    for (const auto& record : records) {
        if (const auto* plant = record.body.plant_part()) catalog.food_masks[record.id] = plant->food_mask;
    }

    for (std::size_t n = 0; n < ALIEN_LAYOUT_COUNT; ++n) {
        // A missing sprite leaves an empty layout.
        catalog.alien_layouts[n] = alien_layout(source.sprite(ALIEN_LAYOUT_SPRITE_BASE + static_cast<std::uint32_t>(n)));
    }
    return catalog;
}

}  // namespace vale_sim
