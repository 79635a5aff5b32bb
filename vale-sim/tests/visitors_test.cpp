/*
 * Tests how visitors walk, use facilities, drop litter, age, arrive and are saved. Most tests
 * build a small park in a Sim, set the random generator to a state whose next draws meet chosen
 * conditions, run one step and compare the creatures, facility uses and events. Many also count
 * the draws spent, so the order and number of draws are part of the tested behaviour and an extra
 * draw fails them. The closing tests run a whole Simulation to check that placing a facility, the
 * arrival queue and the save file work together.
 */
#include "subsystems/visitors.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "placement.hpp"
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
using vale_formats::AnimationDef;
using vale_formats::FrameList;
using vale_formats::ObjectCategory;
using vale_formats::XyPair;
using vale_test::any_draw;
using vale_test::CatalogBuilder;
using vale_test::DrawCondition;
using vale_test::events_are;
using vale_test::mod_at_least;
using vale_test::mod_below;
using vale_test::mod_is;
using vale_test::mod_not;

// The type numbers are positions in the catalogue that park_catalog fills, so they have to lie
// within its 1 to 190.
constexpr ObjectType PATH = 10;
constexpr ObjectType FLOWER = 11;
// A tree that seeds another type: litter never falls on it.
constexpr ObjectType SEEDING_TREE = 12;
// A facility that draws visitors and is entered from the tile at x − 1.
constexpr ObjectType BOOTH = 20;
constexpr ObjectType KIOSK = 21;   // code 9, also served
constexpr ObjectType SHELTER = 22; // code 2, not served
// A facility without an animation definition: its visitors use its offset.
constexpr ObjectType PLAIN = 23;
// Entering this type raises a FacilitySound event as well, which BOOTH does not.
constexpr ObjectType SOUNDING = 181;
constexpr ObjectType PAVING = 174;
constexpr ObjectType BIN = 176;
constexpr ObjectType LITTER = 188;

// A Tile is written y first, then x, so this is row 5, column 7.
constexpr Tile AT{5, 7};

// One range with both ends included: 8 gives frames 0 to 7. The count must be at least 1, since 0
// - 1 would wrap to the largest unsigned value.
FrameList frames(std::uint32_t count) { return FrameList{{0, count - 1}}; }

// Entries are added in ascending order without gaps, because add takes no type number; the edits
// afterwards address them by number. Types not named in the condition stay flowers, which keeps
// them out of the facility rules.
CatalogBuilder park_catalog() {
    CatalogBuilder b;
    for (ObjectType t = 1; t <= 190; ++t) {
        ObjectCategory category = ObjectCategory::Flower;
        if (t == PATH || t == BOOTH || t == KIOSK || t == SHELTER || t == PLAIN || t == SOUNDING || t == 173 || t == PAVING ||
            t == BIN || t == LITTER) {
            category = ObjectCategory::People;
        }
        if (t == SEEDING_TREE) category = ObjectCategory::Tree;
        b.add(category);
    }
    b.edit(PATH).code(1);
    b.edit(SEEDING_TREE).spawn_type(FLOWER);
    // The second people byte marks a facility that draws visitors, and no other type here sets it.
    // Entry tiles are given as x then y, the reverse of a Tile, so (-1, 0) is the tile to the
    // left.
    b.edit(BOOTH).people_bytes({1, 1, 0, 0, 0}).entry_tile(-1, 0);
    b.edit(KIOSK).code(9).entry_tile(-1, 0);
    b.edit(SHELTER).code(2).entry_tile(-1, 0);
    b.edit(SOUNDING).entry_tile(-1, 0);
    b.edit(PLAIN).people_offset(-1, 0);
    // These two numbers drive the growth test: 30 health per step, up to 200.
    b.edit(LITTER).growth_step(30).max_health(200);
    return b;
}

using vale_test::text::removed;
using vale_test::text::spawned;

// Holds a world together with a Visitors object that is called directly, so one step can be run
// without the rest of the simulation.
struct Sim : vale_test::WorldFixture {
    Visitors visitors;

    explicit Sim(const CatalogBuilder& b = park_catalog()) : WorldFixture(b.build()) {}
    ObjectId visitor(Tile tile, std::uint8_t facing, std::uint8_t colour = 7) {
        Creature c;
        c.colour_set = colour;
        c.tile = tile;
        // The motion is a mode, 0 for walking and 1 for turning, then the facing or the turn's
        // code, then the ticks the turn has lasted. Facing 0 is y − 1, 1 is x + 1, 2 is y + 1 and
        // 3 is x − 1.
        c.motion = CreatureMotion{0, facing, 0};
        return *park().add_creature(c);
    }
    // The visitor must still be in the park, as the pointer is dereferenced unchecked. Tests in
    // which it leaves compare park().creature(id) with nullptr instead.
    const Creature& creature(ObjectId id) { return *park().creature(id); }
    void paths(std::initializer_list<Tile> tiles) {
        for (Tile t : tiles) object(PATH, t);
        SimContext ctx(catalog, world);
        // Runs after all pieces are placed, so that their shapes are worked out with every
        // neighbour present. The walkers choose their way by those shapes.
        refresh_tiles(ctx, std::vector<Tile>(tiles));
    }
    // Runs a step with the generator set to `state`; gives its events.
    std::vector<GameEvent> ticks(std::uint32_t state, int count) {
        return run(state, [&](SimContext& ctx) {
            for (int i = 0; i < count; ++i) visitors.tick(ctx);
        });
    }
    // Counts from the given state to the present one, so it covers several runs as long as the
    // later ones continued from world.rng_state.
    std::size_t draws_since(std::uint32_t state) const { return vale_test::draws_between(state, world.rng_state); }

};

// ---------------------------------------------------------------- gait

