// Breeding in season and death of old age.

#include <cstdint>
#include <optional>
#include <vector>

#include "placement.hpp"
#include "subsystems/animals.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"
#include "walk.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;

// Animals younger than this (in periods) do not breed.
constexpr std::uint32_t BREEDING_AGE = 24;

// Which form of the young suits the tile: the species' own young, or the
// second form that the young's record names.
const ObjectRecord* young_for_tile(SimContext& ctx, const ObjectRecord& young, Tile tile) {
    const std::uint8_t bit = level_mask(ctx.world.park, tile);
    const bool facility = ctx.world.park.people_facility_at(tile, ctx.catalog);
    const bool first_fits = (young.terrain_mask & bit) != 0 && !facility;
    const vale_formats::PlantPart* part = young.body.plant_part();
    // A record without a plant part names no second form, so the young itself is the only choice.
    if (part == nullptr) return first_fits ? &young : nullptr;

    const ObjectRecord* second = ctx.catalog.get(part->spawn_type);
    // The second form must be a catalogued type other than the young itself, or the coin toss
    // below would choose between two equal records.
    const bool second_fits = second != nullptr && second->id != 0 && second->id != young.id &&
                             ctx.catalog.object_type(second->id) != nullptr && (second->terrain_mask & bit) != 0 &&
                             !facility;
    // A number is drawn only when both forms fit; an extra draw here would shift the later results
    // taken from the shared random state.
    if (first_fits && second_fits) return ctx.next_random() % 2 == 0 ? &young : second;
    if (first_fits) return &young;
    if (second_fits) return second;
    return nullptr;
}

}  // namespace

void age_species(SimContext& ctx, const AnimalProfile& profile) {
    walk_snapshot(ctx.world.park, profile.object_type, WalkIds::Living, [&](ObjectId id) {
        auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end()) return;
        vitals->second.age = vale_base::sat_add(vitals->second.age, 1u);
        // With a lifespan of 100, the first chance of death comes at age 101; from then on each
        // call kills about one in three.
        if (vitals->second.age <= profile.lifespan) return;
        if (ctx.next_random() % 3 == 0) kill_object(ctx, id, RemovalCause::Died);
    });
}

void breed_species(SimContext& ctx, const AnimalProfile& profile, const FoodCensus& census) {
    const ObjectRecord* young = ctx.catalog.get(profile.spawn_type);
    if (young == nullptr || profile.brood == 0) return;

    // Four calendar steps make a month and 48 a year: step 53 gives 5 / 4 = month 1, tested as bit
    // 1 of the season mask.
    const std::uint32_t month = (ctx.world.park.calendar.step % 48) / 4;
    const bool in_season = ((profile.season_mask >> month) & 1) != 0;
    const std::uint64_t pop = ctx.world.park.population_of(profile.object_type);
    // Judged once before the walk, so births during it do not change the answer for later parents.
    const bool shortage = food_shortage(census, profile.diet_mask, pop);
    const std::int64_t radius = profile.predator ? 64 : profile.category == vale_formats::ObjectCategory::Bird ? 32 : 1;
    // A parent needs more than three quarters of full health: with a maximum of 100 the threshold
    // is 75, and 76 is enough.
    const std::uint32_t threshold = profile.max_health - profile.max_health / 4;

    // Young born during the walk are visited too; they are too young to breed
    // but still take their place in the alternation.
    bool skip_next = false;
    walk_ascending(ctx.world.park, profile.object_type, WalkIds::Living, [&](ObjectId id) {
        const Creature* parent = ctx.world.park.creature(id);
        if (parent == nullptr) return;
        const bool skipped = profile.alternate != 0 && skip_next;
        skip_next = !skip_next;
        if (skipped) return;

        // Drawn before age and health are checked, so each animal not skipped uses up this number
        // even if it cannot breed.
        const std::uint16_t v = ctx.next_random();
        // Seven chances in eight in season, about one in 88 outside it.
        const bool may = in_season ? v % 8 != 7 : v % 88 == 0;
        const auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end() || !may || vitals->second.age < BREEDING_AGE ||
            vitals->second.health <= threshold)
            return;

        std::uint32_t litter = ctx.next_random() % (std::uint32_t{profile.brood} + 1);
        // The halving rounds up, so a litter of 5 becomes 3 and a single young is kept.
        if (shortage && ctx.next_random() % 2 == 0) litter = litter / 2 + litter % 2;
        const std::int64_t y = parent->tile.y;
        const std::int64_t x = parent->tile.x;
        const std::int64_t span = 2 * radius + 1;
        for (std::uint32_t i = 0; i < litter; ++i) {
            // Offsets run from -radius to +radius: radius 1 around column 10 gives 9 to 11. A
            // place that fails any check below is lost, not drawn again.
            const std::int64_t nx = x - radius + ctx.next_random() % span;
            const std::int64_t ny = y - radius + ctx.next_random() % span;
            const auto tile = cell_at(ny, nx);
            if (!tile) continue;
            const ObjectRecord* chosen = young_for_tile(ctx, *young, *tile);
            if (chosen == nullptr || chosen->max_health < 2) continue;
            const std::optional<ObjectId> born = spawn_creature(ctx, chosen->id, *tile, Attract::Yes);
            if (!born) continue;
            // The newborn loses between nothing and half of its maximum health, so with a maximum
            // of 100 the loss is 0 to 50.
            const std::int32_t weakness = ctx.next_random() % (chosen->max_health / 2 + 1);
            change_health(ctx, *born, -weakness, RemovalCause::Died);
        }
    });
}

}  // namespace vale_sim
