// The period's food census, the species profiles and the food of one tile.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "subsystems/animals.hpp"
#include "vale_formats/animation.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;

// Garbage or fire on a tile.
constexpr std::uint32_t HAZARD_FOOD_BIT = 0x4000;
// The food classes that bring insects with them.
constexpr std::uint32_t INSECT_BEARING_CLASSES = 0x255D;
constexpr std::uint8_t MAX_SPEED = 24;
constexpr std::uint32_t WILDLIFE_CODE = 11;

// A type beyond the end of the table has no food classes, which keeps the lookup within bounds.
std::uint32_t food_mask_of(const Catalog& catalog, std::uint32_t type) {
    return type < catalog.food_masks.size() ? catalog.food_masks[type] : 0;
}

// Numbers the 4 by 4 blocks of tiles row by row, 32 to a row: row 9, column 14 gives 2 * 32 + 3 =
// 67. The forage code computes the same index and must stay in step.
std::uint32_t coarse_cell(Tile tile) { return (std::uint32_t{tile.y} / 4) * 32 + tile.x / 4; }

}  // namespace

// Gathers what the animal steps need from the catalogue record and the animation. Type 0, a type
// without a record and a type that is no animal give no profile.
std::optional<AnimalProfile> animal_profile(const Catalog& catalog, ObjectType type) {
    if (type == 0) return std::nullopt;
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr) return std::nullopt;
    const auto* animal = record->body.get<ObjectBody::Animal>();
    if (animal == nullptr) return std::nullopt;

    AnimalProfile profile;
    if (const AnimationDef* def = catalog.animation(type)) {
        profile.speed = 1;
        if (def->speed) profile.speed = static_cast<std::uint8_t>(std::clamp<std::uint32_t>(*def->speed, 1, MAX_SPEED));
        std::size_t frames = 0;
        if (def->turn_frames)
            frames = vale_formats::frame_count(*def->turn_frames);
        else if (def->loop_frames)
            frames = vale_formats::frame_count(*def->loop_frames);
        // Turn frames take precedence over loop frames; 30 frames give 7 ticks, and an animation
        // with neither still gives 1, as the clamp never lets a turn take no time.
        profile.turn_ticks = static_cast<std::uint8_t>(std::clamp<std::size_t>(frames / 4, 1, 255));
    } else {
        profile.speed = 2;
        profile.turn_ticks = 1;
    }
    const vale_formats::PlantPart& plant = animal->plant;
    profile.growth_step = record->growth_step;
    profile.food_need = record->food_need;
    profile.lifespan = record->lifespan;
    profile.spawn_type = plant.spawn_type;
    profile.food_mask = plant.food_mask;
    profile.attracts = plant.attracts;
    profile.season_mask = plant.season_mask;
    profile.alternate = plant.alternate;
    profile.brood = plant.brood;
    profile.min_temperature = plant.min_temperature;
    profile.climate_mask = plant.climate_mask;
    profile.people_sensitive = plant.people_sensitive;
    profile.diet_mask = animal->diet_mask;
    profile.object_type = type;
    profile.terrain_mask = record->terrain_mask;
    profile.max_health = record->max_health;
    profile.category = record->category;
    // The top bit of the category byte marks a predator, which decides the breeding radius and
    // whether the animal hunts or forages.
    profile.predator = (record->category_byte & 0x80) != 0;
    profile.wildlife = record->code == WILDLIFE_CODE;
    return profile;
}

// Joins the food classes of the fixed object and of the creatures on the tile, visitors excepted.
// The result only says what kinds are there, not how much, so foragers use it as a cheap filter
// before eat_at.
std::uint32_t tile_food_mask(const Catalog& catalog, const Park& park, Tile tile) {
    const std::uint32_t cell = tile.cell_index();
    std::uint32_t mask = 0;
    if (const CellSlot& slot = park.cells()[cell]) {
        const ObjectType type = slot->object_type;
        mask = food_mask_of(catalog, type);
        if (type == LITTER_TYPE) {
            mask |= HAZARD_FOOD_BIT;
        } else if (type == DUMP_TYPE) {
            // The dump smells only at its anchor.
            const FixedObject* dump = park.object(slot->id);
            if (dump != nullptr && dump->tile == tile)
                mask |= HAZARD_FOOD_BIT;
        } else if (is_fire(type)) {
            mask |= HAZARD_FOOD_BIT;
        }
    }
    if (park.creature_counts()[cell] > 0) {
        for (ObjectId id : park.creatures_at(tile)) {
            const Creature* creature = park.creature(id);
            if (creature == nullptr || creature->object_type == VISITOR_TYPE) continue;
            mask |= food_mask_of(catalog, creature->object_type);
        }
    }
    return mask;
}

