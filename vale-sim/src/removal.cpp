/*
 * Carries out the player's removals and the changes of water level. The bulldozer ends either in
 * remove_object or in change_terrain, while the net takes a creature out directly. change_terrain
 * works off a queue: it sets a cell, corrects the shores around it, clears what cannot stay and
 * queues neighbours that would break the depth rule. Each step reports through events on the
 * context.
 */
#include "removal.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "placement.hpp"
#include "terrain.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"

namespace vale_sim {

namespace {

// Objects of these codes are part of the park's fabric and withstand the bulldozer.
constexpr std::uint16_t PROTECTED_CODES[] = {2, 3};

// Land gives 1, shallow 2 and deep 4, the same bits that a record's terrain mask uses.
std::uint8_t level_bit(TerrainLevel level) { return static_cast<std::uint8_t>(1u << static_cast<std::uint8_t>(level)); }

// The cause travels with each request, because the first change keeps the caller's cause while the
// repairs it sets off carry their own.
struct TerrainRequest {
    TerrainLevel level;
    Tile tile;
    RemovalCause cause;
};

// The shore bit that a neighbour keeps towards a cell that is now `level`.
void update_neighbour_shore(TileTerrain& neighbour, TerrainLevel level, std::uint8_t bit) {
    // The bit is set exactly when the neighbour is deeper than the changed cell. A deep neighbour
    // gets it beside shallow water, a shallow one loses it once the cell is shallow or deep, and a
    // land neighbour ends up without it.
    const bool less_water = (neighbour.level == TerrainLevel::Shallow && level == TerrainLevel::Land) ||
                            (neighbour.level == TerrainLevel::Deep && level != TerrainLevel::Deep);
    neighbour.shore = static_cast<std::uint8_t>(less_water ? neighbour.shore | bit : neighbour.shore & ~bit);
}

// What can no longer stand on the changed cell leaves the park.
void clear_cell(SimContext& ctx, Tile tile, TerrainLevel level) {
    Park& park = ctx.world.park;
    if (const auto cover = park.cells()[tile.cell_index()]) {
        const ObjectRecord* record = ctx.catalog.object_type(cover->object_type);
        // An object whose type has no catalog record cannot prove that it fits, so it goes as
        // well.
        if (record == nullptr || (record->terrain_mask & level_bit(level)) == 0) {
            remove_object(ctx, cover->id, RemovalCause::Terrain);
        }
    }
    const auto here = park.creatures_at(tile);
    // The ids are copied first, because the loop removes creatures from the very park that listed
    // them.
    const std::vector<ObjectId> ids(here.begin(), here.end());
    for (const ObjectId id : ids) {
        const Creature* creature = park.creature(id);
        if (creature == nullptr) continue;
        bool stays = false;
        // Visitors are judged by level alone, without a catalog lookup: they stay on land and
        // leave any water.
        if (creature->object_type == VISITOR_TYPE) {
            stays = level == TerrainLevel::Land;
        } else if (const ObjectRecord* record = ctx.catalog.object_type(creature->object_type)) {
            stays = (record->terrain_mask & level_bit(level)) != 0;
        }
        if (stays) continue;
        const auto removed = park.remove_creature(id);
        // The vitals are kept outside the park, so they must be erased along with the creature or
        // they would outlive it.
        ctx.world.object_vitals.erase(id);
        ctx.push(ev::Removed{id, removed->object_type, RemovalCause::Terrain});
    }
}

}  // namespace

void bulldoze(SimContext& ctx, Tile tile, std::optional<ObjectId> target) {
    Park& park = ctx.world.park;
    if (!ctx.world.running) {
        ctx.push(ev::Refused{std::nullopt, RefusalReason::NotAllowed});
        return;
    }
    // A target that is no fixed object falls back to the tile.
    std::optional<ObjectId> victim;
    // A valid target wins even when it does not stand on the given tile.
    if (target && park.object(*target) != nullptr) {
        victim = target;
    } else if (in_map(tile.y, tile.x)) {
        if (const auto cover = park.cells()[tile.cell_index()]; cover && park.object(cover->id) != nullptr) victim = cover->id;
    }
    if (victim) {
        const ObjectType type = park.object(*victim)->object_type;
        const ObjectRecord* record = ctx.catalog.object_type(type);
        // The refusal returns at once, so the water under a protected object is not filled either.
        // A type without a record counts as unprotected.
        if (record != nullptr && std::ranges::find(PROTECTED_CODES, record->code) != std::end(PROTECTED_CODES)) {
            ctx.push(ev::Refused{type, RefusalReason::NotRemovable});
            return;
        }
        remove_object(ctx, *victim, RemovalCause::Bulldozer);
        return;
    }
    // Each command fills one level, so deep water takes two to become land. Bare land is left
    // alone without an event.
    switch (level_at(park, tile)) {
        case TerrainLevel::Land: break;
        case TerrainLevel::Shallow: change_terrain(ctx, tile, TerrainLevel::Land, RemovalCause::Bulldozer); break;
        case TerrainLevel::Deep: change_terrain(ctx, tile, TerrainLevel::Shallow, RemovalCause::Bulldozer); break;
    }
}

void net_creature(SimContext& ctx, ObjectId id) {
    Park& park = ctx.world.park;
    if (!ctx.world.running) return;
    const Creature* creature = park.creature(id);
    if (creature == nullptr || creature->object_type == VISITOR_TYPE) return;
    const ObjectRecord* record = ctx.catalog.object_type(creature->object_type);
    // Categories up to 3 are not animals, the same boundary that climate_grade uses.
    if (record == nullptr || static_cast<std::uint8_t>(record->category) <= 3) return;
    const auto removed = park.remove_creature(id);
    ctx.world.object_vitals.erase(id);
    // The type comes from the returned creature, since the earlier pointer must not be used once
    // the creature has been removed.
    ctx.push(ev::Removed{id, removed->object_type, RemovalCause::Net});
}

void change_terrain(SimContext& ctx, Tile tile, TerrainLevel level, RemovalCause cause) {
    static constexpr std::array<std::array<std::int64_t, 2>, 4> MAP_NEIGHBOURS = {{{-1, 0}, {0, 1}, {1, 0}, {0, -1}}};
    auto& tiles = ctx.world.park.tiles;
    std::deque<TerrainRequest> queue{{level, tile, cause}};
    while (!queue.empty()) {
        const TerrainRequest request = queue.front();
        queue.pop_front();
        const std::uint32_t index = request.tile.cell_index();
        TileTerrain& cell = tiles[index];
        // A cell already at the wanted level is dropped without an event, which also absorbs a
        // cell queued more than once.
        if (cell.level == request.level) continue;

        cell.level = request.level;
        // The mark is set with water and not taken back when the cell is filled to land again.
        if (request.level != TerrainLevel::Land) cell.low = true;
        // The shape is computed from the tiles, so the new level has to be stored before this
        // call.
        cell.shore = terrain_shape_at(tiles, index);
        // The side neighbours go by cell index, so rows wrap into each other.
        if (request.tile.y > 0) update_neighbour_shore(tiles[index - MAP_SIZE], request.level, 4);
        // Each neighbour gets the bit of its side that faces the cell: 4 for the one above, 8 to
        // the right, 1 below and 2 to the left.
        if (index < CELL_COUNT - 1) update_neighbour_shore(tiles[index + 1], request.level, 8);
        if (request.tile.y < MAP_SIZE - 1) update_neighbour_shore(tiles[index + MAP_SIZE], request.level, 1);
        if (index > 0) update_neighbour_shore(tiles[index - 1], request.level, 2);

        // The change is told before the removals it causes, so listeners see the reason first.
        ctx.push(ev::TerrainChanged{request.tile, request.level, request.cause});
        clear_cell(ctx, request.tile, request.level);

        // Deep water never borders land: the cells between turn shallow.
        for (const auto [dy, dx] : MAP_NEIGHBOURS) {
            const auto cell = cell_at(std::int64_t{request.tile.y} + dy, std::int64_t{request.tile.x} + dx);
            if (!cell) continue;
            const TerrainLevel near = tiles[cell->cell_index()].level;
            // Only land and deep requests queue anything. The repairs ask for shallow, so they set
            // off no further ones and the queue runs dry.
            if ((request.level == TerrainLevel::Land && near == TerrainLevel::Deep) ||
                (request.level == TerrainLevel::Deep && near == TerrainLevel::Land)) {
                queue.push_back({TerrainLevel::Shallow, *cell, RemovalCause::Terrain});
            }
        }
    }
}

}  // namespace vale_sim
