// Once a period every animal is fed and its health adjusted: weakness,
// crowding, cold and people's structures cost health; predators bite prey,
// rivals fight, and the others search the tiles around them for food.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "placement.hpp"
#include "subsystems/animals.hpp"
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

constexpr std::uint8_t TALLY_COLD = 0;
constexpr std::uint8_t TALLY_PEOPLE = 2;
constexpr std::uint8_t TALLY_BITTEN = 3;
// Here this slot takes the losses of both sides in fight_rival.
constexpr std::uint8_t TALLY_HUNGER = 4;

// Must equal the constant of the same name in the census code, since tile_food_mask sets the bit
// and the search here tests it.
constexpr std::uint32_t HAZARD_FOOD_BIT = 0x4000;
constexpr std::uint32_t INSECT_DIET_BIT = 1u << 15;
constexpr std::uint32_t FISH_DIET_BIT = 1u << 16;
// Species whose food classes make them territorial.
constexpr std::uint32_t RIVAL_CLASSES = 0xA4;
// Compared for equality, so other values of the field, higher ones included, do not make an animal
// shy.
constexpr std::uint8_t PEOPLE_SENSITIVE = 4;

// The search steps through a square in strides that visit its tiles in a
// scattered order.
constexpr std::array<std::uint32_t, 8> NEAR_STRIDES = {7, 11, 17, 27, 37, 47, 53, 57};
// All strides are odd and the squares hold 64 or 256 cells, so a stride shares no factor with the
// area and no cell comes up twice in one search. An even stride would break that.
constexpr std::array<std::uint32_t, 16> FAR_STRIDES = {61, 87, 91, 117, 181, 189, 211, 219,
                                                       7,  11, 17, 27,  37,  47,  53,  57};

// Keeps bits 0 to 15. The insect and hazard bits survive, but the fish bit, bit 16, is cut off and
// so never matches a food class on a tile.
std::uint32_t low_classes(std::uint32_t mask) { return mask & 0xFFFF; }

// The population above which a species loses health to crowding.
std::uint64_t crowding_limit(std::uint32_t food_mask) {
    // The first match wins, so the order matters: a species with both bit 1 and bit 9 gets 100,
    // not 600.
    if (food_mask & (1u << 1)) return 100;
    if (food_mask & (1u << 9)) return 600;
    if (food_mask & (1u << 7)) return 400;
    if (food_mask & ((1u << 2) | (1u << 5))) return 100;
    return 600;
}

// The record of a type an animal may eat or fight: in the catalogue and not a
// people facility.
const ObjectRecord* living_record(const Catalog& catalog, ObjectType type) {
    // Checks the type only, not whether an individual is alive; eat_at tests a fixed object's dead
    // flag itself.
    if (type == 0) return nullptr;
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr || is_people(*record)) return nullptr;
    return record;
}

std::uint32_t food_mask_of(const ObjectRecord& record) {
    const vale_formats::PlantPart* plant = record.body.plant_part();
    return plant != nullptr ? plant->food_mask : 0;
}

std::uint32_t coarse_cell(Tile tile) { return (std::uint32_t{tile.y} / 4) * 32 + tile.x / 4; }

// Takes what the cells around the animal hold, up to `wanted`: its own coarse
// cell, the ones above and below, then left and right. An empty list (before
// the first census) holds nothing.
std::uint32_t take_from_cells(std::vector<std::uint8_t>& cells, Tile tile, std::uint32_t wanted) {
    // Also keeps the indexing below within bounds.
    if (cells.size() < COARSE_CELLS) return 0;
    const std::int64_t c = coarse_cell(tile);
    std::uint32_t taken = 0;
    for (std::int64_t index : {c, c - 32, c + 32, c - 1, c + 1}) {
        if (index < 0 || index >= static_cast<std::int64_t>(COARSE_CELLS)) continue;
        std::uint8_t& cell = cells[static_cast<std::size_t>(index)];
        // The bite never exceeds what is still wanted, so the subtraction cannot wrap. What is
        // taken is gone for the animals that come later, until a new census refills the blocks.
        const std::uint32_t bite = std::min<std::uint32_t>(wanted - taken, cell);
        cell = static_cast<std::uint8_t>(cell - bite);
        taken += bite;
    }
    return taken;
}

// Finds the low edge of a search square and keeps the square on the map. With half 4 and last 120,
// position 50 gives 46, position 2 gives 0 and position 127 gives 120; near an edge the animal is
// therefore off centre.
std::uint32_t corner(std::uint32_t at, std::uint32_t half, std::uint32_t last) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{at} - half, 0, last));
}

}  // namespace

