/*
 * Runs the life of plants in steps that the simulation calls by phase. visit_type sends one plant
 * type to tending, maturing, breeding or ageing, while period_step goes over the dead plants of
 * the whole park. The steps meet in the park's registry and in object_vitals, which hold type,
 * death, age and health; a plant without vitals is passed over by the living-plant steps. Random
 * draws come from the one generator in the context, so adding, dropping or reordering a draw
 * changes the results that follow it.
 */
#include "subsystems/plants.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "placement.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"
#include "walk.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;

// The spreading plants overgrow flowers and shrubs with these types.
// What a fire leaves behind; a seedling may take its place.
// Plants of this code spread over their neighbours instead of being tended.
constexpr std::uint16_t SPREADING_CODE = 4;
// A plant of this sensitivity suffers on a people tile.
constexpr std::uint8_t PEOPLE_SENSITIVE = 4;

// Slots of the per-type tallies that plant_health_step fills with the health lost to each cause.
constexpr std::uint8_t TALLY_COLD = 0;
constexpr std::uint8_t TALLY_CLIMATE = 1;
constexpr std::uint8_t TALLY_PEOPLE = 2;

// Plants younger than this never sow.
constexpr std::uint32_t SOWING_AGE = 24;
// A spreading plant starts spreading at this age.
constexpr std::uint32_t SPREADING_AGE = 3;

// A record of a tree, shrub or flower, the only kinds this subsystem tends.
const ObjectRecord* plant_record(const Catalog& catalog, ObjectType type) {
    const ObjectRecord* record = catalog.object_type(type);
    // People objects are refused even when their kind is Plant, so the callers may treat a
    // non-null result as something that grows.
    if (record == nullptr || kind_of(*record) != ObjectKind::Plant || is_people(*record)) return nullptr;
    return record;
}

// A type id given in a 32-bit record field, when it names a record.
std::optional<ObjectType> valid_type(const Catalog& catalog, std::uint32_t id) {
    // The lookup takes the full 32-bit id and comes before the cast, so an id that names no record
    // never turns into a type.
    if (catalog.get(id) == nullptr) return std::nullopt;
    return static_cast<ObjectType>(id);
}

// 0 below, `max` above.
std::uint8_t clamp_health(std::int64_t value, std::uint8_t max) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, max));
}

// The fixed object that covers a cell, when it is in the registry.
std::optional<std::pair<ObjectId, const FixedObject*>> cover_at(const Park& park, Tile tile) {
    const CellSlot& slot = park.cells()[tile.cell_index()];
    if (!slot) return std::nullopt;
    // A slot may name an id that the registry does not hold; that counts as an uncovered cell.
    const FixedObject* object = park.object(slot->id);
    if (object == nullptr) return std::nullopt;
    return std::pair{slot->id, object};
}

// The living plants of a type: ascending ids, then the ids placed since, so
// that seedlings of the walked type are visited too; dead plants and plants
// retyped during the walk are passed over.
template <class Step>
void walk_living_plants(SimContext& ctx, ObjectType type, Step&& step) {
    // The object is looked up again for each id because an earlier step may have removed, killed
    // or retyped it. A step that changes the registry should copy what it needs from the reference
    // first, as the spreading and sowing steps do with the tile.
    walk_ascending(ctx.world.park, type, WalkIds::All, [&](ObjectId id) {
        const FixedObject* object = ctx.world.park.object(id);
        if (object == nullptr || object->object_type != type || object->dead) return;
        step(id, *object);
    });
}

}  // namespace

std::string Plants::fmt() const { return "Plants"; }

std::unique_ptr<Subsystem> Plants::clone_box() const { return std::make_unique<Plants>(*this); }

