#pragma once
// The trace texts of the events that placement, removal and terrain change
// push, for writing expected event lists briefly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "vale_sim/types.hpp"

namespace vale_test::text {

inline std::string placed(vale_sim::ObjectId id, vale_sim::ObjectType type) {
    return fmt::format("Placed {{ id: ObjectId({}), object_type: ObjectType({}) }}", id, type);
}
inline std::string spawned(vale_sim::ObjectId id, vale_sim::ObjectType type) {
    return fmt::format("Spawned {{ id: ObjectId({}), object_type: ObjectType({}) }}", id, type);
}
inline std::string plant_died(vale_sim::ObjectId id, vale_sim::ObjectType type) {
    return fmt::format("PlantDied {{ id: ObjectId({}), object_type: ObjectType({}) }}", id, type);
}
// `cause` as the trace names it: "Bulldozer", "Net", "Terrain" ...
inline std::string removed(vale_sim::ObjectId id, vale_sim::ObjectType type, std::string_view cause) {
    return fmt::format("Removed {{ id: ObjectId({}), object_type: ObjectType({}), cause: {} }}", id, type, cause);
}
// A refusal of a type, or (without one) of the bulldozer.
inline std::string refused(std::optional<vale_sim::ObjectType> type, std::string_view reason) {
    const std::string subject = type ? fmt::format("Some(ObjectType({}))", *type) : std::string("None");
    return fmt::format("Refused {{ object_type: {}, reason: {} }}", subject, reason);
}
inline std::string terrain_hint(vale_sim::ObjectType type) {
    return fmt::format("TerrainHint {{ species: ObjectType({}) }}", type);
}
inline std::string money(vale_sim::Money amount) { return fmt::format("MoneyChanged(Money({}))", amount); }
// `level` and `cause` as the trace names them.
inline std::string terrain_changed(std::uint32_t y, std::uint32_t x, std::string_view level, std::string_view cause) {
    return fmt::format("TerrainChanged {{ tile: Tile {{ y: {}, x: {} }}, level: {}, cause: {} }}", y, x, level, cause);
}

}  // namespace vale_test::text