// Lists the tiles of a square in scattered order, each with its column inside the square. The
// callers start at 2, so two cells of the square are left out, and which ones depends on the
// random stride and offset.
std::vector<ForageCandidate> forage_candidates(std::uint32_t offset, std::uint32_t step, std::uint32_t area,
                                               std::uint32_t corner_x, std::uint32_t width, std::uint32_t corner_y,
                                               std::uint32_t first, std::uint32_t end) {
    std::vector<ForageCandidate> candidates;
    if (area == 0 || width == 0) return candidates;
    for (std::uint32_t i = first; i < end; ++i) {
        // With step 7, offset 10 and area 64, i = 2 gives cell 24, which in a square 8 wide is row
        // 3, column 0.
        const std::uint32_t cell = (i * step + offset) % area;
        const std::uint32_t row = cell / width + corner_y;
        const std::uint32_t column = cell % width + corner_x;
        if (const auto tile = cell_at(row, column)) candidates.push_back({*tile, cell % width});
    }
    return candidates;
}

// Feeds on one tile, first on creatures, then on the fixed object. The flag in the result reports
// an inedible fire, and only when the creatures left some of the need unmet; the number is the
// health taken in this call.
std::pair<bool, std::uint32_t> eat_at(SimContext& ctx, std::uint32_t diet, ObjectType own_type, Tile tile,
                                      std::uint32_t wanted) {
    Park& park = ctx.world.park;
    std::uint32_t eaten = 0;
    const std::uint32_t classes = low_classes(diet);
    if (park.creature_counts()[tile.cell_index()] > 0) {
        const auto span = park.creatures_at(tile);
        // Copied because a bite can kill and so change the park's own list while the loop runs.
        const std::vector<ObjectId> here(span.begin(), span.end());
        for (ObjectId id : here) {
            if (eaten >= wanted) break;
            const Creature* creature = park.creature(id);
            if (creature == nullptr || creature->object_type == own_type) continue;
            const ObjectRecord* record = living_record(ctx.catalog, creature->object_type);
            if (record == nullptr || (food_mask_of(*record) & classes) == 0) continue;
            const std::uint32_t bite = std::min<std::uint32_t>(wanted - eaten, creature_health(ctx, id));
            if (bite > 0) {
                take_bite(ctx, id, static_cast<std::int32_t>(bite), TALLY_BITTEN, RemovalCause::Eaten);
                eaten += bite;
            }
        }
    }
    if (eaten < wanted) {
        const CellSlot& slot = park.cells()[tile.cell_index()];
        const FixedObject* object = slot ? park.object(slot->id) : nullptr;
        if (object != nullptr && !object->dead) {
            const ObjectId id = slot->id;
            const ObjectType type = object->object_type;
            const ObjectRecord* record = living_record(ctx.catalog, type);
            // Litter and dumps need a test of their own: their hazard bit is added by
            // tile_food_mask and is not looked up in the record.
            const bool edible = (record != nullptr && (food_mask_of(*record) & classes) != 0) ||
                                ((diet & HAZARD_FOOD_BIT) != 0 && (type == LITTER_TYPE || type == DUMP_TYPE));
            if (edible) {
                const std::uint32_t bite = std::min<std::uint32_t>(wanted - eaten, creature_health(ctx, id));
                if (bite > 0) {
                    take_bite(ctx, id, static_cast<std::int32_t>(bite), TALLY_BITTEN, RemovalCause::Eaten);
                    eaten += bite;
                }
                return {false, eaten};
            }
            return {is_fire(type), eaten};
        }
    }
    return {false, eaten};
}

// Keeps the map's ascending order of types, so the same random number in hunt picks the same
// species. The counts are those of the last census, not live ones.
std::vector<std::pair<ObjectType, std::uint32_t>> prey_types(const Catalog& catalog,
                                                             const std::map<ObjectType, std::uint32_t>& populations,
                                                             std::uint32_t diet, ObjectType own_type) {
    std::vector<std::pair<ObjectType, std::uint32_t>> prey;
    for (const auto& [type, count] : populations) {
        if (count == 0 || type == own_type) continue;
        const ObjectRecord* record = living_record(catalog, type);
        if (record == nullptr || (food_mask_of(*record) & low_classes(diet)) == 0) continue;
        prey.emplace_back(type, count);
    }
    return prey;
}