void Plants::visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) {
    if (type == 0) return;
    const ObjectRecord* record = plant_record(ctx.catalog, type);
    if (record == nullptr) return;
    const vale_formats::PlantPart* plant = record->body.plant_part();
    switch (phase) {
        case VisitPhase::Tend:
            // Spreading plants go to the spreading step in place of the health step, so weather,
            // climate and people do not wear them down here.
            if (record->code == SPREADING_CODE)
                spread_kind4_plants(ctx, type);
            else
                tend_plants(ctx, type);
            break;
        case VisitPhase::Mature:
            if (const auto* tree = record->body.get<ObjectBody::Tree>()) {
                const auto next = valid_type(ctx.catalog, tree->next_stage);
                // A tree whose next stage is its own type has finished growing and is left out.
                if (next && *next != type) mature_plants(ctx, type, *next);
            }
            break;
        case VisitPhase::Breed:
            if (plant != nullptr && plant->brood != 0) {
                if (const auto seedling = valid_type(ctx.catalog, plant->spawn_type)) {
                    // The step count is cut to a cycle of 48 with four steps to a month, giving 0
                    // to 11: step 53 leaves 5 and so month 1.
                    const std::uint32_t month = (ctx.world.park.calendar.step % 48) / 4;
                    seed_plants(ctx, type, *seedling, month);
                }
            }
            break;
        case VisitPhase::Age: age_plants(ctx, type); break;
        default:
            break;
    }
}

void Plants::period_step(SimContext& ctx, PeriodPhase phase) {
    if (phase == PeriodPhase::BeforeArrival) tend_dead_plants(ctx);
}

// Climates 0 to 2 give bit 4, climate 6 gives bit 1 and the rest give bit 2. The result is a
// single bit, which plant_health_step tests against the climate mask both directly and shifted.
std::uint8_t climate_zone_bit(std::uint8_t climate) {
    if (climate <= 2) return 4;
    if (climate == 6) return 1;
    return 2;
}

bool is_full_grown_tree(const Catalog& catalog, ObjectType type) {
    // final_stage maps a type to the end of its chain, so a type that maps to itself is full
    // grown. A type without an entry is not.
    const auto stage = catalog.final_stage.find(type);
    return stage != catalog.final_stage.end() && stage->second == type;
}

void tend_plants(SimContext& ctx, ObjectType type) {
    walk_living_plants(ctx, type, [&](ObjectId id, const FixedObject&) { plant_health_step(ctx, type, id); });
}

