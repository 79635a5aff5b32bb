/*
 * Checks how disasters build up and break out: four pressures grow on each idle step, one draw
 * picks which of them is rolled, and a successful roll starts its disaster and sets that pressure
 * back to zero. Further tests cover the trigger command, the typed words that act on the park, and
 * the pressures' path through session data, saves, map changes and new parks. The tests share a
 * synthetic catalog and a fixture that owns both the world and the Hazards object. Random states
 * are chosen by the remainders of their next draws, and draw counts are compared exactly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "subsystems/hazards.hpp"
#include "vale_base/bytes.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/draws.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "world_fixture.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;
using vale_test::any_draw;
using vale_test::CatalogBuilder;
using vale_test::DrawCondition;
using vale_test::events_are;
using vale_test::mod_is;
using vale_test::mod_not;

constexpr ObjectType SHRUB = 11;
constexpr ObjectType FLOWER = 12;
constexpr ObjectType MAMMAL = 13;
constexpr ObjectType BOOTH = 20;
constexpr ObjectType ALIEN = 196;
constexpr ObjectType PAVING = 174;
constexpr ObjectType LITTER = 188;
constexpr Tile AT{5, 7};
// Three cells, so a landing is recognised by a population of three aliens.
const std::vector<Tile> LAYOUT = {{30, 40}, {30, 41}, {31, 40}};

Catalog hazard_catalog() {
    CatalogBuilder b;
    for (ObjectType t = 1; t <= 204; ++t) {
        ObjectCategory category = ObjectCategory::Flower;
        if (t == SHRUB) category = ObjectCategory::Shrub;
        // Types 201 and 147 are made mammals because the pressure test adds them to the park as
        // creatures.
        if (t == MAMMAL || t == 0 || t == 201 || t == 147) category = ObjectCategory::Mammal;
        if (t == BOOTH || (t >= 173 && t <= 196)) category = ObjectCategory::People;
        b.add(category);
    }
    b.edit(1).name("tree stand-in");
    Catalog catalog = b.build();
    // Three routes lead to a landing and each test pins its own draw: 4 for an outbreak by
    // pressure, 7 for the command, and 15 for the typed word, which adds 10 to its remainder of 5.
    // The layouts left unfilled offer no cells.
    catalog.alien_layouts[4] = LAYOUT;
    catalog.alien_layouts[7] = LAYOUT;
    catalog.alien_layouts[15] = LAYOUT;
    return catalog;
}

using vale_test::text::removed;
using vale_test::text::spawned;

// Holds the Hazards object next to the world, so pressures set by a test are still there for the
// next idle step, command or word.
struct Sim : vale_test::WorldFixture {
    Hazards hazards;

    Sim() : WorldFixture(hazard_catalog()) {}
    void creatures(ObjectType type, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            Creature c;
            c.object_type = type;
            // Fills columns of 20 from row 100 down: creature 19 stands at (119, 0) and creature
            // 20 at (100, 1). This keeps them away from the litter in row 60.
            c.tile = Tile{static_cast<std::uint8_t>(100 + i % 20), static_cast<std::uint8_t>(i / 20)};
            park().add_creature(c);
        }
    }
    // Turns the whole map to water, which leaves a dump no site. The park is moved into the
    // builder and back, so nothing may read world.park in between.
    void flood() {
        vale_test::ParkBuilder builder(std::move(world.park));
        const std::string water(128, '~');
        for (std::uint8_t y = 0; y < 128; ++y) builder.terrain({water}, Tile{y, 0});
        world.park = std::move(builder.park());
    }
    std::vector<GameEvent> idle(std::uint32_t state) {
        return run(state, [&](SimContext& ctx) { hazards.idle(ctx); });
    }
    std::size_t draws_since(std::uint32_t state) const { return vale_test::draws_between(state, world.rng_state); }
};

// ---------------------------------------------------------------- pressures

TEST(HazardPressure, GrowsWithThePopulationsInAFixedOrderAndIsCapped) {
    const struct {
        const char* name;
        std::uint32_t visitors, feeders, litter, lures;
        Pressures before;
        Pressures after;
    } cases[] = {
        {"an empty park", 0, 0, 0, 0, {}, {0.1, 0.02, 0.2, 0.7}},
        {"populations", 10, 5, 3, 2, {1.0, 2.0, 3.0, 4.0},
         {((1.0 + 0.1) + 0.2 * 10.0) + 0.3 * 5.0, (2.0 + 0.02) + 0.02 * 10.0, (3.0 + 0.2) + 0.2 * 3.0,
          (4.0 + 0.7) + 0.7 * 2.0}},
        {"at the caps", 1, 0, 0, 0, {949.95, 749.0, 999.9, 2199.5}, {950.0, 749.02 + 0.02, 1000.0, 2200.0}},
        {"kudzu past its threshold jumps", 0, 0, 0, 0, {0.0, 750.0, 0.0, 0.0}, {0.1, 800.0, 0.2, 0.7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        sim.creatures(0, c.visitors);
        sim.creatures(201, c.feeders);
        sim.creatures(147, c.lures);
        for (std::uint8_t i = 0; i < c.litter; ++i) sim.object(LITTER, Tile{60, i});
        sim.hazards.pressures = c.before;
        // The kudzu branch, whose roll fails: nothing starts.
        const std::uint32_t state =
            vale_test::state_where({mod_is(4, 1), [&](std::uint16_t v) { return c.after.kudzu >= 800.0 || v % 801 != 0; }});
        sim.idle(state);
        // Compared for exact equality, not within a tolerance. The brackets in the table repeat
        // the order of the additions, because doubles added in another order can differ in the
        // last bit.
        EXPECT_EQ(sim.hazards.pressures.fire, c.after.fire);
        EXPECT_EQ(sim.hazards.pressures.dump, c.after.dump);
        EXPECT_EQ(sim.hazards.pressures.aliens, c.after.aliens);
        // At 800 the divisor is 801 - 800 = 1, which divides any draw. The outbreak happens and
        // the pressure is back at 0 by the time it is read.
        if (c.after.kudzu < 800.0) {
            EXPECT_EQ(sim.hazards.pressures.kudzu, c.after.kudzu);
        } else {
            EXPECT_EQ(sim.hazards.pressures.kudzu, 0.0);  // its roll was certain
        }
    }
}

// The first draw modulo 4 picks the branch. Fire and kudzu make one roll and stop, dump makes its
// own roll and then the aliens' roll, and the last branch rolls for aliens alone. A roll succeeds
// on remainder 0, so these states make each one fail.
TEST(HazardRoll, EachBranchMakesItsDraws) {
    // Fresh pressures: every roll divisor is its limit.
    const struct {
        const char* name;
        std::vector<DrawCondition> draws;
    } cases[] = {
        {"fire, no aliens roll", {mod_is(4, 0), mod_not(1001, 0)}},
        {"kudzu, no aliens roll", {mod_is(4, 1), mod_not(801, 0)}},
        {"dump, then aliens", {mod_is(4, 2), mod_not(1201, 0), mod_not(2501, 0)}},
        {"aliens only", {mod_is(4, 3), mod_not(2501, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        const std::uint32_t state = vale_test::state_where(c.draws);
        EXPECT_TRUE(sim.idle(state).empty());
        EXPECT_EQ(sim.draws_since(state), c.draws.size());
        // The pressures grow in all four branches, whichever is rolled, and a failed roll takes
        // nothing away.
        EXPECT_EQ(sim.hazards.pressures, (Pressures{0.1, 0.02, 0.2, 0.7}));
    }
}

// A roll's divisor is its limit less the pressure, so it shrinks as pressure builds: 1001 - 950 =
// 51 for fire, 1201 - 1000 = 201 for dump and 2501 - 2200 = 301 for aliens. The pressure is
// cleared by the successful roll, even if the disaster then finds nothing to act on.
TEST(HazardRoll, AnOutbreakStartsItsDisasterAndClearsItsPressure) {
    {
        SCOPED_TRACE("kudzu at 800 is certain");
        Sim sim;
        const ObjectId shrub = sim.object(SHRUB, AT);
        sim.hazards.pressures = {5.0, 760.0, 5.0, 5.0};
        // Only the branch is pinned. 760 grows past the threshold and jumps to 800, so the roll
        // that follows succeeds with any value.
        const std::uint32_t state = vale_test::state_where({mod_is(4, 1)});
        const auto events = sim.idle(state);
        EXPECT_TRUE(events_are(events, {removed(shrub, SHRUB, "Sim"), spawned(shrub + 1, 195), "DisasterStarted(Kudzu)"}));
        EXPECT_EQ(sim.hazards.pressures.kudzu, 0.0);
        // One ordinary growth step from 5.0: an outbreak of kudzu leaves the other pressures
        // alone.
        EXPECT_EQ(sim.hazards.pressures.fire, 5.1);
    }
    {
        SCOPED_TRACE("aliens at the cap after the no-roll branch");
        Sim sim;
        sim.hazards.pressures = {0.0, 0.0, 0.0, 2200.0};
        // Branch, roll, then layout: the third draw modulo 10 picks layout 4, which the catalog
        // fills.
        const std::uint32_t state = vale_test::state_where({mod_is(4, 3), mod_is(301, 0), mod_is(10, 4)});
        const auto events = sim.idle(state);
        EXPECT_TRUE(vale_test::events_include(events, {"DisasterStarted(Aliens)"}));
        EXPECT_EQ(sim.park().population_of(ALIEN), LAYOUT.size());
        EXPECT_EQ(sim.hazards.pressures.aliens, 0.0);
    }
    {
        SCOPED_TRACE("a fire with nothing to burn still clears the pressure");
        Sim sim;
        sim.hazards.pressures = {950.0, 0.0, 0.0, 0.0};
        const std::uint32_t state = vale_test::state_where({mod_is(4, 0), mod_is(51, 0)});
        EXPECT_TRUE(sim.idle(state).empty());
        EXPECT_EQ(sim.hazards.pressures.fire, 0.0);
        // The pressure is spent, but a fire that found nothing is neither announced nor recorded.
        EXPECT_EQ(sim.world.last_disaster, NO_DISASTER);
    }
    {
        SCOPED_TRACE("a dump without a site clears its pressure and the aliens still roll");
        Sim sim;
        sim.flood();
        sim.hazards.pressures = {0.0, 0.0, 1000.0, 0.0};
        std::vector<DrawCondition> draws = {mod_is(4, 2), mod_is(201, 0)};
        draws.insert(draws.end(), 200, any_draw());  // a left and a top for each of 100 sites
        // The aliens' pressure is only 0.7 here, so their divisor is still the full 2501. With
        // this last one the step takes 2 + 200 + 1 = 203 draws.
        draws.push_back(mod_not(2501, 0));
        const std::uint32_t state = vale_test::state_where(draws);
        EXPECT_TRUE(sim.idle(state).empty());
        EXPECT_EQ(sim.hazards.pressures.dump, 0.0);
        EXPECT_EQ(sim.hazards.pressures.aliens, 0.7);
        EXPECT_EQ(sim.draws_since(state), draws.size());
    }
}

// ---------------------------------------------------------------- command and words

TEST(HazardCommand, TriggerDisasterIsAlwaysTakenAndOtherCommandsNever) {
    Sim sim;
    // The command draws a layout modulo 10, and 7 is one that the catalog fills.
    const std::uint32_t state = vale_test::state_where({mod_is(10, 7)});
    bool handled = false;
    const auto events = sim.run(state, [&](SimContext& ctx) {
        handled = sim.hazards.command(ctx, cmd::TriggerDisaster{DisasterKind::Aliens});
    });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(vale_test::events_include(events, {"DisasterStarted(Aliens)"}));
    // The recorded number is the plain value of the enum, so reordering DisasterKind would change
    // what the world stores.
    EXPECT_EQ(sim.world.last_disaster, static_cast<std::uint8_t>(DisasterKind::Aliens));
    // Nothing left to burn, overgrow or invade: still taken.
    Sim empty;
    empty.flood();
    for (DisasterKind kind : {DisasterKind::Fire, DisasterKind::Kudzu, DisasterKind::GarbageDump}) {
        empty.run(3, [&](SimContext& ctx) { EXPECT_TRUE(empty.hazards.command(ctx, cmd::TriggerDisaster{kind})); });
    }
    empty.run(3, [&](SimContext& ctx) {
        EXPECT_FALSE(empty.hazards.command(ctx, cmd::SetPaused{true}));
        EXPECT_FALSE(empty.hazards.command(ctx, cmd::AdvisorDone{}));
    });
}

// A recognised word is reported as a cheat event first and its effect follows, so a listener sees
// the cause before the changes. It counts as taken even when it changes nothing, as the second KZU
// shows.
TEST(HazardWords, TheFourWordsActAfterTheirCheatEvent) {
    {
        SCOPED_TRACE("KZU clears the aliens");
        Sim sim;
        const ObjectId a = sim.object(ALIEN, AT);
        const ObjectId b = sim.object(ALIEN, Tile{9, 3});
        bool taken = false;
        const auto events = sim.run(1, [&](SimContext& ctx) { taken = sim.hazards.typed_word(ctx, "KZU"); });
        EXPECT_TRUE(taken);
        EXPECT_TRUE(events_are(events, {"Cheat(\"KZU\")", removed(a, ALIEN, "Sim"), removed(b, ALIEN, "Sim")}));
        const auto again = sim.run(1, [&](SimContext& ctx) { taken = sim.hazards.typed_word(ctx, "KZU"); });
        EXPECT_TRUE(taken);
        EXPECT_TRUE(events_are(again, {"Cheat(\"KZU\")"}));
    }
    {
        SCOPED_TRACE("BLIMPO paves every plant");
        Sim sim;
        const ObjectId flower = sim.object(FLOWER, AT);
        const ObjectId booth = sim.object(BOOTH, Tile{6, 7});
        const ObjectId shrub = sim.object(SHRUB, Tile{9, 3});
        const auto events = sim.run(1, [&](SimContext& ctx) { sim.hazards.typed_word(ctx, "BLIMPO"); });
        // Plants are replaced one at a time in id order, each removed and paved before the next.
        // The shrub has the highest id, so the flower's paving gets shrub + 1 and the shrub's own
        // gets shrub + 2. The booth between them is not a plant and stays.
        EXPECT_TRUE(events_are(events, {"Cheat(\"BLIMPO\")", removed(flower, FLOWER, "Sim"), spawned(shrub + 1, PAVING),
                                        removed(shrub, SHRUB, "Sim"), spawned(shrub + 2, PAVING)}));
        EXPECT_NE(sim.park().object(booth), nullptr);
        EXPECT_EQ(sim.park().object(shrub + 1)->tile, AT);
        EXPECT_TRUE(sim.world.arrivals.empty());
    }
    {
        SCOPED_TRACE("WHIRLPOX lands aliens in one of the word's own layouts");
        Sim sim;
        // The word draws modulo 16 and its layouts begin at 10, so 5 selects layout 15. The other
        // routes draw modulo 10 and cannot reach that one.
        const std::uint32_t state = vale_test::state_where({mod_is(16, 5)});
        const auto events = sim.run(state, [&](SimContext& ctx) { sim.hazards.typed_word(ctx, "WHIRLPOX"); });
        EXPECT_TRUE(vale_test::events_include(events, {"Cheat(\"WHIRLPOX\")", "DisasterStarted(Aliens)"}));
        EXPECT_EQ(sim.park().population_of(ALIEN), LAYOUT.size());
    }
}

TEST(HazardWords, FernswampDrawsThreeValuesInEachOfItsAttempts) {
    // No types: every attempt ends after its three draws.
    Sim bare;
    bare.catalog = CatalogBuilder{}.build();
    const auto events = bare.run(9, [&](SimContext& ctx) { EXPECT_TRUE(bare.hazards.typed_word(ctx, "FERNSWAMP")); });
    EXPECT_TRUE(events_are(events, {"Cheat(\"FERNSWAMP\")"}));
    // 2500 attempts at three draws each. An attempt spends its draws even when no type comes of
    // them.
    EXPECT_EQ(bare.draws_since(9), 7500u);

    // A flower for land and a mammal for water (the lower half): each lands
    // where it may stand.
    Sim sim;
    CatalogBuilder b;
    // Mask 1 lets the flower stand on land and mask 2 lets the mammal stand in water. They become
    // types 1 and 2 by the order of these calls.
    b.add(ObjectCategory::Flower).terrain_mask(1);
    b.add(ObjectCategory::Mammal).terrain_mask(2);
    sim.catalog = b.build();
    vale_test::ParkBuilder builder(std::move(sim.world.park));
    for (std::uint8_t y = 64; y < 128; ++y) builder.terrain({std::string(128, '~')}, Tile{y, 0});
    sim.world.park = std::move(builder.park());
    sim.run(9, [&](SimContext& ctx) { sim.hazards.typed_word(ctx, "FERNSWAMP"); });
    // Type 1 is drawn for t = 0 (one in 171 attempts), type 2 for t = 1.
    EXPECT_GT(sim.park().population_of(1), 0u);
    EXPECT_GT(sim.park().population_of(2), 0u);
    for (ObjectId id : sim.park().ids_of_type(1)) EXPECT_LT(sim.park().object(id)->tile.y, 64);
    for (ObjectId id : sim.park().ids_of_type(2)) EXPECT_GE(sim.park().creature(id)->tile.y, 64);
    EXPECT_GT(sim.draws_since(9), 7500u);  // each creature draws its facing
}

// The match is exact: a prefix, a longer word, lower case and the empty string are all refused.
// Unlike a word that is taken, a refused one reports no cheat event and spends no draw.
TEST(HazardWords, OtherWordsAreDeclinedWithoutAnEffect) {
    for (std::string_view word : {"", "KZ", "KZUX", "BLIMP", "kzu", "WHIRLPOO", "FERNSWAMPS", "SWAMPFERN", "ABCDEFGHIJ"}) {
        Sim sim;
        // An alien stands in the park so that a near miss of KZU, wrongly matched, would show up
        // as a removal.
        sim.object(ALIEN, AT);
        bool taken = true;
        const auto events = sim.run(5, [&](SimContext& ctx) { taken = sim.hazards.typed_word(ctx, word); });
        EXPECT_FALSE(taken) << word;
        EXPECT_TRUE(events.empty()) << word;
        EXPECT_EQ(sim.draws_since(5), 0u) << word;
    }
}

// ---------------------------------------------------------------- session and section

std::vector<std::uint8_t> doubles(std::initializer_list<double> values) {
    std::vector<std::uint8_t> out;
    for (double v : values) vale_base::append_le(out, std::bit_cast<std::uint64_t>(v));
    return out;
}

TEST(HazardSession, PressuresTravelAsFourLittleEndianDoubles) {
    Hazards hazards;
    hazards.pressures = {1.5, 0.02, 0.0, 2200.0};
    std::vector<std::uint8_t> bytes;
    hazards.export_session(bytes);
    EXPECT_EQ(bytes, doubles({1.5, 0.02, 0.0, 2200.0}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    bytes.push_back(7);  // what follows is not read
    Hazards fresh;
    ByteCursor in(bytes);
    ASSERT_TRUE(fresh.import_session(in).has_value());
    // Four doubles take 32 of the 33 bytes. The cursor's size is what is still unread, so the
    // extra byte is left for whoever reads next.
    EXPECT_EQ(in.size(), 1u);
    EXPECT_EQ(fresh.pressures, hazards.pressures);
    // The clone is a temporary that lives until the end of this statement, so its pressures must
    // be compared here and not kept by reference.
    EXPECT_EQ(dynamic_cast<Hazards&>(*fresh.clone_box()).pressures, hazards.pressures);
}

// Values are checked one by one as they are read. A lone -1 is reported as a bad pressure and not
// as truncated, although three values are missing. Negative numbers, NaN and both infinities are
// refused.
TEST(HazardSession, BadValuesAreRefusedAndLeaveThePressures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::uint8_t> short_of_one = doubles({1.0, 2.0, 3.0, 4.0});
    // Leaves 31 bytes, so the first three values read well and the fourth is cut short.
    short_of_one.pop_back();
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {{}, "truncated"},
        {short_of_one, "truncated"},
        {doubles({-1.0}), "disaster pressure -1"},
        {doubles({1.0, -0.5, 1.0, 1.0}), "disaster pressure -0.5"},
        // Very small and very large values are written out in full, never with an exponent.
        {doubles({-0.00001}), "disaster pressure -0.00001"},
        {doubles({-2.5e-7}), "disaster pressure -0.00000025"},
        {doubles({-1e20}), "disaster pressure -100000000000000000000"},
        {doubles({-123456789012345678.0}), "disaster pressure -123456789012345680"},
        {doubles({1.0, 1.0, nan}), "disaster pressure NaN"},
        {doubles({inf, 1.0, 1.0, 1.0}), "disaster pressure inf"},
        {doubles({1.0, 1.0, 1.0, -inf}), "disaster pressure -inf"},
    };
    for (const auto& c : cases) {
        Hazards hazards;
        hazards.pressures = {9.0, 9.0, 9.0, 9.0};
        ByteCursor in(c.bytes);
        const auto result = hazards.import_session(in);
        ASSERT_FALSE(result.has_value()) << c.error;
        EXPECT_EQ(result.error(), c.error);
        // Good values ahead of the bad one are not kept either: the old pressures stay complete
        // until all four new ones have passed.
        EXPECT_EQ(hazards.pressures, (Pressures{9.0, 9.0, 9.0, 9.0}));
    }
}

// The pressures belong to the session and not to the park, so saving writes nothing and loading
// succeeds without touching the cursor.
TEST(HazardSession, TheParkSectionIsEmptyAndANewParkStartsAtZero) {
    Sim sim;
    sim.hazards.pressures = {1.0, 2.0, 3.0, 4.0};
    std::vector<std::uint8_t> section;
    sim.hazards.save_park(section);
    EXPECT_TRUE(section.empty());
    // Nothing is read, so the core refuses bytes in the section as unread.
    const std::vector<std::uint8_t> stray = {1};
    ByteCursor in(stray);
    EXPECT_TRUE(sim.hazards.load_park(in).has_value());
    EXPECT_EQ(in.size(), 1u);
    EXPECT_EQ(sim.hazards.name(), "hazards");
    EXPECT_EQ(sim.hazards.fmt(), "Hazards { pressures: Pressures { fire: 1, kudzu: 2, dump: 3, aliens: 4 } }");
    sim.run(1, [&](SimContext& ctx) { sim.hazards.reset(ctx); });
    EXPECT_EQ(sim.hazards.pressures, Pressures{});
}

TEST(HazardSession, ANewMapKeepsThePressuresAndANewParkClearsThem) {
    Simulation sim(hazard_catalog(), 7);
    // Looks the subsystem up afresh on each use instead of holding a reference across a command.
    // Hazards must stay fourth in the list: the cast to a reference throws if another subsystem
    // stands there.
    const auto hazards = [&]() -> Hazards& { return dynamic_cast<Hazards&>(*subsystems_of(sim).at(3)); };
    hazards().pressures = {1.0, 2.0, 3.0, 4.0};
    sim.apply(cmd::GenerateMap{});
    EXPECT_EQ(hazards().pressures, (Pressures{1.0, 2.0, 3.0, 4.0}));
    sim.apply(cmd::StartPark{"Ann", 0, 5});
    EXPECT_EQ(hazards().pressures, Pressures{});
}

// A subsystem named "hazards" that files bytes in its park section.
class StraySection : public Hazards {
public:
    void save_park(std::vector<std::uint8_t>& out) const override { out.push_back(1); }
    // Needed as well as save_park: a clone made by the base class would be a plain Hazards, and
    // the stray byte would vanish from any save made through it.
    std::unique_ptr<Subsystem> clone_box() const override { return std::make_unique<StraySection>(*this); }
};

// Loading a park into a running simulation leaves the pressures at 5 to 8, not the 1 to 4 of the
// saved one, because the save does not carry them.
TEST(HazardSession, ALoadKeepsTheRunningPressuresAndRefusesBytesInTheSection) {
    Simulation saved(hazard_catalog(), 3);
    saved.apply(cmd::StartPark{"Ann", 0, 5});
    dynamic_cast<Hazards&>(*subsystems_of(saved).at(3)).pressures = {1.0, 2.0, 3.0, 4.0};
    Simulation running(hazard_catalog(), 4);
    dynamic_cast<Hazards&>(*subsystems_of(running).at(3)).pressures = {5.0, 6.0, 7.0, 8.0};
    ASSERT_TRUE(running.load(saved.save()).has_value());
    EXPECT_EQ(dynamic_cast<Hazards&>(*subsystems_of(running).at(3)).pressures, (Pressures{5.0, 6.0, 7.0, 8.0}));

    Simulation stray(hazard_catalog(), 3, [] {
        SubsystemList list = build_subsystems();
        // Swaps in the stray subsystem at the same position. It keeps the inherited name, so its
        // byte is filed in the section that the ordinary Hazards is asked to load.
        list[3] = std::make_unique<StraySection>();
        return list;
    });
    stray.apply(cmd::StartPark{"Ann", 0, 5});
    const auto result = running.load(stray.save());
    ASSERT_FALSE(result.has_value());
    // Hazards reads nothing and reports success. The error comes from the loader, which finds the
    // one byte left over and names the section.
    EXPECT_EQ(result.error().message(), "corrupt save: trailing bytes in section hazards");
}

}  // namespace
