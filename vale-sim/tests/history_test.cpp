/*
 * Checks how samples enter a type's history rings, how tallies are counted, smoothed and dropped,
 * and how the graphs and the latest sample are read back. A sample enters ring 0, and its number
 * decides which further rings gain a mean of the oldest entries of the ring before them. Two
 * helpers fill rings with values that reveal their positions, so an expected number also tells
 * which entries were averaged. A small catalogue serves the tests that depend on stages, aliases
 * and cards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "vale_sim/catalog.hpp"
#include "vale_sim/history.hpp"
#include "vale_test/sim/catalog_builder.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;

constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// Ring r entry i holds base r + i, so every mean names the entries it took.
History numbered_history() {
    History h;
    // The rings hold 1..50, 100..139, 1000..1024, 10000..10039 and 100000..100024. These ranges do
    // not overlap, so a value that lands in the wrong ring cannot pass for a right one.
    const std::uint32_t bases[] = {1, 100, 1000, 10000, 100000};
    for (std::size_t r = 0; r < HISTORY_RING_COUNT; ++r) {
        for (std::size_t i = 0; i < h.rings[r].size(); ++i) h.rings[r][i] = bases[r] + static_cast<std::uint32_t>(i);
    }
    return h;
}

TEST(PushHistory, SampleNumberDecidesWhichRingsCascade) {
    // The value each ring gains as its new entry 0, or 0 for a ring left alone
    // (no ring of the numbered history holds 0).
    const struct {
        // Rings 1 to 4 gain an entry when the number is a multiple of 5, 10, 50 and 100. Hence 7
        // moves ring 0 alone, 50 stops short of ring 4, and 0, a multiple of each, moves the whole
        // chain.
        std::uint32_t sample;
        std::uint32_t gains[HISTORY_RING_COUNT];
    } cases[] = {
        {7, {9, 0, 0, 0, 0}},
        {5, {9, 48, 0, 0, 0}},                 // ring 1: mean of ring-0 entries 45..49 = 46..50
        {10, {9, 48, 138, 0, 0}},              // ring 2: ⌊(138 + 139) / 2⌋
        {50, {9, 48, 138, 1022, 0}},           // ring 3: mean of ring-2 entries 20..24, before ring 2 moved
        {100, {9, 48, 138, 1022, 10038}},      // ring 4: ⌊(10038 + 10039) / 2⌋, before ring 3 moved
        {0, {9, 48, 138, 1022, 10038}},
    };
    for (const auto& c : cases) {
        History h = numbered_history();
        const History before = h;
        push_history(h, c.sample, 9);
        for (std::size_t r = 0; r < HISTORY_RING_COUNT; ++r) {
            ASSERT_EQ(h.rings[r].size(), HISTORY_RING_LENGTHS[r]);
            if (c.gains[r] == 0) {
                EXPECT_EQ(h.rings[r], before.rings[r]) << "sample " << c.sample << " ring " << r;
                continue;
            }
            EXPECT_EQ(h.rings[r][0], c.gains[r]) << "sample " << c.sample << " ring " << r;
            // Everything else moved back by one; the oldest dropped out.
            const std::vector<std::uint32_t> rest(before.rings[r].begin(), before.rings[r].end() - 1);
            EXPECT_EQ(std::vector<std::uint32_t>(h.rings[r].begin() + 1, h.rings[r].end()), rest)
                << "sample " << c.sample << " ring " << r;
        }
    }
}

TEST(RecordHistory, FifthSampleAveragesTheOldestEntriesNotTheNewOnes) {
    Histories histories;
    const std::uint32_t populations[] = {10, 20, 30, 40, 50};
    // At sample 5 ring 1 takes the mean of ring-0 entries 45..49, which are still 0. Averaging the
    // five new values instead would give (10 + 20 + 30 + 40 + 50) / 5 = 30.
    for (std::uint32_t sample = 1; sample <= 5; ++sample) record_history(histories, 12, populations[sample - 1], sample);
    ASSERT_TRUE(histories.contains(12));
    const auto& rings = histories.at(12).rings;
    EXPECT_EQ(rings[1][0], 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(rings[0].begin(), rings[0].begin() + 6),
              (std::vector<std::uint32_t>{50, 40, 30, 20, 10, 0}));
}

TEST(RecordHistory, AllZeroHistoryIsNotKept) {
    Histories histories;
    record_history(histories, 12, 0, 1);
    EXPECT_FALSE(histories.contains(12));

    // Only the oldest ring-0 entry is set; a zero sample pushes it out, unless
    // the fifth sample carries a non-zero mean of it into ring 1.
    const struct {
        std::uint32_t oldest;
        std::uint32_t sample;
        // The mean is floored: an oldest entry of 4 gives ⌊4 / 5⌋ = 0 and leaves nothing to keep,
        // while 5 gives 1. The same 5 at sample 6 is lost, because ring 1 gains nothing there.
        bool kept;
    } cases[] = {{3, 1, false}, {4, 5, false}, {5, 5, true}, {5, 6, false}};
    for (const auto& c : cases) {
        Histories h;
        h[30].rings[0].back() = c.oldest;
        record_history(h, 30, 0, c.sample);
        EXPECT_EQ(h.contains(30), c.kept) << c.oldest << " at sample " << c.sample;
    }
}

TEST(Tally, ClosingHalvesAndAddsTheCounters) {
    Tallies tallies;
    Tally& t = tallies[12];
    // Each of the first five values becomes half its old value plus its counter: 1.0 / 2 + 2 = 2.5
    // for slot 0 and 0.5 / 2 + 4 = 4.25 for slot 3. The sixth does the same with the sum of the
    // counters, here 2 + 4 + U32_MAX.
    t.counters = {2, 0, 0, 4, U32_MAX};
    t.smoothed = {1.0f, 3.0f, 0.0f, 0.5f, 0.0f, 8.0f};
    close_tally_period(tallies, 12);
    const Tally& closed = tallies.at(12);
    EXPECT_EQ(closed.counters, (std::array<std::uint32_t, 5>{}));
    EXPECT_EQ(closed.smoothed[0], 2.5f);
    EXPECT_EQ(closed.smoothed[1], 1.5f);
    EXPECT_EQ(closed.smoothed[2], 0.0f);
    EXPECT_EQ(closed.smoothed[3], 4.25f);
    EXPECT_EQ(closed.smoothed[4], static_cast<float>(U32_MAX));
    // The sum of the counters saturates.
    EXPECT_EQ(closed.smoothed[5], 4.0f + static_cast<float>(U32_MAX));

    close_tally_period(tallies, 99);
    EXPECT_FALSE(tallies.contains(99));
}

TEST(Tally, IdleTallyFadesAndIsThenRemoved) {
    Tallies tallies;
    tallies[12].smoothed[5] = 1.0f;
    int periods = 0;
    // The value halves each period until it is so small that the entry goes. From 1.0 that takes
    // over 100 halvings, as the smallest normal float is 2^-126. The limit of 1000 keeps a tally
    // that stays from hanging the test.
    while (tallies.contains(12) && periods < 1000) {
        close_tally_period(tallies, 12);
        ++periods;
        if (periods == 3) {
            EXPECT_EQ(tallies.at(12).smoothed[5], 0.125f);
        }
    }
    EXPECT_FALSE(tallies.contains(12));
    EXPECT_GT(periods, 100);
}

// Trees 1 → 2 → 3 (only 3 has a card), shrub 4, people 5, animal 6 with its
// alias 7, animal 8 without a card.
Catalog small_catalog() {
    // Types are numbered from 1 in the order they are added, and next_stage, spawn_type and code
    // refer to those numbers. An entry inserted in the middle would renumber the ones after it.
    vale_test::CatalogBuilder b;
    b.add(ObjectCategory::Tree).next_stage(2).card(false);
    b.add(ObjectCategory::Tree).next_stage(3).card(false);
    b.add(ObjectCategory::Tree);
    b.add(ObjectCategory::Shrub);
    b.add(ObjectCategory::People);
    b.add(ObjectCategory::Mammal).spawn_type(7);
    b.add(ObjectCategory::Mammal).code(6);
    b.add(ObjectCategory::Bird).card(false);
    Catalog c = b.build();
    EXPECT_EQ(c.final_stage, (std::map<ObjectType, ObjectType>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(c.alias, (std::map<ObjectType, ObjectType>{{6, 7}}));
    return c;
}

TEST(AddToTally, CountsUnderTheFinalStageOrSpeciesAndOnlyWithACard) {
    const Catalog catalog = small_catalog();
    const struct {
        ObjectType type;
        std::uint32_t amount;
        ObjectType counted;  // 0: nothing counted
    } cases[] = {
        {1, 3, 3},   // young tree: under its final stage
        {3, 3, 3},
        {7, 3, 6},   // the alias counts for its species
        {6, 3, 6},
        {4, 3, 4},
        {8, 3, 0},   // no card
        {4, 0, 0},   // amount 0 creates nothing
    };
    for (const auto& c : cases) {
        Tallies tallies;
        // Type 1 has no card itself but is still counted, since the type it counts under, stage 3,
        // has one.
        add_to_tally(tallies, catalog, c.type, 2, c.amount);
        if (c.counted == 0) {
            EXPECT_TRUE(tallies.empty()) << c.type;
            continue;
        }
        ASSERT_EQ(tallies.size(), 1u) << c.type;
        EXPECT_EQ(tallies.at(c.counted).counters, (std::array<std::uint32_t, 5>{0, 0, c.amount, 0, 0})) << c.type;
    }

    Tallies tallies;
    // U32_MAX - 1 plus 5 would wrap round to 3; the counter must stop at U32_MAX instead.
    add_to_tally(tallies, catalog, 4, 3, U32_MAX - 1);
    add_to_tally(tallies, catalog, 4, 3, 5);
    EXPECT_EQ(tallies.at(4).counters[3], U32_MAX);
    add_to_tally(tallies, catalog, 4, 5, 1);  // no such slot
    EXPECT_EQ(tallies.at(4).counters, (std::array<std::uint32_t, 5>{0, 0, 0, U32_MAX, 0}));
}

// Ring 0 entry i = 10 × i; ring r ≥ 1 entry i = 1000 × r + i.
HistoryRings graph_rings() {
    HistoryRings rings = History::zero_rings();
    for (std::size_t i = 0; i < rings[0].size(); ++i) rings[0][i] = static_cast<std::uint32_t>(10 * i);
    for (std::size_t r = 1; r < HISTORY_RING_COUNT; ++r) {
        for (std::size_t i = 0; i < rings[r].size(); ++i) rings[r][i] = static_cast<std::uint32_t>(1000 * r + i);
    }
    return rings;
}

TEST(GraphSeries, EachKindGroupsItsRingsAsTheGraphsShowThem) {
    const HistoryRings rings = graph_rings();
    // Means of consecutive runs of k values from first to last, floored.
    const auto ring0_mean = [](std::uint32_t first, std::uint32_t count) { return 10 * first + 10 * (count - 1) / 2; };
    // Consecutive values have their mean at first + (count - 1) / 2, and the integer division does
    // the flooring: ten values from 1000 give 1004, not 1004.5.
    const auto run_mean = [](std::uint32_t base, std::uint32_t first, std::uint32_t count) {
        return base + first + (count - 1) / 2;
    };
    // Each series has 50 values. Kind 1 takes 10 means of five ring-0 entries and 40 ring-1
    // entries, kind 2 takes 5 + 20 + 25 values from rings 0 to 2, and kind 3 takes 1 + 4 + 5 + 40
    // from rings 0 to 3.
    std::vector<std::uint32_t> want1, want2, want3, want4;
    for (std::uint32_t i = 0; i < 10; ++i) want1.push_back(ring0_mean(5 * i, 5));
    for (std::uint32_t i = 0; i < 40; ++i) want1.push_back(1000 + i);

    for (std::uint32_t i = 0; i < 5; ++i) want2.push_back(ring0_mean(10 * i, 10));
    for (std::uint32_t i = 0; i < 20; ++i) want2.push_back(run_mean(1000, 2 * i, 2));
    for (std::uint32_t i = 0; i < 25; ++i) want2.push_back(2000 + i);

    want3.push_back(ring0_mean(0, 50));
    for (std::uint32_t i = 0; i < 4; ++i) want3.push_back(run_mean(1000, 10 * i, 10));
    for (std::uint32_t i = 0; i < 5; ++i) want3.push_back(run_mean(2000, 5 * i, 5));
    for (std::uint32_t i = 0; i < 40; ++i) want3.push_back(3000 + i);

    // Kind 4 skips entries 0..9 of ring 1 and 0..4 of ring 2, unlike kind 3, which starts each
    // ring at entry 0.
    want4 = {ring0_mean(0, 50), run_mean(1000, 10, 20), run_mean(1000, 30, 10), run_mean(2000, 5, 10),
             run_mean(2000, 15, 10)};
    for (std::uint32_t i = 0; i < 20; ++i) want4.push_back(run_mean(3000, 2 * i, 2));
    for (std::uint32_t i = 0; i < 25; ++i) want4.push_back(4000 + i);

    const struct {
        std::uint8_t kind;
        std::vector<std::uint32_t> want;
    } cases[] = {{0, rings[0]}, {1, want1}, {2, want2}, {3, want3}, {4, want4}, {9, rings[0]}};
    for (const auto& c : cases) {
        const GraphSeries series = graph_series(rings, c.kind);
        EXPECT_EQ(std::vector<std::uint32_t>(series.begin(), series.end()), c.want) << "kind " << int(c.kind);
    }
    // Spot checks of the rounding: kind 4 value 1 is ⌊(1010 + … + 1029) / 20⌋.
    EXPECT_EQ(graph_series(rings, 4)[1], 1019u);
    EXPECT_EQ(graph_series(rings, 2)[5], 1000u);
}

TEST(GraphSeries, MeansOverEntriesARingLacksAreZero) {
    HistoryRings rings = graph_rings();
    // With ring 1 cut to entries 0..9, kind 1 value 19 is entry 9 and value 20 would need the
    // absent entry 10. Kind 3 value 1 still averages entries 0..9, while value 2 needs 10..19 and
    // gives 0.
    rings[1].resize(10);
    const GraphSeries kind1 = graph_series(rings, 1);
    EXPECT_EQ(kind1[19], 1009u);
    EXPECT_EQ(kind1[20], 0u);
    const GraphSeries kind3 = graph_series(rings, 3);
    EXPECT_EQ(kind3[1], 1004u);
    EXPECT_EQ(kind3[2], 0u);
    HistoryRings empty;
    EXPECT_EQ(graph_series(empty, 4), GraphSeries{});
}

TEST(HistoryLookup, CopyOrZeros) {
    Histories histories;
    histories[5].rings[3][7] = 11;
    EXPECT_EQ(history_lookup(histories, 5)[3][7], 11u);
    EXPECT_EQ(history_lookup(histories, 6), History::zero_rings());
}

TEST(LatestHistorySample, AnimalsAddTheirAliasAndNeedACard) {
    const Catalog catalog = small_catalog();
    Histories histories;
    const std::uint32_t newest[] = {0, 11, 12, 13, 14, 15, 16, U32_MAX, 18, 19};
    for (ObjectType t = 0; t <= 9; ++t) histories[t].rings[0][0] = newest[t];
    const struct {
        ObjectType type;
        std::uint32_t sample;
    } cases[] = {
        {0, 0},         // the visitor: its own
        {1, 11},        // a tree without a card: its own
        {5, 15},        // people stuff
        {9, 19},        // outside the catalogue
        {6, U32_MAX},   // 16 + the alias's maximum, saturating
        {7, U32_MAX},   // an animal without an alias of its own
        {8, 0},         // an animal without a card
    };
    for (const auto& c : cases) EXPECT_EQ(latest_history_sample(histories, catalog, c.type), c.sample) << c.type;
    // A missing history of the alias counts as 0, so type 6 falls back to its own 16.
    histories.erase(7);
    EXPECT_EQ(latest_history_sample(histories, catalog, 6), 16u);
}

TEST(TypesOfPhase, AllRecordsOrOneCategoryInTableOrder) {
    Catalog catalog = small_catalog();
    // Swapping two records puts type 3 first, so a result sorted by type number would fail. Phase
    // 4 yields 6 and 7 without 8, as the bird belongs to another category.
    std::swap(catalog.records[0], catalog.records[2]);
    EXPECT_EQ(types_of_phase(catalog, std::nullopt), (std::vector<ObjectType>{3, 2, 1, 4, 5, 6, 7, 8}));
    EXPECT_EQ(types_of_phase(catalog, 0), (std::vector<ObjectType>{3, 2, 1}));
    EXPECT_EQ(types_of_phase(catalog, 4), (std::vector<ObjectType>{6, 7}));
}

}  // namespace
