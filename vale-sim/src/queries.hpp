#pragma once
// What the screens and the subsystems' reports read from the world besides
// the World's own queries: type groups, climate grades and disaster objects.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vale_formats/object_table.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;
class Park;

// Types gated by the ranger's class, and the special type's price while it is
// unlocked by the typed word.
inline constexpr std::uint32_t SPECIAL_PRICE = 200;

// The object types of a disaster, in the order they are searched.
std::span<const ObjectType> disaster_types(DisasterKind kind);

// Whether any object of a disaster's types is registered, dead plants
// included; burnt ground does not count.
bool disaster_in_progress(const Park& park);

// The types whose figures a type's graph and census sum: a full-grown tree
// and all its younger stages (none for a younger stage itself), a species and
// its alias, or the type alone.
std::vector<ObjectType> type_group(const Catalog& catalog, ObjectType type);

// How far the coldest temperature a type stands lies below the climate's
// warmest, in percent of the climate's range, rounded down: 100 when it
// stands the climate's coldest, negative when it needs more than the
// warmest. None for a visitor facility or a climate outside the table.
std::optional<std::int32_t> climate_score(const vale_formats::ObjectRecord& record, std::uint8_t climate);

// 0 good, 1 fair, 2 poor; facilities always grade 0.
std::uint8_t climate_grade(const vale_formats::ObjectRecord& record, std::uint8_t climate);

}  // namespace vale_sim
