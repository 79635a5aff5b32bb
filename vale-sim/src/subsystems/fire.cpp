// Fire: how it starts on a thing of the park, spreads to its neighbours,
// flickers through its frames and leaves burnt ground.

#include <algorithm>
#include <array>
#include <vector>

#include "placement.hpp"
#include "random_type_walk.hpp"
#include "subsystems/hazards_disasters.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/object_types.hpp"
#include "walk.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectCategory;

// Types that never catch fire, and those that are never picked as a target
// (path pieces may burn when fire spreads onto them, but are no target).
constexpr std::array<ObjectType, 10> FIREPROOF = {ROAD_TYPE, PATH_PIECE_TYPE, BIN_TYPE, FIRE_GUARD_TYPE, FIRE_TYPE, SHRUB_FIRE_TYPE,
                                                  TREE_FIRE_TYPE, BURNT_GROUND_TYPE, OWL_TYPE, DUCK_TYPE};
constexpr std::array<ObjectType, 9> NEVER_TARGETED = {ROAD_TYPE, BIN_TYPE, FIRE_GUARD_TYPE, FIRE_TYPE, SHRUB_FIRE_TYPE,
                                                      TREE_FIRE_TYPE, BURNT_GROUND_TYPE, OWL_TYPE, DUCK_TYPE};

// A guard this close (squared distance) always prevents a fire; up to the
// reach it weighs in by distance.
constexpr std::int64_t GUARD_SURE_DISTANCE2 = 144;
// Squared like the limit above: a guard 48 cells away gives 48 * 48 = 2304 and no longer counts.
constexpr std::int64_t GUARD_REACH_DISTANCE2 = 2304;
// Makes the two ranges meet: at squared distance 144 a guard's share is 144000 / 144 = 1000, the
// certain value, and at 2303 it has fallen to 62.
constexpr std::int64_t GUARD_WEIGHT = 144000;
constexpr std::int64_t GUARD_CERTAIN = 1000;

// Per tick a fire object acts one time in ten; then it burns out one time in 18.
constexpr std::uint32_t FIRE_ACT_ODDS = 10;
constexpr std::uint32_t BURN_OUT_ODDS = 18;
constexpr std::uint32_t DEFAULT_FIRE_FRAMES = 5;
constexpr std::uint8_t FIRE_USE_PHASE = 2;

template <std::size_t N>
bool listed(const std::array<ObjectType, N>& list, ObjectType type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

// Per thousand: how surely the guards around keep the cell from burning.
std::int64_t guard_protection(const Park& park, Tile tile) {
    std::int64_t acc = 0;
    for (ObjectId id : park.ids_of_type(FIRE_GUARD_TYPE)) {
        const FixedObject* guard = park.object(id);
        if (guard == nullptr) continue;
        const std::int64_t dy = std::int64_t{guard->tile.y} - tile.y;
        const std::int64_t dx = std::int64_t{guard->tile.x} - tile.x;
        const std::int64_t d2 = dx * dx + dy * dy;
        // Sets the sum instead of adding to it, so one close guard settles the matter whatever the
        // others gave.
        if (d2 < GUARD_SURE_DISTANCE2) {
            acc = GUARD_CERTAIN;
        } else if (d2 < GUARD_REACH_DISTANCE2) {
            // Shares add up: two guards 15 cells away give 144000 / 225 = 640 each, together 1280.
            // The divisor is at least 144 here, so it cannot be zero.
            acc += GUARD_WEIGHT / d2;
        }
        // The sum may pass 1000 without harm, since ignite_area only compares it with a draw from
        // 0 to 999.
        if (acc >= GUARD_CERTAIN) break;
    }
    return acc;
}

// Trees and shrubs burn as fire types of their own; everything else, a type without a record
// included, becomes plain fire.
ObjectType fire_type_for(const Catalog& catalog, ObjectType burning) {
    const ObjectRecord* record = catalog.object_type(burning);
    if (record == nullptr) return FIRE_TYPE;
    switch (record->category) {
        case ObjectCategory::Tree: return TREE_FIRE_TYPE;
        case ObjectCategory::Shrub: return SHRUB_FIRE_TYPE;
        default: return FIRE_TYPE;
    }
}

std::uint32_t fire_frames(const AnimationDef* def) {
    if (def == nullptr || !def->loop_frames) return DEFAULT_FIRE_FRAMES;
    // Capped at 255 because step_fire_object stores the frame number in eight bits.
    const std::size_t frames = std::min<std::size_t>(vale_formats::frame_count(*def->loop_frames), 255);
    // With a single frame the next number always reaches the count, so the fire stays on frame 0.
    return frames == 0 ? 1 : static_cast<std::uint32_t>(frames);
}

}  // namespace

void remove_creatures_at(SimContext& ctx, Tile tile, RemovalCause cause) {
    Park& park = ctx.world.park;
    const std::span<const ObjectId> on_cell = park.creatures_at(tile);
    // Copied first, because the span views the park's own list for the cell and the removals below
    // may change it.
    const std::vector<ObjectId> ids(on_cell.begin(), on_cell.end());
    for (ObjectId id : ids) {
        const auto removed = park.remove_creature(id);
        if (!removed) continue;
        // The vitals are kept in the world by id, apart from the park, so they have to be dropped
        // here as well.
        ctx.world.object_vitals.erase(id);
        ctx.push(ev::Removed{id, removed->object_type, cause});
    }
}

std::optional<ObjectType> pick_fire_target_type(SimContext& ctx) {
    return random_type_walk(ctx, [&](ObjectType type) {
        const ObjectRecord* record = ctx.catalog.object_type(type);
        // The category test depends on the order of the enumerators: a category placed after
        // People can never be a target.
        return record != nullptr && record->category <= ObjectCategory::People && !listed(NEVER_TARGETED, type) &&
               ctx.world.park.population_of(type) > 0;
    });
}

