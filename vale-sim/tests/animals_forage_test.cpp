/*
 * Drives single periods of animal life and checks health, tallies, targets, events and the number
 * of random draws used. Most tests build a Scene, choose a generator state whose first draws meet
 * a condition, and run step_species on one species. A step may end early through weakness,
 * crowding, cold or a fight; otherwise the animal feeds, and the meal sets its health change. Draw
 * counts therefore reveal which path was taken: two for a near search, four when the far square is
 * searched too. The census in scene.animals has to be taken or filled before predators or insect
 * and fish eaters can find anything through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "animal_scene.hpp"
#include "vale_test/sim/event_matcher.hpp"

namespace {

using namespace animal_scene;
using draw_control::state_before;
using draw_control::state_for;
using vale_sim::SimContext;
using vale_test::events_are;
using Draws = std::vector<std::uint16_t>;

// Every stride is odd and so shares no factor with 64 or 256. Stepping by it modulo the square's
// size visits each cell once before repeating.
constexpr std::array<std::uint32_t, 8> NEAR_STRIDES = {7, 11, 17, 27, 37, 47, 53, 57};
constexpr std::array<std::uint32_t, 16> FAR_STRIDES = {61, 87, 91, 117, 181, 189, 211, 219,
                                                       7,  11, 17, 27,  37,  47,  53,  57};

// Draws that leave near-square cell `cell` out of candidates 0 and 1, so that
// the search reaches it.
bool near_reaches(const Draws& v, std::size_t first, std::uint32_t cell) {
    // Candidate i is cell (offset + i × stride) % 64, and the search starts at i = 2. With stride
    // 7 and offset 5, cells 5 and 12 are passed over and 19 comes first. v[first] and v[first + 1]
    // must be the draws that the near search itself consumes.
    const std::uint32_t stride = NEAR_STRIDES[v[first] % 8];
    const std::uint32_t offset = v[first + 1] % 64;
    return offset != cell && (stride + offset) % 64 != cell;
}

void step_rabbits(SimContext& ctx, Scene& scene) { vale_sim::step_species(ctx, scene.profile(RABBIT), scene.animals); }

TEST(AnimalHealth, MealsSetTheHealthChange) {
    struct Row {
        std::uint8_t need;
        std::int32_t eaten;
        std::uint8_t expected;  // from 50; the rabbit's growth step is 10
        std::uint32_t hunger;
    };
    // The change is (2 × eaten − need) × step / need. With need 8 and step 10, a meal of 6 gives 4
    // × 10 / 8 = 5, and a meal of 1 gives −60 / 8 = −7.5, cut to −7. A need of 0 has to be handled
    // before the division.
    const Row rows[] = {
        {8, 8, 60, 0},  // a full meal: a step
        {8, 4, 50, 0},  // half a meal: nothing
        {8, 0, 40, 10}, // nothing: a step lost
        {8, 6, 55, 0},
        {8, 1, 43, 7},  // −7.5 truncates toward zero
        {0, 0, 50, 0},  // no need, no change
    };
    for (const Row& row : rows) {
        Scene scene([&](vale_test::CatalogBuilder& b) { b.edit(RABBIT).food_need(row.need); });
        const ObjectId id = scene.animal(RABBIT, Tile{5, 7}, 50);
        vale_sim::apply_health_effect(*scene.ctx, scene.profile(RABBIT), id, row.eaten);
        EXPECT_EQ(scene.health(id), row.expected) << "need " << int{row.need} << " eaten " << row.eaten;
        // Tally 4 collects health lost, so gains leave it at 0.
        EXPECT_EQ(scene.tally(RABBIT, 4), row.hunger);
    }
}

TEST(AnimalHealth, ChangesStayWithinTheRangeAndZeroKills) {
    Scene scene;
    const ObjectId rabbit = scene.animal(RABBIT, Tile{5, 7}, 95);
    // 95 + 20 stops at the rabbit's maximum of 100.
    EXPECT_TRUE(vale_sim::change_health(*scene.ctx, rabbit, 20, vale_sim::RemovalCause::Died));
    EXPECT_EQ(scene.health(rabbit), 100);
    // An unknown id gives false, just as a death does.
    EXPECT_FALSE(vale_sim::change_health(*scene.ctx, 999, -5, vale_sim::RemovalCause::Died));
    scene.world.object_vitals.erase(rabbit);
    // False does not prove a death: without a vitals entry the health cannot change, and the
    // rabbit stays in the park.
    EXPECT_FALSE(vale_sim::change_health(*scene.ctx, rabbit, -5, vale_sim::RemovalCause::Died));
    EXPECT_TRUE(scene.alive(rabbit));

    const ObjectId other = scene.animal(RABBIT, Tile{5, 8}, 10);
    EXPECT_FALSE(vale_sim::take_bite(*scene.ctx, other, 12, 3, vale_sim::RemovalCause::Eaten));
    EXPECT_TRUE(events_are(scene.ctx->events, {removed(other, RABBIT, "Eaten")}));
    // The tally takes the whole bite of 12, though the victim had 10 health left. A caller that
    // wants the amount really eaten has to limit the bite first, as the predator does in the tests
    // below.
    EXPECT_EQ(scene.tally(RABBIT, 3), 12u);
    EXPECT_FALSE(scene.world.object_vitals.contains(other));
}

TEST(AnimalHealth, WeaknessCrowdingColdAndPeopleCostHealth) {
    struct Row {
        const char* name;
        std::uint8_t health;
        std::uint32_t history;      // the population the step reads
        std::uint32_t temperature;  // the rabbit stands 30
        bool on_kiosk;
        std::function<bool(const Draws&)> wanted;
        std::uint8_t expected;
        std::uint32_t cold, people, hunger;
        std::uint32_t draws;
    };
    auto any = [](const Draws&) { return true; };
    // The rabbit has maximum health 100 and a step of 10. Weakness, a crowding hit and cold end
    // its turn, which is why those rows use no foraging draws; the kiosk's cost does not. Cold is
    // step × degrees / 16 with degrees capped at 16, so 8 degrees cost 10 × 8 / 16 = 5. At a
    // population of 101 the excess of 1 makes only the draw 0 a hit. Otherwise the rabbit forages
    // in vain: one draw plus four, and 10 health lost.
    const Row rows[] = {
        {"below a quarter: half a step", 24, 1, 100, false, any, 19, 0, 0, 0, 0},
        {"twice the crowding limit: always half a step", 60, 200, 100, false, any, 55, 0, 0, 0, 1},
        {"just above the limit: a draw of 0 in 100", 60, 101, 100, false, [](const Draws& v) { return v[0] % 100 == 0; },
         55, 0, 0, 0, 1},
        {"just above the limit otherwise: on to foraging", 60, 101, 100, false,
         [](const Draws& v) { return v[0] % 100 == 1; }, 50, 0, 0, 10, 5},
        {"8 degrees of cold: half a step", 60, 1, 22, false, any, 55, 5, 0, 0, 0},
        {"16 degrees of cold: a step", 60, 1, 14, false, any, 50, 10, 0, 0, 0},
        {"20 degrees of cold costs as much as 16", 60, 1, 10, false, any, 50, 10, 0, 0, 0},
        {"on a people facility: half a step, then foraging", 60, 1, 100, true, any, 45, 0, 5, 10, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The sensitivity is set in every row, so it is the kiosk under the rabbit that makes the
        // difference in the last one.
        Scene scene([](vale_test::CatalogBuilder& b) { b.edit(RABBIT).people_sensitive(4); });
        if (row.on_kiosk) scene.object(KIOSK, Tile{20, 30});
        const ObjectId id = scene.animal(RABBIT, Tile{20, 30}, row.health);
        // The step reads the population from the history, not from the single rabbit on the map,
        // so crowding can be tested without placing hundreds of animals.
        scene.history(RABBIT, row.history);
        scene.world.park.temperature = row.temperature;
        const auto draws = scene.run(state_for(1, row.wanted), [&](SimContext& ctx) { step_rabbits(ctx, scene); });
        EXPECT_EQ(scene.health(id), row.expected);
        EXPECT_EQ(scene.tally(RABBIT, 0), row.cold);
        EXPECT_EQ(scene.tally(RABBIT, 2), row.people);
        EXPECT_EQ(scene.tally(RABBIT, 4), row.hunger);
        EXPECT_EQ(draws, row.draws);
    }
}

TEST(AnimalHealth, TheCrowdingLimitComesFromTheFirstMatchingFoodClass) {
    struct Row {
        std::uint32_t food_mask;
        std::uint32_t limit;
    };
    // The classes are tried in a fixed order that follows neither bit numbers nor limits: 1 comes
    // before 9, 9 before 7, and 7 before 2. So classes 9 and 7 together give 600, not 400, and
    // classes 7 and 2 give 400, not 100. Masks with none of the listed classes fall back to 600.
    const Row rows[] = {
        {(1u << 1) | (1u << 9), 100}, {(1u << 9) | (1u << 7), 600}, {(1u << 7) | (1u << 2), 400},
        {1u << 5, 100},               {1u << 2, 100},               {1u << 3, 600},
        {0, 600},
    };
    for (const Row& row : rows) {
        for (const bool crowded : {false, true}) {
            SCOPED_TRACE(fmt::format("food mask {:#x}, {}", row.food_mask, crowded ? "twice the limit" : "at the limit"));
            Scene scene([&](vale_test::CatalogBuilder& b) { b.edit(RABBIT).food_mask(row.food_mask); });
            const ObjectId id = scene.animal(RABBIT, Tile{20, 30}, 60);
            // At twice the limit a hit is certain, so the fixed generator state 1 will do. At
            // exactly the limit there is no excess and hence no draw.
            scene.history(RABBIT, crowded ? 2 * row.limit : row.limit);
            // Crowded: the one crowding draw and half a step. At the limit: no
            // crowding draw, a fruitless search of both squares and a step lost.
            const auto draws = scene.run(1, [&](SimContext& ctx) { step_rabbits(ctx, scene); });
            EXPECT_EQ(draws, crowded ? 1u : 4u);
            EXPECT_EQ(scene.health(id), crowded ? 55 : 50);
        }
    }
}

TEST(Predation, APredatorBitesARandomMemberOfAWeightedPreySpecies) {
    struct Row {
        const char* name;
        std::uint16_t species_draw;  // modulo 5: 0..1 rabbits (2), 2..4 finches (3)
        std::uint16_t victim_draw;   // modulo 2 or 3
        std::size_t victim;          // index into the victims below
        std::uint8_t fox_health;
        bool victim_dies;
    };
    const Row rows[] = {
        {"the first rabbit loses a meal", 1, 0, 0, 108, false},
        {"the weak rabbit dies of the bite", 1, 1, 1, 101, true},
        {"a finch", 2, 2, 4, 108, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The wider diet adds class 5, the finches, so that the first draw has two species to
        // weigh by their census counts.
        Scene scene([](vale_test::CatalogBuilder& b) { b.edit(FOX).diet_mask((1u << 2) | (1u << 5)); });
        // The fox stands far from all its victims: a predator picks prey from the whole park, not
        // from the tiles around it.
        const ObjectId fox = scene.animal(FOX, Tile{60, 60}, 100);
        const std::vector<ObjectId> victims = {
            scene.animal(RABBIT, Tile{10, 10}, 100), scene.animal(RABBIT, Tile{10, 12}, 6),
            scene.animal(FINCH, Tile{30, 10}), scene.animal(FINCH, Tile{30, 11}), scene.animal(FINCH, Tile{30, 12}, 40)};
        scene.take_census();
        // The second draw is taken modulo the number of living members of the chosen species, so
        // the modulus depends on the first draw.
        const std::uint32_t victims_of_species = row.species_draw < 2 ? 2 : 3;
        const std::uint32_t state = state_for(2, [&](const Draws& v) {
            return v[0] % 5 == row.species_draw && v[1] % victims_of_species == row.victim_draw;
        });
        const auto draws = scene.run(state, [&](SimContext& ctx) {
            vale_sim::step_species(ctx, scene.profile(FOX), scene.animals);
        });
        EXPECT_EQ(draws, 2u);
        // The fox needs 10 and has a step of 8. A bite of 10 gives +8. The weak rabbit has just 6,
        // so the change is (12 − 10) × 8 / 10 = 1.6, cut to 1.
        EXPECT_EQ(scene.health(fox), row.fox_health);
        const ObjectId victim = victims[row.victim];
        const ObjectType victim_type = row.species_draw < 2 ? RABBIT : FINCH;
        if (row.victim_dies) {
            EXPECT_TRUE(events_are(scene.ctx->events, {removed(victim, RABBIT, "Eaten")}));
            // The bite was limited to the rabbit's 6 health, so 6 is booked, not the fox's need of
            // 10.
            EXPECT_EQ(scene.tally(RABBIT, 3), 6u);
        } else {
            EXPECT_TRUE(scene.ctx->events.empty());
            EXPECT_EQ(scene.health(victim), scene.record(victim_type).max_health - 10);
            EXPECT_EQ(scene.tally(victim_type, 3), 10u);
        }
    }
}

TEST(Predation, WithoutPreyAPredatorEatsFishFirstThenInsects) {
    struct Row {
        const char* name;
        bool rabbit_in_census;
        bool eats_fish;
        std::uint8_t expected;  // from 100
        std::uint32_t fish_left, insects_left;
        std::uint32_t draws;
    };
    // The species draw depends on the census and the victim draw on animals still alive, hence one
    // draw for vanished prey and none for an empty census. In the second row the 4 fish end the
    // meal although the fox needs 10: (8 − 10) × 8 / 10 is cut to −1, and the insects stay
    // untouched.
    const Row rows[] = {
        {"prey vanished since the census: insects, and no victim drawn", true, false, 108, 4, 90, 1},
        {"fish before insects", true, true, 99, 0, 100, 1},
        {"no prey in the census: no draw at all", false, false, 108, 4, 90, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene([&](vale_test::CatalogBuilder& b) {
            if (row.eats_fish) b.edit(FOX).diet_mask((1u << 2) | INSECT_DIET | FISH_DIET);
        });
        const ObjectId fox = scene.animal(FOX, Tile{60, 60}, 100);
        // The entry is written by hand with no rabbit in the park, which imitates prey that died
        // after the census was taken.
        if (row.rabbit_in_census) scene.animals.census.populations[RABBIT] = 2;
        scene.animals.census.fish = 4;
        scene.animals.census.insects = 100;
        const auto draws = scene.run(1, [&](SimContext& ctx) {
            vale_sim::step_species(ctx, scene.profile(FOX), scene.animals);
        });
        EXPECT_EQ(scene.health(fox), row.expected);
        EXPECT_EQ(scene.animals.census.fish, row.fish_left);
        EXPECT_EQ(scene.animals.census.insects, row.insects_left);
        EXPECT_EQ(draws, row.draws);
    }
}

TEST(Predation, AVictimWithoutHealthIsKilledByABiteOfNothing) {
    Scene scene;
    const ObjectId fox = scene.animal(FOX, Tile{60, 60}, 100);
    // The bite is limited to the victim's health, here 0. Taking 0 still leaves it at 0, and that
    // counts as death.
    const ObjectId rabbit = scene.animal(RABBIT, Tile{10, 10}, 0);
    scene.take_census();
    scene.run(1, [&](SimContext& ctx) { vale_sim::step_species(ctx, scene.profile(FOX), scene.animals); });
    EXPECT_TRUE(events_are(scene.ctx->events, {removed(rabbit, RABBIT, "Eaten")}));
    EXPECT_EQ(scene.health(fox), 92);  // nothing eaten: a step lost
}

TEST(Fights, RivalsOnOneTileHurtEachOther) {
    Scene scene;
    const ObjectId a = scene.animal(RABBIT, Tile{20, 30}, 80);
    const ObjectId b = scene.animal(RABBIT, Tile{20, 30}, 50);
    scene.animal(FINCH, Tile{20, 30});  // no shared food class: no rival
    // a hits b for 10 + 3; then b hits a for 10 + 0.
    const std::uint32_t state = state_for(2, [](const Draws& v) { return v[0] % 11 == 3 && v[1] % 11 == 0; });
    const auto draws = scene.run(state, [&](SimContext& ctx) { step_rabbits(ctx, scene); });
    // One draw per fight and none for foraging: a fight uses up the attacker's turn.
    EXPECT_EQ(draws, 2u);
    // Each hit costs both rivals the same amount, 10 plus a draw modulo 11, so each loses 13 in
    // a's turn and 10 in b's.
    EXPECT_EQ(scene.health(a), 80 - 13 - 10);
    EXPECT_EQ(scene.health(b), 50 - 13 - 10);
    // Fight losses go into the hunger tally, counted for both sides: 2 × 23 = 46.
    EXPECT_EQ(scene.tally(RABBIT, 4), 2u * (13 + 10));
}

TEST(Fights, ARivalWithNoHealthToSpareIsNotHit) {
    for (const bool vitals : {true, false}) {
        SCOPED_TRACE(vitals ? "rival of health 1" : "rival without vitals");
        Scene scene;
        const ObjectId a = scene.animal(RABBIT, Tile{20, 30}, 80);
        const ObjectId b = scene.animal(RABBIT, Tile{20, 30}, 1);
        if (!vitals) scene.world.object_vitals.erase(b);
        // a: the fight draw, then a fruitless search of both squares.
        const auto draws = scene.run(1, [&](SimContext& ctx) {
            vale_sim::step_species(ctx, scene.profile(RABBIT), scene.animals);
        });
        // The fight draw is spent before the rival proves unfit to hit. a then goes on to forage,
        // finds nothing and loses a whole step, 80 − 10.
        EXPECT_EQ(scene.health(a), 70);
        // b uses no draws in either case, so all five belong to a.
        EXPECT_EQ(draws, 5u);
        // b is too weak and dies of it, or (without vitals) cannot change.
        EXPECT_EQ(scene.alive(b), !vitals);
    }
}

TEST(Foraging, CandidatesSkipTheFirstTwoSteps) {
    // Offset 5 and stride 7 walk the 64 cells of a square 8 wide with its corner at row 100,
    // column 120, from step 2 up to but not including 64.
    const auto near = vale_sim::forage_candidates(5, 7, 64, 120, 8, 100, 2, 64);
    ASSERT_EQ(near.size(), 62u);
    EXPECT_EQ(near[0], (vale_sim::ForageCandidate{Tile{100 + 19 / 8, 120 + 19 % 8}, 19 % 8}));  // 2 × 7 + 5
    std::set<std::pair<std::uint32_t, std::uint32_t>> tiles;
    for (const auto& c : near) tiles.insert({c.tile.y, c.tile.x});
    // 62 different tiles show that no cell is repeated.
    EXPECT_EQ(tiles.size(), 62u);
    EXPECT_FALSE(tiles.contains({100, 125}));  // i = 0: cell 5
    EXPECT_FALSE(tiles.contains({101, 124}));  // i = 1: cell 12

    // Cells whose row or column leaves the map are dropped.
    EXPECT_EQ(vale_sim::forage_candidates(0, 1, 64, 124, 8, 0, 0, 64).size(), 32u);
}

TEST(Foraging, GrazingBitesAPlantAndRemembersThePlace) {
    Scene scene;
    const ObjectId rabbit = scene.animal(RABBIT, Tile{20, 30}, 70);
    const ObjectId grass = scene.object(GRASS, Tile{22, 33});
    // The near square starts 4 tiles above and to the left of the rabbit, here at (16, 26), so the
    // grass at (22, 33) is in row 6, column 7.
    const auto draws = scene.run(state_for(2, [](const Draws& v) { return near_reaches(v, 0, 6 * 8 + 7); }),
                                 [&](SimContext& ctx) { step_rabbits(ctx, scene); });
    EXPECT_EQ(draws, 2u);  // fed in the near square: no far search
    // The grass loses the rabbit's need of 8 from 30, and tally 3 books the same 8 under the
    // plant's type, not the eater's.
    EXPECT_EQ(scene.health(grass), 22);
    EXPECT_EQ(scene.tally(GRASS, 3), 8u);
    EXPECT_EQ(scene.health(rabbit), 80);
    EXPECT_EQ(scene.animals.targets.at(rabbit), (Tile{22, 33}));
}

TEST(Foraging, TheNearSquareNeverTriesItsFirstTwoCandidates) {
    // Grass at the near square's cell 0, which the far square (column 4 of
    // its own) does not try either.
    for (const bool first : {true, false}) {
        Scene scene;
        const ObjectId rabbit = scene.animal(RABBIT, Tile{50, 50}, 70);
        // The near square of (50, 50) starts at (46, 46), so this tile is cell 0. In the far
        // square, which starts at (42, 42), it lies in column 4.
        scene.object(GRASS, Tile{46, 46});
        // Only the draws differ between the two runs. An offset of 0 makes cell 0 the skipped
        // candidate 0; near_reaches keeps it out of both skipped places.
        const std::uint32_t state = state_for(2, [&](const Draws& v) { return first ? v[1] % 64 == 0 : near_reaches(v, 0, 0); });
        scene.run(state, [&](SimContext& ctx) { step_rabbits(ctx, scene); });
        EXPECT_EQ(scene.health(rabbit), first ? 60 : 80) << (first ? "cell 0 is candidate 0" : "cell 0 is reached");
    }
}

TEST(Foraging, TheFarSquareTriesOnlyTwoColumnsInFour) {
    struct Row {
        Tile grass;
        bool found;
    };
    // The rabbit at (50, 50): far square from (42, 42); grass outside the near square.
    const Row rows[] = {{{43, 42}, false}, {{43, 43}, true}, {{43, 44}, true}, {{43, 45}, false}, {{57, 55}, true}};
    for (const Row& row : rows) {
        Scene scene;
        const ObjectId rabbit = scene.animal(RABBIT, Tile{50, 50}, 70);
        scene.object(GRASS, row.grass);
        // The far square is 16 wide and tries columns whose remainder modulo 4 is 1 or 2. Grass at
        // column 43 is in column 1 and is found; at column 45 it is in column 3 and is missed; at
        // column 55 it is in column 13, again remainder 1.
        const std::uint32_t cell = (row.grass.y - 42u) * 16 + (row.grass.x - 42u);
        // The near search takes draws 0 and 1, so the far stride and offset are draws 2 and 3.
        // Keeping the grass out of the two skipped candidates leaves its column as the one reason
        // to miss it.
        const std::uint32_t state = state_for(4, [&](const Draws& v) {
            const std::uint32_t stride = FAR_STRIDES[v[2] % 16];
            const std::uint32_t offset = v[3] % 256;
            return offset != cell && (stride + offset) % 256 != cell;
        });
        const auto draws = scene.run(state, [&](SimContext& ctx) { step_rabbits(ctx, scene); });
        // The far search makes both its draws up front, so the count is the same whether or not it
        // finds the grass.
        EXPECT_EQ(draws, 4u);
        EXPECT_EQ(scene.health(rabbit), row.found ? 80 : 60) << "grass at " << int{row.grass.y} << "," << int{row.grass.x};
        EXPECT_EQ(scene.animals.targets.contains(rabbit), row.found);
    }
}

TEST(Foraging, FireInTheNearSquareMakesTheAnimalFlee) {
    Scene scene;
    const ObjectId rabbit = scene.animal(RABBIT, Tile{20, 30}, 70);
    scene.object(FIRE, Tile{22, 33});
    const auto draws = scene.run(state_for(2, [](const Draws& v) { return near_reaches(v, 0, 6 * 8 + 7); }),
                                 [&](SimContext& ctx) { step_rabbits(ctx, scene); });
    EXPECT_EQ(draws, 2u);
    // Fleeing ends the period before the meal is settled; otherwise eating nothing would cost a
    // step of 10.
    EXPECT_EQ(scene.health(rabbit), 70);  // no meal, no loss this period
    // The target lies three times the distance to the fire on the opposite side, animal + 3 ×
    // (animal − fire): 20 − 6 = 14 and 30 − 9 = 21.
    EXPECT_EQ(scene.animals.targets.at(rabbit), (Tile{20 * 4 - 22 * 3, 30 * 4 - 33 * 3}));
}

TEST(Foraging, FleeingIsClampedToTheMap) {
    Scene scene;
    const ObjectId rabbit = scene.animal(RABBIT, Tile{2, 125}, 70);
    // The square's corner is moved to stay on the map: row 2 − 4 becomes 0, and column 125 − 4 =
    // 121 becomes 120, the last at which 8 columns fit.
    scene.object(FIRE, Tile{5, 122});  // near square from (0, 120): cell 5 × 8 + 2
    scene.run(state_for(2, [](const Draws& v) { return near_reaches(v, 0, 5 * 8 + 2); }),
              [&](SimContext& ctx) { step_rabbits(ctx, scene); });
    // Unclamped, the target would be row 2 − 9 = −7 and column 125 + 9 = 134. Both have to be
    // limited before they go into the tile's small fields.
    EXPECT_EQ(scene.animals.targets.at(rabbit), (Tile{0, 127}));
}

TEST(Foraging, FireInTheFarSquareIsIgnored) {
    Scene scene;
    const ObjectId rabbit = scene.animal(RABBIT, Tile{20, 30}, 70);
    // An old target is set beforehand so that the test can tell clearing it from merely not
    // setting one.
    scene.animals.targets[rabbit] = Tile{1, 1};
    // Column 1 is one the far search does try, so it is not the column pattern that hides this
    // fire.
    scene.object(FIRE, Tile{26, 23});  // far square column 1
    const auto draws = scene.run(1, [&](SimContext& ctx) { step_rabbits(ctx, scene); });
    EXPECT_EQ(draws, 4u);
    EXPECT_EQ(scene.health(rabbit), 60);
    EXPECT_FALSE(scene.animals.targets.contains(rabbit));  // nothing found: no target
}

TEST(Foraging, LitterDrawsEveryForagerButFeedsOnlyGarbageEaters) {
    for (const ObjectType eater : {RABBIT, GOAT}) {
        SCOPED_TRACE(eater == RABBIT ? "rabbit" : "goat");
        Scene scene;
        const ObjectId animal = scene.animal(eater, Tile{20, 30}, 60);
        const ObjectId litter = scene.object(LITTER, Tile{22, 33});
        const auto draws = scene.run(state_for(2, [](const Draws& v) { return near_reaches(v, 0, 6 * 8 + 7); }),
                                     [&](SimContext& ctx) {
                                         vale_sim::step_species(ctx, scene.profile(eater), scene.animals);
                                     });
        EXPECT_EQ(draws, 4u);  // not full: the far square is searched too
        // Litter sets the target even for the rabbit, which gets nothing from it, and the far
        // search, finding nothing, leaves that target in place.
        EXPECT_EQ(scene.animals.targets.at(animal), (Tile{22, 33}));
        if (eater == RABBIT) {
            EXPECT_EQ(scene.health(animal), 50);
            EXPECT_TRUE(scene.ctx->events.empty());
        } else {
            // The goat eats the litter's 5 of its 6: (10 − 6) × 6 / 6.
            EXPECT_EQ(scene.health(animal), 64);
            EXPECT_TRUE(events_are(scene.ctx->events, {removed(litter, LITTER, "Eaten")}));
        }
    }
}

TEST(Foraging, FishAndInsectsComeFromTheCoarseCellsAround) {
    // Shallow water: all 16 tiles of coarse cell 67 (fish 4) and 8 of cell 35 (fish 2).
    Scene scene({}, {"", "", "", "", "            ~~~~", "            ~~~~", "", "", "            ~~~~",
                     "            ~~~~", "            ~~~~", "            ~~~~"});
    // The heron stands in cell 67; cell 35 is the one directly above it, since a row of coarse
    // cells is 32 long.
    const ObjectId heron = scene.animal(HERON, Tile{9, 13}, 30);
    // Before the first census the cells hold nothing.
    scene.run(1, [&](SimContext& ctx) { vale_sim::step_species(ctx, scene.profile(HERON), scene.animals); });
    // With no census there is no meal, and the heron loses its full step of 6. Empty cell lists
    // must be accepted here, not indexed.
    EXPECT_EQ(scene.health(heron), 24);
    EXPECT_FALSE(scene.animals.targets.contains(heron));

    scene.take_census();
    scene.run(1, [&](SimContext& ctx) { vale_sim::step_species(ctx, scene.profile(HERON), scene.animals); });
    // The 4 fish of cell 67 and the 2 of cell 35 together make a full meal, so the 6 health lost
    // before come back and both cells drop to 0.
    EXPECT_EQ(scene.health(heron), 30);
    // Food taken from coarse cells makes the animal's own tile its target, not a tile in the cell
    // that fed it.
    EXPECT_EQ(scene.animals.targets.at(heron), (Tile{9, 13}));
    EXPECT_EQ(scene.animals.census.fish_cells[67], 0);
    EXPECT_EQ(scene.animals.census.fish_cells[35], 0);
    EXPECT_EQ(scene.animals.census.fish, 24u);  // the park total is for predators only

    // A finch in the corner cell: cell 0, then 32 below (the cells above and
    // to the left do not exist).
    const ObjectId finch = scene.animal(FINCH, Tile{0, 0}, 20);
    scene.run(1, [&](SimContext& ctx) { vale_sim::step_species(ctx, scene.profile(FINCH), scene.animals); });
    // Two cells with 2 insects each make a meal of 4.
    EXPECT_EQ(scene.health(finch), 24);
    EXPECT_EQ(scene.animals.census.insect_cells[0], 0);
    EXPECT_EQ(scene.animals.census.insect_cells[32], 0);
    // The neighbour to the right keeps its insects, because the finch was satisfied before
    // reaching it.
    EXPECT_EQ(scene.animals.census.insect_cells[1], 2);
}

TEST(Foraging, EatAtBitesCreaturesThenThePlant) {
    Scene scene;
    const ObjectId weak = scene.animal(RABBIT, Tile{5, 7}, 5);
    const ObjectId strong = scene.animal(RABBIT, Tile{5, 7}, 10);
    const ObjectId finch = scene.animal(FINCH, Tile{5, 7}, 40);
    // The arguments are the diet mask, the eater's type, the tile and the appetite; the result
    // pairs a fire flag with the amount eaten. Creatures are bitten in turn until the appetite is
    // met: 5 from the weak rabbit, then 7 from the strong one, which keeps 3.
    const auto [fire, eaten] = vale_sim::eat_at(*scene.ctx, (1u << 2) | (1u << 5), FOX, Tile{5, 7}, 12);
    EXPECT_FALSE(fire);
    EXPECT_EQ(eaten, 12u);
    EXPECT_TRUE(events_are(scene.ctx->events, {removed(weak, RABBIT, "Eaten")}));
    EXPECT_EQ(scene.health(strong), 3);
    EXPECT_EQ(scene.health(finch), 40);  // full before its turn

    // The eater's own kind is spared; a plant is bitten when still hungry.
    Scene plants;
    plants.animal(RABBIT, Tile{5, 7}, 50);
    const ObjectId grass = plants.object(GRASS, Tile{5, 7}, 4);
    // The eater is a rabbit, so the rabbit on the tile is passed over although the mask includes
    // its class. The grass has 4 health left, so 4 is returned, not the 8 asked for.
    EXPECT_EQ(vale_sim::eat_at(*plants.ctx, (1u << 0) | (1u << 2), RABBIT, Tile{5, 7}, 8), (std::pair<bool, std::uint32_t>{false, 4}));
    EXPECT_TRUE(events_are(plants.ctx->events, {removed(grass, GRASS, "Eaten")}));
}

TEST(Foraging, EatAtOnObjectsOfEveryKind) {
    struct Row {
        const char* name;
        ObjectType type;
        bool dead;
        std::uint32_t diet;
        std::pair<bool, std::uint32_t> result;
    };
    // Litter yields a fixed 5 even though the appetite is 8, and only to a diet with bit 0x4000. A
    // fire reports itself and yields nothing; the bush fails because its class 1 is not in a diet
    // of class 0 alone.
    const Row rows[] = {
        {"a fire", FIRE, false, 1, {true, 0}},
        {"litter without a taste for garbage", LITTER, false, 1, {false, 0}},
        {"litter with one", LITTER, false, 1 | 0x4000, {false, 5}},
        {"a dead plant", GRASS, true, 1, {false, 0}},
        {"a plant of another food class", BUSH, false, 1, {false, 0}},
    };
    for (const Row& row : rows) {
        Scene scene;
        const ObjectId id = scene.object(row.type, Tile{5, 7});
        // The dead plant still stands on the tile, so eat_at has to check its state and not just
        // its type.
        if (row.dead) scene.world.park.mark_dead(id);
        EXPECT_EQ(vale_sim::eat_at(*scene.ctx, row.diet, GOAT, Tile{5, 7}, 8), row.result) << row.name;
    }
}

}  // namespace
