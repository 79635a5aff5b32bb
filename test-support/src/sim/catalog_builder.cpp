/*
 * Assembles object records, sprites and animations in memory through chained calls. Adding or
 * editing a record hands back an editor that holds the builder and a type number, and its setters
 * write straight into the builder's own containers, so a later call overrides an earlier one. The
 * two const lookups at the end read those same sprite and animation maps. A setter that does not
 * fit the record's category, such as a tree field on an animal, prints a message and aborts
 * instead of returning an error.
 */
#include "vale_test/sim/catalog_builder.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vale_test {

namespace {

using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;

// Being noreturn lets callers use the pointer they have just tested without an else branch, and
// lets plant() end without a return value.
[[noreturn]] void misuse(const char* what, vale_sim::ObjectType type) {
    std::fprintf(stderr, "CatalogBuilder: %s (type %u)\n", what, static_cast<unsigned>(type));
    std::abort();
}

// The alternative chosen here decides which setters work later, since they look it up with get_if
// and abort on a mismatch.
ObjectBody body_for(ObjectCategory category) {
    switch (category) {
        case ObjectCategory::Tree: return ObjectBody{ObjectBody::Tree{}};
        case ObjectCategory::Shrub:
        case ObjectCategory::Flower: return ObjectBody{ObjectBody::Plant{}};
        case ObjectCategory::People: return ObjectBody{ObjectBody::People{}};
        case ObjectCategory::Mammal:
        case ObjectCategory::Bird:
        case ObjectCategory::Reptile: return ObjectBody{ObjectBody::Animal{}};
    }
    // Reached only by a category value outside the cases above.
    return ObjectBody{ObjectBody::Plant{}};
}

}  // namespace

// ---------------------------------------------------------------- RecordEditor

vale_formats::ObjectRecord& RecordEditor::record() const {
    // Types count from 1: type 1 is records_[0], and 0 is never a record. The test for 0 must
    // stay, because the subtraction below would otherwise leave the range.
    if (type_ == 0 || type_ > builder_->records_.size()) misuse("no such record", type_);
    return builder_->records_[type_ - 1];
}

// Trees, plants and animals each carry a PlantPart inside their own alternative, so the shared
// setters go through here and need not know which one they have. A people record has none and
// aborts.
vale_formats::PlantPart& RecordEditor::plant() const {
    auto& body = record().body.value;
    if (auto* tree = std::get_if<ObjectBody::Tree>(&body)) return tree->plant;
    if (auto* plant = std::get_if<ObjectBody::Plant>(&body)) return plant->plant;
    if (auto* animal = std::get_if<ObjectBody::Animal>(&body)) return animal->plant;
    misuse("a people record has no plant fields", type_);
}

RecordEditor& RecordEditor::name(std::string value) {
    record().name = std::move(value);
    return *this;
}
RecordEditor& RecordEditor::code(std::uint16_t value) {
    record().code = value;
    return *this;
}
RecordEditor& RecordEditor::predator(bool on) {
    auto& byte = record().category_byte;
    // Only the top bit changes, so the category bit survives: 0x04 becomes 0x84 when on and 0x04
    // again when off.
    byte = static_cast<std::uint8_t>(on ? (byte | 0x80u) : (byte & 0x7Fu));
    return *this;
}
RecordEditor& RecordEditor::terrain_mask(std::uint8_t value) {
    record().terrain_mask = value;
    return *this;
}
RecordEditor& RecordEditor::price(std::uint16_t value) {
    record().price = value;
    return *this;
}
RecordEditor& RecordEditor::lifespan(std::uint16_t value) {
    record().lifespan = value;
    return *this;
}
RecordEditor& RecordEditor::growth_step(std::uint8_t value) {
    record().growth_step = value;
    return *this;
}
RecordEditor& RecordEditor::food_need(std::uint8_t value) {
    record().food_need = value;
    return *this;
}
RecordEditor& RecordEditor::max_health(std::uint8_t value) {
    record().max_health = value;
    return *this;
}

