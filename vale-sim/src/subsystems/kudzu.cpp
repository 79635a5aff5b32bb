// Kudzu: a creeper that overgrows one shrub or flower of the park.

#include <vector>

#include "placement.hpp"
#include "random_type_walk.hpp"
#include "subsystems/hazards_disasters.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/object_types.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectCategory;

// Plants of this code resist the creeper.
constexpr std::uint16_t KUDZU_PROOF_CODE = 4;

}  // namespace

// Roads and burnt ground are shut out by type, whichever category the catalogue files them under,
// and a type needs at least one member in the park.
std::optional<ObjectType> pick_kudzu_target_type(SimContext& ctx) {
    return random_type_walk(ctx, [&](ObjectType type) {
        const ObjectRecord* record = ctx.catalog.object_type(type);
        return record != nullptr &&
               (record->category == ObjectCategory::Shrub || record->category == ObjectCategory::Flower) &&
               type != ROAD_TYPE && type != BURNT_GROUND_TYPE && record->code != KUDZU_PROOF_CODE &&
               ctx.world.park.population_of(type) > 0;
    });
}

// Unlike fire there is a single try: one type and one plant of it, and a failure on the way ends
// the start without an event.
bool start_kudzu(SimContext& ctx) {
    const auto type = pick_kudzu_target_type(ctx);
    if (!type) return false;
    Park& park = ctx.world.park;
    const std::vector<ObjectId> ids = collect_ids(park.ids_of_type(*type));
    if (ids.empty()) return false;
    const ObjectId id = ids[ctx.next_random() % ids.size()];
    const FixedObject* found = park.object(id);
    if (found == nullptr) return false;
    // Copied, because the plant is gone by the time the creeper is placed on its tile.
    const Tile tile = found->tile;
    // On water the creeper takes no hold, yet the outbreak is still told.
    if (level_at(park, tile) == TerrainLevel::Land) {
        const ObjectRecord* record = ctx.catalog.object_type(found->object_type);
        // Settled before the removal, since it reads the type through the pointer that the removal
        // makes invalid.
        const bool shrub = record != nullptr && record->category == ObjectCategory::Shrub;
        remove_object(ctx, id, RemovalCause::Sim);
        place_object(ctx, shrub ? SHRUB_KUDZU_TYPE : KUDZU_TYPE, tile, Attract::Yes);
    }
    // Reached for a plant on water as well, so news_letter can report an outbreak that changed
    // nothing.
    ctx.world.last_disaster = static_cast<std::uint8_t>(DisasterKind::Kudzu);
    ctx.push(ev::DisasterStarted{DisasterKind::Kudzu});
    return true;
}

}  // namespace vale_sim
