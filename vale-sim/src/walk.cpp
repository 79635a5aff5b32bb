#include "vale_sim/walk.hpp"

namespace vale_sim {

std::vector<ObjectId> type_ids_above(const Park& park, ObjectType type, WalkIds which, std::optional<ObjectId> after) {
    std::vector<ObjectId> ids;
    auto entry = park.ids_by_type.find(type);
    if (entry == park.ids_by_type.end()) return ids;
    const std::set<ObjectId>& set = entry->second;
    // A type counted whole in its population has no dead member to look for.
    const bool check_dead = which == WalkIds::Living && set.size() != park.population_of(type);
    auto it = after ? set.upper_bound(*after) : set.begin();
    for (; it != set.end(); ++it) {
        if (check_dead) {
            const FixedObject* object = park.object(*it);
            if (object != nullptr && object->dead) continue;
        }
        ids.push_back(*it);
    }
    return ids;
}

std::optional<ObjectId> type_id_from(const Park& park, ObjectType type, ObjectId from) {
    auto entry = park.ids_by_type.find(type);
    if (entry == park.ids_by_type.end()) return std::nullopt;
    auto it = entry->second.lower_bound(from);
    if (it == entry->second.end()) return std::nullopt;
    return *it;
}

}  // namespace vale_sim
