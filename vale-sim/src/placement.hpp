#pragma once
// Everything that puts things into the park or takes them out with
// consequences: the player's placement with its price and refusals, the
// subsystems' placements and removals, the path shapes that follow every
// footprint change, and the arrivals that a placed thing attracts.

#include <cstdint>
#include <optional>
#include <span>

#include "vale_sim/object_types.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

inline constexpr std::uint16_t PATH_CODE = 1;
// A facility of this code digs water one level deeper instead of standing.
inline constexpr std::uint16_t DIGGER_CODE = 7;
// Wildlife of this code faces only up or left.
inline constexpr std::uint16_t WILDLIFE_CODE = 11;
inline constexpr std::uint8_t VISITOR_COLOUR_SETS = 108;
// Refusals in a row under equal conditions from which the advisor hints at terrain.
inline constexpr std::uint32_t HINT_STREAK = 3;

TerrainLevel level_at(const Park& park, Tile tile);
// 1, 2 or 4 for land, shallow or deep water.
std::uint8_t level_mask(const Park& park, Tile tile);

// Command Place: the player buys a type for a tile. Every refusal is a
// `Refused` event; a free item is used up even when the placement is then
// refused.
void place(SimContext& ctx, ObjectType type, Tile tile);

// Whether a new object may draw another of its type into the park.
enum class Attract : std::uint8_t { Yes, No };

// A fixed object for the subsystems: free of charge, on a free footprint in
// the map, whatever the terrain. None when it does not fit.
std::optional<ObjectId> place_object(SimContext& ctx, ObjectType type, Tile tile, Attract attract);
// A standing creature; the caller chooses a suitable cell. None for a type
// that is neither the visitor (0) nor an animal of the catalogue.
std::optional<ObjectId> spawn_creature(SimContext& ctx, ObjectType type, Tile tile, Attract attract);
// Which way a new creature of this type looks, from one draw of the park's
// random sequence; the visitor (0) may face any way.
Facing draw_facing(World& world, const Catalog& catalog, ObjectType type);
// Fixed objects only; nothing for a creature or an id not in the park.
void remove_object(SimContext& ctx, ObjectId id, RemovalCause cause);
// A plant with a look of its own dies standing; anything else leaves the park.
void kill_object(SimContext& ctx, ObjectId id, RemovalCause cause);

// Redraws the shape of every path on the given tiles and their neighbours.
void refresh_tiles(SimContext& ctx, std::span<const Tile> tiles);
// Which neighbours a path on the cell connects to: other paths and the
// objects whose visitors enter from this cell.
std::uint8_t path_shape(const Park& park, const Catalog& catalog, Tile tile);

bool footprint_on_forbidden_terrain(const Park& park, const Catalog& catalog, std::span<const Tile> tiles,
                                    ObjectType type);
RefusalConditions refusal_conditions(const Park& park, const Catalog& catalog, Tile tile);

// Remembers the species (or the visitors) that a new thing of this type
// attracts, when the park has none of them yet.
void queue_arrival(SimContext& ctx, ObjectType type);
// Brings the newest awaited arrival into the park, once a period: a
// subsystem may take it, else it appears on a random cell that suits it.
void place_arrival(SimContext& ctx, SubsystemList& subsystems);

}  // namespace vale_sim