// Tries the near square, the far square, then fish and insects, each only while the need is unmet.
// It ends by setting or clearing the walking target and passing the total eaten to
// apply_health_effect; only flight from a fire leaves earlier.
void forage(SimContext& ctx, const AnimalProfile& profile, Animals& animals, ObjectId id, Tile tile) {
    const std::uint32_t need = profile.food_need;
    const std::uint32_t diet = profile.diet_mask;
    std::uint32_t eaten = 0;
    std::optional<Tile> destination;

    // The near square: anything edible, and garbage or fire, draws the animal.
    {
        const std::uint32_t cy = corner(tile.y, 4, 120);
        const std::uint32_t cx = corner(tile.x, 4, 120);
        const std::uint32_t stride = NEAR_STRIDES[ctx.next_random() % NEAR_STRIDES.size()];
        const std::uint32_t offset = ctx.next_random() % 64;
        for (const ForageCandidate& at : forage_candidates(offset, stride, 64, cx, 8, cy, 2, 64)) {
            // The hazard bit is let through whatever the diet, because otherwise an animal would
            // not notice a fire it cannot eat.
            if ((tile_food_mask(ctx.catalog, ctx.world.park, at.tile) & (low_classes(diet) | HAZARD_FOOD_BIT)) == 0)
                continue;
            const auto [fire, got] = eat_at(ctx, diet, profile.object_type, at.tile, need - eaten);
            if (fire) {
                // Flee three times as far from the fire beyond its own tile.
                const auto flee = [](std::uint8_t own, std::uint8_t fire_at) {
                    // Equals own + 3 * (own - fire): at row 50 with the fire at row 52 the target
                    // is 200 - 156 = 44, six rows away on the far side, held within the map.
                    return static_cast<std::uint8_t>(
                        std::clamp<std::int64_t>(4 * std::int64_t{own} - 3 * std::int64_t{fire_at}, 0, MAP_SIZE - 1));
                };
                animals.targets[id] = Tile{flee(tile.y, at.tile.y), flee(tile.x, at.tile.x)};
                return;
            }
            eaten += got;
            // Set even when nothing was eaten, so garbage draws animals that cannot feed on it.
            // The last matching tile visited wins.
            destination = at.tile;
            if (eaten >= need) break;
        }
    }

    // The far square: only some columns, only real food, fires ignored.
    if (eaten < need) {
        const std::uint32_t cy = corner(tile.y, 8, 112);
        const std::uint32_t cx = corner(tile.x, 8, 112);
        const std::uint32_t stride = FAR_STRIDES[ctx.next_random() % FAR_STRIDES.size()];
        const std::uint32_t offset = ctx.next_random() % 256;
        for (const ForageCandidate& at : forage_candidates(offset, stride, 256, cx, 16, cy, 2, 256)) {
            // Leaves columns 1, 2, 5, 6, 9, 10, 13 and 14, half of the square.
            if (at.column % 4 != 1 && at.column % 4 != 2) continue;
            if ((tile_food_mask(ctx.catalog, ctx.world.park, at.tile) & low_classes(diet)) == 0) continue;
            const auto [fire, got] = eat_at(ctx, diet, profile.object_type, at.tile, need - eaten);
            // Unlike in the near square, a tile that yields nothing does not become the
            // destination.
            if (fire || got == 0) continue;
            eaten += got;
            destination = at.tile;
            if (eaten >= need) break;
        }
    }

    if ((diet & FISH_DIET_BIT) != 0 && eaten < need) {
        const std::uint32_t taken = take_from_cells(animals.census.fish_cells, tile, need - eaten);
        if (taken > 0) {
            eaten += taken;
            // Fish and insects are eaten from where the animal stands, so its own tile replaces
            // any destination found earlier.
            destination = tile;
        }
    }
    if ((diet & INSECT_DIET_BIT) != 0 && eaten < need) {
        const std::uint32_t taken = take_from_cells(animals.census.insect_cells, tile, need - eaten);
        if (taken > 0) {
            eaten += taken;
            destination = tile;
        }
    }

    if (destination)
        animals.targets[id] = *destination;
    else
        animals.targets.erase(id);
    apply_health_effect(ctx, profile, id, static_cast<std::int32_t>(eaten));
}

