/*
 * Checks the calendar's text, the weather derived from step and climate, and the yearly accounts.
 * A year has 48 steps, four to a month. season_at computes temperature, vegetation and cold level
 * from its two arguments, and update_season writes them to the park and tells only what changed.
 * year_end replaces the budget, then adds the grant and the visitor income to the money. Expected
 * values are worked out by hand, so a change of rounding or limits shows up at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vale_sim/calendar.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using namespace vale_sim;
using vale_test::events_are;

// Step 17 gives month 17 / 4 = 4, counted from January as 0, so May. The year is padded to two
// digits but not cut: step 4800 is year 100 and prints three.
TEST(CalendarText, MonthAndTwoDigitYear) {
    const struct {
        std::uint32_t step;
        const char* text;
    } cases[] = {
        {0, "Jan. '00"}, {3, "Jan. '00"},  {4, "Feb. '00"},    {17, "May. '00"},
        {47, "Dec. '00"}, {48, "Jan. '01"}, {4799, "Dec. '99"}, {4800, "Jan. '100"},
    };
    for (const auto& c : cases) EXPECT_EQ(calendar_text(c.step), c.text) << c.step;
}

// The temperature alone decides the rest. In the first half of the year it is winter below 91 and
// green otherwise; in the second half green from 100, autumn from 80 and winter below. The cold
// level is (82 − temperature) / 12 kept within 0 to 3, so 103 degrees gives 0 and not −1.
TEST(Season, TemperatureVegetationAndColdByClimateAndStep) {
    const struct {
        std::uint8_t climate;
        std::uint32_t step;
        Season season;
    } cases[] = {
        {5, 17, {103, Vegetation::Green, 0}},        // 30 + ⌊104 × 17 / 24⌋
        {7, 0, {20, Vegetation::Winter, 3}},         // cold level 5 limited to 3
        {7, 48 * 3, {20, Vegetation::Winter, 3}},    // every year starts alike
        {4, 12, {75, Vegetation::Winter, 0}},        // first half: winter below 91
        {1, 9, {102, Vegetation::Green, 0}},         // 80 + ⌊60 × 9 / 24⌋ = 102
        {2, 4, {87, Vegetation::Winter, 0}},         // 80 + ⌊45 × 4 / 24⌋ = 87, below 91
        {2, 47, {81, Vegetation::Autumn, 0}},        // second half: autumn from 80
        {4, 36, {75, Vegetation::Winter, 0}},        // second half: winter below 80
        {3, 40, {70, Vegetation::Winter, 1}},        // second half, t = 8: 40 + 30
        {3, 8, {70, Vegetation::Winter, 1}},         // (82 − 70) / 12 = 1
        {3, 9, {73, Vegetation::Winter, 0}},         // (82 − 73) / 12 rounds toward zero
        {0, 30, {136, Vegetation::Green, 0}},        // t = 18: 115 + 21; green from 100
    };
    for (const auto& c : cases) {
        const auto season = season_at(c.step, c.climate);
        // ASSERT stops here on an empty result, because the lines below dereference it.
        ASSERT_TRUE(season.has_value());
        EXPECT_EQ(season->temperature, c.season.temperature) << int(c.climate) << " step " << c.step;
        EXPECT_EQ(season->vegetation, c.season.vegetation) << int(c.climate) << " step " << c.step;
        EXPECT_EQ(season->cold_level, c.season.cold_level) << int(c.climate) << " step " << c.step;
    }
}

TEST(Season, TemperatureClimbsToTheMiddleValueAndBackForEveryClimate) {
    for (std::uint8_t climate = 0; climate < CLIMATE_COUNT; ++climate) {
        const ClimateRow row = CLIMATE_TABLE[climate];
        for (std::uint32_t a = 0; a < STEPS_PER_YEAR; ++a) {
            // Steps up to 24 climb and later ones mirror them: step 25 uses t = 23, the same as
            // step 23.
            const std::uint32_t t = a < 24 ? a : 48 - a;
            const auto season = season_at(a, climate);
            ASSERT_TRUE(season.has_value());
            // The product comes before the division. Dividing first would give 0 for every t below
            // 24.
            EXPECT_EQ(season->temperature, row.start + (row.middle - row.start) * t / 24) << int(climate) << " " << a;
        }
        EXPECT_EQ(season_at(24, climate)->temperature, row.middle);
        EXPECT_EQ(season_at(23, climate)->temperature, season_at(25, climate)->temperature);
    }
    // A climate outside the table gives no season rather than a made-up one.
    EXPECT_FALSE(season_at(17, 9).has_value());
}

struct SeasonFixture : ::testing::Test {
    Catalog catalog;
    World world = World::new_(1);
};

TEST_F(SeasonFixture, UpdateTellsVegetationBeforeColdAndOnlyChanges) {
    world.park.climate = 7;
    world.park.calendar.step = 0;
    // Events gather in the context, so each update below gets a new one and shows only its own.
    SimContext ctx(catalog, world);
    update_season(ctx);
    EXPECT_TRUE(events_are(ctx.events, {"VegetationChanged(Winter)", "ColdLevelChanged(3)"}));
    EXPECT_EQ(world.park.temperature, 20u);

    // The same weather again tells nothing; a warmer climate tells both.
    SimContext again(catalog, world);
    update_season(again);
    EXPECT_TRUE(events_are(again.events, {}));
    world.park.climate = 5;
    world.park.calendar.step = 17;
    SimContext warmer(catalog, world);
    update_season(warmer);
    EXPECT_TRUE(events_are(warmer.events, {"VegetationChanged(Green)", "ColdLevelChanged(0)"}));
    EXPECT_EQ(world.park.temperature, 103u);
}

TEST_F(SeasonFixture, UpdateTellsOnlyTheColdLevelWhenVegetationStays) {
    world.park.climate = 3;
    world.park.calendar.step = 8;
    // Climate 3 at step 8 has 70 degrees: winter, as already set here, and cold level 1. Only the
    // cold level differs from the park.
    world.park.vegetation = Vegetation::Winter;
    SimContext ctx(catalog, world);
    update_season(ctx);
    EXPECT_TRUE(events_are(ctx.events, {"ColdLevelChanged(1)"}));
}

TEST_F(SeasonFixture, ClimateOutsideTheTableLeavesTheWeather) {
    // Unusual values are set beforehand, so that a reset to defaults would be noticed as well.
    world.park.climate = 9;
    world.park.temperature = 77;
    world.park.cold_level = 2;
    SimContext ctx(catalog, world);
    update_season(ctx);
    EXPECT_TRUE(events_are(ctx.events, {}));
    EXPECT_EQ(world.park.temperature, 77u);
    EXPECT_EQ(world.park.cold_level, 2);
}

// One row of the year-end table: the park before the call, the income expected from its visitors,
// and the money afterwards.
struct YearEndCase {
    Money money;
    std::uint8_t difficulty;
    std::uint32_t visitors;
    std::uint32_t animals;
    Money park_revenue;
    Money new_money;
    bool money_changes;
};

// New money is old money + 5000 − 1000 × difficulty + 10 × visitors, at most 999999. The fourth
// row gives 100 + 3000 + 50 = 3150. With 6554 visitors the income of 65540 wraps to 4.
TEST_F(SeasonFixture, YearEndGrantsTaxAndVisitorIncome) {
    const YearEndCase cases[] = {
        {998000, 0, 40, 0, 400, 999999, true},       // limited to 999999
        {1500000, 0, 0, 0, 0, 999999, true},         // above the limit is lowered
        {999999, 0, 3, 0, 30, 999999, false},        // unchanged: no MoneyChanged
        {100, 2, 5, 7, 50, 3150, true},              // animals are no visitors
        {0, 0, 6554, 0, 4, 5004, true},              // visitor income kept in 16 bits
        {-2147483647, 1, 0, 0, 0, -2147479647, true},
        {2147483647, 0, 0, 0, 0, 999999, true},      // the sum saturates first
    };
    for (const auto& c : cases) {
        vale_test::ParkBuilder b;
        for (std::uint32_t i = 0; i < c.visitors; ++i) b.visitor(Tile{5, 7});
        for (std::uint32_t i = 0; i < c.animals; ++i) b.creature(30, Tile{5, 7});
        World w = World::new_(1);
        w.park = b.build();
        w.park.money = c.money;
        w.park.difficulty = c.difficulty;
        // Leftovers of the old year, which must be gone from the new budget.
        w.park.budget.plants = 77;
        w.park.budget.eco_awards = 5;
        SimContext ctx(catalog, w);
        year_end(ctx);

        // The budget opens with the money held before the grant and the income are added.
        const Budget expected{c.money, 5000 - 1000 * c.difficulty, c.park_revenue, 0, 0, 0, 0};
        EXPECT_EQ(w.park.budget, expected) << c.money;
        // YearEnd comes before MoneyChanged, and MoneyChanged is left out when the limit keeps the
        // amount as it was.
        std::vector<GameEvent> want = {ev::YearEnd{expected}};
        if (c.money_changes) want.push_back(ev::MoneyChanged{c.new_money});
        EXPECT_TRUE(events_are(ctx.events, vale_test::event_texts(want))) << c.money;
        EXPECT_EQ(w.park.money, c.new_money);
    }
}

}  // namespace
