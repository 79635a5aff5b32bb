/*
 * Keeps population histories and tallies for each object type and reads them back as graph points.
 * A history is a set of rings with the newest entry first: ring 0 takes the raw samples, and each
 * coarser ring takes means of the oldest entries of the finer one. Tallies count in slots during a
 * period, and closing the period folds the counts into smoothed values. Both kinds of record are
 * erased once all their values are zero, so lookups treat a missing type as zeros.
 */
#include "vale_sim/history.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include <utility>  // before int.hpp, which uses std::cmp_less without it

#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_sim {
namespace {

// The mean of entries first..last of a ring; 0 when the ring does not hold
// them all.
std::uint32_t mean_of(const std::vector<std::uint32_t>& ring, std::size_t first, std::size_t last) {
    if (last >= ring.size()) return 0;
    // Summed in 64 bits, since a few large 32-bit entries would overflow.
    std::uint64_t sum = 0;
    for (std::size_t i = first; i <= last; ++i) sum += ring[i];
    const std::uint64_t mean = sum / (last - first + 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(mean, std::numeric_limits<std::uint32_t>::max()));
}

// The mean of the `count` oldest entries (fewer when the ring is shorter).
std::uint32_t mean_of_oldest(const std::vector<std::uint32_t>& ring, std::size_t count) {
    const std::size_t taken = std::min(count, ring.size());
    if (taken == 0) return 0;
    return mean_of(ring, ring.size() - taken, ring.size() - 1);
}

// The value becomes entry 0; the oldest entry drops out.
void shift_in(std::vector<std::uint32_t>& ring, std::uint32_t value) {
    if (ring.empty()) return;
    // Moved from the back, because source and target overlap by all but one entry and a forward
    // move would smear the first value over the ring.
    std::move_backward(ring.begin(), ring.end() - 1, ring.end());
    ring.front() = value;
}

std::uint32_t entry(const std::vector<std::uint32_t>& ring, std::size_t i) { return i < ring.size() ? ring[i] : 0; }

std::uint32_t newest(const Histories& histories, ObjectType type) {
    const auto it = histories.find(type);
    if (it == histories.end()) return 0;
    return entry(it->second.rings[0], 0);
}

bool has_card(const Catalog& catalog, ObjectType type) {
    const auto it = catalog.resource_flags.find(type);
    return it != catalog.resource_flags.end() && (it->second & 0xFFu) != 0;
}

}  // namespace

HistoryRings History::zero_rings() {
    HistoryRings rings;
    for (std::size_t r = 0; r < HISTORY_RING_COUNT; ++r) rings[r].assign(HISTORY_RING_LENGTHS[r], 0);
    return rings;
}

bool History::all_zero() const {
    return std::all_of(rings.begin(), rings.end(), [](const auto& ring) {
        return std::all_of(ring.begin(), ring.end(), [](std::uint32_t v) { return v == 0; });
    });
}

bool Tally::all_zero() const {
    return std::all_of(counters.begin(), counters.end(), [](std::uint32_t v) { return v == 0; }) &&
           std::all_of(smoothed.begin(), smoothed.end(), [](float v) { return v == 0.0f; });
}

// The entry after the last slot holds the total. Here it is recomputed from the slots, while
// close_tally_period halves it and adds to it like a slot.
void Tally::rebuild_smoothed_sum() {
    float sum = 0.0f;
    for (std::size_t s = 0; s < TALLY_SLOTS; ++s) sum += smoothed[s];
    smoothed[TALLY_SLOTS] = sum;
}

void record_history(Histories& histories, ObjectType type, std::uint32_t population, std::uint32_t sample) {
    auto [it, inserted] = histories.try_emplace(type);
    // push_history takes the sample number before the value, the reverse of the order here; both
    // are 32-bit, so the compiler would not catch a swap.
    push_history(it->second, sample, population);
    if (it->second.all_zero()) histories.erase(it);
}

void push_history(History& history, std::uint32_t sample, std::uint32_t value) {
    auto& r = history.rings;
    // Coarsest ring first, so each mean is taken before its source ring shifts. At sample 50, ring
    // 3 takes the mean of ring 2's five oldest entries, ring 2 that of ring 1's two oldest, ring 1
    // that of ring 0's five oldest, and then the value enters ring 0. With consecutive samples,
    // the five entries averaged from ring 0 are those the next five shifts push out, so none is
    // counted twice.
    if (sample % 100 == 0) shift_in(r[4], mean_of_oldest(r[3], 2));
    if (sample % 50 == 0) shift_in(r[3], mean_of_oldest(r[2], 5));
    if (sample % 10 == 0) shift_in(r[2], mean_of_oldest(r[1], 2));
    if (sample % 5 == 0) shift_in(r[1], mean_of_oldest(r[0], 5));
    shift_in(r[0], value);
}

