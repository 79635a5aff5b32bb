// The garbage dump: a large heap that lands on a stretch of land, clears what
// stood there and lets loose a swarm of creatures; it grows once a period.

#include <algorithm>
#include <limits>
#include <vector>

#include "placement.hpp"
#include "subsystems/hazards_disasters.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;

// The swarm comes out around this point of the site, relative to its top-left.
constexpr std::int32_t SWARM_CENTRE_DX = 6;
constexpr std::int32_t SWARM_CENTRE_DY = 10;
constexpr std::uint32_t SWARM_SPREAD = 12;
constexpr std::uint32_t SWARM_MIN = 20;
constexpr std::uint32_t SWARM_EXTRA = 20;

std::uint32_t dump_side(const Catalog& catalog) {
    const ObjectRecord* record = catalog.object_type(DUMP_TYPE);
    if (record == nullptr) return 1;
    const auto* people = record->body.get<ObjectBody::People>();
    if (people == nullptr) return 1;
    return std::max<std::uint32_t>(people->people_bytes[0], 1);
}

// The cells of the s × s site, row by row, each row from left to right; none
// when it does not lie wholly in the map.
std::optional<std::vector<Tile>> site_cells(std::uint32_t top, std::uint32_t left, std::uint32_t side) {
    if (top + side > MAP_SIZE || left + side > MAP_SIZE) return std::nullopt;
    std::vector<Tile> cells;
    cells.reserve(side * side);
    for (std::uint32_t y = top; y < top + side; ++y) {
        for (std::uint32_t x = left; x < left + side; ++x) {
            cells.push_back(Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)});
        }
    }
    return cells;
}

bool site_usable(const SimContext& ctx, const std::vector<Tile>& cells) {
    const Park& park = ctx.world.park;
    return std::all_of(cells.begin(), cells.end(), [&](Tile cell) {
        return level_at(park, cell) == TerrainLevel::Land && !park.people_facility_at(cell, ctx.catalog);
    });
}

// Whether the dump will stand once the site is cleared: clearing frees every
// cell whose cover the registry knows, and the dump needs a fresh id.
bool dump_fits_after_clearing(const Park& park, const std::vector<Tile>& cells) {
    if (park.next_id() == std::numeric_limits<ObjectId>::max()) return false;
    return std::all_of(cells.begin(), cells.end(), [&](Tile cell) {
        const CellSlot& slot = park.cells()[cell.cell_index()];
        return !slot || park.object(slot->id) != nullptr;
    });
}

void release_swarm(SimContext& ctx, std::uint32_t top, std::uint32_t left) {
    Park& park = ctx.world.park;
    const std::uint32_t count = ctx.next_random() % SWARM_EXTRA + SWARM_MIN;
    for (std::uint32_t n = 0; n < count; ++n) {
        bool placed = false;
        for (std::uint32_t attempt = 0; attempt < DUMP_SWARM_TRIES && !placed; ++attempt) {
            const std::int32_t a = ctx.next_random() % SWARM_SPREAD;
            const std::int32_t b = ctx.next_random() % SWARM_SPREAD;
            const auto x = static_cast<std::uint8_t>(
                std::clamp<std::int32_t>(static_cast<std::int32_t>(left) + SWARM_CENTRE_DX - a, 0, MAP_SIZE - 1));
            const auto y = static_cast<std::uint8_t>(
                std::clamp<std::int32_t>(static_cast<std::int32_t>(top) + SWARM_CENTRE_DY - b, 0, MAP_SIZE - 1));
            const Tile tile{y, x};
            if (level_at(park, tile) != TerrainLevel::Land || park.people_facility_at(tile, ctx.catalog)) continue;
            spawn_creature(ctx, DUMP_SWARM_TYPE, tile, Attract::Yes);
            placed = true;
        }
        if (!placed) return;
    }
}

}  // namespace

bool start_dump(SimContext& ctx) {
    const std::uint32_t side = dump_side(ctx.catalog);
    const std::uint32_t range = side > MAP_SIZE + 1 ? 1 : MAP_SIZE + 1 - side;
    Park& park = ctx.world.park;
    for (std::uint32_t attempt = 0; attempt < DUMP_SITE_ATTEMPTS; ++attempt) {
        std::uint32_t left = 0;
        std::uint32_t top = 0;
        if (range != 0) {
            left = ctx.next_random() % range;
            top = ctx.next_random() % range;
        }
        const auto cells = site_cells(top, left, side);
        if (!cells || !site_usable(ctx, *cells)) continue;
        // Checked before anything is cleared, so that a dump that cannot stand
        // takes nothing of the park with it.
        if (!dump_fits_after_clearing(park, *cells)) return false;
        for (Tile cell : *cells) {
            if (const CellSlot slot = park.cells()[cell.cell_index()]) remove_object(ctx, slot->id, RemovalCause::Disaster);
        }
        const auto anchor = cell_at(std::int64_t{top} + side - 1, left);
        if (!anchor || !place_object(ctx, DUMP_TYPE, *anchor, Attract::No)) return false;
        for (Tile cell : *cells) remove_creatures_at(ctx, cell, RemovalCause::Disaster);
        release_swarm(ctx, top, left);
        ctx.world.last_disaster = static_cast<std::uint8_t>(DisasterKind::GarbageDump);
        ctx.push(ev::DisasterStarted{DisasterKind::GarbageDump});
        return true;
    }
    return false;
}

void grow_dump_level(SimContext& ctx) {
    const ObjectRecord* record = ctx.catalog.object_type(DUMP_TYPE);
    if (record == nullptr) return;
    for (ObjectId id : collect_ids(ctx.world.park.ids_of_type(DUMP_TYPE))) {
        auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end()) continue;
        const std::uint32_t grown = std::min<std::uint32_t>(vitals->second.health + record->growth_step, 255u);
        vitals->second.health = static_cast<std::uint8_t>(std::min<std::uint32_t>(grown, record->max_health));
    }
}

}  // namespace vale_sim