// Works out one plant's new health from the health it had before the step, then stores it and
// kills the plant at 0. Trees and smaller plants take separate branches because the same causes
// combine differently for them. Without a plant part the mask is 0, which makes every climate
// unsuited, and the minimum temperature is 0.
void plant_health_step(SimContext& ctx, ObjectType type, ObjectId id) {
    const ObjectRecord* record = plant_record(ctx.catalog, type);
    if (record == nullptr) return;
    Park& park = ctx.world.park;
    const FixedObject* object = park.object(id);
    if (object == nullptr) return;
    auto vitals = ctx.world.object_vitals.find(id);
    if (vitals == ctx.world.object_vitals.end()) return;
    const Tile tile = object->tile;

    const vale_formats::PlantPart* plant = record->body.plant_part();
    const std::int64_t s = record->growth_step;
    const std::uint8_t max = record->max_health;
    const std::int64_t min_temperature = plant != nullptr ? plant->min_temperature : 0;
    const std::uint8_t climate_mask = plant != nullptr ? plant->climate_mask : 0;
    const bool sensitive = plant != nullptr && plant->people_sensitive == PEOPLE_SENSITIVE;
    const std::int64_t temperature = static_cast<std::int32_t>(park.temperature);
    const std::int64_t h = vitals->second.health;

    const std::uint8_t zone = climate_zone_bit(park.climate);
    // A type also suits a zone when its mask has the next higher bit, but only on a low tile.
    // Climate 4 gives zone bit 2; a mask of 4 misses it directly, yet shifted right it becomes 2,
    // so the plant is suited on low ground alone.
    const bool suited =
        (climate_mask & zone) != 0 || (((climate_mask >> 1) & zone) != 0 && park.tiles[tile.cell_index()].low);

    bool people_tile = false;
    if (level_at(park, tile) == TerrainLevel::Land) {
        if (const auto cover = cover_at(park, tile)) {
            const ObjectRecord* covering = ctx.catalog.object_type(cover->second->object_type);
            people_tile = covering != nullptr && covering->category == ObjectCategory::People;
        }
    }

    // The cold loss grows with the shortfall up to 16 degrees.
    auto cold_loss = [&] { return std::min<std::int64_t>(min_temperature - temperature, 16) * s / 16; };

    std::uint32_t cold = 0;
    std::uint32_t climate = 0;
    std::uint32_t people = 0;
    std::uint8_t health = 0;
    if (record->category != ObjectCategory::Tree) {
        // Below a quarter of full health a shrub or flower wastes away whatever the weather, and
        // it gains nothing in this branch. With a maximum of 100 and s of 10, a health of 24 falls
        // to 19.
        if (h < max / 4) {
            health = clamp_health(h - s / 2, max);
        } else if (temperature < min_temperature) {
            // With s of 8 a shortfall of 4 degrees costs 2, and 16 or more cost the full 8. The
            // division rounds down, so a slight frost may cost nothing.
            const std::int64_t loss = cold_loss();
            health = clamp_health(h - loss, max);
            cold = static_cast<std::uint32_t>(loss);
        } else {
            // Growth is added and capped before the losses are taken, so a plant already at its
            // maximum still feels them in full.
            health = clamp_health(std::min<std::int64_t>(h + s, max), max);
            if (people_tile && sensitive) {
                health = clamp_health(health - s / 2, max);
                people = static_cast<std::uint32_t>(s / 2);
            }
            if (!suited) {
                // The loss lies between s and 2 * s, for instance 10 to 20 when s is 10. It is at
                // least as large as the growth just added, so an unsuited plant cannot gain
                // health.
                const std::int64_t loss = ctx.next_random() % (s + 1) + s;
                health = clamp_health(health - loss, max);
                climate = static_cast<std::uint32_t>(loss);
            }
        }
    } else {
        bool crowded = false;
        // Crowding matters only to suited trees, so the search is skipped for the others. It
        // covers the 5 by 5 tiles around the tree, leaves out its own, and stops at the first
        // living full-grown tree.
        if (suited) {
            for (std::int64_t dy = -2; dy <= 2 && !crowded; ++dy) {
                for (std::int64_t dx = -2; dx <= 2 && !crowded; ++dx) {
                    if (dy == 0 && dx == 0) continue;
                    const auto cell = cell_at(std::int64_t{tile.y} + dy, std::int64_t{tile.x} + dx);
                    if (!cell) continue;
                    const auto cover = cover_at(park, *cell);
                    crowded = cover && !cover->second->dead &&
                              is_full_grown_tree(ctx.catalog, cover->second->object_type);
                }
            }
        }
        if (temperature < min_temperature) {
            const std::int64_t loss = cold_loss();
            health = clamp_health(h - loss, max);
            cold = static_cast<std::uint32_t>(loss);
        } else {
            health = clamp_health(std::min<std::int64_t>(h + s, max), max);
        }
        // For trees the people loss comes on top of a cold loss, whereas smaller plants suffer it
        // only when it is warm enough.
        if (people_tile && sensitive) {
            health = clamp_health(health - s / 2, max);
            people = static_cast<std::uint32_t>(s / 2);
        }
        // This case and the unsuited one below exclude each other, so a tree makes at most one
        // random draw in this step.
        if (suited && crowded) {
            const std::int64_t loss = ctx.next_random() % 2 == 0 ? s : 2 * s;
            health = clamp_health(health - loss, max);
        }
        if (!suited) {
            const std::int64_t loss = ctx.next_random() % (s + 1) + s;
            health = clamp_health(health - loss, max);
            climate = static_cast<std::uint32_t>(loss);
        }
    }

    // The tallies take the computed losses, not what the clamp let through: a plant of health 3
    // that loses 10 to cold adds 10. Losses from crowding and from wasting away are not tallied.
    add_to_tally(ctx.world.tallies, ctx.catalog, type, TALLY_COLD, cold);
    add_to_tally(ctx.world.tallies, ctx.catalog, type, TALLY_CLIMATE, climate);
    add_to_tally(ctx.world.tallies, ctx.catalog, type, TALLY_PEOPLE, people);
    vitals->second.health = health;
    // Killing comes last, after the new health is stored, so nothing here uses the object or
    // vitals again once the registry may have changed.
    if (health == 0) kill_object(ctx, id, RemovalCause::Died);
}