TEST(VisitorGait, StepAndTurnComeFromTheVisitorsDefinition) {
    // The step is the speed kept within 1 to 48, or 3 when there is no speed or its top bit is
    // set. A turn lasts a quarter of its frames, rounded down and kept within 1 to 255: 8 frames
    // give 2 ticks, 3 give 1, and 1024 would give 256 but stops at 255.
    const struct {
        std::optional<std::uint32_t> speed;
        std::optional<std::uint32_t> turn_frames;
        VisitorGait gait;
    } cases[] = {
        {std::nullopt, std::nullopt, {3, 1}},
        {0, std::nullopt, {1, 1}},
        {6, 8, {6, 2}},
        {60, 3, {48, 1}},
        {0x80000000u, 1023, {3, 255}},
        {47, 1024, {47, 255}},
    };
    for (const auto& c : cases) {
        CatalogBuilder b;
        AnimationDef def;
        def.speed = c.speed;
        if (c.turn_frames) def.turn_frames = frames(*c.turn_frames);
        b.animation(0, def);
        EXPECT_EQ(visitor_gait(b.build()), c.gait) << c.speed.value_or(99) << " " << c.turn_frames.value_or(99);
    }
    // A catalogue with no visitor definition at all gives the same defaults as a definition with
    // empty fields.
    EXPECT_EQ(visitor_gait(CatalogBuilder{}.build()), (VisitorGait{3, 1}));
}

// ---------------------------------------------------------------- walking

TEST(VisitorWalk, ReachesTheNextCentreAfterAWholeTileOfSteps) {
    // From one centre to the next is 24 units of progress: step 3 needs 8 ticks, step 6 needs 4,
    // step 8 needs 3, and speed 0, raised to step 1, needs 24.
    const struct {
        std::optional<std::uint32_t> speed;
        std::uint8_t facing;
        Tile next;
        int ticks;
    } cases[] = {
        {std::nullopt, 1, {5, 8}, 8}, {std::nullopt, 2, {6, 7}, 8}, {std::nullopt, 0, {4, 7}, 8},
        {std::nullopt, 3, {5, 6}, 8}, {6, 1, {5, 8}, 4},           {0, 2, {6, 7}, 24},
        {8, 0, {4, 7}, 3},            {8, 3, {5, 6}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("speed {} facing {}", c.speed.value_or(99), c.facing));
        CatalogBuilder b = park_catalog();
        if (c.speed) {
            AnimationDef def;
            def.speed = c.speed;
            b.animation(0, def);
        }
        Sim sim(b);
        sim.paths({AT, c.next});
        const ObjectId v = sim.visitor(AT, c.facing);
        // The path leads straight on: one draw, and the visitor follows it.
        const std::uint32_t state = vale_test::state_where({mod_below(100, 94)});
        sim.ticks(state, c.ticks - 1);
        // One tick early the visitor must not have arrived. Tile and progress are tested together
        // because in some directions the tile changes at the first step and in others at the last.
        EXPECT_FALSE(sim.creature(v).tile == c.next && sim.creature(v).progress == PROGRESS_CENTRE);
        // Continues from the current generator state. Setting it back to the first state would
        // break the draw count below.
        sim.ticks(sim.world.rng_state, 1);
        EXPECT_EQ(sim.creature(v).tile, c.next);
        EXPECT_EQ(sim.creature(v).progress, PROGRESS_CENTRE);
        EXPECT_EQ(sim.creature(v).motion, (CreatureMotion{0, c.facing, 0}));
        EXPECT_EQ(sim.draws_since(state), 1u);
    }
}