// Works in two passes: the first sums supply and demand by species, the second counts insect and
// water tiles over the whole map. Foraging and hunting later use up the insect and fish stocks
// stored here.
FoodCensus take_food_census(const Catalog& catalog, const World& world) {
    FoodCensus census;
    const Park& park = world.park;
    for (std::uint16_t type : catalog.types) {
        if (type == 0) continue;
        const ObjectRecord* record = catalog.object_type(type);
        if (record == nullptr || is_people(*record)) continue;
        const std::uint64_t count = park.population_of(type);
        if (count == 0) continue;
        // Capped rather than truncated, so a huge count cannot wrap round to a small one.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
        census.populations[type] = n;
        const vale_formats::PlantPart* plant = record->body.plant_part();
        const std::uint32_t food_mask = plant != nullptr ? plant->food_mask : 0;
        // A species adds its full yield to each class it belongs to, without sharing it out: 50
        // individuals with growth step 4 add 200 to every one of their classes.
        for (std::size_t i = 0; i < FOOD_CLASSES; ++i)
            if ((food_mask >> i) & 1) census.supply[i] += std::uint64_t{n} * record->growth_step;
        if (const auto* animal = record->body.get<ObjectBody::Animal>()) {
            for (std::size_t i = 0; i < FOOD_CLASSES; ++i)
                if ((animal->diet_mask >> i) & 1) census.demand[i] += std::uint64_t{n} * record->food_need;
        }
    }

    std::array<std::uint32_t, COARSE_CELLS> insect_tiles{};
    std::array<std::uint32_t, COARSE_CELLS> water_tiles{};
    std::uint32_t insect_total = 0;
    std::uint32_t water_total = 0;
    for (std::uint32_t cell = 0; cell < CELL_COUNT; ++cell) {
        const Tile tile = Tile::from_cell_index(cell);
        const std::uint32_t coarse = coarse_cell(tile);
        if ((tile_food_mask(catalog, park, tile) & INSECT_BEARING_CLASSES) != 0) {
            ++insect_tiles[coarse];
            ++insect_total;
        }
        // A cell beyond the end of the tile list is not counted as water.
        if (cell < park.tiles.size() && park.tiles[cell].level != TerrainLevel::Land) {
            ++water_tiles[coarse];
            ++water_total;
        }
    }
    census.insect_cells.resize(COARSE_CELLS);
    census.fish_cells.resize(COARSE_CELLS);
    for (std::size_t c = 0; c < COARSE_CELLS; ++c) {
        // A block has 16 tiles, so insects range from 2 to 10 and fish from 0 to 4. Five insect
        // tiles give 5 / 2 + 2 = 4; seven water tiles give 1 fish.
        census.insect_cells[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(insect_tiles[c] / 2 + 2, 255));
        census.fish_cells[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(water_tiles[c] / 4, 255));
    }
    // These park-wide stocks are separate from the block stocks above: predators without prey draw
    // on these, foragers on the blocks, and neither reduces the other.
    census.insects = insect_total / 8;
    census.fish = water_total;
    return census;
}

// Tells whether the classes in the mask fall short by at least one unit per head. An empty
// population has no shortage, which also keeps the division from dividing by zero.
bool food_shortage(const FoodCensus& census, std::uint32_t mask, std::uint64_t population) {
    if (population == 0 || population > std::numeric_limits<std::uint32_t>::max()) return false;
    std::uint32_t surplus = 0;  // a signed 32-bit sum, kept wrapping in unsigned form
    for (std::size_t i = 0; i < FOOD_CLASSES; ++i)
        if ((mask >> i) & 1) surplus += static_cast<std::uint32_t>(census.supply[i] - census.demand[i]);
    const auto signed_surplus = static_cast<std::int64_t>(static_cast<std::int32_t>(surplus));
    // The division truncates toward zero, so a small deficit does not count: for 100 animals, -50
    // gives 0 and no shortage, while -150 gives -1 and a shortage.
    return signed_surplus / static_cast<std::int64_t>(population) < 0;
}

}  // namespace vale_sim