void spread_kind4_plants(SimContext& ctx, ObjectType type) {
    walk_living_plants(ctx, type, [&](ObjectId id, const FixedObject& object) {
        const auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end() || vitals->second.age < SPREADING_AGE) return;
        if (ctx.next_random() % 3 != 0) return;
        // One plant in three old enough gets here and makes 0 to 3 tries, each on a tile at most 2
        // away in x and y.
        const std::uint32_t tries = ctx.next_random() % 4;
        const Tile at = object.tile;
        for (std::uint32_t i = 0; i < tries; ++i) {
            const std::int64_t nx = std::int64_t{at.x} - 2 + ctx.next_random() % 5;
            const std::int64_t ny = std::int64_t{at.y} - 2 + ctx.next_random() % 5;
            const auto tile = cell_at(ny, nx);
            if (!tile || level_at(ctx.world.park, *tile) != TerrainLevel::Land) continue;
            const auto cover = cover_at(ctx.world.park, *tile);
            // Spreading replaces existing growth, so a bare tile is no target.
            if (!cover) continue;
            const ObjectType victim_type = cover->second->object_type;
            if (victim_type == BURNT_GROUND_TYPE || victim_type == 0) continue;
            const ObjectRecord* victim = ctx.catalog.object_type(victim_type);
            // Plants that spread themselves are spared; without this test neighbouring patches
            // would keep replacing each other.
            if (victim == nullptr || victim->code == SPREADING_CODE) continue;
            ObjectType overgrowth = 0;
            if (victim->category == ObjectCategory::Flower)
                overgrowth = KUDZU_TYPE;
            else if (victim->category == ObjectCategory::Shrub)
                overgrowth = SHRUB_KUDZU_TYPE;
            else
                continue;
            // The victim goes first so that its cell is free when the new plant is placed.
            remove_object(ctx, cover->first, RemovalCause::Sim);
            place_object(ctx, overgrowth, *tile, Attract::Yes);
        }
    });
}

void mature_plants(SimContext& ctx, ObjectType type, ObjectType next) {
    const ObjectRecord* record = ctx.catalog.object_type(type);
    const ObjectRecord* next_record = ctx.catalog.object_type(next);
    const auto* tree = record != nullptr ? record->body.get<ObjectBody::Tree>() : nullptr;
    if (tree == nullptr || next_record == nullptr) return;
    const std::uint8_t max = record->max_health;
    walk_living_plants(ctx, type, [&](ObjectId id, const FixedObject&) {
        auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end()) return;
        // Health must be above three quarters of the maximum, so above 75 when that is 100. A tree
        // that qualifies still grows up on only one visit in six, which spreads out the growth of
        // trees of one age.
        if (vitals->second.age < tree->mature_age || vitals->second.health <= max - max / 4) return;
        if (ctx.next_random() % 6 != 0) return;
        // The tree keeps its id, tile and age; only its type changes and its health is filled to
        // the new stage's maximum.
        ctx.world.park.set_object_type(id, next);
        vitals->second.health = next_record->max_health;
    });
}

void seed_plants(SimContext& ctx, ObjectType type, ObjectType seedling, std::uint32_t month) {
    const ObjectRecord* record = ctx.catalog.object_type(type);
    const vale_formats::PlantPart* plant = record != nullptr ? record->body.plant_part() : nullptr;
    if (plant == nullptr) return;
    // The bound on month keeps the shift within the 16 lowest bits; a larger month counts as out
    // of season.
    const bool in_season = month < 16 && ((plant->season_mask >> month) & 1) != 0;
    const std::uint8_t max = record->max_health;
    std::int32_t radius = 3;
    if (record->category == ObjectCategory::Tree) radius = 5;
    if (record->category == ObjectCategory::Shrub) radius = 7;
    std::uint32_t counter = 0;
    walk_living_plants(ctx, type, [&](ObjectId id, const FixedObject& object) {
        const bool odd = counter % 2 == 1;
        // Counted before any test can skip a plant, so with alternate set it is every second plant
        // of the walk that is passed over, whatever became of the one before.
        ++counter;
        if (plant->alternate != 0 && odd) return;
        const std::uint16_t r = ctx.next_random();
        // In season seven draws in eight go on to sow, out of season one in 88. The draw is made
        // before age and health are checked, so those do not change how many draws this test uses.
        if (in_season ? r % 8 == 7 : r % 88 != 0) return;
        const auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end()) return;
        if (vitals->second.age < SOWING_AGE || vitals->second.health < max / 4) return;
        // Gives 0 to 2 * brood attempts, 0 to 6 for a brood of 3. Attempts that land on an
        // unsuitable tile are lost, not repeated.
        const std::uint32_t count = ctx.next_random() % (2u * plant->brood + 1);
        const Tile at = object.tile;
        for (std::uint32_t i = 0; i < count; ++i) place_seedling(ctx, at, radius, seedling);
    });
}

