/*
 * Checks which advice line each topic gives, when peeks are shown and given up, and what the
 * microphone reports about an object. The fixtures extend AdvisorWorld: a test arranges its world,
 * catalog and situation, calls one function and compares the result. Random choices become
 * predictable by setting world.rng_state to a state whose coming draws meet a list of tests;
 * after_draws then confirms how many draws were spent. Several cases come in pairs on either side
 * of a limit, so a limit that moves makes one of the two fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "advisor_fixture.hpp"
#include "subsystems/events.hpp"
#include "subsystems/mallo.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_test/sim/event_matcher.hpp"

namespace {

using namespace advisor_test;
using Line = std::optional<std::uint32_t>;

// Usage and situation outlive a call to line, so calling it again on the same object continues
// from the records that the earlier offers left. A new Advisor starts without records.
struct Advisor : AdvisorWorld {
    using AdvisorWorld::AdvisorWorld;
    Line line(std::uint8_t topic, bool terrain_mode = false) {
        return choose_advice_line(ctx, usage, situation, topic, terrain_mode);
    }
    // Marks lines as spoken as often as they may be.
    void use_up(std::initializer_list<std::uint32_t> lines) {
        // The fields read as uses, period, offers since the line was last due, and the most uses
        // allowed. With 1 use out of 1 the line is passed over and the next candidate gets its
        // turn.
        for (const std::uint32_t l : lines) usage.records[l] = Usage::Record{1, 1, 0, 1};
    }
    void draws(std::span<const DrawTest> tests) { world.rng_state = state_for(tests); }
    void draws(std::initializer_list<DrawTest> tests) { world.rng_state = state_for(tests); }
    Usage usage;
    Situation situation;
};

std::vector<DrawTest> repeat(std::size_t n, DrawTest test) { return std::vector<DrawTest>(n, test); }

// ---------------------------------------------------------------- topic 0

TEST(AdviceTopic0, IntroductionsInTurnThenNone) {
    Advisor a;
    for (const std::uint32_t expected : {2700u, 2701u, 2702u, 2704u, 2705u}) EXPECT_EQ(a.line(0), expected);
    EXPECT_EQ(a.line(0), std::nullopt);
    // A record is made when a line is offered. 2703 has none, so the sequence steps from 2702
    // straight to 2704, and the sixth call, which says nothing, adds no record either.
    EXPECT_FALSE(a.usage.records.contains(2703));
    EXPECT_EQ(a.usage.records.size(), 5u);
}

TEST(AdviceTopic0, CandidateNotDueEndsTheTopic) {
    Advisor a;
    a.usage.records[2700] = Usage::Record{0, 2, 0, 1};  // a loaded record with a longer period
    // This offer raises the count from 0 to 1 against a period of 2, so 2700 is not due and the
    // topic stops without trying 2701. The next call reaches 2 and speaks it.
    EXPECT_EQ(a.line(0), std::nullopt);
    EXPECT_FALSE(a.usage.records.contains(2701));
    EXPECT_EQ(a.line(0), 2700u);
}

// ---------------------------------------------------------------- topic 1

struct ParkAdviceCase {
    const char* name;
    bool terrain_mode;
    std::function<void(Advisor&)> setup;
    // Conditions the coming draws must meet; left empty where the line is settled before the draw
    // is made.
    std::vector<DrawTest> draws;
    Line line;
};

class AdviceTopic1 : public testing::TestWithParam<ParkAdviceCase> {};

TEST_P(AdviceTopic1, OffersInOrder) {
    const ParkAdviceCase& c = GetParam();
    Advisor a;
    // A start value other than zero makes the reset visible: a call in terrain mode clears the
    // streak whichever line comes out, even none, and a call outside it leaves the 5 alone.
    a.world.refusal_streak = 5;
    if (c.setup) c.setup(a);
    a.draws(c.draws);
    const std::uint32_t state = a.world.rng_state;
    EXPECT_EQ(a.line(1, c.terrain_mode), c.line);
    EXPECT_EQ(a.world.refusal_streak, c.terrain_mode ? 0u : 5u);
    // The only draw comes right after the identification line.
    const bool drew = c.line != 2115u && !(c.line >= 2100u && c.line <= 2103u);
    // An expected line of nullopt counts as drawn, because it differs from 2115 and compares less
    // than 2100. Only the identification line and the four terrain lines must leave the generator
    // untouched.
    EXPECT_EQ(a.world.rng_state, after_draws(state, drew ? 1 : 0));
}

// Makes the given type the last one refused and sets the terrain it accepts. Catalog records start
// at type 1, hence the index type - 1.
void refused(Advisor& a, ObjectType type, std::uint8_t terrain_mask) {
    a.world.last_refused_type = type;
    a.catalog.records[type - 1].terrain_mask = terrain_mask;
}

// In the terrain cases the mask bit worth 2 selects the shallow line and the bit worth 4 the deep
// one: 3 is 1 + 2 and gives 2103 for an animal, 5 is 1 + 4 and gives 2101. A mask of 1 has neither
// bit, so the choice moves on to the draw and ends without a line.
INSTANTIATE_TEST_SUITE_P(
    Advice, AdviceTopic1,
    testing::Values(
        ParkAdviceCase{"shallowAnimal", true, [](Advisor& a) { refused(a, 129, 3); }, {}, 2103},
        ParkAdviceCase{"deepAnimal", true, [](Advisor& a) { refused(a, 129, 5); }, {}, 2101},
        ParkAdviceCase{"shallowPlant", true, [](Advisor& a) { refused(a, 61, 3); }, {}, 2102},
        ParkAdviceCase{"deepPlant", true, [](Advisor& a) { refused(a, 61, 4); }, {}, 2100},
        ParkAdviceCase{"landPlant", true, [](Advisor& a) { refused(a, 61, 1); }, {mod_not(5, 0)}, {}},
        // Outside the terrain mode the refused type is not spoken of.
        ParkAdviceCase{"notTerrainMode", false, [](Advisor& a) { refused(a, 129, 3); }, {mod_not(5, 0)}, {}},
        ParkAdviceCase{"identified", true, [](Advisor& a) { a.world.identifications = 20; }, {}, 2115},
        ParkAdviceCase{"lucky", false, {}, {mod(5, 0)}, 2116},
        ParkAdviceCase{"idleSmallPark", false,
                       [](Advisor& a) {
                           a.situation.figures[0] = 5;
                           a.world.clock_ms = 300001;
                       },
                       {mod_not(5, 0)}, 2106},
        ParkAdviceCase{"busySmallPark", false,
                       [](Advisor& a) {
                           a.situation.figures[0] = 5;
                           a.world.clock_ms = 300001;
                           // Only 300000 ms have now passed since the mark, and the idle line
                           // needs more than that; the case before has 300001 and gets it.
                           a.world.clock_mark = 1;
                       },
                       {mod_not(5, 0)}, {}},
        ParkAdviceCase{"wellSuited", false,
                       [](Advisor& a) {
                           // With figure 0 at 11, figure 7 at 8 gives 2105 and at 6 gives 2104,
                           // while 7 falls between the two limits and gives nothing.
                           a.situation.figures[0] = 11;
                           a.situation.figures[7] = 8;
                       },
                       {mod_not(5, 0)}, 2105},
        ParkAdviceCase{"illSuited", false,
                       [](Advisor& a) {
                           a.situation.figures[0] = 11;
                           a.situation.figures[7] = 6;
                       },
                       {mod_not(5, 0)}, 2104},
        ParkAdviceCase{"middling", false,
                       [](Advisor& a) {
                           a.situation.figures[0] = 11;
                           a.situation.figures[7] = 7;
                       },
                       {mod_not(5, 0)}, {}},
        ParkAdviceCase{"losses", false,
                       [](Advisor& a) {
                           a.situation.figures[4] = 8;
                           a.situation.tallied_species = 3;
                       },
                       {mod_not(5, 0)}, 2109},
        ParkAdviceCase{"lossesSecond", false,
                       [](Advisor& a) {
                           a.situation.tallied_species = 1;
                           // With 2109 used up the choice goes past it, so 2110 can be reached.
                           a.use_up({2109});
                       },
                       {mod_not(5, 0)}, 2110}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdviceTopic1, TerrainLinesRepeatAndTheUnusedFigureOnlyAdvancesItsRecord) {
    Advisor a;
    refused(a, 129, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.line(1, true), 2103u);
    // The terrain line has no limit that stops it after one use, unlike the introductions of topic
    // 0; its record still counts each time it is spoken.
    EXPECT_EQ(a.usage.records.at(2103).uses, 3);
    // Once 2103 is spoken the lines after it are not offered.
    EXPECT_FALSE(a.usage.records.contains(2101));

    a.draws({mod_not(5, 0)});
    EXPECT_EQ(a.line(1), std::nullopt);
    // The record shows that 2107 was offered once and has come round to due, since the count is
    // back at 0 with a period of 1, yet it was not spoken and so uses stays 0.
    EXPECT_EQ(a.usage.records.at(2107), (Usage::Record{0, 1, 0, 1}));
}

// ---------------------------------------------------------------- topic 2

TEST(AdviceTopic2, ClassLineThenTheGeneralOne) {
    struct Case {
        RangerClass ranger;
        std::uint32_t first;
    };
    for (const Case c : {Case{RangerClass::Duck, 5000}, Case{RangerClass::Owl, 5001}, Case{RangerClass::Wolf, 5002},
                         Case{RangerClass::Elk, 5003}}) {
        Advisor a;
        a.world.park.ranger_class = c.ranger;
        EXPECT_EQ(a.line(2), c.first);
        EXPECT_EQ(a.line(2), 5004u);
        EXPECT_EQ(a.line(2), std::nullopt);
    }
    // The default ranger class has no line of its own, so the first call goes straight to 5004.
    // The single record shows that the lines of the four other classes were not even offered.
    Advisor skink;
    EXPECT_EQ(skink.line(2), 5004u);
    EXPECT_EQ(skink.usage.records.size(), 1u);
    EXPECT_EQ(skink.line(2), std::nullopt);
}

// ---------------------------------------------------------------- topic 3

TEST(AdviceTopic3, FirstCallSaysTheOpeningRowThenTheWalkGoesOn) {
    Advisor a;
    const std::uint32_t state = a.world.rng_state;
    EXPECT_EQ(a.line(3), 7005u);
    EXPECT_EQ(a.world.rng_state, state);  // row 0 draws nothing
    // Row 0 is used up by the first call, so this one moves on to row 1, which draws and speaks on
    // an even number.
    a.draws({even()});
    EXPECT_EQ(a.line(3), 7000u);
}

TEST(AdviceTopic3, LastRowsFollowTheParityOfRow36) {
    const auto walk = [](bool even_draw, bool first_used) {
        Advisor a;
        // Using up rows 0 to 35 keeps them from answering, but they are still walked and their
        // draws still happen, which is why the list of tests below has an entry for each drawing
        // row.
        for (std::size_t row = 0; row <= 35; ++row) a.use_up({CONDITIONAL_ADVICE[row].line});
        auto tests = repeat(35, any());               // rows 1 to 35
        tests.push_back(even_draw ? even() : odd());  // row 36, whose test fails without 171s
        a.draws(tests);
        if (first_used) a.use_up({8033});
        const Line line = a.line(3);
        // Rows 1 to 35 make 35 draws and row 36 one more. The total of 36 shows that the two last
        // rows draw nothing themselves and go by the parity row 36 drew: even allows 8033 and then
        // 8034, odd allows neither.
        EXPECT_EQ(a.world.rng_state, after_draws(state_for(tests), 36));
        return line;
    };
    EXPECT_EQ(walk(true, false), 8033u);
    EXPECT_EQ(walk(true, true), 8034u);
    EXPECT_EQ(walk(false, false), std::nullopt);
}

struct RowCase {
    const char* name;
    std::size_t row;
    bool even_draw;
    std::function<void(Advisor&)> setup;
    bool holds;
};

class AdviceTopic3Row : public testing::TestWithParam<RowCase> {};

TEST_P(AdviceTopic3Row, TestDecidesTheRow) {
    const RowCase& c = GetParam();
    Advisor a;
    // Rows before this one are used up; every drawing row before it draws.
    for (std::size_t i = 0; i < c.row; ++i) a.use_up({CONDITIONAL_ADVICE[i].line});
    // Row 0 draws nothing, so row n has n - 1 draws before its own: row 17 takes 16 arbitrary ones
    // and then the one that counts. Cases must therefore name row 1 or higher, as the unsigned
    // subtraction would wrap around for row 0.
    auto tests = repeat(c.row - 1, any());
    tests.push_back(c.even_draw ? even() : odd());
    a.draws(tests);
    if (c.setup) c.setup(a);
    const Line line = a.line(3);
    if (c.holds) {
        EXPECT_EQ(line, CONDITIONAL_ADVICE[c.row].line);
    } else {
        // When the row fails, the walk goes on to later rows whose draws are not fixed here, so
        // the line may be another one or none. The record with 0 uses proves that the row was
        // reached and offered; at would throw if it had been skipped.
        EXPECT_NE(line, CONDITIONAL_ADVICE[c.row].line);
        EXPECT_EQ(a.usage.records.at(CONDITIONAL_ADVICE[c.row].line).uses, 0);
    }
}

// Gives the type one living member and a loss in slot 4 of its tally, which together satisfy the
// rows that speak of losses.
void losses(Advisor& a, ObjectType type) {
    a.populate(type, 1);
    a.world.tallies[type].smoothed[4] = 0.5f;
}

// Each case sets the parity of the row's own draw and the contents of the park. Row 2 needs both
// an even draw and six of type 71: five are too few, and six with an odd draw fail as well. Row 13
// joins its conditions differently: six of type 160 count only with an even draw, while six of
// type 165 are enough even with an odd one.
INSTANTIATE_TEST_SUITE_P(
    Advice, AdviceTopic3Row,
    testing::Values(
        RowCase{"evenOnly", 1, true, {}, true}, RowCase{"evenOnlyOdd", 1, false, {}, false},
        RowCase{"population", 2, true, [](Advisor& a) { a.populate(71, 6); }, true},
        RowCase{"populationShort", 2, true, [](Advisor& a) { a.populate(71, 5); }, false},
        RowCase{"populationOdd", 2, false, [](Advisor& a) { a.populate(71, 6); }, false},
        RowCase{"flowers", 3, true, [](Advisor& a) { a.situation.figures[3] = 6; }, true},
        RowCase{"trees", 4, true, [](Advisor& a) { a.situation.figures[1] = 5; }, false},
        RowCase{"birds", 6, true, [](Advisor& a) { a.situation.figures[5] = 11; }, true},
        RowCase{"fewOf109", 8, true, [](Advisor& a) { a.populate(109, 4); }, true},
        RowCase{"oddBut165", 13, false, [](Advisor& a) { a.populate(165, 6); }, true},
        RowCase{"oddAnd160", 13, false, [](Advisor& a) { a.populate(160, 6); }, false},
        RowCase{"even160", 13, true, [](Advisor& a) { a.populate(160, 6); }, true},
        RowCase{"reptiles", 15, true, [](Advisor& a) { a.situation.figures[6] = 4; }, true},
        RowCase{"losses", 17, true, [](Advisor& a) { losses(a, 149); }, true},
        RowCase{"lossesGone", 17, true,
                [](Advisor& a) {
                    a.populate(149, 1);
                    // The large value stands in slot 3, not in slot 4 where the losses case puts
                    // its 0.5, so the row must not hold however high it is.
                    a.world.tallies[149].smoothed[3] = 9.0f;
                },
                false},
        RowCase{"withoutPredator", 23, true, [](Advisor& a) { a.populate(110, 1); }, true},
        RowCase{"withPredator", 23, true,
                [](Advisor& a) {
                    a.populate(110, 1);
                    // Type 110 alone makes row 23 hold; a single member of type 114 beside it is
                    // enough to stop it.
                    a.populate(114, 1);
                },
                false},
        RowCase{"crowdedPond", 25, true,
                [](Advisor& a) {
                    a.populate(116, 51);
                    a.populate(122, 51);
                    a.populate(125, 1);
                },
                true},
        RowCase{"crowdedPondHunted", 25, true,
                [](Advisor& a) {
                    a.populate(116, 51);
                    a.populate(122, 51);
                    // Only the count of type 125 differs from the case before: one leaves the row
                    // holding, two do not.
                    a.populate(125, 2);
                },
                false},
        RowCase{"ailing", 34, true, [](Advisor& a) { losses(a, 167); }, true},
        RowCase{"ailingSecond", 35, true, [](Advisor& a) { losses(a, 159); }, true},
        RowCase{"notAiling", 34, true, [](Advisor& a) { a.populate(161, 3); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdviceTopic3, TableHasNoLine8015AndEndsWithTheParityRows) {
    for (const auto& row : CONDITIONAL_ADVICE) EXPECT_NE(row.line, 8015u);
    // The tests above address the table by index, so a row inserted or moved would make them
    // examine the wrong one. These fixed points at the start and the end reveal such a shift.
    EXPECT_EQ(CONDITIONAL_ADVICE[0].line, 7005u);
    EXPECT_EQ(CONDITIONAL_ADVICE[36].line, 7003u);
    EXPECT_EQ(CONDITIONAL_ADVICE[37].test, 12);
    EXPECT_EQ(CONDITIONAL_ADVICE[38].line, 8034u);
}

// ---------------------------------------------------------------- topic 4

struct ProgressCase {
    const char* name;
    std::function<void(Advisor&)> setup;
    // Lines with a period above 1 are silent on their first offers, so a case says how many calls
    // to make; only the result of the last one is compared.
    int calls;
    Line last;
};

class AdviceTopic4 : public testing::TestWithParam<ProgressCase> {};

TEST_P(AdviceTopic4, OffersByMoneyProgressAndTime) {
    const ProgressCase& c = GetParam();
    Advisor a;
    // The starting money and calendar step give no line on a first call, as the case named nothing
    // shows, so what a setup changes is what brings a line out.
    a.world.park.money = 5000;
    a.world.park.calendar.step = 100;
    if (c.setup) c.setup(a);
    const std::uint32_t state = a.world.rng_state;
    Line line;
    for (int i = 0; i < c.calls; ++i) line = a.line(4);
    EXPECT_EQ(line, c.last);
    // Topic 4 goes by the state of the park alone, so the generator must not move however many
    // calls are made.
    EXPECT_EQ(a.world.rng_state, state);
}

// The poor cases follow one sequence through repeated calls: 2408 comes on the second offer and
// again on the fourth, and by the sixth 2406 has taken its place. The first offer says nothing
// because 2408 is not yet due.
INSTANTIATE_TEST_SUITE_P(
    Advice, AdviceTopic4,
    testing::Values(ProgressCase{"nothing", {}, 1, {}},
                    ProgressCase{"poorFirstOffer", [](Advisor& a) { a.world.park.money = 99; }, 1, {}},
                    ProgressCase{"poor", [](Advisor& a) { a.world.park.money = -5; }, 2, 2408},
                    ProgressCase{"poorAgain", [](Advisor& a) { a.world.park.money = 0; }, 4, 2408},
                    ProgressCase{"poorLast", [](Advisor& a) { a.world.park.money = 0; }, 6, 2406},
                    ProgressCase{"steadyIdentified",
                                 [](Advisor& a) {
                                     a.world.park.calendar.step = 480;
                                     a.situation.figures[10] = 16;
                                     a.world.identifications = 16;
                                 },
                                 1, 2400},
                    ProgressCase{"steadyTooEarly",
                                 [](Advisor& a) {
                                     // One step short of the 480 that the case before has. Figure
                                     // 10 is higher here than in either neighbouring case, so the
                                     // calendar alone holds back both 2400 and 2402.
                                     a.world.park.calendar.step = 479;
                                     a.situation.figures[10] = 30;
                                     a.world.identifications = 16;
                                 },
                                 1, {}},
                    ProgressCase{"steadyMany",
                                 [](Advisor& a) {
                                     // No identifications are set, so 2400 is passed over and
                                     // figure 10 at 26 brings out 2402 instead.
                                     a.world.park.calendar.step = 500;
                                     a.situation.figures[10] = 26;
                                 },
                                 1, 2402},
                    ProgressCase{"lapsed",
                                 [](Advisor& a) {
                                     a.world.park.calendar.step = 500;
                                     a.situation.lapsed_species = 20;
                                 },
                                 3, 2401},
                    ProgressCase{"allSix",
                                 [](Advisor& a) {
                                     for (std::size_t i = 1; i <= 6; ++i) a.situation.figures[i] = 2;
                                     a.world.identifications = 16;
                                 },
                                 1, 2404},
                    ProgressCase{"vanishedYoung",
                                 [](Advisor& a) {
                                     // Step 96 is the earliest at which 2405 can come; the next
                                     // case differs only in being one step younger and stays
                                     // silent.
                                     a.world.park.calendar.step = 96;
                                     a.situation.vanished_species = 4;
                                 },
                                 2, 2405},
                    ProgressCase{"vanishedTooYoung",
                                 [](Advisor& a) {
                                     a.world.park.calendar.step = 95;
                                     a.situation.vanished_species = 4;
                                 },
                                 2, {}},
                    ProgressCase{"identifyMore",
                                 [](Advisor& a) {
                                     a.situation.figures[0] = 10;
                                     a.world.identifications = 2;
                                 },
                                 3, 2407},
                    ProgressCase{"identifiedEnough",
                                 [](Advisor& a) {
                                     a.situation.figures[0] = 10;
                                     // With figure 0 at 10, two identifications still bring the
                                     // advice on the third call, and three are enough to end it.
                                     a.world.identifications = 3;
                                 },
                                 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- topics 5 to 8

struct DrawnLineCase {
    const char* name;
    std::uint8_t topic;
    std::function<void(Advisor&)> setup;
    std::vector<DrawTest> draws;
    Line line;
};

class AdviceDrawnLine : public testing::TestWithParam<DrawnLineCase> {};

TEST_P(AdviceDrawnLine, DrawsAsItGoes) {
    const DrawnLineCase& c = GetParam();
    Advisor a;
    if (c.setup) c.setup(a);
    a.draws(c.draws);
    const std::uint32_t state = a.world.rng_state;
    EXPECT_EQ(a.line(c.topic), c.line);
    // The list of tests must be exactly as long as the number of draws made. That is why draws
    // without influence on the result appear as any(): in generalEven the first two pairs of topic
    // 5 draw although their conditions fail, and only the third draw decides.
    EXPECT_EQ(a.world.rng_state, after_draws(state, c.draws.size()));
}

// Meets the condition of topic 5's first pair of lines, so a single draw settles the matter: even
// gives 2000 and odd 2003.
void idle_bare_park(Advisor& a) {
    a.world.clock_ms = 180001;
    a.situation.figures[1] = 4;
}

// In topic 6 the one draw modulo 3 picks where to start: 2 leads to 1402, and with 1402 and 1404
// used up the same draw ends at 1405. The draw is made even when all six lines are used up. Topics
// 9 to 11 neither draw nor speak.
INSTANTIATE_TEST_SUITE_P(
    Advice, AdviceDrawnLine,
    testing::Values(
        DrawnLineCase{"bareEven", 5, idle_bare_park, {even()}, 2000},
        DrawnLineCase{"bareOdd", 5, idle_bare_park, {odd()}, 2003},
        DrawnLineCase{"fewSpeciesEven", 5, [](Advisor& a) { a.situation.figures[2] = 9; }, {any(), even()}, 2001},
        DrawnLineCase{"fewSpeciesOdd", 5,
                      [](Advisor& a) {
                          a.situation.figures[2] = 9;
                          a.situation.figures[0] = 3;
                      },
                      {any(), odd()}, 2002},
        DrawnLineCase{"generalEven", 5, [](Advisor& a) { a.situation.figures[0] = 4; }, {any(), any(), even()}, 2004},
        DrawnLineCase{"generalOdd", 5, {}, {any(), any(), odd()}, 2114},
        DrawnLineCase{"generalUsed", 5, [](Advisor& a) { a.use_up({2114}); }, {any(), any(), odd()}, {}},
        DrawnLineCase{"visitors", 6, {}, {mod(3, 2)}, 1402},
        DrawnLineCase{"visitorsNext", 6, [](Advisor& a) { a.use_up({1402, 1404}); }, {mod(3, 2)}, 1405},
        DrawnLineCase{"visitorsDone", 6, [](Advisor& a) { a.use_up({1400, 1401, 1402, 1404, 1405, 1406}); }, {any()}, {}},
        DrawnLineCase{"mailFirst", 7,
                      [](Advisor& a) {
                          a.world.messages.resize(4);
                          // One offer is already counted against the period of 2, so the very next
                          // one is due; with a fresh record the first call could not speak.
                          a.usage.records[2606] = Usage::Record{0, 2, 1, 2};
                      },
                      {even()}, 2606},
        DrawnLineCase{"mailSecond", 7,
                      [](Advisor& a) {
                          a.world.messages.resize(4);
                          // The odd first draw turns 2606 down, and the second draw, being even,
                          // lets 2607 through. Its record is prepared to be due on this call.
                          a.usage.records[2607] = Usage::Record{0, 2, 1, 2};
                      },
                      {odd(), even()}, 2607},
        DrawnLineCase{"mailFewLetters", 7,
                      [](Advisor& a) {
                          // Three messages are one fewer than in the cases above. That rules out
                          // 2606 before any draw is made, although it is due, and leaves the turn
                          // to 2605.
                          a.world.messages.resize(3);
                          a.usage.records[2606] = Usage::Record{0, 2, 1, 2};
                          a.usage.records[2605] = Usage::Record{0, 2, 1, 3};
                          a.situation.figures[0] = 10;
                      },
                      {}, 2605},
        DrawnLineCase{"deliveryPoint", 8, [](Advisor& a) { a.situation.figures[12] = 1; }, {}, 2108},
        DrawnLineCase{"facilities", 8, {}, {}, 2500},
        DrawnLineCase{"topic9", 9, {}, {}, {}}, DrawnLineCase{"topic10", 10, {}, {}, {}},
        DrawnLineCase{"topic11", 11, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdviceTopic7, FewLettersOnlyAdvanceTheMailLines) {
    // There are no messages here. The first call takes the offer counts to 1 and the second to 2,
    // which equals the period, so they return to 0 while uses stays 0.
    Advisor a;
    EXPECT_EQ(a.line(7), std::nullopt);
    EXPECT_EQ(a.line(7), std::nullopt);
    // Both were due on the second offer but never had a true condition.
    EXPECT_EQ(a.usage.records.at(2606), (Usage::Record{0, 2, 0, 2}));
    EXPECT_EQ(a.usage.records.at(2607), (Usage::Record{0, 2, 0, 2}));
    EXPECT_EQ(a.usage.records.at(2605), (Usage::Record{0, 2, 0, 3}));
}

TEST(AdviceTopic8, NeverSays2111) {
    Advisor a;
    EXPECT_EQ(a.line(8), 2500u);
    EXPECT_EQ(a.line(8), std::nullopt);
    // The record exists, so 2111 was offered, but it was not spoken; at would throw if the line
    // had been left out altogether.
    EXPECT_EQ(a.usage.records.at(2111).uses, 0);
}

// ---------------------------------------------------------------- peeks

struct Peeking : AdvisorWorld {
    bool step() { return schedule_peek(ctx, situation, session); }
    Situation situation;
    Session session;
};

TEST(Peek, ShowsArmedPeekAndPicksTheSideByTheClip) {
    for (const std::uint16_t video : {0, 1, 2}) {
        Peeking p;
        p.situation.peek_state = peek::ARMED;
        p.world.clock_ms = 1000;
        // The first draw selects the clip and the second the call: 3 modulo 5 appears in the event
        // as 1003.
        p.world.rng_state = state_for({mod(3, video), mod(5, 3)});
        EXPECT_TRUE(p.step());
        EXPECT_EQ(vale_test::event_texts(p.ctx.events),
                  std::vector<std::string>{fmt::format("MalloPeek {{ video: {}, call: 1003 }}", video)});
        EXPECT_EQ(p.session.side, video == 1 ? Side::Bottom : Side::Left);
        EXPECT_EQ(p.situation.peek_state, peek::SHOWN);
        // A miss is counted as soon as the peek is shown, not when its deadline passes. The
        // deadline is the clock at 1000 plus a wait of 6000 ms.
        EXPECT_EQ(p.situation.peek_misses, 1u);
        EXPECT_EQ(p.situation.peek_deadline_ms, 7000u);
    }
}

TEST(Peek, ShowsSixTimesThenGivesUpAndWaitsLonger) {
    for (const bool no_peeks : {false, true}) {
        Peeking p;
        p.world.no_peeks = no_peeks;
        // The interval expected after each round of giving up. It grows from 4 to 5 and then stays
        // at 5. The same Peeking is kept for all three rounds, so only state and misses are set
        // back by hand.
        for (const std::uint32_t interval : {4u, 5u, 5u}) {
            p.situation.peek_state = peek::ARMED;
            p.situation.peek_misses = 0;
            std::vector<std::uint64_t> shows;
            // Tick by tick: shown at once, again at the first tick past each deadline.
            for (int tick = 0; tick < 400 && p.situation.peek_state != peek::IDLE; ++tick) {
                p.clear_events();
                const std::uint32_t state = p.world.rng_state;
                const bool shown = p.step();
                // With no_peeks set, step returns false although the schedule runs on, so its
                // result cannot mark a show. A deadline exactly one wait ahead of the clock means
                // that it was set on this tick.
                if (p.situation.peek_deadline_ms == p.world.clock_ms + PEEK_WAIT_MS && shown == !no_peeks &&
                    p.situation.peek_state == peek::SHOWN) {
                    shows.push_back(p.world.clock_ms);
                }
                EXPECT_EQ(p.ctx.events.size(), shown ? 1u : 0u);
                // A shown peek costs two draws. A quiet tick costs none, and neither does a
                // suppressed show.
                EXPECT_EQ(p.world.rng_state, after_draws(state, shown ? 2 : 0));
                // Six shows with their waits take 6 * 49 = 294 ticks, so the bound of 400 leaves
                // room and still ends the loop if the state never becomes idle.
                p.world.clock_ms += 125;
            }
            const std::uint64_t first = shows.empty() ? 0 : shows.front();
            std::vector<std::uint64_t> expected;
            // The wait of 6000 ms is exactly 48 ticks of 125 ms, and the deadline must be passed,
            // not just reached. Each further show therefore comes 49 ticks, or 6125 ms, after the
            // one before. Times count from the first show because the clock runs on between
            // rounds.
            for (std::uint64_t i = 0; i < 6; ++i) expected.push_back(first + i * 6125);
            EXPECT_EQ(shows, expected) << "no_peeks " << no_peeks;
            EXPECT_EQ(p.situation.peek_interval, interval);
            EXPECT_EQ(p.situation.peek_misses, 6u);
        }
    }
}

TEST(Peek, IdleAndAnsweredStatesDoNothing) {
    for (const std::uint32_t state : {peek::IDLE, peek::ANSWERED}) {
        Peeking p;
        p.situation.peek_state = state;
        const Situation before = p.situation;
        EXPECT_FALSE(p.step());
        // Comparing the whole situation also catches a change to the deadline, the interval or the
        // misses, not only to the state.
        EXPECT_EQ(p.situation, before);
        EXPECT_TRUE(p.ctx.events.empty());
    }
}

// ---------------------------------------------------------------- microphone

struct Mic : AdvisorWorld {
    using AdvisorWorld::AdvisorWorld;
    std::vector<std::string> report(ObjectId id) {
        clear_events();
        // The report is handed back to the caller and not queued in ctx.events. It becomes a list
        // of one text or none, so that it can be compared directly with what report_of builds.
        const auto event = mic_report(ctx, id);
        if (!event) return {};
        return {vale_sim::debug_text(*event)};
    }
};

std::vector<std::string> report_of(std::initializer_list<std::uint32_t> lines) {
    std::vector<std::string> parts;
    for (const std::uint32_t l : lines) parts.push_back(std::to_string(l));
    return {fmt::format("MicReport([{}])", fmt::join(parts, ", "))};
}

TEST(Microphone, KudzuPeopleAndUnknownThings) {
    Mic m;
    const ObjectId kudzu = m.object(KUDZU, {5, 5});
    // Being dead does not silence kudzu, and it has an event of its own instead of a list of
    // lines. An object of type 178 and an id without an object give no report.
    m.world.park.mark_dead(kudzu);
    EXPECT_EQ(m.report(kudzu), std::vector<std::string>{"MicKudzu"});
    EXPECT_EQ(m.report(m.object(178, {6, 6})), std::vector<std::string>{});
    EXPECT_EQ(m.report(9999), std::vector<std::string>{});
    EXPECT_TRUE(m.ctx.events.empty());
}

TEST(Microphone, VisitorsRemarkInTheirVoice) {
    Mic m;
    const ObjectId plain = m.visitor({3, 3}, std::nullopt);
    // The remark is the voice's first number plus the draw. A visitor without a voice has 36
    // remarks from 1000, so 35 gives 1035; voice 2 has 13 from 1200, so 12 gives 1212; voice 3
    // starts at 1300 and a draw of 0 gives just that.
    m.world.rng_state = state_for({mod(36, 35)});
    EXPECT_EQ(m.report(plain), std::vector<std::string>{"Remark(1035)"});
    const ObjectId voiced = m.visitor({3, 3}, 6);  // voice 2: thirteen remarks
    m.world.rng_state = state_for({mod(13, 12)});
    EXPECT_EQ(m.report(voiced), std::vector<std::string>{"Remark(1212)"});
    const ObjectId last = m.visitor({3, 3}, 107);  // voice 3
    m.world.rng_state = state_for({mod(9, 0)});
    EXPECT_EQ(m.report(last), std::vector<std::string>{"Remark(1300)"});
}

TEST(Microphone, HealthyPlantSpeaksOfItsFullGrownStage) {
    auto builder = advisor_catalog_builder();
    // Type 1 grows into type 2 and gets no card itself. The first line of a report is 28000 plus
    // the type spoken of, so 28002 for the sapling shows that its next stage was used, both for
    // the card and for the name.
    builder.edit(1).next_stage(2);
    builder.edit(1).card(false);
    Mic m(builder.build());
    const ObjectId sapling = m.object(1, {4, 4});  // id 1: variant 1
    m.world.object_vitals[sapling] = {0, 60};
    m.world.rng_state = state_for({odd()});
    EXPECT_EQ(m.report(sapling), report_of({28002, 2916}));
    const ObjectId tree = m.object(2, {4, 5});  // id 2: variant 0
    m.world.object_vitals[tree] = {0, 100};
    m.world.rng_state = state_for({even()});
    EXPECT_EQ(m.report(tree), report_of({28002, 2913}));
}

TEST(Microphone, UnavailablePlantsAndCardlessAnimalsSayNothing) {
    auto builder = advisor_catalog_builder();
    builder.edit(120).card(false);
    Mic m(builder.build());
    EXPECT_EQ(m.report(m.object(204, {4, 4})), std::vector<std::string>{});  // bought from Duck on
    m.world.park.ranger_class = RangerClass::Duck;
    // The draws are not fixed here, so the test asks only that something is said once the ranger
    // class allows type 204.
    EXPECT_NE(m.report(m.object(204, {4, 6})), std::vector<std::string>{});
    EXPECT_EQ(m.report(m.creature(120, {4, 4}, 100)), std::vector<std::string>{});
    // A plant type standing as a creature is no animal.
    EXPECT_EQ(m.report(m.creature(61, {4, 4}, 100)), std::vector<std::string>{});
}

TEST(Microphone, HealthyAnimalCountsTheFoodPresent) {
    auto builder = advisor_catalog_builder();
    builder.edit(110).diet_mask(0b11);
    // Even types get mask 1 and odd types mask 2, and both overlap the animal's diet mask 0b11, so
    // each of the seven types is one more kind of food.
    for (ObjectType food = 61; food <= 67; ++food) builder.edit(food).food_mask(food % 2 == 0 ? 1 : 2);
    builder.edit(68).food_mask(4);  // eaten by nobody here
    Mic m(builder.build());
    const ObjectId animal = m.creature(110, {8, 8}, 60);  // id 1
    m.populate(68, 3);
    std::vector<std::vector<std::string>> reports;
    // The report is taken before the next food is added, so the first one sees no edible kind and
    // the eighth sees seven. Up to three kinds add nothing, four add 2910, five add 2912, and from
    // six on it is 2901 with 2905 after it. The three of type 68 present from the start must not
    // count.
    for (ObjectType food = 61; food <= 68; ++food) {
        m.world.rng_state = state_for({odd()});
        reports.push_back(m.report(animal));
        if (food < 68) m.populate(food, 1);
    }
    // From six kinds of food on, a species thriving in its climate gets one more line.
    EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{
                           report_of({28110}), report_of({28110}), report_of({28110}), report_of({28110}),
                           report_of({28110, 2910}), report_of({28110, 2912}), report_of({28110, 2901, 2905}),
                           report_of({28110, 2901, 2905})}));
    // Losses to the climate, or a poor climate, leave the last line out.
    m.world.tallies[110].smoothed[1] = 0.25f;
    EXPECT_EQ(m.report(animal), report_of({28110, 2901}));
    // Erasing the tally removes the first reason for leaving out 2905, so its absence in the next
    // report can come only from the climate.
    m.world.tallies.erase(110);
    m.world.park.climate = 7;
    // The new body repeats the diet mask 0b11; without it the foods would no longer match and 2901
    // would be lost too. The record of type 110 is at index 109.
    m.catalog.records[109].body =
        vale_formats::ObjectBody{vale_formats::AnimalBody{{.min_temperature = 110}, 0b11}};
    EXPECT_EQ(m.report(animal), report_of({28110, 2901}));
}

TEST(Microphone, UnwellAnimalTellsWhatAilsIt) {
    Mic m;
    const ObjectId animal = m.creature(110, {8, 8}, 59);  // id 1, below 60 % of 100
    Tally& tally = m.world.tallies[110];
    // The threshold is a fifth of slot 5, 10 / 5 = 2, so slots 1 to 4 with 3.0 lie above it. Slot
    // 0 holds only 1.0 but still counts, because for an unwell object it is compared with zero.
    tally.smoothed = {1.0f, 3.0f, 3.0f, 3.0f, 3.0f, 10.0f};  // x = 2
    m.world.park.climate = 0;  // zone 4; the animal's mask 0 does not suit it
    m.world.rng_state = state_for({mod(2, 1), mod(3, 2), mod(3, 1), mod(4, 2)});
    EXPECT_EQ(m.report(animal), report_of({28110, 3001, 3037, 3022, 3014, 3018, 3012}));
}

struct TallyCase {
    const char* name;
    std::array<float, 6> smoothed;
    std::vector<DrawTest> draws;
    std::vector<std::uint32_t> unwell;
    std::vector<std::uint32_t> dead;
};

class TallyLines : public testing::TestWithParam<TallyCase> {};

TEST_P(TallyLines, FollowTheSlotsAboveAFifthOfTheSum) {
    const TallyCase& c = GetParam();
    Tally tally;
    tally.smoothed = c.smoothed;
    auto builder = advisor_catalog_builder();
    builder.edit(61).climate_mask(2);  // suits climate 5 (zone 2)
    const Catalog catalog = builder.build();
    for (const bool dead : {false, true}) {
        // Each run gets its own world and its own copy of the catalog, so the draws of the unwell
        // run cannot influence the dead one.
        AdvisorWorld w{Catalog(catalog)};
        w.world.rng_state = state_for(c.draws);
        std::vector<std::uint32_t> lines;
        if (dead) {
            dead_plant_lines(w.ctx, lines, 61, 0, tally);
        } else {
            unwell_lines(w.ctx, lines, 61, 0, tally);
        }
        EXPECT_EQ(lines, dead ? c.dead : c.unwell) << (dead ? "dead" : "unwell");
    }
}

// Comparisons such as greater-than are false for NaN, so a slot holding it never counts as above
// the threshold and only the opening lines remain.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The threshold is slot 5 divided by five. In littleCold it is 0.2: the 0.1 in slot 0 is above
// zero and gives the unwell 3013, but it is below 0.2 and gives the dead nothing. In bitten it is
// 1 and slot 3 with 5 passes for both. In equalIsNotAbove slot 2 holds exactly 10 / 5 = 2 and must
// not count.
INSTANTIATE_TEST_SUITE_P(
    Advice, TallyLines,
    testing::Values(
        // Nothing above the threshold: only the opening lines (the dead plant's
        // rare line needs a draw of 0 modulo 10).
        TallyCase{"quiet", {0, 0, 0, 0, 0, 0}, {mod(10, 0)}, {3000}, {3023, 3030}},
        TallyCase{"climate", {0, 1, 0, 0, 0, 1}, {mod(10, 1)}, {3000, 3032}, {3030, 3032}},
        // Cold counts for the unwell against zero, for the dead against the threshold.
        TallyCase{"littleCold", {0.1f, 0, 0, 0, 0, 1}, {all({mod(3, 2), mod_not(10, 0)})}, {3000, 3013}, {3030}},
        TallyCase{"bitten", {0, 0, 0, 5, 0, 5}, {all({mod(3, 1), mod_not(10, 0)})}, {3000, 3018}, {3030, 3028}},
        TallyCase{"losses", {0, 0, 0, 0, 5, 5}, {all({mod(4, 3), mod_not(10, 0)}), odd()}, {3000, 3015}, {3030, 3026}},
        TallyCase{"equalIsNotAbove", {0, 0, 2, 0, 0, 10}, {mod(10, 1)}, {3000}, {3030}},
        TallyCase{"notANumber", {0, NaN, NaN, 0, NaN, 0}, {mod(10, 1)}, {3000}, {3030}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
