#pragma once
// The object types that rules name, one name per number, with the groups and
// predicates the rules share, and the category of a catalogue record. Every
// other type is plain data of the catalogue.

#include <algorithm>
#include <array>
#include <cstdint>

#include "vale_formats/object_table.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

// Creatures of type 0 are visitors.
inline constexpr ObjectType VISITOR_TYPE = 0;

// Animals the typed words and hazards call on.
inline constexpr ObjectType CROWD_TYPE_A = 108;
inline constexpr ObjectType CROWD_TYPE_B = 114;
// The creatures that swarm out of a new dump.
inline constexpr ObjectType DUMP_SWARM_TYPE = 122;
// The species whose numbers feed the alien pressure.
inline constexpr ObjectType ALIEN_PRESSURE_TYPE = 147;

// People stuff.
inline constexpr ObjectType ROAD_TYPE = 173;
// The path piece that litter may cover.
inline constexpr ObjectType PATH_PIECE_TYPE = 174;
inline constexpr ObjectType BIN_TYPE = 176;
// The facility that offered visitors and animals are delivered to.
inline constexpr ObjectType DELIVERY_TYPE = 178;
// The special facility: unlocked by a typed word at a fixed price, and the
// one facility that is heard when a visitor goes in.
inline constexpr ObjectType SPECIAL_TYPE = 181;
// Each object of this type makes the tiles around it less likely to burn.
inline constexpr ObjectType FIRE_GUARD_TYPE = 185;

// Hazards.
inline constexpr ObjectType LITTER_TYPE = 188;
inline constexpr ObjectType DUMP_TYPE = 189;
// Fire on anything else, on what was a shrub, on what was a tree.
inline constexpr ObjectType FIRE_TYPE = 190;
inline constexpr ObjectType SHRUB_FIRE_TYPE = 191;
inline constexpr ObjectType TREE_FIRE_TYPE = 192;
inline constexpr ObjectType BURNT_GROUND_TYPE = 193;
// Kudzu: overgrown flowers and elsewhere, and where a shrub stood.
inline constexpr ObjectType KUDZU_TYPE = 194;
inline constexpr ObjectType SHRUB_KUDZU_TYPE = 195;
inline constexpr ObjectType ALIEN_TYPE = 196;
// The species whose numbers feed the fire pressure.
inline constexpr ObjectType FIRE_PRESSURE_TYPE = 201;

// Types gated by the ranger's class.
inline constexpr ObjectType OWL_TYPE = 203;
inline constexpr ObjectType DUCK_TYPE = 204;

// Facilities that visitors walk through rather than use: placing them drives
// no animal away.
inline constexpr std::array<ObjectType, 3> WALK_THROUGH_TYPES = {ROAD_TYPE, PATH_PIECE_TYPE, LITTER_TYPE};
// The object types of each disaster, in the order they are searched.
inline constexpr std::array<ObjectType, 3> FIRE_TYPES = {FIRE_TYPE, SHRUB_FIRE_TYPE, TREE_FIRE_TYPE};
inline constexpr std::array<ObjectType, 2> KUDZU_TYPES = {KUDZU_TYPE, SHRUB_KUDZU_TYPE};
inline constexpr std::array<ObjectType, 1> DUMP_TYPES = {DUMP_TYPE};
inline constexpr std::array<ObjectType, 1> ALIEN_TYPES = {ALIEN_TYPE};
// The hazard objects whose presence keeps the disaster pressures from idling,
// in the order they are looked for. Burnt ground is not among them.
inline constexpr std::array<ObjectType, 7> HAZARD_TYPES = {FIRE_TYPE,         SHRUB_FIRE_TYPE, TREE_FIRE_TYPE, KUDZU_TYPE,
                                                           SHRUB_KUDZU_TYPE, DUMP_TYPE,       ALIEN_TYPE};

constexpr bool is_walk_through(ObjectType type) { return std::ranges::find(WALK_THROUGH_TYPES, type) != WALK_THROUGH_TYPES.end(); }
constexpr bool is_fire(ObjectType type) { return std::ranges::find(FIRE_TYPES, type) != FIRE_TYPES.end(); }

// What a record's category makes of a thing: trees, shrubs and flowers are
// plants, people stuff is its own, mammals, birds and reptiles are animals.
enum class ObjectKind : std::uint8_t { Plant, PeopleStuff, Animal };

constexpr ObjectKind kind_of(vale_formats::ObjectCategory category) {
    using vale_formats::ObjectCategory;
    if (category < ObjectCategory::People) return ObjectKind::Plant;
    return category == ObjectCategory::People ? ObjectKind::PeopleStuff : ObjectKind::Animal;
}
constexpr ObjectKind kind_of(const vale_formats::ObjectRecord& record) { return kind_of(record.category); }
// A record of people stuff by its body, whatever its category says.
inline bool is_people(const vale_formats::ObjectRecord& record) {
    return record.body.is<vale_formats::ObjectBody::People>();
}

}  // namespace vale_sim
