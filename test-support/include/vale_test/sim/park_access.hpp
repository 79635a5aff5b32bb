#pragma once
// The park's registry opened for tests that must break an invariant on purpose
// (a cell held by a stranger, a creature listed twice, a population beyond
// what a real park reaches) to see how the operations and the readers cope.
// Nothing but tests may use it.

#include <cstdint>
#include <span>
#include <vector>

#include "vale_sim/park.hpp"

namespace vale_sim {

struct ParkTestAccess {
    static CellSlot& cell(Park& park, Tile tile) { return park.registry_.cells[tile.cell_index()]; }
    // A tile of the map.
    static std::vector<ObjectId>& tile_list(Park& park, Tile tile) { return park.registry_.tile_lists[tile.cell_index()]; }
    static void unlink_creature_tile(Park& park, ObjectId id, Tile tile) { park.unlink_creature_tile(id, tile); }
    // Any footprint, even one that another object covers.
    static void add_object(Park& park, ObjectId id, const FixedObject& object, std::span<const Tile> footprint) {
        park.add_object(id, object, footprint);
    }
    // Any counter, even one that a stored id is not below.
    static void set_next_id(Park& park, ObjectId next) { park.next_id_ = next; }
    static void set_population(Park& park, ObjectType type, std::uint64_t count) { park.registry_.population[type] = count; }
};

}  // namespace vale_sim