RecordEditor& RecordEditor::season_mask(std::uint16_t value) {
    plant().season_mask = value;
    return *this;
}
RecordEditor& RecordEditor::alternate(std::uint8_t value) {
    plant().alternate = value;
    return *this;
}
RecordEditor& RecordEditor::brood(std::uint8_t value) {
    plant().brood = value;
    return *this;
}
RecordEditor& RecordEditor::spawn_type(std::uint32_t value) {
    plant().spawn_type = value;
    return *this;
}
RecordEditor& RecordEditor::food_mask(std::uint32_t value) {
    plant().food_mask = value;
    return *this;
}
RecordEditor& RecordEditor::min_temperature(std::uint8_t value) {
    plant().min_temperature = value;
    return *this;
}
RecordEditor& RecordEditor::climate_mask(std::uint8_t value) {
    plant().climate_mask = value;
    return *this;
}
RecordEditor& RecordEditor::people_sensitive(std::uint8_t value) {
    plant().people_sensitive = value;
    return *this;
}
RecordEditor& RecordEditor::attracts(std::uint32_t value) {
    plant().attracts = value;
    return *this;
}

RecordEditor& RecordEditor::mature_age(std::uint32_t value) {
    auto* tree = std::get_if<ObjectBody::Tree>(&record().body.value);
    if (tree == nullptr) misuse("mature_age needs a tree", type_);
    tree->mature_age = value;
    return *this;
}
RecordEditor& RecordEditor::next_stage(std::uint32_t value) {
    auto* tree = std::get_if<ObjectBody::Tree>(&record().body.value);
    if (tree == nullptr) misuse("next_stage needs a tree", type_);
    tree->next_stage = value;
    return *this;
}

RecordEditor& RecordEditor::diet_mask(std::uint32_t value) {
    auto* animal = std::get_if<ObjectBody::Animal>(&record().body.value);
    if (animal == nullptr) misuse("diet_mask needs an animal", type_);
    animal->diet_mask = value;
    return *this;
}

// Replaces all five bytes, so call it before building_size() or people_offset(), which change
// single bytes of the same array.
RecordEditor& RecordEditor::people_bytes(std::array<std::uint8_t, 5> value) {
    auto* people = std::get_if<ObjectBody::People>(&record().body.value);
    if (people == nullptr) misuse("people_bytes needs a people record", type_);
    people->people_bytes = value;
    return *this;
}
RecordEditor& RecordEditor::people_extra(std::uint8_t value) {
    auto* people = std::get_if<ObjectBody::People>(&record().body.value);
    if (people == nullptr) misuse("people_extra needs a people record", type_);
    // The value and its presence flag are set together; setting 0 still marks the extra byte as
    // present.
    people->people_extra_present = true;
    people->people_extra = value;
    return *this;
}
RecordEditor& RecordEditor::building_size(std::uint8_t value) {
    auto* people = std::get_if<ObjectBody::People>(&record().body.value);
    if (people == nullptr) misuse("building_size needs a people record", type_);
    // Byte 0 is the one lay_out() reads as a facility's size, where it raises 0 to 1.
    people->people_bytes[0] = value;
    return *this;
}
RecordEditor& RecordEditor::people_offset(std::int8_t dx, std::int8_t dy) {
    auto* people = std::get_if<ObjectBody::People>(&record().body.value);
    if (people == nullptr) misuse("people_offset needs a people record", type_);
    // Signed offsets are kept as raw bytes, so -1 is stored as 255 and a reader has to cast back
    // to a signed type.
    people->people_bytes[2] = static_cast<std::uint8_t>(dx);
    people->people_bytes[3] = static_cast<std::uint8_t>(dy);
    return *this;
}

RecordEditor& RecordEditor::card(bool on) {
    const std::uint32_t id = vale_sim::CARD_SPRITE_BASE + type_;
    if (on) {
        // Stores an empty sprite over whatever the id held, so a card with real pixels must be set
        // after this call.
        builder_->sprites_.insert_or_assign(id, vale_formats::Sprite{});
    } else {
        builder_->sprites_.erase(id);
    }
    return *this;
}

RecordEditor& RecordEditor::animation(vale_formats::AnimationDef def) {
    builder_->animations_.insert_or_assign(type_, std::move(def));
    return *this;
}

