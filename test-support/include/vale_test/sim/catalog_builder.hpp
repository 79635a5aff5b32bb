#pragma once
// Builds object catalogues for simulation tests without any archive: records of
// chosen categories and fields, card and other sprites, animation definitions.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vale_formats/animation.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_formats/sprite.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_test {

class CatalogBuilder;

// Edits one record of a CatalogBuilder; every setter returns the editor. Plant
// fields need a tree, shrub, flower or animal record, tree fields a tree,
// `diet_mask` an animal, people fields a people record (else the test aborts).
class RecordEditor {
public:
    RecordEditor(CatalogBuilder& builder, vale_sim::ObjectType type) : builder_(&builder), type_(type) {}

    vale_sim::ObjectType type() const { return type_; }
    operator vale_sim::ObjectType() const { return type_; }
    vale_formats::ObjectRecord& record() const;

    RecordEditor& name(std::string value);
    RecordEditor& code(std::uint16_t value);
    // Bit 7 of the category byte.
    RecordEditor& predator(bool on = true);
    RecordEditor& terrain_mask(std::uint8_t value);
    RecordEditor& price(std::uint16_t value);
    RecordEditor& lifespan(std::uint16_t value);
    RecordEditor& growth_step(std::uint8_t value);
    RecordEditor& food_need(std::uint8_t value);
    RecordEditor& max_health(std::uint8_t value);

    RecordEditor& season_mask(std::uint16_t value);
    RecordEditor& alternate(std::uint8_t value);
    RecordEditor& brood(std::uint8_t value);
    RecordEditor& spawn_type(std::uint32_t value);
    RecordEditor& food_mask(std::uint32_t value);
    RecordEditor& min_temperature(std::uint8_t value);
    RecordEditor& climate_mask(std::uint8_t value);
    RecordEditor& people_sensitive(std::uint8_t value);
    RecordEditor& attracts(std::uint32_t value);

    RecordEditor& mature_age(std::uint32_t value);
    RecordEditor& next_stage(std::uint32_t value);

    RecordEditor& diet_mask(std::uint32_t value);

    RecordEditor& people_bytes(std::array<std::uint8_t, 5> value);
    RecordEditor& people_extra(std::uint8_t value);
    // People byte 0, the footprint side of a facility.
    RecordEditor& building_size(std::uint8_t value);
    // People bytes 2 (along x) and 3 (along y).
    RecordEditor& people_offset(std::int8_t dx, std::int8_t dy);

    // Whether the type's card sprite exists (it does by default).
    RecordEditor& card(bool on);
    // The type's animation definition (replacing an earlier one).
    RecordEditor& animation(vale_formats::AnimationDef def);
    // A building definition whose visitors enter at (dx, dy) from the anchor.
    RecordEditor& entry_tile(std::int32_t dx, std::int32_t dy);

private:
    vale_formats::PlantPart& plant() const;
    CatalogBuilder* builder_;
    vale_sim::ObjectType type_;
};

class CatalogBuilder : public vale_sim::CatalogSource {
public:
    // A record of the next type (its id is its slot + 1), with the category's
    // bit as its category byte, Land as its terrain, an all-zero body of the
    // category's kind and a card sprite.
    RecordEditor add(vale_formats::ObjectCategory category, std::string name = {});
    RecordEditor edit(vale_sim::ObjectType type);

    // A sprite that exists and decodes to `sprite`.
    CatalogBuilder& sprite(std::uint32_t id, vale_formats::Sprite sprite);
    // A sprite that exists but cannot be decoded.
    CatalogBuilder& broken_sprite(std::uint32_t id);
    CatalogBuilder& remove_sprite(std::uint32_t id);
    CatalogBuilder& animation(std::uint16_t kind, vale_formats::AnimationDef def);

    vale_sim::Catalog build() const { return vale_sim::build_catalog(*this); }
    std::vector<vale_formats::ObjectRecord>& records() { return records_; }

    std::span<const vale_formats::ObjectRecord> object_records() const override { return records_; }
    bool has_sprite(std::uint32_t id) const override { return sprites_.contains(id); }
    const vale_formats::Sprite* sprite(std::uint32_t id) const override;
    const vale_formats::AnimationDef* animation_for_kind(std::uint16_t kind) const override;

private:
    friend class RecordEditor;
    std::vector<vale_formats::ObjectRecord> records_;
    // Nothing: the sprite exists but cannot be decoded.
    std::map<std::uint32_t, std::optional<vale_formats::Sprite>> sprites_;
    std::map<std::uint16_t, vale_formats::AnimationDef> animations_;
};

// A sprite of the given size whose colour indexes are `pixels` (row order).
vale_formats::Sprite index_sprite(std::uint16_t width, std::uint16_t height, std::vector<std::uint8_t> pixels);

}  // namespace vale_test