TEST(VisitorWalk, ChoosesAtTheCentreByPathShapeAndDraws) {
    const Tile at{5, 8};
    const Tile ahead{5, 9};
    const CreatureMotion walking{0, 1, 0};
    // Bit n of the shape means that the path goes on in facing n. The visitor faces 1, so 0b0010
    // leads ahead, bits 0 and 2 lead to the sides and 0b1000 leads back only. A draw below 94 of
    // 100 follows the path, and a draw modulo 2 follows when there are two ways. At a dead end,
    // without a path or with the path ignored, a draw modulo 3 decides: 0 turns, and one more draw
    // picks the side.
    const struct {
        const char* name;
        std::optional<std::uint8_t> shape;  // none: no path under the visitor
        std::vector<DrawCondition> draws;
        Tile tile;
        std::uint8_t progress;
        CreatureMotion motion;
    } cases[] = {
        {"only ahead", 0b0010, {mod_below(100, 94)}, ahead, 3, walking},
        {"ahead and a side, straight on", 0b0011, {mod_below(100, 94), mod_is(2, 0)}, ahead, 3, walking},
        {"ahead and a side, turning off", 0b0011, {mod_below(100, 94), mod_is(2, 1)}, at, 24, {1, 8, 0}},
        {"two sides, the first", 0b0101, {mod_below(100, 94), mod_is(2, 0)}, at, 24, {1, 8, 0}},
        {"two sides, the second", 0b0101, {mod_below(100, 94), mod_is(2, 1)}, at, 24, {1, 2, 0}},
        {"dead end, walking on", 0b1000, {mod_below(100, 94), mod_not(3, 0)}, ahead, 3, walking},
        {"dead end, turning", 0b1000, {mod_below(100, 94), mod_is(3, 0), mod_is(2, 1)}, at, 24, {1, 2, 0}},
        {"path ignored", 0b0010, {mod_at_least(100, 94), mod_not(3, 0)}, ahead, 3, walking},
        {"no path", std::nullopt, {mod_not(3, 0)}, ahead, 3, walking},
        {"no path, turning", std::nullopt, {mod_is(3, 0), mod_is(2, 0)}, at, 24, {1, 8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        if (c.shape) {
            const ObjectId path = sim.object(PATH, at);
            // Sets the shape by hand, so the case needs no neighbouring pieces. The tile ahead is
            // bare ground.
            sim.park().set_object_shape(path, *c.shape);
        }
        const ObjectId v = sim.visitor(at, 1);
        const std::uint32_t state = vale_test::state_where(c.draws);
        sim.ticks(state, 1);
        EXPECT_EQ(sim.creature(v).tile, c.tile);
        EXPECT_EQ(sim.creature(v).progress, c.progress);
        EXPECT_EQ(sim.creature(v).motion, c.motion);
        // A missing draw matters as much as an extra one: a single way ahead must not spend the
        // modulo 2 draw.
        EXPECT_EQ(sim.draws_since(state), c.draws.size());
    }
}

TEST(VisitorWalk, TurnsInsteadOfLeavingTheMap) {
    // The map is 128 tiles a side, so 0 and 127 are its last rows and columns. The first draw says
    // to walk on, the edge prevents it, and the second draw then picks the turn.
    const struct {
        Tile tile;
        std::uint8_t facing;
        CreatureMotion motion;
    } cases[] = {
        {{5, 127}, 1, {1, 2, 0}},  // towards x + 1, turning to face y + 1
        {{0, 7}, 0, {1, 1, 0}},    // towards y − 1, turning to face x + 1
        {{5, 0}, 3, {1, 6, 0}},
        {{127, 7}, 2, {1, 7, 0}},
    };
    for (const auto& c : cases) {
        Sim sim;
        const ObjectId v = sim.visitor(c.tile, c.facing);
        const std::uint32_t state = vale_test::state_where({mod_not(3, 0), mod_is(2, 1)});
        sim.ticks(state, 1);
        EXPECT_EQ(sim.creature(v).tile, c.tile);
        EXPECT_EQ(sim.creature(v).motion, c.motion) << int(c.facing);
        EXPECT_EQ(sim.draws_since(state), 2u);
    }
    // Walking off the centre into the top edge ends at the centre again.
    Sim sim;
    const ObjectId v = sim.visitor(Tile{0, 7}, 0);
    Creature c = sim.creature(v);
    // Facing 0, progress runs upwards from 24. One step of 3 takes 45 to 48, where the visitor
    // would pass to the tile above, but row 0 has none.
    c.progress = 45;
    sim.park().move_creature(v, c);
    sim.ticks(1, 1);
    EXPECT_EQ(sim.creature(v).tile, (Tile{0, 7}));
    EXPECT_EQ(sim.creature(v).progress, PROGRESS_CENTRE);
}

TEST(VisitorWalk, ATurnLastsItsTicksAndEndsInItsTargetFacing) {
    // The turn's code fixes the facing it ends in: 4 ends in 0, 5 in 3 and 7 in 1. With 8 frames a
    // turn takes 2 ticks, so after the first tick the visitor is still turning with its count at
    // 1.
    const struct {
        std::optional<std::uint32_t> turn_frames;
        std::uint8_t code;
        int ticks;
        CreatureMotion after;
    } cases[] = {
        {std::nullopt, 5, 1, {0, 3, 0}},
        {8, 5, 1, {1, 5, 1}},
        {8, 5, 2, {0, 3, 0}},
        {8, 4, 2, {0, 0, 0}},
        {12, 7, 3, {0, 1, 0}},
        {std::nullopt, 9, 1, {0, 1, 0}},  // no such turn: it ends facing x + 1
    };
    for (const auto& c : cases) {
        CatalogBuilder b = park_catalog();
        if (c.turn_frames) {
            AnimationDef def;
            def.turn_frames = frames(*c.turn_frames);
            b.animation(0, def);
        }
        Sim sim(b);
        const ObjectId v = sim.visitor(AT, 0);
        Creature turning = sim.creature(v);
        turning.motion = CreatureMotion{1, c.code, 0};
        sim.park().move_creature(v, turning);
        sim.ticks(1, c.ticks);
        EXPECT_EQ(sim.creature(v).motion, c.after) << int(c.code) << " after " << c.ticks;
        EXPECT_EQ(sim.creature(v).tile, AT);
        // A turn in progress spends no draws; the choice was made when it began.
        EXPECT_EQ(sim.draws_since(1), 0u);
    }
}

TEST(VisitorWalk, WaterTurnsAVisitorBackUnlessAPathCrossesIt) {
    for (bool bridged : {false, true}) {
        Sim sim;
        sim.terrain({"~"}, Tile{5, 9});
        if (bridged) sim.object(PATH, Tile{5, 9});
        const ObjectId v = sim.visitor(Tile{5, 8}, 1);
        // Both draws are fixed for the two runs, but the second is needed just when water blocks
        // the way. With the path in place the visitor simply walks on, so the number of draws is
        // not compared here.
        const std::uint32_t state = vale_test::state_where({mod_not(3, 0), mod_is(2, 1)});
        sim.ticks(state, 1);
        if (bridged) {
            EXPECT_EQ(sim.creature(v).tile, (Tile{5, 9}));
            EXPECT_EQ(sim.creature(v).progress, 3);
        } else {
            EXPECT_EQ(sim.creature(v).tile, (Tile{5, 8}));
            EXPECT_EQ(sim.creature(v).motion, (CreatureMotion{1, 2, 0}));
        }
    }
}

// ---------------------------------------------------------------- facilities

TEST(VisitorFacility, AVisitorStepsInFromTheEntryTileAndLeavesTheMap) {
    for (ObjectType type : {BOOTH, SOUNDING}) {
        Sim sim;
        const ObjectId booth = sim.object(type, Tile{5, 9});
        // The colour set 42 is what identifies the visitor later: the creature is removed on
        // entry, and the facility's use keeps the colour until somebody comes out again.
        const ObjectId v = sim.visitor(Tile{5, 8}, 1, 42);
        const std::uint32_t state = vale_test::state_where({mod_not(3, 0)});
        const auto events = sim.ticks(state, 1);
        EXPECT_EQ(sim.park().creature(v), nullptr);
        // A use holds the phase, the visitor's colour set and a counter. Phase 1 is the start of a
        // visit.
        EXPECT_EQ(sim.park().object(booth)->use, (ObjectUse{1, 42, 0}));
        std::vector<std::string> expected = {removed(v, 0, "Sim")};
        // The sound comes after the removal.
        if (type == SOUNDING) expected.push_back("FacilitySound { sound: 20085, facility: ObjectType(181) }");
        EXPECT_TRUE(events_are(events, expected));
    }
}

TEST(VisitorFacility, AReservationHoldsUntilTheVisitorReachesTheFacility) {
    CatalogBuilder b = park_catalog();
    // The offset is x then y, so (0, 1) is the tile one row down: {5, 8} for the shelter at {4,
    // 8}.
    b.edit(SHELTER).entry_tile(0, 1);  // entered from below
    Sim sim(b);
    const ObjectId shelter = sim.object(SHELTER, Tile{4, 8});
    const ObjectId v = sim.visitor(Tile{5, 8}, 0, 9);
    const std::uint32_t state = vale_test::state_where({mod_not(3, 0)});
    sim.ticks(state, 1);
    // Phase 0 with a colour set is a reservation, which is different from the empty use of a free
    // facility. It is made at the first step because, walking towards y − 1, the visitor stays on
    // its own tile until the last one.
    EXPECT_EQ(sim.park().object(shelter)->use, (ObjectUse{0, 9, 0}));
    EXPECT_EQ(sim.creature(v).progress, 27);
    // The first tick took progress from 24 to 27; seven more steps of 3 reach 48, the border to
    // the facility's tile, and only then does the visit begin.
    const auto events = sim.ticks(sim.world.rng_state, 7);
    EXPECT_EQ(sim.park().creature(v), nullptr);
    EXPECT_EQ(sim.park().object(shelter)->use, (ObjectUse{1, 9, 0}));
    EXPECT_TRUE(events_are(events, {removed(v, 0, "Sim")}));
}

TEST(VisitorFacility, AFacilityBlocksFromOtherTilesAndWhenTaken) {
    const struct {
        const char* name;
        Tile from;
        std::uint8_t facing;
        ObjectUse use;
        CreatureMotion turn;
    } cases[] = {
        {"from above", {4, 9}, 2, ObjectUse{}, {1, 7, 0}},
        {"taken", {5, 8}, 1, ObjectUse{2, 3, 0}, {1, 2, 0}},
        {"reserved", {5, 8}, 1, ObjectUse{0, 3, 0}, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        const ObjectId booth = sim.object(BOOTH, Tile{5, 9});
        sim.park().set_object_use(booth, c.use);
        const ObjectId v = sim.visitor(c.from, c.facing);
        const std::uint32_t state = vale_test::state_where({mod_not(3, 0), mod_is(2, 1)});
        EXPECT_TRUE(sim.ticks(state, 1).empty());
        EXPECT_EQ(sim.creature(v).tile, c.from);
        EXPECT_EQ(sim.creature(v).motion, c.turn);
        // A visitor that is turned away must not overwrite the colour of the one who holds the
        // place.
        EXPECT_EQ(sim.park().object(booth)->use, c.use);
    }
}

// The counts are frames of the three stages: going in, looping inside and going out. A count of 0
// leaves that list unset, as frames cannot build an empty one. The exit lies one row below.
AnimationDef visit_animation(std::uint32_t toward, std::uint32_t loop, std::uint32_t away,
                             std::optional<std::uint32_t> linger) {
    AnimationDef def;
    def.building = true;
    if (toward) def.toward_frames = frames(toward);
    if (loop) def.loop_frames = frames(loop);
    if (away) def.away_frames = frames(away);
    def.llinger = linger;
    def.exit_tile = XyPair{0, 1};
    return def;
}

TEST(VisitorFacility, AVisitRunsThroughItsAnimationsAndTheVisitorComesOut) {
    CatalogBuilder b = park_catalog();
    b.edit(BOOTH).animation(visit_animation(2, 1, 1, 1));
    Sim sim(b);
    const ObjectId booth = sim.object(BOOTH, Tile{5, 9});
    sim.park().set_object_use(booth, ObjectUse{1, 42, 0});
    const std::uint32_t state = 77;
    // The use after each service: with two frames for going in, the first service counts to 1 and
    // the second moves to phase 2. The single loop frame then leads to the linger draw and phase
    // 3, and the single frame for going out frees the facility.
    std::vector<ObjectUse> uses;
    std::vector<GameEvent> events;
    for (int i = 0; i < 4; ++i) {
        // The first run sets the generator, and the other three carry on from where it stands, so
        // the draws of the whole visit can be counted together.
        events = sim.run(i == 0 ? state : sim.world.rng_state, [&](SimContext& ctx) { sim.visitors.tick_type(ctx, BOOTH); });
        uses.push_back(sim.park().object(booth)->use);
    }
    // With a linger of 1 the use never starts over: one draw, then leaving.
    EXPECT_EQ(uses, (std::vector<ObjectUse>{{1, 42, 1}, {2, 42, 0}, {3, 42, 0}, ObjectUse{}}));
    const auto out = sim.park().ids_of_type(VISITOR_TYPE);
    ASSERT_FALSE(out.empty());
    const ObjectId v = *out.begin();
    EXPECT_TRUE(events_are(events, {spawned(v, 0)}));
    EXPECT_EQ(sim.creature(v).tile, (Tile{6, 9}));
    EXPECT_EQ(sim.creature(v).colour_set, std::optional<std::uint8_t>(42));
    // Facing and colour set come from the exit's side and the stored use, although the new
    // creature still spends its two usual draws.
    EXPECT_EQ(sim.creature(v).motion, (CreatureMotion{0, 2, 0}));
    // Facing 2, progress runs downwards to the centre at 24, so a visitor coming in from above
    // starts at 48 and has already made one step of 3.
    EXPECT_EQ(sim.creature(v).progress, 45);
    // The linger draw, then the new visitor's facing and colour set.
    EXPECT_EQ(sim.draws_since(state), 3u);
    // The visitor is put back at once and does not pass through the queue of arrivals.
    EXPECT_TRUE(sim.world.arrivals.empty());
}

TEST(VisitorFacility, TheVisitorComesOutOnTheSideOfTheExit) {
    struct Out {
        Tile tile;
        std::uint8_t facing;
        std::uint8_t progress;
    };
    // The exit offset counts from the anchor. A footprint of side 2 reaches one tile to the right
    // and one up, so x + 2 and y − 2 are the first tiles beside it. An offset that does not touch
    // the footprint, or one off the map, gives no exit. The entry is used when the exit is absent,
    // and the people offset when there is no definition.
    const struct {
        const char* name;
        ObjectType type;
        std::optional<XyPair> exit;
        std::optional<XyPair> entry;
        std::uint8_t size;
        Tile anchor;
        std::optional<Out> out;
    } cases[] = {
        {"left", BOOTH, XyPair{-1, 0}, {}, 1, {5, 9}, Out{{5, 8}, 3, 24}},
        {"right", BOOTH, XyPair{1, 0}, {}, 1, {5, 9}, Out{{5, 10}, 1, 3}},
        {"below", BOOTH, XyPair{0, 1}, {}, 1, {5, 9}, Out{{6, 9}, 2, 45}},
        {"above", BOOTH, XyPair{0, -1}, {}, 1, {5, 9}, Out{{4, 9}, 0, 24}},
        {"not beside the footprint", BOOTH, XyPair{2, 2}, {}, 1, {5, 9}, std::nullopt},
        {"right of a side-2 footprint", BOOTH, XyPair{2, 0}, {}, 2, {5, 9}, Out{{5, 11}, 1, 3}},
        {"above a side-2 footprint", BOOTH, XyPair{0, -2}, {}, 2, {5, 9}, Out{{3, 9}, 0, 24}},
        {"the entry serves as exit", BOOTH, {}, XyPair{1, 0}, 1, {5, 9}, Out{{5, 10}, 1, 3}},
        {"an entry of (0, 0)", BOOTH, {}, XyPair{0, 0}, 1, {5, 9}, std::nullopt},
        {"off the map", BOOTH, XyPair{-1, 0}, {}, 1, {5, 0}, std::nullopt},
        {"no definition: the people offset", PLAIN, {}, {}, 1, {5, 9}, Out{{5, 8}, 3, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogBuilder b = park_catalog();
        if (c.type == BOOTH) {
            AnimationDef def;
            def.building = true;
            def.exit_tile = c.exit;
            def.entry_tile = c.entry;
            b.edit(BOOTH).animation(def).building_size(c.size);
        }
        Sim sim(b);
        const ObjectId booth = sim.object(c.type, c.anchor, c.size);
        sim.park().set_object_use(booth, ObjectUse{1, 5, 0});
        sim.run(1, [&](SimContext& ctx) { sim.visitors.tick_type(ctx, c.type); });
        // Without animations the visit ends at the first service.
        EXPECT_EQ(sim.park().object(booth)->use, ObjectUse{});
        const auto visitors = collect_ids(sim.park().ids_of_type(VISITOR_TYPE));
        if (!c.out) {
            EXPECT_TRUE(visitors.empty());
            continue;
        }
        ASSERT_EQ(visitors.size(), 1u);
        const Creature& v = sim.creature(visitors[0]);
        EXPECT_EQ(v.tile, c.out->tile);
        EXPECT_EQ(v.motion, (CreatureMotion{0, c.out->facing, 0}));
        EXPECT_EQ(v.progress, c.out->progress);
        EXPECT_EQ(v.colour_set, std::optional<std::uint8_t>(5));
    }
}

TEST(VisitorFacility, TheLingerDecidesWhetherAUseStartsOver) {
    // Each case starts in phase 2 and runs a single service. At the end of the loop a draw modulo
    // the linger decides: 0 goes on to phase 3, and any other value starts the loop again with the
    // counter at 0. A linger of 0 skips the draw, and without frames for going out the use stays
    // in phase 2.
    const struct {
        const char* name;
        std::uint32_t loop;
        std::uint32_t away;
        std::optional<std::uint32_t> linger;
        std::uint8_t value;
        // The last case guards the 8-bit counter: if 255 wrapped to 0, it would be below the loop
        // length of 1 and the visitor would stay.
        std::vector<DrawCondition> draws;
        ObjectUse after;
    } cases[] = {
        {"still looping", 2, 1, 3, 0, {}, {2, 4, 1}},
        {"no away frames: it loops for good", 1, 0, 3, 0, {}, {2, 4, 0}},
        {"linger 0 leaves without a draw", 1, 1, 0, 0, {}, {3, 4, 0}},
        {"linger 3, staying", 1, 1, 3, 0, {mod_not(3, 0)}, {2, 4, 0}},
        {"linger 3, leaving", 1, 1, 3, 0, {mod_is(3, 0)}, {3, 4, 0}},
        {"default linger of 3", 1, 1, std::nullopt, 0, {mod_is(3, 0)}, {3, 4, 0}},
        {"a counter at 255 saturates", 1, 1, 1, 255, {any_draw()}, {3, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogBuilder b = park_catalog();
        b.edit(BOOTH).animation(visit_animation(0, c.loop, c.away, c.linger));
        Sim sim(b);
        const ObjectId booth = sim.object(BOOTH, Tile{5, 9});
        sim.park().set_object_use(booth, ObjectUse{2, 4, c.value});
        const std::uint32_t state = vale_test::state_where(c.draws);
        sim.run(state, [&](SimContext& ctx) { sim.visitors.tick_type(ctx, BOOTH); });
        EXPECT_EQ(sim.park().object(booth)->use, c.after);
        EXPECT_EQ(sim.draws_since(state), c.draws.size());
    }
}

TEST(VisitorFacility, OnlyPeopleFacilitiesOfCodes0And9AreServed) {
    const struct {
        ObjectType type;
        bool served;
    } cases[] = {{BOOTH, true}, {KIOSK, true}, {SHELTER, false}, {PATH, false}, {FLOWER, false}, {PAVING, false}};
    for (const auto& c : cases) {
        Sim sim;
        const ObjectId id = sim.object(c.type, Tile{5, 9});
        // Phase 3 without animations ends at the first service, so a free use afterwards shows
        // that the type was served, and an unchanged one that it was skipped.
        sim.park().set_object_use(id, ObjectUse{3, 1, 0});
        sim.run(1, [&](SimContext& ctx) { sim.visitors.tick_type(ctx, c.type); });
        EXPECT_EQ(sim.park().object(id)->use.phase == USE_FREE, c.served) << c.type;
    }
}

// ---------------------------------------------------------------- litter and ages

TEST(VisitorLitter, BinsAndWhatCoversTheTileDecide) {
    // A first draw below 20 of 1000 asks for litter; then the cover is checked, and after it one
    // more draw is set against the bins. The visitor stands at {5, 7}, so a bin at {5, 17} is 10
    // tiles away, d2 100, and stops draws up to 639. One 32 tiles away, d2 1024, stops not even 0.
    const struct {
        const char* name;
        std::optional<ObjectType> cover;
        std::optional<Tile> bin;
        std::vector<DrawCondition> draws;
        bool litter;
    } cases[] = {
        {"bare tile", {}, {}, {mod_below(1000, 20), any_draw()}, true},
        {"no litter drawn", {}, {}, {mod_is(1000, 20)}, false},
        {"a bin close by", {}, Tile{5, 10}, {mod_is(1000, 19), mod_is(1000, 999)}, false},
        {"a bin at d2 100, r 639", {}, Tile{5, 17}, {mod_below(1000, 20), mod_is(1000, 639)}, false},
        {"a bin at d2 100, r 640", {}, Tile{5, 17}, {mod_below(1000, 20), mod_is(1000, 640)}, true},
        {"a bin at d2 1024 does nothing", {}, Tile{5, 39}, {mod_below(1000, 20), mod_is(1000, 0)}, true},
        {"on a path piece", PAVING, {}, {mod_below(1000, 20), any_draw()}, true},
        {"on a flower", FLOWER, {}, {mod_below(1000, 20), any_draw()}, true},
        {"a facility stops it before the bins' draw", BOOTH, {}, {mod_below(1000, 20)}, false},
        {"a seeding tree stops it", SEEDING_TREE, {}, {mod_below(1000, 20)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        std::optional<ObjectId> cover;
        if (c.cover) cover = sim.object(*c.cover, AT);
        if (c.bin) sim.object(BIN, *c.bin);
        sim.visitor(AT, 0);
        // Read before the step, since the litter will get this id and the expected events need it.
        const ObjectId litter = sim.park().next_id();
        const std::uint32_t state = vale_test::state_where(c.draws);
        const auto events =
            sim.run(state, [&](SimContext& ctx) { sim.visitors.period_step(ctx, PeriodPhase::BeforeArrival); });
        EXPECT_EQ(sim.draws_since(state), c.draws.size());
        std::vector<std::string> expected;
        if (c.litter) {
            // A path piece or flower under the visitor is replaced, so its removal comes before
            // the new object.
            if (cover) expected.push_back(removed(*cover, *c.cover, "Sim"));
            expected.push_back(spawned(litter, LITTER));
        }
        EXPECT_TRUE(events_are(events, expected));
        if (c.litter) {
            EXPECT_EQ(sim.park().object(litter)->tile, AT);
        }
    }
}

TEST(VisitorAges, EveryPeriodAgesThePresentVisitorsAndDropsThoseGone) {
    Sim sim;
    const ObjectId old = sim.visitor(AT, 0);
    const ObjectId fresh = sim.visitor(Tile{6, 7}, 0);
    const ObjectId ancient = sim.visitor(Tile{7, 7}, 0);
    // Id 999 belongs to no creature and must be dropped. The visitor in row 6 has no entry yet and
    // starts at 1. The largest age has to stay where it is, because adding 1 would wrap it to 0.
    sim.visitors.ages = {{old, 5}, {ancient, std::numeric_limits<std::uint32_t>::max()}, {999, 3}};
    const std::uint32_t state =
        vale_test::state_where({mod_at_least(1000, 20), mod_at_least(1000, 20), mod_at_least(1000, 20)});
    sim.run(state, [&](SimContext& ctx) {
        sim.visitors.period_step(ctx, PeriodPhase{3});
        sim.visitors.period_step(ctx, PeriodPhase::AfterArrival);
    });
    EXPECT_EQ(sim.draws_since(state), 0u);  // only phase 4 ages
    sim.run(state, [&](SimContext& ctx) { sim.visitors.period_step(ctx, PeriodPhase::BeforeArrival); });
    EXPECT_EQ(sim.visitors.ages, (std::map<ObjectId, std::uint32_t>{
                                     {old, 6}, {fresh, 1}, {ancient, std::numeric_limits<std::uint32_t>::max()}}));
}

TEST(VisitorLitter, LitterGrowsTowardsItsFullHealth) {
    Sim sim;
    const ObjectId young = sim.object(LITTER, AT);
    const ObjectId grown = sim.object(LITTER, Tile{6, 7});
    sim.world.object_vitals[young] = {0, 150};
    sim.world.object_vitals[grown] = {0, 190};
    sim.run(1, [&](SimContext& ctx) {
        // Both phases are visited, but the health grows once: 150 + 30 is 180, whereas growth in
        // both would reach 200. The second piece would pass 200 and is held there.
        sim.visitors.visit_type(ctx, VisitPhase::Mature, LITTER);
        sim.visitors.visit_type(ctx, VisitPhase::Tend, LITTER);
    });
    EXPECT_EQ(sim.world.object_vitals[young].health, 180);
    EXPECT_EQ(sim.world.object_vitals[grown].health, 200);
    // A catalogue without the litter type leaves it alone.
    CatalogBuilder short_catalog;
    // Adds types 1 to 187, so 188 does not exist and there is no growth step to read.
    for (int t = 1; t < LITTER; ++t) short_catalog.add(ObjectCategory::Flower);
    Sim small(short_catalog);
    const ObjectId lone = small.object(LITTER, AT);
    small.world.object_vitals[lone] = {0, 150};
    small.run(1, [&](SimContext& ctx) { small.visitors.visit_type(ctx, VisitPhase::Tend, LITTER); });
    EXPECT_EQ(small.world.object_vitals[lone].health, 150);
}

// ---------------------------------------------------------------- admission

TEST(VisitorAdmission, VisitorsAppearNearAFacilityThatDrawsThem) {
    int admitted = 0;
    // Many seeds are tried because the place is random: it lies up to 3 tiles from the booth at
    // row 40, column 60 in both directions, which makes 49 tiles.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Sim sim;
        sim.object(BOOTH, Tile{40, 60});
        bool claimed = false;
        sim.run(seed, [&](SimContext& ctx) { claimed = sim.visitors.offer_arrival(ctx, VISITOR_TYPE); });
        // True means that the offer was taken, not that a visitor appeared. It holds for the seeds
        // that pick the booth's own tile as well.
        EXPECT_TRUE(claimed);
        for (ObjectId id : sim.park().ids_of_type(VISITOR_TYPE)) {
            const Tile t = sim.creature(id).tile;
            EXPECT_TRUE(t.y >= 37 && t.y <= 43 && t.x >= 57 && t.x <= 63) << tile_text(t);
            ++admitted;
        }
    }
    // Only the booth's own cell turns a visitor away.
    EXPECT_GE(admitted, 30);
}

TEST(VisitorAdmission, WithoutADrawingFacilityVisitorsAppearAnywhereOnLand) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Sim sim;
        sim.run(seed, [&](SimContext& ctx) { EXPECT_TRUE(sim.visitors.offer_arrival(ctx, VISITOR_TYPE)); });
        const auto ids = collect_ids(sim.park().ids_of_type(VISITOR_TYPE));
        ASSERT_EQ(ids.size(), 1u);
        const Tile t = sim.creature(ids[0]).tile;
        // The outermost rows and columns are left out when the whole map is used.
        EXPECT_TRUE(t.y >= 1 && t.y <= 126 && t.x >= 1 && t.x <= 126) << tile_text(t);
    }
}

TEST(VisitorAdmission, DrawsPickTheFacilityThenXThenY) {
    // A one-type catalogue: the pick draws once for nothing and once for the
    // index; the facility's id is drawn from a list of one.
    const struct {
        const char* name;
        bool draws_visitors;
        Tile booth;
        std::vector<DrawCondition> draws;
        Tile tile;
    } cases[] = {
        {"near the facility", true, {40, 60}, {any_draw(), any_draw(), any_draw(), mod_is(7, 6), mod_is(7, 0)}, {37, 63}},
        {"near the corner, clamped to (0, 0): anywhere instead", true, {1, 1},
         {any_draw(), any_draw(), any_draw(), mod_is(7, 0), mod_is(7, 0), mod_is(126, 4), mod_is(126, 9)}, {10, 5}},
        {"no facility draws visitors: anywhere", false, {40, 60},
         {any_draw(), any_draw(), mod_is(126, 4), mod_is(126, 9)}, {10, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogBuilder b;
        b.add(ObjectCategory::People).people_bytes({1, c.draws_visitors ? std::uint8_t{1} : std::uint8_t{0}, 0, 0, 0});
        Sim sim(b);
        sim.object(1, c.booth);
        const std::uint32_t state = vale_test::state_where(c.draws);
        sim.run(state, [&](SimContext& ctx) { sim.visitors.offer_arrival(ctx, VISITOR_TYPE); });
        const auto ids = collect_ids(sim.park().ids_of_type(VISITOR_TYPE));
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(sim.creature(ids[0]).tile, c.tile);
        // Then the new visitor's facing and colour set.
        EXPECT_EQ(sim.draws_since(state), c.draws.size() + 2);
    }
}

TEST(VisitorAdmission, WaterSpendsTheArrivalAndOtherTypesAreDeclined) {
    Sim sim;
    std::vector<std::string> water(128, std::string(128, '~'));
    {
        // The builder takes the park over by move, so it has to be moved back before the step
        // runs.
        vale_test::ParkBuilder builder(std::move(sim.world.park));
        for (std::uint8_t y = 0; y < 128; ++y) builder.terrain({water[y]}, Tile{y, 0});
        sim.world.park = std::move(builder.park());
    }
    const auto events = sim.run(3, [&](SimContext& ctx) {
        // An arrival that lands on water is claimed all the same, so it is used up. A type other
        // than the visitor's returns false, which leaves it to others.
        EXPECT_TRUE(sim.visitors.offer_arrival(ctx, VISITOR_TYPE));
        EXPECT_FALSE(sim.visitors.offer_arrival(ctx, FLOWER));
    });
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(sim.park().ids_of_type(VISITOR_TYPE).empty());
}

// ---------------------------------------------------------------- section

TEST(VisitorSection, AgesRoundTripInAscendingIdOrder) {
    Visitors visitors;
    visitors.ages = {{9, 4}, {3, 1}};
    std::vector<std::uint8_t> bytes;
    visitors.save_park(bytes);
    // The section is a 32-bit count, then id and age as 32-bit numbers for each entry, lowest byte
    // first. Ids ascend whatever the order in which they were inserted.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0}));
    Visitors loaded;
    ByteCursor in(bytes);
    ASSERT_TRUE(loaded.load_park(in).has_value());
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(loaded.ages, visitors.ages);
    auto copy = loaded.clone_box();
    EXPECT_EQ(dynamic_cast<Visitors&>(*copy).ages, visitors.ages);
    EXPECT_EQ(loaded.fmt(), "Visitors { ages: {ObjectId(3): 1, ObjectId(9): 4} }");
}

TEST(VisitorSection, BadSectionsAreRefusedAndLeaveTheAges) {
    // Ids must rise strictly, so a repeated 5 is refused just like 5 followed by 4. The count is
    // compared with the remaining data: two entries need 16 bytes, and the third case has 8.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {{}, "truncated"},
        {{1, 0, 0}, "truncated"},
        {{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "count 2 exceeds the data"},
        {{2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}, "visitor ages out of order"},
        {{2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}, "visitor ages out of order"},
    };
    for (const auto& c : cases) {
        Visitors visitors;
        visitors.ages = {{1, 1}};
        ByteCursor in(c.bytes);
        const auto result = visitors.load_park(in);
        ASSERT_FALSE(result.has_value()) << c.error;
        EXPECT_EQ(result.error(), c.error);
        // The ages from before must survive even when the fault comes in the second entry, after a
        // valid first one.
        EXPECT_EQ(visitors.ages, (std::map<ObjectId, std::uint32_t>{{1, 1}}));
    }
    Visitors visitors;
    visitors.ages = {{1, 1}};
    // A count of 0 is valid and replaces the old ages with none.
    const std::vector<std::uint8_t> empty = {0, 0, 0, 0};
    ByteCursor in(empty);
    ASSERT_TRUE(visitors.load_park(in).has_value());
    EXPECT_TRUE(visitors.ages.empty());
}

// ---------------------------------------------------------------- in the park

TEST(VisitorsInThePark, APlacedFacilityDrawsAVisitorAtTheNextPeriod) {
    int admitted = 0;
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        Simulation sim(park_catalog().build(), seed);
        sim.apply(cmd::StartPark{"Ann", 0, 5});
        EXPECT_TRUE(events_are(sim.apply(cmd::Place{BOOTH, Tile{40, 60}}), {"Placed { id: ObjectId(1), object_type: ObjectType(20) }"}));
        // Placing the booth queues one visitor; it enters the park later, when the queue is worked
        // off during the ticks.
        EXPECT_EQ(sim.world().arrivals, std::vector<ObjectType>{VISITOR_TYPE});
        for (int tick = 0; tick < 40; ++tick) sim.tick();
        EXPECT_TRUE(sim.world().arrivals.empty());
        for (ObjectId id : world_of(sim).park.ids_of_type(VISITOR_TYPE)) {
            const Tile t = world_of(sim).park.creature(id)->tile;
            EXPECT_TRUE(t.y >= 37 && t.y <= 43 && t.x >= 57 && t.x <= 63) << tile_text(t);
            ++admitted;
        }
    }
    // One visitor over five seeds is enough here, because the arrival may fall on the booth's own
    // tile and be lost.
    EXPECT_GE(admitted, 1);
}

// A subsystem that files chosen bytes as its park section under a chosen name.
class SectionWriter : public Subsystem {
public:
    SectionWriter(std::string name, std::vector<std::uint8_t> bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
    std::string fmt() const override { return name_; }
    // The view points into name_, so it must not be used after the object is gone.
    std::string_view name() const override { return name_; }
    void save_park(std::vector<std::uint8_t>& out) const override { out.insert(out.end(), bytes_.begin(), bytes_.end()); }
    std::unique_ptr<Subsystem> clone_box() const override { return std::make_unique<SectionWriter>(*this); }

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
};

TEST(VisitorsInThePark, AgesTravelInTheSavedParkAndABadSectionRefusesTheLoad) {
    Simulation saved(park_catalog().build(), 3);
    saved.apply(cmd::StartPark{"Ann", 0, 5});
    // The ages are set directly and belong to no creature of the new park. Loading keeps them,
    // since visitors who have gone are dropped by the period step and not by the load.
    dynamic_cast<Visitors&>(*subsystems_of(saved).at(0)).ages = {{4, 2}, {8, 9}};
    Simulation loaded(park_catalog().build(), 4);
    ASSERT_TRUE(loaded.load(saved.save()).has_value());
    EXPECT_EQ(dynamic_cast<Visitors&>(*subsystems_of(loaded).at(0)).ages, (std::map<ObjectId, std::uint32_t>{{4, 2}, {8, 9}}));

    const struct {
        std::vector<std::uint8_t> section;
        std::string error;
    } cases[] = {
        {{1, 0, 0, 0, 5, 0, 0, 0}, "corrupt save: count 1 exceeds the data"},
        {{2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}, "corrupt save: visitor ages out of order"},
        {{0, 0, 0, 0, 7}, "corrupt save: trailing bytes in section visitors"},
    };
    for (const auto& c : cases) {
        Simulation writer(park_catalog().build(), 3, [&] {
            SubsystemList list = build_subsystems();
            // Takes the place and the name of the real visitors section, so the loading simulation
            // hands these bytes to its own Visitors.
            list[0] = std::make_unique<SectionWriter>("visitors", c.section);
            return list;
        });
        writer.apply(cmd::StartPark{"Ann", 0, 5});
        const auto result = loaded.load(writer.save());
        ASSERT_FALSE(result.has_value()) << c.error;
        EXPECT_EQ(result.error().message(), c.error);
    }
}

}  // namespace