namespace {

// The rules of one animal's step, in the order they are tried; each returns
// true when it ends the animal's step.

std::int32_t half_growth(const AnimalProfile& profile) { return static_cast<std::int32_t>(profile.growth_step / 2); }

// An animal below a quarter of its health weakens further and does nothing else.
bool weakness(SimContext& ctx, const AnimalProfile& profile, ObjectId id) {
    // The quarter is rounded down: with a maximum of 50 the limit is 12, so 11 is weak and 12 is
    // not. A weak animal gets no further in step_species, so it neither hunts nor forages.
    if (creature_health(ctx, id) >= profile.max_health / 4) return false;
    change_health(ctx, id, -half_growth(profile), RemovalCause::Died);
    return true;
}

// A species beyond what its food class can crowd in loses animals at random,
// the more the further beyond.
bool crowding(SimContext& ctx, const AnimalProfile& profile, ObjectId id, std::uint64_t population,
              std::uint64_t limit) {
    if (population <= limit) return false;
    const std::uint16_t v = ctx.next_random();
    // The chance equals the excess in percent of the limit: at limit 100 and population 130, draws
    // 0 to 29 of 100 cost health. From twice the limit on, every animal is hit.
    if ((population - limit) * 100 <= limit * (v % 100)) return false;
    change_health(ctx, id, -half_growth(profile), RemovalCause::Died);
    return true;
}

// Below its lowest temperature an animal loses health in proportion to the
// shortfall, up to 16 degrees.
bool cold(SimContext& ctx, const AnimalProfile& profile, ObjectId id) {
    const std::int64_t shortfall =
        std::int64_t{profile.min_temperature} - static_cast<std::int32_t>(ctx.world.park.temperature);
    if (shortfall <= 0) return false;
    // With growth step 40, a shortfall of 4 degrees costs 10 health and one of 16 or more costs
    // 40.
    const auto loss = static_cast<std::int32_t>(std::int64_t{profile.growth_step} * std::min<std::int64_t>(shortfall, 16) / 16);
    add_to_tally(ctx.world.tallies, ctx.catalog, profile.object_type, TALLY_COLD, static_cast<std::uint32_t>(loss));
    change_health(ctx, id, -loss, RemovalCause::Died);
    return true;
}

// A shy animal standing on land among people stuff is harmed; it goes on
// unless that kills it.
bool people_disturb(SimContext& ctx, const AnimalProfile& profile, ObjectId id, Tile tile) {
    if (profile.people_sensitive != PEOPLE_SENSITIVE || level_at(ctx.world.park, tile) != TerrainLevel::Land) return false;
    const CellSlot& slot = ctx.world.park.cells()[tile.cell_index()];
    const ObjectRecord* under = slot ? ctx.catalog.object_type(slot->object_type) : nullptr;
    if (under == nullptr || under->category != ObjectCategory::People) return false;
    const std::int32_t half = half_growth(profile);
    add_to_tally(ctx.world.tallies, ctx.catalog, profile.object_type, TALLY_PEOPLE, static_cast<std::uint32_t>(half));
    // A false result from change_health is taken as death and ends the step; a survivor goes on to
    // hunt, fight or forage.
    return !change_health(ctx, id, -half, RemovalCause::Died);
}

// A predator bites one animal of a prey species drawn by numbers; without
// prey it takes fish or insects from the whole park.
void hunt(SimContext& ctx, const AnimalProfile& profile, Animals& animals,
          std::span<const std::pair<ObjectType, std::uint32_t>> prey, ObjectId id) {
    std::uint32_t total = 0;
    for (const auto& entry : prey) total = vale_base::sat_add(total, entry.second);
    if (total > 0) {
        // Each species gets a share of the draw equal to its count: with counts 30 and 10, picks 0
        // to 29 choose the first and 30 to 39 the second.
        const std::uint32_t pick = ctx.next_random() % total;
        ObjectType chosen = prey.back().first;
        std::uint32_t running = 0;
        for (const auto& [type, count] : prey) {
            running = vale_base::sat_add(running, count);
            if (running > pick) {
                chosen = type;
                break;
            }
        }
        const std::vector<ObjectId> victims = collect_ids(ctx.world.park.ids_of_type(chosen));
        // The counts come from the census while the ids are live, so the chosen species may have
        // died out since. The hunter then falls through to fish or insects.
        if (!victims.empty()) {
            const ObjectId victim = victims[ctx.next_random() % victims.size()];
            const auto bite =
                static_cast<std::int32_t>(std::min<std::uint32_t>(profile.food_need, creature_health(ctx, victim)));
            add_to_tally(ctx.world.tallies, ctx.catalog, chosen, TALLY_BITTEN, static_cast<std::uint32_t>(std::max(bite, 0)));
            change_health(ctx, victim, -bite, RemovalCause::Eaten);
            apply_health_effect(ctx, profile, id, bite);
            return;
        }
    }
    const std::uint32_t wanted = profile.food_need;
    std::uint32_t eaten = 0;
    // Fish come first, and insects serve only when the diet lacks fish or the park's stock is used
    // up. A predator that gets too few fish does not top up with insects in the same step.
    if ((profile.diet_mask & FISH_DIET_BIT) != 0 && animals.census.fish > 0) {
        eaten = std::min(wanted, animals.census.fish);
        animals.census.fish -= eaten;
    } else if ((profile.diet_mask & INSECT_DIET_BIT) != 0) {
        eaten = std::min(wanted, animals.census.insects);
        animals.census.insects -= eaten;
    }
    // Called with 0 as well, so a hunt without success still has its effect on health.
    apply_health_effect(ctx, profile, id, static_cast<std::int32_t>(eaten));
}

// An animal that shares its tile with the first animal of a rival food class
// fights it: both lose the same health, never the rival's last point.
bool fight_rival(SimContext& ctx, const AnimalProfile& profile, ObjectId id, Tile tile) {
    // Only an animal of class 2, 5 or 7 starts a fight, but the rival is then matched on any
    // shared class. Its own species is not excluded, only the animal itself.
    if ((profile.food_mask & RIVAL_CLASSES) == 0 || ctx.world.park.creature_counts()[tile.cell_index()] == 0) return false;
    const auto span = ctx.world.park.creatures_at(tile);
    const std::vector<ObjectId> here(span.begin(), span.end());
    std::optional<std::pair<ObjectId, ObjectType>> rival;
    for (ObjectId other : here) {
        if (other == id) continue;
        const Creature* them = ctx.world.park.creature(other);
        if (them == nullptr) continue;
        const ObjectRecord* record = living_record(ctx.catalog, them->object_type);
        if (record == nullptr || (food_mask_of(*record) & profile.food_mask) == 0) continue;
        rival = std::pair{other, them->object_type};
        // Only the first match is considered; if it has no health to spare, the animal does not
        // look for another and goes on to forage.
        break;
    }
    if (!rival) return false;
    const std::uint16_t v = ctx.next_random();
    // A rival without health to spare is not hit.
    const std::int64_t bound = std::int64_t{creature_health(ctx, rival->first)} - 1;
    // With growth step 10 the blow is 10 to 20, cut to the rival's health less one: a rival with 6
    // loses 5, and one with 1 gives 0 and no fight.
    const std::int64_t damage =
        std::min<std::int64_t>(std::int64_t{profile.growth_step} + v % (std::int64_t{profile.growth_step} + 1), bound);
    if (damage <= 0) return false;
    const auto dmg = static_cast<std::int32_t>(damage);
    add_to_tally(ctx.world.tallies, ctx.catalog, rival->second, TALLY_HUNGER, static_cast<std::uint32_t>(dmg));
    change_health(ctx, rival->first, -dmg, RemovalCause::Died);
    add_to_tally(ctx.world.tallies, ctx.catalog, profile.object_type, TALLY_HUNGER, static_cast<std::uint32_t>(dmg));
    // The cap was set by the rival's health alone, so the animal that started the fight can die of
    // it.
    change_health(ctx, id, -dmg, RemovalCause::Died);
    return true;
}

}  // namespace