void close_tally_period(Tallies& tallies, ObjectType type) {
    const auto it = tallies.find(type);
    if (it == tallies.end()) return;
    Tally& tally = it->second;
    std::uint32_t sum = 0;
    for (std::size_t slot = 0; slot < TALLY_SLOTS; ++slot) {
        // Starting from 0, counts of 8 and then 4 give 8 and then 8 / 2 + 4 = 8.
        tally.smoothed[slot] = tally.smoothed[slot] / 2.0f + static_cast<float>(tally.counters[slot]);
        sum = vale_base::sat_add(sum, tally.counters[slot]);
    }
    tally.smoothed[TALLY_SLOTS] = tally.smoothed[TALLY_SLOTS] / 2.0f + static_cast<float>(sum);
    tally.counters.fill(0);
    if (tally.all_zero()) tallies.erase(it);
}

void add_to_tally(Tallies& tallies, const Catalog& catalog, ObjectType type, std::uint8_t slot, std::uint32_t amount) {
    // Only one step of mapping is made, and a final stage wins over an alias. The card check below
    // applies to the mapped type, and a zero amount returns before tallies[type] could create an
    // empty entry.
    if (const auto stage = catalog.final_stage.find(type); stage != catalog.final_stage.end()) {
        type = stage->second;
    } else if (const auto species = catalog.alias_of.find(type); species != catalog.alias_of.end()) {
        type = species->second;
    }
    if (amount == 0 || slot >= TALLY_SLOTS || !has_card(catalog, type)) return;
    auto& counter = tallies[type].counters[slot];
    counter = vale_base::sat_add(counter, amount);
}

HistoryRings history_lookup(const Histories& histories, ObjectType type) {
    const auto it = histories.find(type);
    if (it == histories.end()) return History::zero_rings();
    return it->second.rings;
}

GraphSeries graph_series(const HistoryRings& rings, std::uint8_t kind) {
    GraphSeries out{};
    const auto& r0 = rings[0];
    const auto& r1 = rings[1];
    const auto& r2 = rings[2];
    const auto& r3 = rings[3];
    switch (kind) {
        case 1:
            // Ring 1 takes up what leaves ring 0, so the two join in time. Each point covers 5
            // samples: ten means of five from ring 0, then 40 entries of ring 1, which makes 50
            // points.
            for (std::size_t i = 0; i < 10; ++i) out[i] = mean_of(r0, 5 * i, 5 * i + 4);
            for (std::size_t i = 0; i < 40; ++i) out[10 + i] = entry(r1, i);
            break;
        case 2:
            for (std::size_t i = 0; i < 5; ++i) out[i] = mean_of(r0, 10 * i, 10 * i + 9);
            for (std::size_t i = 0; i < 20; ++i) out[5 + i] = mean_of(r1, 2 * i, 2 * i + 1);
            for (std::size_t i = 0; i < 25; ++i) out[25 + i] = entry(r2, i);
            break;
        case 3:
            // Each point covers 50 samples, hence ten ring-1 entries of 5 samples or five ring-2
            // entries of 10.
            out[0] = mean_of(r0, 0, 49);
            for (std::size_t i = 0; i < 4; ++i) out[1 + i] = mean_of(r1, 10 * i, 10 * i + 9);
            for (std::size_t i = 0; i < 5; ++i) out[5 + i] = mean_of(r2, 5 * i, 5 * i + 4);
            for (std::size_t i = 0; i < 40; ++i) out[10 + i] = entry(r3, i);
            break;
        case 4:
            // Ring-1 entries 0–9 and ring-2 entries 0–4 are left out here.
            out[0] = mean_of(r0, 0, 49);
            out[1] = mean_of(r1, 10, 29);
            out[2] = mean_of(r1, 30, 39);
            out[3] = mean_of(r2, 5, 14);
            out[4] = mean_of(r2, 15, 24);
            // Two ring-3 entries of 50 samples each make one point of 100, the span of a ring-4
            // entry.
            for (std::size_t i = 0; i < 20; ++i) out[5 + i] = mean_of(r3, 2 * i, 2 * i + 1);
            for (std::size_t i = 0; i < 25; ++i) out[25 + i] = entry(rings[4], i);
            break;
        default:
            for (std::size_t i = 0; i < GRAPH_SERIES_LENGTH; ++i) out[i] = entry(r0, i);
            break;
    }
    return out;
}

std::uint32_t latest_history_sample(const Histories& histories, const Catalog& catalog, ObjectType type) {
    const ObjectRecord* record = catalog.object_type(type);
    // Type 0, unknown types and categories up to People read their own history alone. The null
    // test must come before the category is read.
    if (type == 0 || record == nullptr ||
        static_cast<std::uint8_t>(record->category) <= static_cast<std::uint8_t>(vale_formats::ObjectCategory::People)) {
        return newest(histories, type);
    }
    if (!has_card(catalog, type)) return 0;
    std::uint32_t aliased = 0;
    if (const auto alias = catalog.alias.find(type); alias != catalog.alias.end()) {
        aliased = newest(histories, alias->second);
    }
    return vale_base::sat_add(aliased, newest(histories, type));
}

std::vector<ObjectType> types_of_phase(const Catalog& catalog, std::optional<std::uint8_t> category) {
    std::vector<ObjectType> types;
    types.reserve(catalog.records.size());
    // Without a category every record passes; the ids come out in catalogue order.
    for (const auto& record : catalog.records) {
        if (!category || static_cast<std::uint8_t>(record.category) == *category) types.push_back(record.id);
    }
    return types;
}

}  // namespace vale_sim
