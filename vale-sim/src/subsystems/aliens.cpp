// The aliens: an invasion that sets down its objects in one of the
// catalogue's layouts, sweeping away whatever stood there.

#include "placement.hpp"
#include "subsystems/hazards_disasters.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_sim {

bool start_aliens(SimContext& ctx, std::uint32_t layout) {
    Park& park = ctx.world.park;
    if (park.first_of_type(ALIEN_TYPE)) return false;
    if (layout >= ctx.catalog.alien_layouts.size() || ctx.catalog.alien_layouts[layout].empty()) return false;
    for (Tile tile : ctx.catalog.alien_layouts[layout]) {
        if (const CellSlot slot = park.cells()[tile.cell_index()]) remove_object(ctx, slot->id, RemovalCause::Disaster);
        place_object(ctx, ALIEN_TYPE, tile, Attract::No);
        if (level_at(park, tile) == TerrainLevel::Land) {
            remove_creatures_at(ctx, tile, RemovalCause::Disaster);
        }
    }
    ctx.world.last_disaster = static_cast<std::uint8_t>(DisasterKind::Aliens);
    ctx.push(ev::DisasterStarted{DisasterKind::Aliens});
    return true;
}

}  // namespace vale_sim
