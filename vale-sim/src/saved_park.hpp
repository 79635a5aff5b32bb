#pragma once
// The program's own saved-park format: "VRDL", version 5. One file holds the
// park half of the world (the Park, vitals, arrivals, mail, identified species,
// histories, tallies, graph slots, the random generator and the position within
// the period) followed by one section per subsystem. The session half (the
// situation, the clock, the advisor switches, free items and the subsystems'
// sessions) is never stored: a load keeps it from the running simulation.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "save_reader.hpp"
#include "save_writer.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/save_error.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

inline constexpr std::array<std::uint8_t, 4> SAVE_MAGIC = {'V', 'R', 'D', 'L'};
inline constexpr std::uint32_t SAVE_VERSION = 5;
// The first bytes of the earlier edition's saved parks.
inline constexpr std::array<std::uint8_t, 4> LEGACY_SIGNATURE = {'F', 'F', 'I', 'V'};

// Record sizes, which are also the minimum sizes of their list counts.
inline constexpr std::uint32_t OBJECT_RECORD_SIZE = 15;
inline constexpr std::uint32_t CREATURE_RECORD_SIZE = 14;
inline constexpr std::uint32_t VITALS_RECORD_SIZE = 9;
inline constexpr std::uint32_t MESSAGE_RECORD_SIZE = 12;
inline constexpr std::uint32_t HISTORY_RECORD_SIZE = 722;
inline constexpr std::uint32_t TALLY_RECORD_SIZE = 42;
// A section entry is at least an empty name and an empty data length.
inline constexpr std::uint32_t SECTION_ENTRY_MIN_SIZE = 8;

// The whole file. Cannot fail: every map is written in ascending key order, so
// one world always gives the same bytes.
SaveBytes write_saved_park(const World& world, const SubsystemList& subsystems);
// Identified species, graph slots, mail, histories and tallies.
void write_world_tail(SaveBytes& out, const World& world);
// Bytes 11-14 of an object record.
void write_object_use(SaveBytes& out, const ObjectUse& use);

// Decodes a file into a new world and loads the sections into the given fresh
// subsystems. A subsystem without a section keeps its fresh state.
std::expected<World, SaveError> read_saved_park(std::span<const std::uint8_t> bytes, SubsystemList& subsystems);
// From the ranger's name to the creatures: fills `world.park`, which must be
// a new park, and `world.disasters_off`.
LoadResult read_park(ByteCursor& in, World& world);
// The counterpart of `write_world_tail`.
LoadResult read_world_tail(ByteCursor& in, World& world);

class Simulation;

// Replaces the simulation's world and subsystems with those of a saved park,
// keeping the session; on any error the simulation has not changed at all.
std::expected<void, SaveError> load_saved_park(Simulation& sim, std::span<const std::uint8_t> bytes);

// Parks of the earlier edition.
std::expected<void, SaveError> load_legacy_park(Simulation& sim, std::span<const std::uint8_t> bytes);

// Whether the data is a legacy saved park rather than one of ours.
bool is_legacy_park(std::span<const std::uint8_t> bytes);

}  // namespace vale_sim