void place_seedling(SimContext& ctx, Tile parent, std::int32_t radius, ObjectType seedling) {
    const std::int64_t k = radius;
    // A radius of 3 makes m 7 and the offsets -3 to 3. The lower bound keeps m at 1 or more, so
    // the remainder below cannot divide by zero.
    const std::int64_t m = std::max<std::int64_t>(2 * k, 0) + 1;
    const std::int64_t nx = std::int64_t{parent.x} + ctx.next_random() % m - k;
    const std::int64_t ny = std::int64_t{parent.y} + ctx.next_random() % m - k;
    const auto cell = cell_at(ny, nx);
    if (!cell) return;
    const Tile tile = *cell;
    Park& park = ctx.world.park;

    const ObjectRecord* sown = ctx.catalog.object_type(seedling);
    if (sown == nullptr || (sown->terrain_mask & level_mask(park, tile)) == 0) return;
    if (park.people_facility_at(tile, ctx.catalog)) return;

    if (const auto cover = cover_at(park, tile)) {
        const auto [there_id, there] = *cover;
        if (there->object_type != BURNT_GROUND_TYPE) {
            // Apart from burnt ground, only a dead object may give way; a living one keeps its
            // tile.
            if (there->object_type == 0 || !there->dead) return;
            const ObjectRecord* there_record = ctx.catalog.object_type(there->object_type);
            if (there_record == nullptr) return;
            if (there_record->category == ObjectCategory::Tree) {
                // A dead tree that may still grow on blocks the tile.
                const vale_formats::PlantPart* part = there_record->body.plant_part();
                const bool removable =
                    is_people(*there_record) || part == nullptr || !valid_type(ctx.catalog, part->spawn_type);
                if (!removable) return;
            } else if (there_record->category != ObjectCategory::Shrub &&
                       there_record->category != ObjectCategory::Flower) {
                return;
            }
        }
        // Reached only when every test on the old object has passed, so a refused seedling leaves
        // it standing.
        remove_object(ctx, there_id, RemovalCause::Sim);
    }
    if (sown->max_health >= 2) place_object(ctx, seedling, tile, Attract::Yes);
}

void age_plants(SimContext& ctx, ObjectType type) {
    const ObjectRecord* record = ctx.catalog.object_type(type);
    if (record == nullptr) return;
    walk_living_plants(ctx, type, [&](ObjectId id, const FixedObject&) {
        auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end()) return;
        // The saturating addition keeps a very old plant at the top value; wrapping to 0 would
        // make it young again.
        vitals->second.age = vale_base::sat_add(vitals->second.age, 1u);
        if (vitals->second.age <= record->lifespan) return;
        // Past its lifespan a plant dies on one visit in six, so plants sown together do not die
        // together.
        if (ctx.next_random() % 6 != 0) return;
        vitals->second.health = 0;
        kill_object(ctx, id, RemovalCause::Died);
    });
}

void tend_dead_plants(SimContext& ctx) {
    // The ids are copied first because reviving and removing change the registry, and each one is
    // looked up again before use.
    std::vector<ObjectId> ids;
    ids.reserve(ctx.world.park.objects().size());
    for (const auto& entry : ctx.world.park.objects()) ids.push_back(entry.first);

    for (ObjectId id : ids) {
        Park& park = ctx.world.park;
        const FixedObject* object = park.object(id);
        if (object == nullptr || !object->dead || object->object_type == 0) continue;
        const ObjectType type = object->object_type;
        const ObjectRecord* record = plant_record(ctx.catalog, type);
        if (record == nullptr) continue;
        const std::uint32_t max = record->max_health;
        // Two outcomes out of 6 * max + 1 let the plant sprout, so hardy types return less often:
        // 2 in 301 when max is 50. It starts again at age 0 with half its health.
        if (ctx.next_random() % (6 * max + 1) <= 1) {
            // Sprouting again: the plant rejoins the population where it stands.
            park.revive(id);
            ctx.world.object_vitals[id] = ObjectVitals{0, static_cast<std::uint8_t>(max / 2)};
            continue;
        }
        const auto* tree = record->body.get<ObjectBody::Tree>();
        const bool grows_on = tree != nullptr && valid_type(ctx.catalog, tree->next_stage) && tree->next_stage != type;
        // A dead tree with a further growth stage is not cleared here; the others rot away with
        // one chance in 100 each period.
        if (grows_on) continue;
        if (ctx.next_random() % 100 == 0) remove_object(ctx, id, RemovalCause::Died);
    }
}

}  // namespace vale_sim