// Each try picks a type, then one object of that type, and leaves the last word to ignite_area. A
// refused try starts over with a new type, so the disaster is recorded and told only once
// something really burns.
bool start_fire(SimContext& ctx) {
    for (std::uint32_t attempt = 0; attempt < FIRE_START_TRIES; ++attempt) {
        const auto type = pick_fire_target_type(ctx);
        if (!type) continue;
        const std::vector<ObjectId> ids = collect_ids(ctx.world.park.ids_of_type(*type));
        if (ids.empty()) continue;
        const ObjectId id = ids[ctx.next_random() % ids.size()];
        const FixedObject* target = ctx.world.park.object(id);
        if (target == nullptr) continue;
        // A successful ignition removes the target, so the pointer must not be used after this
        // call.
        if (!ignite_area(ctx, target->tile)) continue;
        ctx.world.last_disaster = static_cast<std::uint8_t>(DisasterKind::Fire);
        ctx.push(ev::DisasterStarted{DisasterKind::Fire});
        return true;
    }
    return false;
}

bool ignite_area(SimContext& ctx, Tile tile) {
    Park& park = ctx.world.park;
    const CellSlot slot = park.cells()[tile.cell_index()];
    if (level_at(park, tile) != TerrainLevel::Land || !slot) return false;
    const std::int64_t protection = guard_protection(park, tile);
    // With a protection of 640 the draws 0 to 639 stop the fire, and from 1000 on every draw does.
    // The draw comes before the fireproof test, so swapping the two would shift the random
    // sequence for all that follows.
    if (ctx.next_random() % 1000 < protection) return false;
    const FixedObject* found = park.object(slot->id);
    if (found == nullptr || listed(FIREPROOF, found->object_type)) return false;
    // Copied because remove_object ends the life of the object that the pointer refers to, while
    // its tile and size are still needed below.
    const FixedObject burnt = *found;
    const ObjectType fire = fire_type_for(ctx.catalog, burnt.object_type);
    remove_object(ctx, slot->id, RemovalCause::Fire);
    // A size of zero still covers one cell.
    const std::int32_t side = std::max<std::int32_t>(burnt.size, 1);
    for (std::int32_t c = 0; c < side; ++c) {
        // The footprint reaches from the object's tile towards smaller y and larger x. Size 2 at y
        // 10, x 5 covers (9, 5), (10, 5), (9, 6) and (10, 6), in that order.
        for (std::int32_t r = side - 1; r >= 0; --r) {
            const auto cell = cell_at(burnt.tile.y - r, burnt.tile.x + c);
            if (!cell) continue;
            remove_creatures_at(ctx, *cell, RemovalCause::Fire);
            // Where no fire can be placed, the cell simply stays cleared.
            if (auto id = place_object(ctx, fire, *cell, Attract::No)) {
                park.set_object_use(*id, ObjectUse{FIRE_USE_PHASE, 0, 0});
            }
        }
    }
    return true;
}

// A step may remove the fire it is called for and place new ones, so the walk has to bear changes
// to the list it follows.
void tick_fire(SimContext& ctx, ObjectType fire_type) {
    walk_noting_successor(ctx.world.park, fire_type, [&](ObjectId id) { step_fire_object(ctx, id); });
}

void step_fire_object(SimContext& ctx, ObjectId id) {
    Park& park = ctx.world.park;
    const FixedObject* found = park.object(id);
    if (found == nullptr) return;
    // Copied because burning out removes the object before its tile is used again.
    const FixedObject fire = *found;
    if (ctx.next_random() % FIRE_ACT_ODDS == 0) {
        // Together with the test above, a fire burns out in one of 10 * 18 = 180 ticks on average.
        if (ctx.next_random() % BURN_OUT_ODDS == 0) {
            remove_object(ctx, id, RemovalCause::Sim);
            place_object(ctx, BURNT_GROUND_TYPE, fire.tile, Attract::No);
            return;
        }
        // The first draw moves along x, the second along y.
        const std::int32_t nx = fire.tile.x + static_cast<std::int32_t>(ctx.next_random() % 3) - 1;
        const std::int32_t ny = fire.tile.y + static_cast<std::int32_t>(ctx.next_random() % 3) - 1;
        // Both offsets run from -1 to 1. When both are 0 the fire meets its own cell, which
        // ignite_area refuses because fire types are fireproof; a cell off the map is skipped.
        if (auto spot = cell_at(ny, nx)) ignite_area(ctx, *spot);
    }
    const AnimationDef* def = ctx.catalog.animation(fire.object_type);
    const std::uint32_t frames = fire_frames(def);
    // Looked up again, since ignite_area may have changed the park's objects in the meantime.
    const FixedObject* now = park.object(id);
    if (now == nullptr) return;
    // A fire not yet in use counts as having shown frame 0, so it goes on with 1.
    const std::uint32_t next = now->use.phase == USE_FREE ? 1 : now->use.value + 1u;
    std::uint32_t frame = next;
    // With five frames the numbers run from 0 to 4, and the 5 that follows wraps to 0.
    if (next >= frames) {
        frame = 0;
        // The drawn number is thrown away, but the draw moves the shared random sequence on, so
        // leaving it out would change every later outcome. Only an animation whose llinger is
        // given as 0 goes without it.
        if (def == nullptr || !def->llinger || *def->llinger != 0) ctx.next_random();
    }
    park.set_object_use(id, ObjectUse{FIRE_USE_PHASE, 0, static_cast<std::uint8_t>(frame)});
}

}  // namespace vale_sim
