/*
 * Collects the ids of one object type from the park's index for the walks in walk.hpp; both
 * functions search by bisection, so the index must be sorted ascending.
 */
#include "walk.hpp"

#include <algorithm>

namespace vale_sim {

std::vector<ObjectId> type_ids_above(const Park& park, ObjectType type, WalkIds which, std::optional<ObjectId> after) {
    std::vector<ObjectId> ids;
    const std::span<const ObjectId> all = park.type_ids(type);
    if (all.empty()) return ids;
    // A type counted whole in its population has no dead member to look for.
    const bool check_dead = which == WalkIds::Living && all.size() != park.population_of(type);
    auto it = after ? std::ranges::upper_bound(all, *after) : all.begin();
    if (!check_dead) return std::vector<ObjectId>(it, all.end());
    ids.reserve(static_cast<std::size_t>(all.end() - it));
    for (; it != all.end(); ++it) {
        const FixedObject* object = park.object(*it);
        // An id whose object cannot be found is kept, since only a found dead object is dropped;
        // visitors still have to check the lookup.
        if (object != nullptr && object->dead) continue;
        ids.push_back(*it);
    }
    return ids;
}

std::optional<ObjectId> type_id_from(const Park& park, ObjectType type, ObjectId from) {
    const std::span<const ObjectId> all = park.type_ids(type);
    auto it = std::ranges::lower_bound(all, from);
    if (it == all.end()) return std::nullopt;
    return *it;
}

}  // namespace vale_sim
