/*
 * Checks how animals age, breed, move and appear as wildlife, and how the subsystem calls those
 * steps. A test builds a Scene, edits the catalogue where needed, and picks a generator state
 * whose next draws fit a predicate, so each random choice comes out as wanted. Scene::run starts
 * from that state and gives the number of draws taken, which is compared along with the events and
 * creatures. The order of draws is thus part of what is checked: one draw more or fewer shifts the
 * values that later choices read. Tiles are written row first, then column.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animal_scene.hpp"
#include "vale_test/sim/event_matcher.hpp"

namespace {

using namespace animal_scene;
using draw_control::draws_from;
using draw_control::state_before;
using draw_control::state_for;
using vale_formats::AnimationDef;
using vale_formats::FrameRange;
using vale_sim::Creature;
using vale_sim::PeriodPhase;
using vale_sim::SimContext;
using vale_sim::VisitPhase;
using vale_test::events_are;
using Draws = std::vector<std::uint16_t>;

auto any = [](const Draws&) { return true; };

// A rabbit whose animation gives it a speed and a turn length in ticks.
std::function<void(vale_test::CatalogBuilder&)> rabbit_moves(std::uint32_t speed, std::uint32_t turn_ticks = 1) {
    return [=](vale_test::CatalogBuilder& b) {
        AnimationDef def;
        def.speed = speed;
        // Four frames make one tick of turning, with both ends of the range counted: 3 ticks give
        // frames 0 to 11.
        def.turn_frames = vale_formats::FrameList{FrameRange{0, 4 * turn_ticks - 1}};
        // The fox and the duck get the same animation, so the predator and wildlife tests can use
        // this edit too.
        b.edit(RABBIT).animation(def);
        b.edit(FOX).animation(def);
        b.edit(DUCK).animation(def);
    };
}

const Creature& creature(const Scene& scene, ObjectId id) { return scene.world.park.creatures().at(id); }

// ---------------------------------------------------------------- ageing

TEST(Ageing, OldAnimalsDieOneInThreePastTheirLifespan) {
    struct Row {
        std::uint32_t age;  // the rabbit's lifespan is 100
        std::uint16_t draw;
        bool dies;
        std::uint32_t draws;
    };
    // At 99 the lifespan is not reached, so no draw is taken and a waiting 0 does no harm. From
    // 100 on one draw decides: 0 kills, 1 and 2 spare. The last row holds the greatest 32-bit age.
    const Row rows[] = {{99, 0, false, 0}, {100, 0, true, 1}, {100, 1, false, 1}, {0xFFFFFFFF, 2, false, 1}};
    for (const Row& row : rows) {
        Scene scene;
        const ObjectId id = scene.animal(RABBIT, Tile{5, 7}, 100, row.age);
        const auto draws = scene.run(state_before(row.draw), [&](SimContext& ctx) {
            vale_sim::age_species(ctx, scene.profile(RABBIT));
        });
        EXPECT_EQ(draws, row.draws) << "age " << row.age;
        if (row.dies) {
            EXPECT_TRUE(events_are(scene.ctx->events, {removed(id, RABBIT, "Died")}));
        } else {
            // A survivor of age 100 becomes 101, but the greatest age stays as it is: adding one
            // would wrap it to 0 and make the oldest animal newborn.
            EXPECT_EQ(scene.world.object_vitals.at(id).age, row.age == 0xFFFFFFFF ? row.age : row.age + 1);
        }
    }
}

// ---------------------------------------------------------------- breeding

void breed(SimContext& ctx, Scene& scene, ObjectType type) {
    // Reads the scene's own census. A test that leaves it untouched breeds without a food
    // shortage, and so without the extra draw that a shortage takes.
    vale_sim::breed_species(ctx, scene.profile(type), scene.animals.census);
}

TEST(Breeding, ChanceFollowsSeasonAgeAndHealth) {
    struct Row {
        const char* name;
        std::uint16_t season_mask;
        std::uint16_t draw;
        std::uint32_t age;
        std::uint8_t health;  // the rabbit's maximum is 100: it needs more than 75
        bool considered;
    };
    // In season the draw is taken modulo 8 and a remainder of 7 skips; out of season it is taken
    // modulo 88 and 0 breeds, so 88 passes and 1 does not. The age and health rows use the draw 6,
    // which would breed, so that only the limit under test can stop the rabbit.
    const Row rows[] = {
        {"in season a draw of 7 in 8 skips", 0x0FFF, 7, 30, 100, false},
        {"in season any other draw breeds", 0x0FFF, 6, 30, 100, true},
        {"out of season 1 in 88 breeds", 0, 88, 30, 100, true},
        {"out of season other draws skip", 0, 1, 30, 100, false},
        {"younger than 24 periods does not breed", 0x0FFF, 6, 23, 100, false},
        {"health at the threshold does not breed", 0x0FFF, 6, 30, 75, false},
        {"health above it breeds", 0x0FFF, 6, 30, 76, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene([&](vale_test::CatalogBuilder& b) { b.edit(RABBIT).season_mask(row.season_mask); });
        scene.animal(RABBIT, Tile{20, 30}, row.health, row.age);
        const auto draws = scene.run(state_before(row.draw), [&](SimContext& ctx) { breed(ctx, scene, RABBIT); });
        // A rabbit that passes goes on to draw its litter size and its young's places, so more
        // than one draw in all shows that it was considered.
        EXPECT_EQ(draws > 1, row.considered) << draws << " draws";
    }
}

// The parent gets id 1 and the young 2 and 3. They join the park while the walk over the rabbits
// is still under way, so the walk reaches them too and each costs one more draw: 2 + 2 * 4 + 2 =
// 12.
TEST(Breeding, ALitterIsPlacedAroundTheParentAndVisitedInTheSameWalk) {
    Scene scene;
    scene.animal(RABBIT, Tile{20, 30}, 100, 30);
    // Breed, a litter of 2 (of 0..3); each young: column, row, facing, weakness.
    const std::uint32_t state = state_for(2, [](const Draws& v) { return v[0] % 8 != 7 && v[1] % 4 == 2; });
    const Draws v = draws_from(state, 12);
    const auto draws = scene.run(state, [&](SimContext& ctx) { breed(ctx, scene, RABBIT); });
    // Then one draw for each young, visited and found too young.
    EXPECT_EQ(draws, 12u);
    EXPECT_TRUE(events_are(scene.ctx->events, {spawned(2, RABBIT), spawned(3, RABBIT)}));
    for (ObjectId young : {2u, 3u}) {
        // The first two draws are the parent's, then each young has four in a row: young 2 starts
        // at index 2, young 3 at index 6.
        const std::size_t at = 2 + (young - 2) * 4;
        // The column is drawn before the row, while a tile names its row first, hence the swapped
        // indices. A remainder of 0 to 2 is added to the parent's place less one, giving rows 19
        // to 21 and columns 29 to 31.
        EXPECT_EQ(creature(scene, young).tile, (Tile{static_cast<std::uint8_t>(19 + v[at + 1] % 3),
                                                     static_cast<std::uint8_t>(29 + v[at] % 3)}));
        // The weakness is 0 to 50, so a young rabbit starts with a health of 50 to 100.
        EXPECT_EQ(scene.health(young), 100 - v[at + 3] % 51);
        EXPECT_EQ(scene.world.object_vitals.at(young).age, 0u);
    }
}

TEST(Breeding, PredatorsAndBirdsScatterTheirYoungFarther) {
    // One young whose column and row draws are both 0: the corner of the
    // square of the parent's radius around (70, 70).
    struct Row {
        ObjectType type;
        std::uint32_t radius;
    };
    const Row rows[] = {{FOX, 64}, {HERON, 32}, {RABBIT, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("type {}, radius {}", row.type, row.radius));
        Scene scene([&](vale_test::CatalogBuilder& b) {
            // The catalogue gives the fox and the heron no young type, so each is made to breed
            // its own kind here, in every season and with at most one young.
            b.edit(row.type).spawn_type(row.type).brood(1).season_mask(0x0FFF);
        });
        scene.animal(row.type, Tile{70, 70}, std::nullopt, 30);
        // The square reaches the radius to both sides of the parent and includes its own line: 129
        // tiles across for the fox, 65 for the heron, 3 for the rabbit.
        const std::uint32_t span = 2 * row.radius + 1;
        const std::uint32_t state = state_for(4, [&](const Draws& v) {
            return v[0] % 8 != 7 && v[1] % 2 == 1 && v[2] % span == 0 && v[3] % span == 0;
        });
        scene.run(state, [&](SimContext& ctx) { breed(ctx, scene, row.type); });
        ASSERT_TRUE(events_are(scene.ctx->events, {spawned(2, row.type)}));
        // The corners are 6, 38 and 69. Row and column 70 leave room for the widest radius of 64,
        // so no young falls off the map.
        const auto corner = static_cast<std::uint8_t>(70 - row.radius);
        EXPECT_EQ(creature(scene, 2).tile, (Tile{corner, corner}));
    }
}

TEST(Breeding, ShortageHalvesALitterOnAnEvenDraw) {
    struct Row {
        std::uint8_t brood;
        std::uint32_t litter;  // the first litter draw modulo brood + 1
        bool even;
        std::size_t born;
    };
    // Halving rounds up: 3 becomes 2, 2 becomes 1, and 1 stays 1, so a shortage cannot take the
    // whole litter. An odd draw leaves the litter as it was.
    const Row rows[] = {{3, 3, true, 2}, {3, 3, false, 3}, {1, 1, true, 1}, {3, 2, true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("brood {} litter {} {}", row.brood, row.litter, row.even ? "even" : "odd"));
        Scene scene([&](vale_test::CatalogBuilder& b) { b.edit(RABBIT).brood(row.brood); });
        scene.animal(RABBIT, Tile{20, 30}, 100, 30);
        scene.animals.census.demand[0] = 100;  // grass wanted, none offered
        // The shortage draw comes straight after the litter draw and before any young is placed,
        // so it is the third value here.
        const std::uint32_t state = state_for(3, [&](const Draws& v) {
            return v[0] % 8 != 7 && v[1] % (row.brood + 1) == row.litter && (v[2] % 2 == 0) == row.even;
        });
        scene.run(state, [&](SimContext& ctx) { breed(ctx, scene, RABBIT); });
        EXPECT_EQ(vale_test::events_named(scene.ctx->events, "Spawned").size(), row.born);
    }
}

// A young one that is placed costs a facing and a weakness draw after its column and row. The
// choice between two fitting forms is drawn between those pairs, which makes 7 draws where both
// fit and 6 where one does. Where neither fits, the young is lost after the first 4.
TEST(Breeding, YoungChooseTheFormThatSuitsTheirTile) {
    // A frog at (5, 7) breeds one young (tadpoles on water; their second form,
    // the frog, here on land and shallow water) into the cell given by the
    // column and row draws.
    struct Row {
        const char* name;
        Tile at;
        std::optional<bool> even;  // the choice between both forms, when both fit
        ObjectType young;          // 0: lost
        std::uint32_t draws;
    };
    const Row rows[] = {
        {"land: only the frog", {5, 6}, {}, FROG, 6 + 1},  // the young frog is visited in the walk
        {"deep water: only the tadpole", {4, 7}, {}, TADPOLE, 6},
        {"shallow water: both, even draw", {5, 8}, true, TADPOLE, 7},
        {"shallow water: both, odd draw", {5, 8}, false, FROG, 7 + 1},
        {"a people facility: neither", {6, 7}, {}, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With mask 3 the frog fits land and shallow water, while the tadpole's mask of 6 fits
        // shallow and deep water. Shallow water is thus the one terrain where both forms fit and a
        // choice is drawn.
        Scene scene([](vale_test::CatalogBuilder& b) { b.edit(FROG).terrain_mask(3); }, {"", "", "", "", "       #",
                                                                                          "       .~"});
        // The kiosk takes id 1 and the frog id 2, so the young is id 3 below.
        scene.object(KIOSK, Tile{6, 7});
        scene.animal(FROG, Tile{5, 7}, 30, 30);
        // The parent's cell is row 5, column 7, so remainders count from row 4 and column 6: for
        // the young at (5, 8) the column draw must leave 2 and the row draw 1. The fifth draw is
        // left free where no choice is made.
        const std::uint32_t state = state_for(5, [&](const Draws& v) {
            return v[0] % 8 != 7 && v[1] % 3 == 1 && v[2] % 3 == row.at.x - 6u && v[3] % 3 == row.at.y - 4u &&
                   (!row.even || (v[4] % 2 == 0) == *row.even);
        });
        const auto draws = scene.run(state, [&](SimContext& ctx) { breed(ctx, scene, FROG); });
        EXPECT_EQ(draws, row.draws);
        if (row.young == 0) {
            EXPECT_TRUE(scene.ctx->events.empty());
        } else {
            EXPECT_TRUE(events_are(scene.ctx->events, {spawned(3, row.young)}));
            EXPECT_EQ(creature(scene, 3).tile, row.at);
        }
    }
}

TEST(Breeding, YoungOutsideTheMapAreLost) {
    Scene scene;
    scene.animal(RABBIT, Tile{0, 0}, 100, 30);
    // One young, at column −1.
    const std::uint32_t state = state_for(3, [](const Draws& v) { return v[0] % 8 != 7 && v[1] % 4 == 1 && v[2] % 3 == 0; });
    const auto draws = scene.run(state, [&](SimContext& ctx) { breed(ctx, scene, RABBIT); });
    // The chance, the litter size, the column and the row. The row is drawn even though the column
    // is already off the map, but a lost young takes no facing or weakness draw.
    EXPECT_EQ(draws, 4u);
    EXPECT_TRUE(scene.ctx->events.empty());
}

// Out of season, and with no draw divisible by 88, no rabbit breeds, so each one considered costs
// exactly one draw. Of the five, the alternate setting considers the first, third and fifth.
TEST(Breeding, AlternateBreedingConsidersOnlyEverySecondAnimal) {
    for (const std::uint8_t alternate : {0, 1}) {
        Scene scene([&](vale_test::CatalogBuilder& b) { b.edit(RABBIT).alternate(alternate).season_mask(0); });
        for (std::uint8_t x = 30; x < 35; ++x) scene.animal(RABBIT, Tile{20, x}, 100, 30);
        const std::uint32_t state = state_for(5, [](const Draws& v) {
            return std::all_of(v.begin(), v.end(), [](std::uint16_t d) { return d % 88 != 0; });
        });
        EXPECT_EQ(scene.run(state, [&](SimContext& ctx) { breed(ctx, scene, RABBIT); }), alternate != 0 ? 3u : 5u);
    }
}

// The last young type, 70000, lies past the end of the catalogue, which holds 192 types. In all
// three cases the species is turned down before any animal is looked at, so not even the chance
// draw is taken.
TEST(Breeding, NothingWithoutAYoungTypeOrBrood) {
    for (const auto& edit : std::vector<std::function<void(vale_test::CatalogBuilder&)>>{
             [](vale_test::CatalogBuilder& b) { b.edit(RABBIT).brood(0); },
             [](vale_test::CatalogBuilder& b) { b.edit(RABBIT).spawn_type(0); },
             [](vale_test::CatalogBuilder& b) { b.edit(RABBIT).spawn_type(70000); }}) {
        Scene scene(edit);
        scene.animal(RABBIT, Tile{20, 30}, 100, 30);
        EXPECT_EQ(scene.run(1, [&](SimContext& ctx) { breed(ctx, scene, RABBIT); }), 0u);
    }
}

// ---------------------------------------------------------------- movement

void tick(Scene& scene, ObjectType type) {
    // Moves every animal of the type by one tick. Targets come from the scene's map, which stays
    // empty unless a test fills it.
    vale_sim::move_animals(*scene.ctx, scene.profile(type), scene.animals.targets);
}

// Progress 24 is a tile's centre, where an animal decides. Facing 3 lowers the progress, so one
// tick takes it from 24 to 0 and the rabbit arrives at the centre of the next column down. It
// therefore decides, and draws, on every tick.
TEST(Movement, SpeedTwentyFourCrossesATileInOneTick) {
    Scene scene(rabbit_moves(24));
    const ObjectId id = scene.animal(RABBIT, Tile{20, 30}, 100, 0, 3);
    // A centre draw divisible by 3 would make the rabbit turn; any other remainder lets it walk on
    // if the way is free.
    const std::uint32_t state = state_for(1, [](const Draws& v) { return v[0] % 3 != 0; });
    EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, RABBIT); }), 1u);
    EXPECT_EQ(creature(scene, id).tile, (Tile{20, 29}));
    EXPECT_EQ(creature(scene, id).progress, 24);
    EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, RABBIT); }), 1u);  // decides again at once
    EXPECT_TRUE(vale_test::registry_faults(scene.world.park).empty());
}

// Facing 1 enters the next column at once and counts up from its near edge, so the first tick
// gives progress 5. Steps of 5 go from 20 to 25 and skip 24, so no centre is met and no decision
// is drawn.
TEST(Movement, ASpeedThatMissesTheCentreWalksOnToTheRowAbove) {
    Scene scene(rabbit_moves(5));
    const ObjectId id = scene.animal(RABBIT, Tile{20, 30}, 100, 0, 1);
    const std::uint32_t state = state_for(1, [](const Draws& v) { return v[0] % 3 != 0; });
    EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, RABBIT); }), 1u);
    EXPECT_EQ(creature(scene, id).tile, (Tile{20, 31}));
    EXPECT_EQ(creature(scene, id).progress, 5);
    // 10, 15, ... 45 without a decision, then past 47: the row above.
    const auto draws = scene.run(1, [&](SimContext&) {
        // Eight ticks bring the progress from 5 to 45. The ninth would make it 50, which leaves
        // the tile and starts the next one at 24.
        for (int i = 0; i < 9; ++i) tick(scene, RABBIT);
    });
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(creature(scene, id).tile, (Tile{19, 31}));
    EXPECT_EQ(creature(scene, id).progress, 24);
    EXPECT_TRUE(vale_test::registry_faults(scene.world.park).empty());
}

TEST(Movement, AtTheEdgeOnlyPredatorsWrapAround) {
    struct Row {
        ObjectType type;
        Tile at;
        std::uint8_t facing;
        std::uint8_t progress;
        Tile expected;
    };
    // Facing 0 counts up, so 40 + 10 passes 47 and leads to row -1; facing 3 counts down, so 4 -
    // 10 falls below 0 and leads to column -1. The rabbit is put back at the centre of its own
    // tile, the fox at the centre of the tile on the opposite edge.
    const Row rows[] = {
        {RABBIT, {0, 30}, 0, 40, {0, 30}}, {FOX, {0, 30}, 0, 40, {127, 30}},
        {RABBIT, {30, 0}, 3, 4, {30, 0}},  {FOX, {30, 0}, 3, 4, {30, 127}},
    };
    for (const Row& row : rows) {
        Scene scene(rabbit_moves(10));
        // Built by hand because Scene::animal cannot set the progress. Starting away from 24
        // avoids a decision, which is why no draw is expected.
        Creature c;
        c.object_type = row.type;
        c.tile = row.at;
        c.motion.direction = row.facing;
        c.progress = row.progress;
        const ObjectId id = *scene.world.park.add_creature(c);
        EXPECT_EQ(scene.run(1, [&](SimContext&) { tick(scene, row.type); }), 0u);
        EXPECT_EQ(creature(scene, id).tile, row.expected) << (row.type == FOX ? "fox" : "rabbit");
        EXPECT_EQ(creature(scene, id).progress, 24);
    }
}

TEST(Movement, PredatorsWalkOffOneEdgeOntoTheOther) {
    struct Row {
        Tile at;
        std::uint8_t facing;
        Tile expected;
        std::uint8_t progress;
    };
    const Row rows[] = {{{0, 10}, 0, {127, 10}, 24}, {{10, 127}, 1, {10, 0}, 24}, {{127, 10}, 2, {0, 10}, 24},
                        {{10, 0}, 3, {10, 127}, 24}};
    for (const Row& row : rows) {
        Scene scene(rabbit_moves(24));
        const ObjectId id = scene.animal(FOX, row.at, 100, 0, row.facing);
        // Here the fox starts at a centre and must decide first. A remainder other than 0 keeps it
        // from turning before it reaches the edge.
        scene.run(state_for(1, [](const Draws& v) { return v[0] % 3 != 0; }), [&](SimContext&) { tick(scene, FOX); });
        EXPECT_EQ(creature(scene, id).tile, row.expected) << "facing " << int{row.facing};
        EXPECT_EQ(creature(scene, id).progress, row.progress);
    }
}

TEST(Movement, TurnsLastTheirTicksAndEndInTheCodesFacing) {
    struct Row {
        std::uint32_t turn_ticks;
        std::uint8_t code;
        std::uint32_t ticks_turning;  // ticks that leave it turning
        std::uint8_t facing;
    };
    const Row rows[] = {{1, 2, 0, 2}, {3, 5, 2, 3}, {1, 8, 0, 0}, {1, 9, 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("turn of {} ticks, code {}", row.turn_ticks, row.code));
        Scene scene(rabbit_moves(2, row.turn_ticks));
        Creature c;
        c.object_type = RABBIT;
        c.tile = Tile{20, 30};
        // While an animal turns, moving is 1 and the direction holds a turn code instead of a
        // facing. The code settles the facing the turn ends in: 5 ends in 3, 8 in 0.
        c.motion = {1, row.code, 0};
        const ObjectId id = *scene.world.park.add_creature(c);
        const auto draws = scene.run(1, [&](SimContext&) {
            // The last tick of a turn already ends it, so a turn of 3 ticks leaves the rabbit
            // turning after 2 of them and standing after the third.
            for (std::uint32_t i = 0; i < row.ticks_turning; ++i) {
                tick(scene, RABBIT);
                EXPECT_EQ(creature(scene, id).motion.moving, 1);
            }
            tick(scene, RABBIT);
        });
        EXPECT_EQ(draws, 0u);
        // A finished turn leaves no turn ticks behind: a standing creature with
        // any would not load from a saved park.
        EXPECT_EQ(creature(scene, id).motion, (vale_sim::CreatureMotion{0, row.facing, 0}));
    }
}

TEST(Movement, ABlockedAnimalTurnsTowardsItsTarget) {
    // A rabbit at (20, 30) facing 0, water ahead at (19, 30).
    struct Row {
        const char* name;
        std::optional<Tile> target;
        std::function<bool(const Draws&)> wanted;  // after the centre draw
        std::uint8_t code;
        std::uint32_t draws;
    };
    // With a target, the second draw decides whether to heed it: remainders 10 to 99 do, 0 to 9 do
    // not. A heeded target straight ahead needs a further draw for the side, even for plus. An
    // ignored target, or none, leads to a draw modulo 100 in which less than 50 means plus. Facing
    // 0, plus is code 1 and minus code 5.
    const Row rows[] = {
        {"target to the right: plus side", Tile{10, 35}, [](const Draws& v) { return v[1] % 100 > 9; }, 1, 2},
        {"target to the left: minus side", Tile{25, 20}, [](const Draws& v) { return v[1] % 100 > 9; }, 5, 2},
        {"target straight ahead, even draw: plus", Tile{5, 30}, [](const Draws& v) { return v[1] % 100 > 9 && v[2] % 2 == 0; },
         1, 3},
        {"target straight ahead, odd draw: minus", Tile{5, 30}, [](const Draws& v) { return v[1] % 100 > 9 && v[2] % 2 == 1; },
         5, 3},
        {"one time in ten the target is ignored", Tile{10, 35},
         [](const Draws& v) { return v[1] % 100 <= 9 && v[2] % 100 >= 50; }, 5, 3},
        {"no target, low draw: plus", {}, [](const Draws& v) { return v[1] % 100 < 50; }, 1, 2},
        {"no target, high draw: minus", {}, [](const Draws& v) { return v[1] % 100 >= 50; }, 5, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene({}, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                         "                              ~"});
        const ObjectId id = scene.animal(RABBIT, Tile{20, 30}, 100, 0, 0);
        if (row.target) scene.animals.targets[id] = *row.target;
        // The first draw must not be divisible by 3, or the rabbit would turn by chance and the
        // water ahead would not be what is tested.
        const std::uint32_t state = state_for(3, [&](const Draws& v) { return v[0] % 3 != 0 && row.wanted(v); });
        EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, RABBIT); }), row.draws);
        // The tick that starts a turn only sets the code. No turn ticks are counted yet and the
        // animal stays on its tile.
        EXPECT_EQ(creature(scene, id).motion, (vale_sim::CreatureMotion{1, row.code, 0}));
        EXPECT_EQ(creature(scene, id).tile, (Tile{20, 30}));
    }
}

TEST(Movement, OneCentreInThreeAnAnimalTurnsEvenWithTheWayFree) {
    Scene scene;
    const ObjectId id = scene.animal(RABBIT, Tile{20, 30}, 100, 0, 2);
    const std::uint32_t state = state_for(2, [](const Draws& v) { return v[0] % 3 == 0 && v[1] % 100 < 50; });
    EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, RABBIT); }), 2u);
    EXPECT_EQ(creature(scene, id).motion, (vale_sim::CreatureMotion{1, 7, 0}));  // facing 2 turns plus to 1
}

// Unlike a rabbit, a predator takes no second draw for the side. The facing alone fixes the code,
// so facing 0 gives 5 and facing 1 gives 2.
TEST(Movement, PredatorsTurnOneWayOnAZeroDraw) {
    const std::uint8_t codes[] = {5, 2, 7, 4};
    for (std::uint8_t facing = 0; facing < 4; ++facing) {
        Scene scene;
        const ObjectId id = scene.animal(FOX, Tile{20, 30}, 100, 0, facing);
        EXPECT_EQ(scene.run(state_for(1, [](const Draws& v) { return v[0] % 3 == 0; }),
                            [&](SimContext&) { tick(scene, FOX); }),
                  1u);
        EXPECT_EQ(creature(scene, id).motion, (vale_sim::CreatureMotion{1, codes[facing], 0}));
    }
}

TEST(Movement, WildlifeSwimsOnOrLeaves) {
    // Deep water around (20, 30), shallow at (19, 31).
    struct Row {
        const char* name;
        std::uint8_t facing;
        std::uint16_t centre;  // the centre draw modulo 3
        bool on_shallow;
        bool object_on_cell;
        bool leaves;
    };
    // Each leaving row breaks one condition and keeps the others, so a single cause removes the
    // duck. On the shallow tile, for instance, it faces 0 with deep water ahead and has a centre
    // draw that would let it stay.
    const Row rows[] = {
        {"a zero draw", 0, 0, false, false, true},
        {"facing 1", 1, 1, false, false, true},
        {"facing 2", 2, 1, false, false, true},
        {"off deep water", 0, 1, true, false, true},
        {"a fixed object on its cell", 0, 1, false, true, true},
        {"facing 0 with deep water ahead", 0, 1, false, false, false},
        {"facing 3 with deep water ahead", 3, 2, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(rabbit_moves(6), {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                      "                            #####", "                            ###~#",
                                      "                            #####"});
        const Tile at = row.on_shallow ? Tile{19, 31} : Tile{20, 30};
        if (row.object_on_cell) scene.object(GRASS, at);
        const ObjectId id = scene.animal(DUCK, at, 20, 0, row.facing);
        const std::uint32_t state = state_for(1, [&](const Draws& v) { return v[0] % 3 == row.centre; });
        EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, DUCK); }), 1u);
        if (row.leaves) {
            EXPECT_TRUE(events_are(scene.ctx->events, {removed(id, DUCK, "Sim")}));
            // Leaving must clear the vitals as well as the creature, or an entry would stay behind
            // for an id no longer in the park.
            EXPECT_FALSE(scene.world.object_vitals.contains(id));
        } else {
            EXPECT_TRUE(scene.ctx->events.empty());
            EXPECT_EQ(creature(scene, id).tile, at);
            // From the centre at 24, a speed of 6 counts up to 30 for facing 0 and down to 18 for
            // facing 3, both still on the same tile.
            EXPECT_EQ(creature(scene, id).progress, row.facing == 0 ? 30 : 18);
        }
    }
}

TEST(Movement, WildlifeFacingLandTurnsAndThenLeaves) {
    Scene scene(rabbit_moves(6), {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                  "                            ###"});
    const ObjectId id = scene.animal(DUCK, Tile{19, 30}, 20, 0, 0);  // land at (18, 30)
    const std::uint32_t state = state_for(2, [](const Draws& v) { return v[0] % 3 != 0 && v[1] % 100 < 50; });
    EXPECT_EQ(scene.run(state, [&](SimContext&) { tick(scene, DUCK); }), 2u);
    EXPECT_EQ(creature(scene, id).motion, (vale_sim::CreatureMotion{1, 1, 0}));  // to facing 1
    // Ending the turn draws nothing, so the one fitted draw falls to the second tick's centre. It
    // is not divisible by 3, which shows that facing 1 is what makes the duck leave, not a zero
    // draw.
    scene.run(state_for(1, [](const Draws& v) { return v[0] % 3 != 0; }), [&](SimContext&) {
        tick(scene, DUCK);  // the turn ends
        tick(scene, DUCK);  // facing 1 at a centre: gone
    });
    EXPECT_TRUE(events_are(scene.ctx->events, {removed(id, DUCK, "Sim")}));
}

TEST(Movement, CanStepTestsMapTerrainBridgesAndFacilities) {
    Scene scene({}, {"", "", "", "", "", "~~~"});
    scene.object(BRIDGE, Tile{5, 1});
    scene.object(KIOSK, Tile{10, 10});
    scene.object(BRIDGE, Tile{12, 10});
    scene.object(LITTER, Tile{14, 10});
    struct Row {
        std::uint8_t mask;
        Tile from;
        std::uint8_t facing;
        bool allowed;
        std::optional<Tile> next;
    };
    // The next tile is given even when the step is refused, so a caller can tell a blocked tile
    // from the map's edge, which gives none. A bridge blocks a step over water, even for a mask
    // that fits the water, yet on land it can be walked on.
    const Row rows[] = {
        {1, {0, 5}, 0, false, std::nullopt},   // off the map
        {1, {5, 127}, 1, false, std::nullopt},
        {1, {4, 0}, 2, false, Tile{5, 0}},     // water for a land animal
        {3, {4, 0}, 2, true, Tile{5, 0}},      // shallow water for a heron
        {3, {4, 1}, 2, false, Tile{5, 1}},     // but not through a bridge
        {1, {11, 10}, 0, false, Tile{10, 10}}, // a facility
        {1, {11, 10}, 2, true, Tile{12, 10}},  // a path on land
        {1, {13, 10}, 2, true, Tile{14, 10}},  // litter
        {1, {20, 20}, 3, true, Tile{20, 19}},
    };
    for (const Row& row : rows) {
        const auto [allowed, next] = vale_sim::can_step(scene.catalog, scene.world, row.mask, row.from, row.facing);
        EXPECT_EQ(allowed, row.allowed) << int{row.from.y} << "," << int{row.from.x} << " facing " << int{row.facing};
        EXPECT_EQ(next, row.next);
    }
}

// ---------------------------------------------------------------- wildlife

TEST(Wildlife, AppearsOnDeepWaterInTheView) {
    Scene scene({}, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "           ####",
                     "          #####", "          #####"});
    // Nothing without a view.
    EXPECT_EQ(scene.run(1, [](SimContext& ctx) { vale_sim::spawn_wildlife(ctx); }), 0u);

    // A view of no size tries its corner tile (row 20, column 10), 1 to 3 times.
    scene.world.viewport = vale_sim::Viewport{10, 20, 0, 0};
    // The draw modulo 3, plus one, is the number of tries: 2 gives 3. A view without width or
    // height needs no pixel draws, so all three ducks land on the same tile.
    const auto draws = scene.run(state_before(2), [](SimContext& ctx) { vale_sim::spawn_wildlife(ctx); });
    EXPECT_EQ(draws, 1u + 3 * 2);  // the tries; a type and a facing for each duck
    EXPECT_EQ(vale_test::events_named(scene.ctx->events, "Spawned").size(), 3u);
    for (const auto& [id, c] : scene.world.park.creatures()) EXPECT_EQ(c.tile, (Tile{20, 10}));
}

// Going right along the top edge leads from row 20 to row 19, and going down the left edge leads
// to row 21; the column rises from 10 to 11 either way.
TEST(Wildlife, ViewPixelsMapToDiamondTiles) {
    struct Row {
        std::uint32_t px, py;
        std::optional<Tile> tile;
    };
    // The view's corner tile is (row 20, column 10), 80 × 42 pixels.
    const Row rows[] = {
        {0, 0, Tile{20, 10}}, {40, 21, Tile{20, 11}}, {0, 41, Tile{21, 11}}, {79, 0, Tile{19, 11}},
        {40, 0, Tile{20, 11}},
    };
    for (const Row& row : rows) {
        Scene scene({}, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "          ####",
                         "          ####", "          ####"});
        // The view names its column before its row, the reverse of a tile, and then its width and
        // height in pixels.
        scene.world.viewport = vale_sim::Viewport{10, 20, 80, 42};
        // A remainder of 0 asks for a single try, whose pixel is drawn across first and then down.
        const std::uint32_t state = state_for(3, [&](const Draws& v) {
            return v[0] % 3 == 0 && v[1] % 80 == row.px && v[2] % 42 == row.py;
        });
        scene.run(state, [](SimContext& ctx) { vale_sim::spawn_wildlife(ctx); });
        // Must stop the test when no duck appeared, since the next line reads the first creature.
        ASSERT_EQ(scene.world.park.creatures().size(), 1u) << row.px << "," << row.py;
        EXPECT_EQ(scene.world.park.creatures().begin()->second.tile, row.tile) << row.px << "," << row.py;
    }
}

TEST(Wildlife, LostTriesAndNoWildlifeTypes) {
    {
        // Row −1 and land: both tries lost after their pixel draws.
        Scene scene({}, {"#"});
        scene.world.viewport = vale_sim::Viewport{0, 0, 80, 42};
        // A remainder of 1 gives two tries. From the corner at (0, 0), pixel (79, 0) falls on row
        // -1 and pixel (0, 41) on the land tile (1, 1).
        const std::uint32_t state = state_for(5, [](const Draws& v) {
            return v[0] % 3 == 1 && v[1] % 80 == 79 && v[2] % 42 == 0 && v[3] % 80 == 0 && v[4] % 42 == 41;
        });
        // One draw for the tries and two pixel draws for each. A lost try takes no type or facing
        // draw.
        EXPECT_EQ(scene.run(state, [](SimContext& ctx) { vale_sim::spawn_wildlife(ctx); }), 5u);
        EXPECT_TRUE(scene.world.park.creatures().empty());
    }
    {
        // Code 11 is what makes the duck wildlife, and no other type has it. Without it the step
        // ends before its first draw, although the view's corner is deep water.
        Scene scene([](vale_test::CatalogBuilder& b) { b.edit(DUCK).code(0); }, {"#"});
        scene.world.viewport = vale_sim::Viewport{0, 0, 0, 0};
        EXPECT_EQ(scene.run(1, [](SimContext& ctx) { vale_sim::spawn_wildlife(ctx); }), 0u);
    }
}

// ---------------------------------------------------------------- the subsystem

TEST(AnimalsSubsystem, PeriodStepFiveTakesTheCensusAndDropsStaleTargets) {
    Scene scene;
    const ObjectId rabbit = scene.animal(RABBIT, Tile{20, 30});
    // No creature has id 99, so that target is stale, while the rabbit's must survive the step
    // unchanged.
    scene.animals.targets = {{rabbit, Tile{1, 2}}, {99, Tile{3, 4}}};
    // The phase before arrival must leave the census alone; the work is done after arrival, when
    // the stale target goes too.
    scene.animals.period_step(*scene.ctx, PeriodPhase::BeforeArrival);
    EXPECT_TRUE(scene.animals.census.insect_cells.empty());
    scene.animals.period_step(*scene.ctx, PeriodPhase::AfterArrival);
    EXPECT_EQ(scene.animals.targets, (std::map<ObjectId, Tile>{{rabbit, Tile{1, 2}}}));
    EXPECT_EQ(scene.animals.census.populations, (std::map<ObjectType, std::uint32_t>{{RABBIT, 1}}));
    EXPECT_EQ(scene.animals.census.insect_cells.size(), 1024u);
}

TEST(AnimalsSubsystem, OperationsRunOnlyForAnimalTypes) {
    Scene scene;
    scene.object(GRASS, Tile{5, 7}, 30);
    scene.object(KIOSK, Tile{5, 9});
    const auto draws = scene.run(1, [&](SimContext& ctx) {
        // Grass and the kiosk stand in the park, so there is something to visit if their types
        // were let through. Type 0 and type 999 are not in the catalogue and must be passed over
        // without an error.
        for (ObjectType type : {ObjectType{0}, GRASS, KIOSK, ObjectType{999}}) {
            for (std::uint8_t phase = 0; phase < 7; ++phase) scene.animals.visit_type(ctx, VisitPhase{phase}, type);
            scene.animals.tick_type(ctx, type);
        }
    });
    EXPECT_EQ(draws, 0u);
    EXPECT_TRUE(scene.ctx->events.empty());
}

}  // namespace