// Runs the period's step for each living animal of one species. Harm is tried before food, and the
// first rule that returns true ends the animal's step. Predators hunt and never reach the rival
// and forage rules, so they get no walking target here.
void step_species(SimContext& ctx, const AnimalProfile& profile, Animals& animals) {
    const ObjectType own = profile.object_type;
    // The latest recorded sample, read once, so deaths during the walk do not ease the crowding
    // for animals that come later.
    const std::uint64_t population = latest_history_sample(ctx.world.histories, ctx.catalog, own);
    std::vector<std::pair<ObjectType, std::uint32_t>> prey;
    if (profile.predator) prey = prey_types(ctx.catalog, animals.census.populations, profile.diet_mask, own);
    const std::uint64_t limit = crowding_limit(profile.food_mask);

    walk_snapshot(ctx.world.park, own, WalkIds::Living, [&](ObjectId id) {
        const Creature* creature = ctx.world.park.creature(id);
        // An id can outlive its animal, as an earlier animal's fight in this same walk may have
        // killed it.
        if (creature == nullptr) return;
        const Tile tile = creature->tile;
        if (weakness(ctx, profile, id)) return;
        if (crowding(ctx, profile, id, population, limit)) return;
        if (cold(ctx, profile, id)) return;
        if (people_disturb(ctx, profile, id, tile)) return;
        if (profile.predator) {
            hunt(ctx, profile, animals, prey, id);
            return;
        }
        if (fight_rival(ctx, profile, id, tile)) return;
        forage(ctx, profile, animals, id, tile);
    });
}

}  // namespace vale_sim