RecordEditor& RecordEditor::entry_tile(std::int32_t dx, std::int32_t dy) {
    vale_formats::AnimationDef def;
    // Starts from a copy of the existing definition so its other fields survive. The reverse order
    // loses the entry tile, since animation() replaces the whole definition.
    if (auto it = builder_->animations_.find(type_); it != builder_->animations_.end()) def = it->second;
    def.building = true;
    def.entry_tile = vale_formats::XyPair{dx, dy};
    return animation(std::move(def));
}

// ---------------------------------------------------------------- CatalogBuilder

RecordEditor CatalogBuilder::add(ObjectCategory category, std::string name) {
    // Checked before anything is stored; the message shows type 0 because no number has been given
    // out yet.
    if (records_.size() >= vale_formats::MAX_OBJECT_RECORDS) misuse("too many records", 0);
    const auto type = static_cast<vale_sim::ObjectType>(records_.size() + 1);
    vale_formats::ObjectRecord record;
    record.id = type;
    record.name = std::move(name);
    record.category = category;
    // One bit per category, with the category's number as the bit position; predator() later adds
    // the top bit.
    record.category_byte = static_cast<std::uint8_t>(1u << static_cast<unsigned>(category));
    // Bit 0 alone: lay_out() tests 1u << level, so it puts an animal of this type only on the
    // level numbered 0 until terrain_mask() widens this.
    record.terrain_mask = 1;
    record.body = body_for(category);
    records_.push_back(std::move(record));
    // The editor keeps the type number, not a reference to the record, so it still finds its
    // record after further add() calls grow the list. Every new type starts with a card.
    return RecordEditor(*this, type).card(true);
}

// Calls record() just for its range check, so a bad type aborts here and not at the first setter.
RecordEditor CatalogBuilder::edit(vale_sim::ObjectType type) {
    RecordEditor editor(*this, type);
    (void)editor.record();
    return editor;
}

CatalogBuilder& CatalogBuilder::sprite(std::uint32_t id, vale_formats::Sprite sprite) {
    sprites_.insert_or_assign(id, std::move(sprite));
    return *this;
}

CatalogBuilder& CatalogBuilder::broken_sprite(std::uint32_t id) {
    // The id stays in the map with no sprite behind it, unlike remove_sprite(), which drops the
    // entry; sprite() answers null for both.
    sprites_.insert_or_assign(id, std::nullopt);
    return *this;
}

CatalogBuilder& CatalogBuilder::remove_sprite(std::uint32_t id) {
    sprites_.erase(id);
    return *this;
}

CatalogBuilder& CatalogBuilder::animation(std::uint16_t kind, vale_formats::AnimationDef def) {
    animations_.insert_or_assign(kind, std::move(def));
    return *this;
}

// The result points into the builder's map, so it must not be used once that entry is removed or
// marked broken.
const vale_formats::Sprite* CatalogBuilder::sprite(std::uint32_t id) const {
    auto it = sprites_.find(id);
    if (it == sprites_.end() || !it->second) return nullptr;
    return &*it->second;
}

const vale_formats::AnimationDef* CatalogBuilder::animation_for_kind(std::uint16_t kind) const {
    auto it = animations_.find(kind);
    return it == animations_.end() ? nullptr : &it->second;
}

vale_formats::Sprite index_sprite(std::uint16_t width, std::uint16_t height, std::vector<std::uint8_t> pixels) {
    // Widened before multiplying, since two 16-bit values are multiplied as int and 65535 x 65535
    // would overflow it.
    if (pixels.size() != std::size_t{width} * height) {
        std::fprintf(stderr, "index_sprite: %zu pixels for %u x %u\n", pixels.size(), unsigned{width}, unsigned{height});
        std::abort();
    }
    vale_formats::Sprite sprite;
    sprite.width = width;
    sprite.height = height;
    // Sized from pixels, so this has to come before the move below empties the vector.
    sprite.mask.assign(pixels.size(), 1);
    sprite.pixels = std::move(pixels);
    return sprite;
}

}  // namespace vale_test
