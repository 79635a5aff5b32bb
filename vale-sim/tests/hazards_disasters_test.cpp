/*
 * Checks how fires, kudzu, garbage dumps and aliens start and act on a park, down to the events
 * reported and the random draws spent. Most tests build a small world from one synthetic catalog,
 * place a few things, take a fixed seed or a state whose next draws have chosen remainders, and
 * run one call through a SimContext. They then compare events, ids, the last disaster recorded and
 * the draws used since the start state. Expected ids follow from the order of the setup, so moving
 * a placement shifts them. The final test drives a whole simulation through the four disasters.
 */
#include "subsystems/hazards_disasters.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <variant>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "subsystems/hazards.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/park_access.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/draws.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "world_fixture.hpp"

namespace {

using namespace vale_sim;
using vale_formats::AnimationDef;
using vale_formats::FrameList;
using vale_formats::ObjectCategory;
using vale_test::any_draw;
using vale_test::CatalogBuilder;
using vale_test::DrawCondition;
using vale_test::events_are;
using vale_test::events_include;
using vale_test::mod_is;
using vale_test::mod_not;

constexpr ObjectType TREE = 1;
constexpr ObjectType SHRUB = 11;
constexpr ObjectType FLOWER = 12;
constexpr ObjectType MAMMAL = 13;
constexpr ObjectType TOUGH_FLOWER = 14;  // code 4: kudzu passes it by
constexpr ObjectType BOOTH = 20;         // a facility of side 3
constexpr ObjectType SWARM = 122;
constexpr ObjectType DUMP = 189;
constexpr ObjectType ALIEN = 196;
// A target (y 40, x 60) and what stands around it.
constexpr Tile TARGET{40, 60};

// Returns the builder rather than a finished catalog, so that a test can edit one type further,
// such as the animation of a fire or the size of the dump, before building.
CatalogBuilder disaster_catalog() {
    CatalogBuilder b;
    for (ObjectType t = 1; t <= 204; ++t) {
        ObjectCategory category = ObjectCategory::Flower;
        if (t == TREE) category = ObjectCategory::Tree;
        if (t == SHRUB) category = ObjectCategory::Shrub;
        if (t == MAMMAL || t == SWARM) category = ObjectCategory::Mammal;
        if (t == BOOTH || (t >= 173 && t <= 196)) category = ObjectCategory::People;
        // No type number is passed here: it follows from the order of the calls. The loop
        // therefore has to start at 1 and leave no gap, or the constants above would point at
        // types of another category.
        b.add(category);
    }
    b.edit(TOUGH_FLOWER).code(4);
    b.edit(BOOTH).building_size(3);
    // The step of 30 and the ceiling of 70 feed the growth test below: a dump at 20 rises to 50,
    // while one at 60 would reach 90 and is held at 70.
    b.edit(DUMP).building_size(3).growth_step(30).max_health(70);
    return b;
}

using vale_test::text::removed;
using vale_test::text::spawned;

// Adds short helpers for placing things to the shared world fixture. Each test, and mostly each
// table row, makes a new one, so that no object, id or random state carries over from the case
// before.
struct Sim : vale_test::WorldFixture {
    explicit Sim(const CatalogBuilder& b = disaster_catalog()) : WorldFixture(b.build()) {}
    // Places a fire that is already burning at the given frame. The use {2, 0, frame} is the same
    // one that a fire started by ignite_area carries, with frame 0.
    ObjectId fire(ObjectType type, Tile tile, std::uint8_t frame = 0) {
        const ObjectId id = object(type, tile);
        park().set_object_use(id, ObjectUse{2, 0, frame});
        return id;
    }
    ObjectId creature(ObjectType type, Tile tile) {
        Creature c;
        c.object_type = type;
        c.tile = tile;
        // Type 0 is the visitor type in these tests, and it is the one kind of creature here that
        // is given a colour set.
        if (type == 0) c.colour_set = 3;
        // The result is dereferenced unchecked, so a caller must pick a tile and type that the
        // park accepts.
        return *park().add_creature(c);
    }
    // Counts the draws from the given state to the world's present one. The argument must be the
    // state that the run was started with, otherwise the count means nothing.
    std::size_t draws_since(std::uint32_t state) const { return vale_test::draws_between(state, world.rng_state); }
    std::vector<ObjectId> ids(ObjectType type) { return collect_ids(park().ids_of_type(type)); }
};

// The sum is narrowed to eight bits without a range check, so a step below 0 would wrap round to a
// large coordinate. Callers keep the result on the map: TARGET moved by (-8, -8) gives (32, 52).
Tile offset(Tile tile, int dy, int dx) {
    return Tile{static_cast<std::uint8_t>(tile.y + dy), static_cast<std::uint8_t>(tile.x + dx)};
}

// ---------------------------------------------------------------- ignition

TEST(FireIgnition, GuardsAroundACellMakeItsFireLessLikely) {
    const struct {
        const char* name;
        std::vector<Tile> guards;
        std::uint32_t draw;  // the protection draw, per thousand
        bool burns;
    } cases[] = {
        {"no guard", {}, 0, true},
        {"a guard at d2 145 gives 993, 992 drawn", {offset(TARGET, 8, 9)}, 992, false},
        {"a guard at d2 145 gives 993, 993 drawn", {offset(TARGET, 8, 9)}, 993, true},
        {"a guard at d2 144 always protects", {offset(TARGET, 0, 12)}, 999, false},
        {"a guard at d2 128 always protects", {offset(TARGET, -8, -8)}, 999, false},
        {"two guards at d2 400 give 720, 719 drawn", {offset(TARGET, 0, 20), offset(TARGET, 20, 0)}, 719, false},
        {"two guards at d2 400 give 720, 720 drawn", {offset(TARGET, 0, 20), offset(TARGET, 20, 0)}, 720, true},
        {"a guard at d2 2304 does nothing", {offset(TARGET, 0, 48)}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        const ObjectId flower = sim.object(FLOWER, TARGET);
        for (Tile guard : c.guards) sim.object(FIRE_GUARD_TYPE, guard);
        // Read after the flower and guards are placed, so it is the id that the new fire will get.
        const ObjectId fire = sim.park().next_id();
        const std::uint32_t state = vale_test::state_where({mod_is(1000, c.draw)});
        bool burnt = false;
        const auto events = sim.run(state, [&](SimContext& ctx) { burnt = ignite_area(ctx, TARGET); });
        EXPECT_EQ(burnt, c.burns);
        // One draw is spent whether or not a guard is near and whether or not the cell burns,
        // which keeps later draws in step.
        EXPECT_EQ(sim.draws_since(state), 1u);
        if (c.burns) {
            EXPECT_TRUE(events_are(events, {removed(flower, FLOWER, "Fire"), spawned(fire, FIRE_TYPE)}));
            EXPECT_EQ(sim.park().object(fire)->use, (ObjectUse{2, 0, 0}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

// Separates two kinds of refusal. Water and bare land are turned away before the protection draw,
// while a cell with something fireproof on it costs one draw and is refused afterwards. Type 204
// has the flower category in this catalog and still does not burn, so the category alone does not
// decide.
TEST(FireIgnition, WaterBareGroundAndFireproofThingsDoNotBurn) {
    const struct {
        const char* name;
        std::optional<ObjectType> cover;
        bool water;
        std::size_t draws;
    } cases[] = {
        {"bare land: no draw", {}, false, 0},
        {"a flower on water: no draw", FLOWER, true, 0},
        {"a fire guard", FIRE_GUARD_TYPE, false, 1},
        {"a path piece", 174, false, 1},
        {"burning already", TREE_FIRE_TYPE, false, 1},
        {"burnt ground", BURNT_GROUND_TYPE, false, 1},
        {"type 204", 204, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        if (c.water) sim.terrain({"~"}, TARGET);
        if (c.cover) sim.object(*c.cover, TARGET);
        // Starts as true so that the check below passes only if the call really returned false.
        bool burnt = true;
        const auto events = sim.run(5, [&](SimContext& ctx) { burnt = ignite_area(ctx, TARGET); });
        EXPECT_FALSE(burnt);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(sim.draws_since(5), c.draws);
    }
}

TEST(FireIgnition, TheWholeFootprintBurnsWithWhatStandsOnIt) {
    const struct {
        ObjectType type;
        ObjectType fire;
    } kinds[] = {{TREE, TREE_FIRE_TYPE}, {SHRUB, SHRUB_FIRE_TYPE}, {FLOWER, FIRE_TYPE}};
    for (const auto& k : kinds) {
        Sim sim;
        sim.object(k.type, TARGET);
        // No guard stands in the park, so the protection is 0 and any seed sets the cell alight.
        sim.run(1, [&](SimContext& ctx) { ignite_area(ctx, TARGET); });
        EXPECT_EQ(sim.ids(k.fire).size(), 1u) << k.type;
    }
    // A side-3 facility anchored at (42, 60) covers rows 40-42, columns 60-62;
    // the fire fills it column by column, each column from its top row.
    Sim sim;
    const Tile anchor{42, 60};
    const ObjectId booth = sim.object(BOOTH, anchor, 3);
    const ObjectId mammal = sim.creature(MAMMAL, Tile{41, 61});
    const ObjectId visitor = sim.creature(0, Tile{42, 62});
    const ObjectId outside = sim.creature(MAMMAL, Tile{43, 61});
    // The fire is lit on the middle cell, not on the anchor, yet the whole booth goes.
    const auto events = sim.run(1, [&](SimContext& ctx) { ignite_area(ctx, Tile{41, 61}); });
    std::vector<std::string> expected = {removed(booth, BOOTH, "Fire")};
    // Objects and creatures draw their ids from one sequence, so the first fire follows the last
    // creature placed.
    ObjectId next = outside + 1;
    for (int x = 60; x <= 62; ++x) {
        for (int y = 40; y <= 42; ++y) {
            // A creature is removed just before the fire appears on its own cell, not together
            // with the booth. The mammal at (41, 61) goes before the fifth fire and the visitor at
            // (42, 62) before the ninth.
            if (y == 41 && x == 61) expected.push_back(removed(mammal, MAMMAL, "Fire"));
            if (y == 42 && x == 62) expected.push_back(removed(visitor, 0, "Fire"));
            expected.push_back(spawned(next, FIRE_TYPE));
            EXPECT_EQ(sim.park().object(next)->tile, (Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)}));
            ++next;
        }
    }
    EXPECT_TRUE(events_are(events, expected));
    // Row 43 lies one below the anchor row. Since a footprint reaches upwards from its anchor,
    // this mammal is outside it.
    EXPECT_NE(sim.park().creature(outside), nullptr);
}

// ---------------------------------------------------------------- burning

TEST(FireBurning, EachFireObjectBurnsOutSpreadsOrFlickers) {
    const struct {
        const char* name;
        std::vector<DrawCondition> draws;
        bool burns_out;
        bool flower_catches;
    } cases[] = {
        {"burns out", {mod_is(10, 0), mod_is(18, 0)}, true, false},
        // x + 1 and y + 1 from the fire: the flower catches.
        {"spreads to the flower", {mod_is(10, 0), mod_not(18, 0), mod_is(3, 2), mod_is(3, 2), any_draw()}, false, true},
        // x + 1, y − 1: bare ground, no protection draw.
        {"spreads to bare ground", {mod_is(10, 0), mod_not(18, 0), mod_is(3, 2), mod_is(3, 0)}, false, false},
        // Its own cell: the protection draw is made, then fire does not burn.
        {"spreads to itself", {mod_is(10, 0), mod_not(18, 0), mod_is(3, 1), mod_is(3, 1), any_draw()}, false, false},
        {"only flickers", {mod_not(10, 0)}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        const ObjectId fire = sim.fire(FIRE_TYPE, TARGET);
        const ObjectId flower = sim.object(FLOWER, offset(TARGET, 1, 1));
        const ObjectId next = sim.park().next_id();
        const std::uint32_t state = vale_test::state_where(c.draws);
        const auto events = sim.run(state, [&](SimContext& ctx) { step_fire_object(ctx, fire); });
        // The exact count matters as much as the events: a draw too many or too few would shift
        // what happens to everything stepped later.
        EXPECT_EQ(sim.draws_since(state), c.draws.size());
        if (c.burns_out) {
            EXPECT_TRUE(events_are(events, {removed(fire, FIRE_TYPE, "Sim"), spawned(next, BURNT_GROUND_TYPE)}));
            EXPECT_EQ(sim.park().object(next)->tile, TARGET);
            continue;
        }
        if (c.flower_catches) {
            EXPECT_TRUE(events_are(events, {removed(flower, FLOWER, "Fire"), spawned(next, FIRE_TYPE)}));
        } else {
            EXPECT_TRUE(events.empty());
        }
        // The frame moves from 0 to 1 in each case that leaves the fire standing, including those
        // where it tried to spread.
        EXPECT_EQ(sim.park().object(fire)->use, (ObjectUse{2, 0, 1}));
    }
    // A fire in the corner cannot spread off the map.
    Sim sim;
    const ObjectId corner = sim.fire(FIRE_TYPE, Tile{0, 0});
    // The steps are x - 1 and y + 1, so the target column would be -1. Four draws are spent and no
    // protection draw follows, because there is no cell to protect.
    const std::uint32_t state = vale_test::state_where({mod_is(10, 0), mod_not(18, 0), mod_is(3, 0), mod_is(3, 2)});
    EXPECT_TRUE(sim.run(state, [&](SimContext& ctx) { step_fire_object(ctx, corner); }).empty());
    EXPECT_EQ(sim.draws_since(state), 4u);
}

// A fire counts its frame up and returns to 0 after the last one of its loop. With five frames, 3
// goes to 4 and 4 goes to 0. The wrap costs a second draw that leaves the frame at 0, unless the
// animation sets a linger of exactly 0. An unset linger still draws.
TEST(FireBurning, FramesRunThroughTheLoopAndWrapWithADiscardedDraw) {
    auto loop = [](std::uint32_t frames, std::optional<std::uint32_t> linger) {
        AnimationDef def;
        // The pair holds the first and last frame, both included, so three frames are written as
        // {0, 2}. A count of 0 would underflow the unsigned subtraction.
        def.loop_frames = FrameList{{0, frames - 1}};
        def.llinger = linger;
        return def;
    };
    const struct {
        const char* name;
        std::optional<AnimationDef> def;
        ObjectUse before;
        std::uint8_t frame;
        std::size_t draws;  // the act draw included
    } cases[] = {
        {"five frames by default", {}, {2, 0, 3}, 4, 1},
        {"the fifth wraps", {}, {2, 0, 4}, 0, 2},
        {"a free use starts at frame 1", {}, ObjectUse{}, 1, 1},
        {"three loop frames wrap", loop(3, std::nullopt), {2, 0, 2}, 0, 2},
        {"a linger of 0 wraps without the draw", loop(3, 0), {2, 0, 2}, 0, 1},
        {"a linger of 2 wraps with it", loop(3, 2), {2, 0, 2}, 0, 2},
        {"no loop frames: five", AnimationDef{}, {2, 0, 3}, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogBuilder b = disaster_catalog();
        if (c.def) b.edit(FIRE_TYPE).animation(*c.def);
        Sim sim(b);
        const ObjectId fire = sim.object(FIRE_TYPE, TARGET);
        sim.park().set_object_use(fire, c.before);
        // Only the act draw is pinned, to a value that makes the fire flicker. The wrap draw may
        // be anything.
        const std::uint32_t state = vale_test::state_where({mod_not(10, 0)});
        sim.run(state, [&](SimContext& ctx) { step_fire_object(ctx, fire); });
        EXPECT_EQ(sim.park().object(fire)->use, (ObjectUse{2, 0, c.frame}));
        EXPECT_EQ(sim.draws_since(state), c.draws);
    }
}

TEST(FireBurning, AFireThatCatchesDuringTheTickBurnsInTheSameTickAfterTheNotedSuccessor) {
    // The first fire spreads to the flower beside it; the new fire's id is
    // above every other. The walk reaches it only through a successor noted
    // before it existed: with a second fire it burns in the same tick, after
    // the last fire it waits for the next.
    for (bool second : {true, false}) {
        SCOPED_TRACE(second ? "two fires" : "one fire");
        Sim sim;
        Hazards hazards;
        const ObjectId first = sim.fire(FIRE_TYPE, TARGET);
        // Far from the flower and placed before the new fire exists, so its id lies between the
        // first fire's and the new one's.
        if (second) sim.fire(FIRE_TYPE, Tile{90, 90});
        sim.object(FLOWER, offset(TARGET, 0, 1));
        const ObjectId caught = sim.park().next_id();
        std::vector<DrawCondition> draws = {mod_is(10, 0), mod_not(18, 0), mod_is(3, 2), mod_is(3, 1), any_draw()};
        // One act draw for the second fire and one for the newly lit fire, both of which only
        // flicker. That makes seven draws with two fires and five with one.
        if (second) draws.insert(draws.end(), {mod_not(10, 0), mod_not(10, 0)});
        const std::uint32_t state = vale_test::state_where(draws);
        sim.run(state, [&](SimContext& ctx) {
            hazards.tick_type(ctx, BURNT_GROUND_TYPE);  // not a fire: nothing
            hazards.tick_type(ctx, FIRE_TYPE);
        });
        EXPECT_EQ(sim.park().object(first)->use.value, 1);
        // A new fire begins at frame 0, so frame 1 shows that it was stepped in this tick and 0
        // that it was not.
        EXPECT_EQ(sim.park().object(caught)->use.value, second ? 1 : 0);
        EXPECT_EQ(sim.draws_since(state), draws.size());
    }
}

TEST(FireStart, AFireStartsOnSomethingThatBurnsUnlessGuarded) {
    {
        Sim sim;
        const ObjectId flower = sim.object(FLOWER, TARGET);
        sim.object(FIRE_GUARD_TYPE, Tile{100, 100});  // too far to matter
        bool started = false;
        const auto events = sim.run(11, [&](SimContext& ctx) { started = start_fire(ctx); });
        EXPECT_TRUE(started);
        // The guard took id flower + 1, so the fire gets flower + 2. The announcement comes last,
        // after the change to the park.
        EXPECT_TRUE(events_are(events, {removed(flower, FLOWER, "Fire"), spawned(flower + 2, FIRE_TYPE),
                                        "DisasterStarted(Fire)"}));
        EXPECT_EQ(sim.world.last_disaster, 0);
    }
    // Two ways to fail with the same outcome: a flower whose guard stands at distance 1 and so
    // fully protects it, and a park with nothing in it.
    for (bool guarded : {true, false}) {
        Sim sim;
        if (guarded) {
            sim.object(FLOWER, TARGET);
            sim.object(FIRE_GUARD_TYPE, offset(TARGET, 0, 1));
        }
        bool started = true;
        const auto events = sim.run(11, [&](SimContext& ctx) { started = start_fire(ctx); });
        EXPECT_FALSE(started) << guarded;
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(sim.world.last_disaster, NO_DISASTER);
    }
}

// ---------------------------------------------------------------- kudzu

TEST(Kudzu, OvergrowsAShrubOrFlowerOnLand) {
    const struct {
        const char* name;
        ObjectType target;
        bool water;
        std::optional<ObjectType> kudzu;
        bool started;
    } cases[] = {
        {"a shrub", SHRUB, false, SHRUB_KUDZU_TYPE, true},
        {"a flower", FLOWER, false, KUDZU_TYPE, true},
        {"a shrub on water: told, nothing changes", SHRUB, true, std::nullopt, true},
        {"only a tree", TREE, false, std::nullopt, false},
        {"only a flower it passes by", TOUGH_FLOWER, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        if (c.water) sim.terrain({"~"}, TARGET);
        const ObjectId target = sim.object(c.target, TARGET);
        // Set to the opposite of the expected answer, so a call that never ran would fail the
        // check.
        bool started = !c.started;
        const auto events = sim.run(4, [&](SimContext& ctx) { started = start_kudzu(ctx); });
        EXPECT_EQ(started, c.started);
        std::vector<std::string> expected;
        if (c.kudzu) expected = {removed(target, c.target, "Sim"), spawned(target + 1, *c.kudzu)};
        if (c.started) expected.push_back("DisasterStarted(Kudzu)");
        EXPECT_TRUE(events_are(events, expected));
        EXPECT_EQ(sim.world.last_disaster, c.started ? 1 : NO_DISASTER);
    }
}

// ---------------------------------------------------------------- dump

TEST(Dump, LandsOnAClearedSiteAndLetsASwarmLoose) {
    const struct {
        const char* name;
        std::vector<DrawCondition> draws;
        std::uint32_t swarm;
    } cases[] = {
        {"the first site", {mod_is(126, 80), mod_is(126, 90), mod_is(20, 0)}, 20},
        // The first site lies in the lake of rows 0-63.
        {"after a site on water",
         {any_draw(), vale_test::mod_below(126, 62), mod_is(126, 80), mod_is(126, 90), mod_is(20, 19)},
         39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        for (std::uint8_t y = 0; y < 64; ++y) sim.terrain({std::string(128, '~')}, Tile{y, 0});
        const ObjectId flower = sim.object(FLOWER, Tile{91, 81});
        const ObjectId mammal = sim.creature(MAMMAL, Tile{92, 82});
        const ObjectId spared = sim.creature(MAMMAL, Tile{93, 82});
        const ObjectId dump = sim.park().next_id();
        const std::uint32_t state = vale_test::state_where(c.draws);
        bool started = false;
        const auto events = sim.run(state, [&](SimContext& ctx) { started = start_dump(ctx); });
        EXPECT_TRUE(started);
        // Rows 90-92, columns 80-82, anchored at its lowest row.
        EXPECT_EQ(sim.park().object(dump)->tile, (Tile{92, 80}));
        EXPECT_EQ(sim.park().object(dump)->size, 3);
        EXPECT_TRUE(events_include(events, {removed(flower, FLOWER, "Disaster"), spawned(dump, DUMP),
                                            removed(mammal, MAMMAL, "Disaster"), spawned(dump + 1, SWARM)}));
        // The dump itself is reported as spawned too, hence the 1 added to the swarm.
        EXPECT_EQ(vale_test::events_named(events, "Spawned").size(), 1 + c.swarm);
        EXPECT_EQ(vale_test::event_texts(events).back(), "DisasterStarted(GarbageDump)");
        EXPECT_EQ(sim.world.last_disaster, 2);
        EXPECT_NE(sim.park().creature(spared), nullptr);
        for (ObjectId id : sim.ids(SWARM)) {
            const Tile t = sim.park().creature(id)->tile;
            // The swarm keeps to a square of 12 by 12 cells around the dump, from 5 columns left
            // of its anchor to 6 right and from 3 rows above to 8 below.
            EXPECT_TRUE(t.x >= 75 && t.x <= 86 && t.y >= 89 && t.y <= 100) << tile_text(t);
            // The dump is a facility: nothing swarms out onto its own cells.
            EXPECT_FALSE(t.y >= 90 && t.y <= 92 && t.x >= 80 && t.x <= 82) << tile_text(t);
        }
    }
}

TEST(Dump, ADumpThatCannotStandTakesNothingWithIt) {
    // No fresh id is left for the dump: the site is found but nothing is cleared.
    Sim sim;
    const ObjectId flower = sim.object(FLOWER, Tile{31, 21});
    // With the counter at its largest value the dump cannot be given an id, which makes placing it
    // fail after a site has been chosen.
    ParkTestAccess::set_next_id(sim.park(), std::numeric_limits<ObjectId>::max());
    const std::uint32_t state = vale_test::state_where({mod_is(126, 20), mod_is(126, 30)});
    bool started = true;
    const auto events = sim.run(state, [&](SimContext& ctx) { started = start_dump(ctx); });
    EXPECT_FALSE(started);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(sim.park().object(flower), nullptr);
    EXPECT_EQ(sim.world.last_disaster, NO_DISASTER);
    // The two draws are the site's left and top. A failed placement neither tries another site nor
    // draws a swarm size.
    EXPECT_EQ(sim.draws_since(state), 2u);
}

TEST(Dump, FacilitiesAndWaterKeepTheDumpAway) {
    Sim sim;
    std::vector<std::string> rows(128, std::string(128, '~'));
    // A single land cell is too small for a dump of side 3, so no site on the map can serve.
    rows[50][50] = '.';
    // The park is moved into the builder and back out below. Between the two moves sim.world.park
    // must not be used.
    vale_test::ParkBuilder builder(std::move(sim.world.park));
    for (std::uint8_t y = 0; y < 128; ++y) builder.terrain({rows[y]}, Tile{y, 0});
    sim.world.park = std::move(builder.park());
    bool started = true;
    const auto events = sim.run(8, [&](SimContext& ctx) { started = start_dump(ctx); });
    EXPECT_FALSE(started);
    EXPECT_TRUE(events.empty());
    // The search gives up after 100 sites at two draws each, so a start on a hopeless map still
    // ends.
    EXPECT_EQ(sim.draws_since(8), 200u);
    // A facility on the only land site keeps it away too: a side-1 dump.
    CatalogBuilder b = disaster_catalog();
    b.edit(DUMP).building_size(1);
    Sim small(b);
    small.world.park = sim.world.park;
    small.object(BOOTH, Tile{50, 50});
    // With side 1 there are 128 possible places each way, so the divisor changes from 126 to 128.
    // The pinned draws choose (50, 50), the land cell under the booth, as the first site.
    const std::uint32_t state = vale_test::state_where({mod_is(128, 50), mod_is(128, 50)});
    EXPECT_TRUE(small.run(state, [&](SimContext& ctx) { start_dump(ctx); }).empty());
}

TEST(Dump, GrowsTowardsItsFullHealthOncePerPeriod) {
    Sim sim;
    Hazards hazards;
    const ObjectId young = sim.object(DUMP, Tile{32, 20}, 3);
    const ObjectId old = sim.object(DUMP, Tile{62, 20}, 3);
    const ObjectId bare = sim.object(DUMP, Tile{92, 20}, 3);
    sim.world.object_vitals[young] = {0, 20};
    sim.world.object_vitals[old] = {0, 60};
    sim.run(1, [&](SimContext& ctx) {
        // Both visits are made, but growth is added once: 20 becomes 50 and not 70.
        hazards.visit_type(ctx, VisitPhase::Mature, DUMP);
        hazards.visit_type(ctx, VisitPhase::Tend, DUMP);
    });
    EXPECT_EQ(sim.world.object_vitals[young].health, 50);
    EXPECT_EQ(sim.world.object_vitals[old].health, 70);
    // A dump without a vitals entry is left alone, and the visit must not create an entry by
    // looking it up.
    EXPECT_FALSE(sim.world.object_vitals.contains(bare));
}

// ---------------------------------------------------------------- aliens

TEST(Aliens, LandInTheirLayoutOneInvasionAtATime) {
    Sim sim;
    sim.catalog.alien_layouts[2] = {{30, 40}, {30, 41}, {31, 40}};
    sim.terrain({" ~"}, Tile{30, 40});
    const ObjectId flower = sim.object(FLOWER, Tile{30, 40});
    const ObjectId swimmer = sim.creature(MAMMAL, Tile{30, 41});
    const ObjectId walker = sim.creature(MAMMAL, Tile{31, 40});
    const ObjectId first = sim.park().next_id();
    bool started = false;
    const auto events = sim.run(1, [&](SimContext& ctx) { started = start_aliens(ctx, 2); });
    EXPECT_TRUE(started);
    EXPECT_TRUE(events_are(events, {removed(flower, FLOWER, "Disaster"), spawned(first, ALIEN), spawned(first + 1, ALIEN),
                                    spawned(first + 2, ALIEN), removed(walker, MAMMAL, "Disaster"),
                                    "DisasterStarted(Aliens)"}));
    EXPECT_NE(sim.park().creature(swimmer), nullptr);
    EXPECT_EQ(sim.world.last_disaster, 3);
    // The caller passes the layout number, so landing needs no random draw of its own.
    EXPECT_EQ(sim.draws_since(1), 0u);

    sim.catalog.alien_layouts[5] = {{80, 80}};
    // Layout 5 is new and free of aliens, but those from layout 2 still stand, and that alone
    // refuses both.
    for (std::uint32_t layout : {5u, 2u}) {
        const auto again = sim.run(1, [&](SimContext& ctx) { EXPECT_FALSE(start_aliens(ctx, layout)); });
        EXPECT_TRUE(again.empty());
    }
    Sim fresh;
    // None of these layouts is filled in for the new world, so there is nowhere to land and no
    // disaster is recorded.
    for (std::uint32_t layout : {3u, 26u, 1000u}) {
        const auto none = fresh.run(1, [&](SimContext& ctx) { EXPECT_FALSE(start_aliens(ctx, layout)); });
        EXPECT_TRUE(none.empty());
    }
    EXPECT_EQ(fresh.world.last_disaster, NO_DISASTER);
}

// ---------------------------------------------------------------- in the park

TEST(DisastersInThePark, ParkStaysWholeThroughEveryDisasterAndItsVisitors) {
    CatalogBuilder b = disaster_catalog();
    b.edit(BOOTH).people_bytes({3, 1, 0, 0, 0}).entry_tile(-1, 0);
    // Plants that thrive in the park's climate, so that kudzu and fire find them.
    for (ObjectType plant : {TREE, SHRUB, FLOWER}) b.edit(plant).climate_mask(0xFF).max_health(200).lifespan(1000);
    Catalog catalog = b.build();
    // A triggered invasion picks its layout with a draw modulo 10, so filling entries 0 to 9 gives
    // it somewhere to land whichever is drawn.
    for (std::size_t n = 0; n < 10; ++n) catalog.alien_layouts[n] = {{70, 70}, {70, 71}, {71, 70}};
    Simulation sim(std::move(catalog), 21);
    sim.apply(cmd::StartPark{"Ann", 0, 5});
    for (std::uint8_t y = 20; y < 100; y += 7) {
        for (std::uint8_t x = 20; x < 100; x += 5) {
            // Mixes the three plants by position: (20, 20) sums to 40, which leaves 1 and gives a
            // shrub.
            const ObjectType type = (x + y) % 3 == 0 ? TREE : (x + y) % 3 == 1 ? SHRUB : FLOWER;
            sim.apply(cmd::Place{type, Tile{y, x}});
        }
    }
    // Kudzu first, while the young plants are still there.
    const DisasterKind order[] = {DisasterKind::Kudzu, DisasterKind::Fire, DisasterKind::GarbageDump, DisasterKind::Aliens};
    std::set<DisasterKind> started;
    // Collects disasters from commands and from plain ticks alike, so one that breaks out by
    // itself counts as well.
    const auto note = [&](const std::vector<GameEvent>& events) {
        for (const GameEvent& event : events) {
            if (const auto* disaster = std::get_if<ev::DisasterStarted>(&event)) started.insert(disaster->kind);
        }
    };
    int visitors_seen = 0;
    for (int period = 0; period < 96; ++period) {
        // A new facility every few periods brings another visitor.
        if (period % 6 == 0 && period < 90) {
            // The booths are 3 wide and stand 6 columns apart in row 115, below the last row of
            // plants at 97, so they never overlap. Periods 0 to 84 place 15 of them.
            const auto x = static_cast<std::uint8_t>(10 + period);
            EXPECT_EQ(vale_test::events_named(sim.apply(cmd::Place{BOOTH, Tile{115, x}}), "Placed").size(), 1u);
        }
        // Triggers come in periods 1, 13, 25 and so on up to 85, which goes through the order
        // twice.
        if (period % 12 == 1) note(sim.apply(cmd::TriggerDisaster{order[period / 12 % 4]}));
        for (int tick = 0; tick < 40; ++tick) note(sim.tick());
        // Sums the visitors present at the end of each period, so one who stays for several is
        // counted again. The test needs only a total above 0.
        visitors_seen += static_cast<int>(world_of(sim).park.population_of(0));
        const auto faults = vale_test::registry_faults(world_of(sim).park);
        // Stops at the first damaged period, since later faults would follow from it. The message,
        // with its front(), is evaluated only on failure, when the list is not empty.
        ASSERT_TRUE(faults.empty()) << "period " << period << ": " << faults.front();
    }
    for (DisasterKind kind : order) {
        EXPECT_TRUE(started.contains(kind)) << debug_text(kind);
    }
    EXPECT_GT(visitors_seen, 0);
}

}  // namespace
