#pragma once
// Population histories and per-period tallies of every object type: the PDA's
// graphs and census, and the figures of the mail and the advisor, read them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;

inline constexpr std::size_t HISTORY_RING_COUNT = 5;
// Ring r holds one sample per 1, 5, 10, 50 and 100 periods.
inline constexpr std::array<std::size_t, HISTORY_RING_COUNT> HISTORY_RING_LENGTHS = {50, 40, 25, 40, 25};
inline constexpr std::size_t GRAPH_SERIES_LENGTH = 50;

// Entry 0 of each ring is the newest; each ring continues the one before it
// further back in time.
using HistoryRings = std::array<std::vector<std::uint32_t>, HISTORY_RING_COUNT>;
using GraphSeries = std::array<std::uint32_t, GRAPH_SERIES_LENGTH>;

struct History {
    // Always full length; a new history is all zeros.
    HistoryRings rings = zero_rings();

    static HistoryRings zero_rings();
    bool all_zero() const;
    friend bool operator==(const History&, const History&) = default;
};

inline constexpr std::size_t TALLY_SLOTS = 5;

struct Tally {
    // What happened to the type during the current period; the subsystems
    // choose the slots.
    std::array<std::uint32_t, TALLY_SLOTS> counters{};
    // A halving average of each slot, then of their sum.
    std::array<float, TALLY_SLOTS + 1> smoothed{};

    bool all_zero() const;
    // Saved parks store only the five smoothed slots. Halving is linear, so
    // their sum is what the sum's own smoothed value would be had it been
    // smoothed alongside them; rebuilding it keeps a loaded park reporting and
    // advising as the same park played on would.
    void rebuild_smoothed_sum();
    friend bool operator==(const Tally&, const Tally&) = default;
};

// A history or tally that is all zero is never kept in these maps.
using Histories = std::map<ObjectType, History>;
using Tallies = std::map<ObjectType, Tally>;

// Sample number `sample` of a type's population: pushes it through the rings
// and drops the history again when nothing but zeros is left.
void record_history(Histories& histories, ObjectType type, std::uint32_t population, std::uint32_t sample);

// Sample number a: every 100th, 50th, 10th and 5th sample first carries the
// mean of the oldest entries of one ring into the next (coarsest first).
void push_history(History& history, std::uint32_t sample, std::uint32_t value);

// Halves the smoothed values, adds the period's counters and clears them.
void close_tally_period(Tallies& tallies, ObjectType type);

// Counts under the tree's final stage or the alias's species, and only for
// types that have a card.
void add_to_tally(Tallies& tallies, const Catalog& catalog, ObjectType type, std::uint8_t slot, std::uint32_t amount);

// A copy of the type's rings; all zeros when it has no history.
HistoryRings history_lookup(const Histories& histories, ObjectType type);

// 50 values, newest first: kind 1 to 4 give one value per 5, 10, 50 and 100
// periods; any other kind ring 0 as it is.
GraphSeries graph_series(const HistoryRings& rings, std::uint8_t kind);

// The newest sample of a type; an animal adds the sample of its alias.
std::uint32_t latest_history_sample(const Histories& histories, const Catalog& catalog, ObjectType type);

// The ids of all records in table order, or of those of one category.
std::vector<ObjectType> types_of_phase(const Catalog& catalog, std::optional<std::uint8_t> category);

}  // namespace vale_sim
