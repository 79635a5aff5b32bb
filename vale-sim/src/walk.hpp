#pragma once
// The three ways the subsystems walk the objects of one type. Steps that place,
// remove or retype objects while they run must not iterate the park's live
// indexes; each walk below gathers ids first and looks every object up again
// when it visits it. They differ in which objects made during the walk they
// reach, and each step uses the one its rules call for:
//
// - `walk_snapshot`: the ids taken once, before the first visit. Objects made
//   during the walk are not visited.
// - `walk_ascending`: the ids in ascending order, then the ids above the last
//   one visited, again and again until none is left. Objects of the type made
//   during the walk (new ids are always greater) are visited in the same walk.
// - `walk_noting_successor`: before an object is visited, its successor (the
//   smallest id above it at that moment) is noted; after the visit the walk goes
//   on with the smallest id not below that successor. Objects made during the
//   walk above the noted successor are visited, a removed successor is skipped,
//   and an object that had no successor ends the walk.
//
// Removed ids are never handed out by a later batch, but a snapshot or a batch
// may still hold an id removed earlier in the same walk: visitors look the id
// up and skip what is gone.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vale_sim/park.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

// Which ids of a type a walk takes: every id in the type's index (dead plants
// included), or only the living ones (as `Park::ids_of_type`).
enum class WalkIds : std::uint8_t { All, Living };

// The ids of the type above `after` (all of them without it), ascending.
std::vector<ObjectId> type_ids_above(const Park& park, ObjectType type, WalkIds which,
                                     std::optional<ObjectId> after = std::nullopt);

// The smallest id of the type's index that is not below `from`.
std::optional<ObjectId> type_id_from(const Park& park, ObjectType type, ObjectId from);

// `visit(id)` may change the park through any of the world's operations.
template <class Visit>
void walk_snapshot(const Park& park, ObjectType type, WalkIds which, Visit&& visit) {
    for (ObjectId id : type_ids_above(park, type, which)) visit(id);
}

template <class Visit>
void walk_ascending(const Park& park, ObjectType type, WalkIds which, Visit&& visit) {
    std::optional<ObjectId> last;
    for (;;) {
        std::vector<ObjectId> batch = type_ids_above(park, type, which, last);
        if (batch.empty()) return;
        for (ObjectId id : batch) visit(id);
        last = batch.back();
    }
}

// Walks every id in the type's index (dead ones included).
template <class Visit>
void walk_noting_successor(const Park& park, ObjectType type, Visit&& visit) {
    std::optional<ObjectId> current = type_id_from(park, type, 0);
    while (current) {
        std::optional<ObjectId> successor;
        if (*current < ObjectId{0xFFFFFFFFu}) successor = type_id_from(park, type, *current + 1);
        visit(*current);
        current = successor ? type_id_from(park, type, *successor) : std::nullopt;
    }
}

}  // namespace vale_sim
