#pragma once
// Parks saved by the earlier edition. The container is read into its chunks
// and turned into a new world and a fresh set of subsystems through the same
// registry operations as our own saved parks. The import either replaces the
// running park whole, keeping the playing session as a load does, or leaves
// the simulation exactly as it was and says why.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vale_formats/legacy_park.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/save_error.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

class Simulation;

// The data of a legacy park: `NotSavedPark` when it does not begin with the
// signature "FFIV", `Corrupt` with the reader's text when the container or a
// chunk is broken, else the result of `convert_legacy_park`. Returns no game
// events.
std::expected<void, SaveError> legacy_import(Simulation& sim, std::span<const std::uint8_t> bytes);

// Builds the park in a new world with new subsystems and installs them;
// `Corrupt` with the text of the first record that cannot be taken over, and
// then nothing of the simulation has changed.
std::expected<void, SaveError> convert_legacy_park(Simulation& sim, const vale_formats::LegacyPark& park);

// The five population-graph slots of the world from the stored values: 0 is
// an empty slot; any other value must name a type of the catalogue.
std::expected<void, std::string> check_graph_slots(const Catalog& catalog, World& world,
                                                   const std::array<std::uint32_t, 5>& values);

// How an imported creature moves, from its motion byte and progress byte.
struct LegacyMotion {
    CreatureMotion motion;
    std::uint8_t progress = PROGRESS_CENTRE;
    friend bool operator==(const LegacyMotion&, const LegacyMotion&) = default;
};
// A turn (high nibble 0, direction 1-8) or a standing facing (high nibble 1-4,
// low nibble 0) at the stored progress, at most 48. None for any other byte:
// the creature then stands in the tile's centre with its default facing, which
// the caller draws.
std::optional<LegacyMotion> legacy_motion(std::uint8_t motion, std::uint8_t progress);

// The calendar step of a mail's date text ("Mar. '05": a month name first, the
// year after an apostrophe); `fallback` when the text does not read as one.
std::uint32_t legacy_mail_step(std::string_view date_text, std::uint32_t fallback);

}  // namespace vale_sim
