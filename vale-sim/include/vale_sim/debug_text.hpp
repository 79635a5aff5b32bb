#pragma once
// The debug form of the simulation's values, as traces and error messages
// print them: Tile { y: 5, x: 7 }, ObjectType(12), Some(..), [a, b],
// Placed { id: ObjectId(17), object_type: ObjectType(42) }.

#include <string>
#include <string_view>

#include "vale_sim/events.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

// Tiles, object types and ids print through tile_text, object_type_text and
// object_id_text beside their types.
std::string money_text(Money money);            // Money(-5)
std::string mail_id_text(MailId id);            // MailId(3)

std::string debug_text(Calendar calendar);
std::string debug_text(const Budget& budget);
std::string debug_text(const Appearance& appearance);
std::string debug_text(const GameEvent& event);

// Enumeration values print by their variant name; a value outside the
// enumeration prints as its number.
std::string debug_text(TerrainLevel value);
std::string debug_text(RemovalCause value);
std::string debug_text(RefusalReason value);
std::string debug_text(RangerClass value);
std::string debug_text(DisasterKind value);
std::string debug_text(Vegetation value);
std::string debug_text(Side value);
std::string debug_text(Snack value);

// The variant name alone: "Placed", "MicKudzu".
std::string_view event_name(const GameEvent& event);

}  // namespace vale_sim
