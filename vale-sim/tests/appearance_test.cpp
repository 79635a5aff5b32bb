/*
 * Exercises the advisor from the bottom up: gathering figures, scoring topics, composing an
 * appearance, then the Mallo subsystem's phases and commands, and last the same behaviour inside a
 * running Simulation. Scores written into a Situation decide which topics speak, Usage remembers
 * lines already said, and Mallo's session tracks the peek and the clip in play. World carries what
 * the stages share, chiefly clock_mark, refusal_streak and rng_state. Random choices are pinned by
 * setting rng_state from a list of draw conditions just before the call under test, so the order
 * and number of draws are part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "advisor_fixture.hpp"
#include "placement.hpp"
#include "subsystems.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace advisor_test;
using vale_test::events_are;

using Order = std::array<std::uint8_t, TOPIC_COUNT>;
using Scores = std::array<std::int32_t, TOPIC_COUNT>;

// ---------------------------------------------------------------- figures

TEST(AdviceFigures, CountLossesAndLapsedSpeciesIntoRunningTotals) {
    auto builder = advisor_catalog_builder();
    builder.edit(62).card(false);
    AdvisorWorld w(builder.build());
    World& world = w.world;
    History lapsed;
    std::ranges::fill(lapsed.rings[1], 2);  // values 1 to 4 of the long series
    std::ranges::fill(lapsed.rings[2], 2);  // values 5 to 9
    // Tree 1 and shrub 61 have lapsed; shrub 62 too, but it cannot be bought;
    // bird 130 has a history that still runs.
    for (const ObjectType type : {1, 61, 62, 130}) {
        w.populate(type, 1);
        world.histories[type] = lapsed;
    }
    world.histories[130].rings[0][0] = 50;
    // Losses count for any species present, bought or not; 178 is a facility.
    for (const ObjectType type : {62, 130, 178}) world.tallies[type].smoothed[4] = 1.0f;
    w.populate(178, 1);
    world.tallies[140].smoothed[4] = 1.0f;  // not present

    // Both counters start above zero because gathering adds to them. Lapsed goes from 10 to 12 for
    // types 1 and 61. Tallied starts one below the maximum and gains three, for 62, 130 and 178,
    // so it must stop at the maximum; plain unsigned addition would wrap round to 1.
    Situation situation;
    situation.lapsed_species = 10;
    situation.tallied_species = std::numeric_limits<std::uint32_t>::max() - 1;
    gather_advice_figures(w.ctx, situation);
    EXPECT_EQ(situation.lapsed_species, 12u);
    EXPECT_EQ(situation.tallied_species, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(situation.figures, Situation{}.figures);
}

// ---------------------------------------------------------------- scores

struct ScoreCase {
    const char* name;
    std::uint8_t topic;
    // May be empty, in which case the world keeps the neutral state built by the test body.
    std::function<void(AdvisorWorld&, Usage&, Situation&)> setup;
    std::vector<DrawTest> draws;  // from the first of the walk
    std::int32_t score;
};

class AdviceScore : public testing::TestWithParam<ScoreCase> {};

// The score array is filled with 123 so that a topic left untouched (123) can be told from one
// scored as zero. Topics share one walk and one stream of draws, so a case for a later topic must
// also account for the draws made before it.
TEST_P(AdviceScore, FollowsTheTopicsRule) {
    const ScoreCase& c = GetParam();
    AdvisorWorld w;
    Usage usage;
    Situation situation;
    situation.advice_scores.fill(123);
    // Clock, mark and park start coincide, so no time has passed unless the setup says so. The
    // value is large enough for since_mark and since_start to subtract up to 600001 ms without
    // unsigned wraparound, and it must be set before the setup runs.
    w.world.clock_ms = 1'000'000;
    w.world.clock_mark = 1'000'000;
    w.world.park_started_ms = 1'000'000;
    if (c.setup) c.setup(w, usage, situation);
    w.world.rng_state = state_for(c.draws);
    const bool terrain_mode = score_advice_topics(w.ctx, usage, situation);
    EXPECT_EQ(situation.advice_scores[c.topic], c.score);
    // Terrain mode depends on the refusal streak alone, whichever topic the case is about: streaks
    // of 3 and 4 turn it on, and the other cases leave it off.
    EXPECT_EQ(terrain_mode, w.world.refusal_streak > 2);
}

void since_mark(AdvisorWorld& w, std::uint64_t ms) { w.world.clock_mark = w.world.clock_ms - ms; }
void since_start(AdvisorWorld& w, std::uint64_t ms) { w.world.park_started_ms = w.world.clock_ms - ms; }

INSTANTIATE_TEST_SUITE_P(
    Advice, AdviceScore,
    testing::Values(
        ScoreCase{"rareIntroduction", 0, {}, {mod(20, 0)}, 50000},
        ScoreCase{"noIntroduction", 0, {}, {mod(20, 1)}, 0},
        ScoreCase{"quietEmptyPark", 1, {}, {}, 0},
        ScoreCase{"refusals", 1, [](auto& w, auto&, auto&) { w.world.refusal_streak = 3; }, {}, 1000000},
        ScoreCase{"emptyParkIdle", 1, [](auto& w, auto&, auto&) { since_mark(w, 300001); }, {}, 500000},
        ScoreCase{"emptyParkIdleRefused", 1,
                  [](auto& w, auto&, auto&) {
                      // Both reasons apply here, idleness worth 500000 and refusals worth 1000000;
                      // the larger one stands and they are not added.
                      since_mark(w, 300001);
                      w.world.refusal_streak = 4;
                  },
                  {}, 1000000},
        ScoreCase{"illSuited", 1,
                  [](auto&, auto&, auto& s) {
                      s.figures[0] = 10;
                      s.figures[9] = 5;  // 50 > 40
                  },
                  {}, 500000},
        ScoreCase{"halfSuited", 1,
                  [](auto&, auto&, auto& s) {
                      // Four of ten in figure 8 and seven of ten in figure 7 earn nothing, while
                      // wellSuited with eight of ten, 80 against the limit of 70, gets the full
                      // 500000.
                      s.figures[0] = 10;
                      s.figures[8] = 4;
                      s.figures[7] = 7;  // 70 is not above 70
                  },
                  {}, 0},
        ScoreCase{"wellSuited", 1,
                  [](auto&, auto&, auto& s) {
                      s.figures[0] = 10;
                      s.figures[7] = 8;
                  },
                  {}, 500000},
        ScoreCase{"oldSmallPark", 1,
                  [](auto& w, auto&, auto& s) {
                      // Three of five is 60, below the limit of 70, so it is the age of the park
                      // that earns the score. The next case has the same age but a figure 0 of 6
                      // and gets nothing, which puts the size limit between 5 and 6.
                      s.figures[0] = 5;
                      s.figures[7] = 3;
                      since_start(w, 600001);
                  },
                  {}, 500000},
        ScoreCase{"oldPark", 1,
                  [](auto& w, auto&, auto& s) {
                      s.figures[0] = 6;
                      s.figures[7] = 3;
                      since_start(w, 600001);
                  },
                  {}, 0},
        ScoreCase{"promotion", 2,
                  [](auto&, auto&, auto& s) { s.figures = {10, 3, 3, 3, 3, 3, 3, 5, 0, 0, 0}; }, {}, 1000000},
        ScoreCase{"elkPromotion", 2,
                  [](auto& w, auto&, auto& s) {
                      // No figure here is lower than in the promotion case, yet the score is 0,
                      // because the ranger class is already Elk.
                      s.figures = {10, 9, 9, 9, 9, 9, 9, 10, 0, 0, 20};
                      w.world.identifications = 50;
                      w.world.park.ranger_class = RangerClass::Elk;
                  },
                  {}, 0},
        ScoreCase{"firstTips", 3, {}, {}, 1000000},
        ScoreCase{"laterTips", 3, [](auto&, auto& u, auto&) { u.try_use(7005, 1, 1, true); }, {}, 600000},
        ScoreCase{"progress", 4, {}, {}, 800000},
        ScoreCase{"fewAnimals", 5, [](auto&, auto&, auto& s) { s.figures[4] = 2; }, {}, 500000},
        ScoreCase{"threeAnimals", 5, [](auto&, auto&, auto& s) { s.figures[5] = 3; }, {}, 0},
        ScoreCase{"threeAnimalsLater", 5,
                  [](auto& w, auto&, auto& s) {
                      // Three animals score nothing in a new park but 500000 after 300001 ms, so
                      // the limit loosens with age. Four remain too many in the next case, even at
                      // that age.
                      s.figures[6] = 3;
                      since_start(w, 300001);
                  },
                  {}, 500000},
        ScoreCase{"fourAnimalsLater", 5,
                  [](auto& w, auto&, auto& s) {
                      s.figures[6] = 4;
                      since_start(w, 300001);
                  },
                  {}, 0},
        ScoreCase{"animalsIdle", 5,
                  [](auto& w, auto&, auto& s) {
                      // Nine animals are well over either limit; the 180001 ms since the mark are
                      // enough on their own.
                      s.figures[4] = 9;
                      since_mark(w, 180001);
                  },
                  {}, 500000},
        ScoreCase{"noVisitors", 6, {}, {}, 0},
        ScoreCase{"visitorsNoFacility", 6, [](auto&, auto&, auto& s) { s.figures[11] = 5; }, {}, 250000},
        ScoreCase{"crowded", 6,
                  [](auto&, auto&, auto& s) {
                      // Forty in figure 11 against one in figure 15 is just enough to score; the
                      // next case has 39 to one and falls to 0.
                      s.figures[11] = 40;
                      s.figures[15] = 1;
                  },
                  {}, 550000},
        ScoreCase{"served", 6,
                  [](auto&, auto&, auto& s) {
                      s.figures[11] = 39;
                      s.figures[15] = 1;
                  },
                  {}, 0},
        // The product of a crowd this size does not fit in 32 bits.
        ScoreCase{"throngs", 6, [](auto&, auto&, auto& s) { s.figures[11] = 4'000'000'000u; }, {}, 1000000},
        ScoreCase{"newsDuringDisaster", 7, [](auto& w, auto&, auto&) { w.object(196, {9, 9}); }, {any()}, 123},
        ScoreCase{"newsNotNow", 7, {}, {any(), mod_not(3, 0)}, 123},
        ScoreCase{"newsFromMail", 7, [](auto&, auto&, auto& s) { s.mail_scores[7] = 800000; },
                  {any(), mod(3, 0), mod(3, 1)}, 800000},
        ScoreCase{"newsDropped", 7, [](auto&, auto&, auto& s) { s.mail_scores[7] = 800000; },
                  {any(), mod(3, 0), mod(3, 2)}, 0},
        ScoreCase{"noDeliveryPoint", 8, [](auto&, auto&, auto& s) { s.figures[11] = 3; }, {}, 123},
        ScoreCase{"deliveryPointVisitors", 8,
                  [](auto&, auto&, auto& s) {
                      // A non-zero figure 12 is what makes topic 8 write a score at all. In
                      // noDeliveryPoint the same three visitors leave the 123 in place.
                      s.figures[11] = 3;
                      s.figures[12] = 1;
                  },
                  {}, 500000},
        ScoreCase{"deliveryPointEmpty", 8, [](auto&, auto&, auto& s) { s.figures[12] = 1; }, {}, 0},
        ScoreCase{"deliveryPointSpoken", 8,
                  [](auto&, auto& u, auto& s) {
                      s.figures[12] = 1;
                      u.try_use(2500, 1, 1, true);
                  },
                  {}, 800000},
        ScoreCase{"topic9", 9, {}, {}, 0}, ScoreCase{"topic10", 10, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- appearances

struct Stage : AdvisorWorld {
    Stage() {
        world.park.money = 5000;
        // Topic 4 then has 2404, topic 8 has 2500; neither draws.
        for (std::size_t i = 1; i <= 6; ++i) situation.figures[i] = 2;
        world.identifications = 16;
        // All topics start at zero, which keeps them silent, so each test raises just the ones it
        // wants to hear.
        situation.advice_scores.fill(0);
    }
    std::optional<Appearance> build(Side side) { return build_appearance(ctx, usage, situation, false, side); }
    Usage usage;
    Situation situation;
};

// Eleven draws are accounted for: one for the number of lines, one for topic 6's line (1400 + 1),
// four after that first line, and five for the fillers. Each filler draws modulo 3 and, on 0, once
// more modulo 14 for its number: 5 gives 6005, a non-zero first draw gives an empty slot, 13 gives
// 6013.
TEST(Appearance, BestTopicsInStableOrderWithPairedGreetingAndFillers) {
    Stage s;
    s.situation.advice_scores[4] = 800000;
    s.situation.advice_scores[8] = 800000;
    s.situation.advice_scores[6] = 900000;
    s.world.rng_state = state_for({mod_not(5, 0), mod(3, 1), any(), any(), any(), mod(12, 6), mod(3, 0), mod(14, 5),
                                   mod_not(3, 0), mod(3, 0), mod(14, 13)});
    const std::uint32_t state = s.world.rng_state;
    const auto appearance = s.build(Side::Left);
    ASSERT_TRUE(appearance.has_value());
    EXPECT_EQ(*appearance, (Appearance{Side::Left, 1102, {1401, 2404, 2500}, 2202, 1800, std::nullopt, {6005, {}, 6013}}));
    // Topics 4 and 8 tie at 800000 and stay in index order, as do the zero scores behind them. An
    // unstable sort could swap the lines.
    EXPECT_EQ(s.situation.topic_order, (Order{6, 4, 8, 0, 1, 2, 3, 5, 7, 9, 10}));
    EXPECT_EQ(s.world.rng_state, after_draws(state, 11));
}

// An opening draw of 0 modulo 5 allows four lines instead of three. Topics 3, 4, 6 and 8 tie, so
// they speak in index order. Since topic 3 opens, topic 6 draws for its line only after the four
// draws that follow the first line; in the test above it opened and drew second.
TEST(Appearance, NowAndThenAFourthLine) {
    Stage s;
    s.situation.advice_scores = Scores{0, 0, 0, 5, 5, 0, 5, 0, 5, 0, 0};
    // The opening draw, four after the first line (7005), then topic 6's.
    s.world.rng_state = state_for({mod(5, 0), any(), any(), any(), any(), mod(3, 0)});
    const auto appearance = s.build(Side::Left);
    ASSERT_TRUE(appearance.has_value());
    EXPECT_EQ(appearance->lines, (std::vector<std::uint32_t>{7005, 2404, 1400, 2500}));
    EXPECT_EQ(appearance->fillers.size(), 4u);
}

// The snack is drawn after the lines and before the fillers, and only for Side::Bottom. A 0 modulo
// 30 brings a snack and costs one more draw, where odd gives CatchFly and even gives Pictee. That
// makes 5 + 2 + 1 = 8 draws with a snack, 7 at the bottom without one and 6 from the left.
TEST(Appearance, SnackOnlyAtTheBottom) {
    struct Case {
        Side side;
        std::vector<DrawTest> draws;
        std::optional<Snack> snack;
        std::size_t draws_taken;
    };
    const std::vector<DrawTest> opening = {mod_not(5, 0), any(), any(), any(), any()};
    const auto with = [&](std::vector<DrawTest> rest) {
        auto all = opening;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    for (const auto& c : {Case{Side::Bottom, with({mod(30, 0), odd(), mod_not(3, 0)}), Snack::CatchFly, 8},
                          Case{Side::Bottom, with({mod(30, 0), even(), mod_not(3, 0)}), Snack::Pictee, 8},
                          Case{Side::Bottom, with({mod_not(30, 0), mod_not(3, 0)}), std::nullopt, 7},
                          Case{Side::Left, with({mod_not(3, 0)}), std::nullopt, 6}}) {
        Stage s;
        s.situation.advice_scores[8] = 1;
        s.world.rng_state = state_for(c.draws);
        const std::uint32_t state = s.world.rng_state;
        const auto appearance = s.build(c.side);
        ASSERT_TRUE(appearance.has_value());
        EXPECT_EQ(appearance->snack, c.snack);
        EXPECT_EQ(appearance->side, c.side);
        // One line means one filler slot, and the slot is present but empty because the last draw
        // is not 0 modulo 3.
        EXPECT_EQ(appearance->fillers, (std::vector<std::optional<std::uint32_t>>{std::nullopt}));
        EXPECT_EQ(s.world.rng_state, after_draws(state, c.draws_taken));
    }
}

// The opening draw is taken even when no topic may speak, so a failed build still moves the random
// stream by one. The topics are sorted too, but no line is recorded as used.
TEST(Appearance, NoneWithoutAPositiveScoreOrALine) {
    Stage s;
    s.situation.advice_scores = Scores{0, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    s.situation.topic_order = Order{3, 1, 0, 2, 4, 5, 6, 7, 8, 9, 10};
    const std::uint32_t state = s.world.rng_state;
    EXPECT_FALSE(s.build(Side::Bottom).has_value());
    EXPECT_EQ(s.world.rng_state, after_draws(state, 1));
    // Equal scores keep their order; the negative one goes last.
    EXPECT_EQ(s.situation.topic_order, (Order{3, 0, 2, 4, 5, 6, 7, 8, 9, 10, 1}));
    EXPECT_TRUE(s.usage.records.empty());

    // A scored topic that has nothing left to say.
    s.situation.advice_scores[2] = 1000000;
    // With 5004 already on record, topic 2 finds no line, and a high score alone does not produce
    // an appearance.
    s.usage.records[5004] = Usage::Record{1, 1, 0, 1};
    EXPECT_FALSE(s.build(Side::Bottom).has_value());
}

// ---------------------------------------------------------------- notify phases

struct Advisor : AdvisorWorld {
    // Passes the fixture's own situation, not the one inside World. Notify tests therefore set and
    // read a.situation, while command tests must use a.world.situation, which is where
    // Mallo::command looks.
    void notify(NotifyPhase phase) { mallo.notify(ctx, phase, situation); }
    Mallo mallo;
    Situation situation;
};

struct TimerCase {
    const char* name;
    std::uint32_t since_peek;
    std::uint32_t interval;
    std::uint32_t streak;
    bool advisor_on;
    std::uint32_t state;
    bool arms;
};

class PeekTimer : public testing::TestWithParam<TimerCase> {};

// Misses start at 4 and the clock at 500000 so that each reset shows. Arming clears the report
// count, misses and refusal streak together and moves the mark to now. When nothing is armed, only
// the report count changes, going up by one.
TEST_P(PeekTimer, ArmsOnTheIntervalOrAfterRefusals) {
    const TimerCase& c = GetParam();
    Advisor a;
    a.world.clock_ms = 500000;
    a.world.refusal_streak = c.streak;
    a.world.advisor_on = c.advisor_on;
    a.situation.reports_since_peek = c.since_peek;
    a.situation.peek_interval = c.interval;
    a.situation.peek_state = c.state;
    a.situation.peek_misses = 4;
    a.notify(NotifyPhase::PeekTimer);
    if (c.arms) {
        EXPECT_EQ(a.situation.peek_state, peek::ARMED);
        EXPECT_EQ(a.situation.reports_since_peek, 0u);
        EXPECT_EQ(a.situation.peek_misses, 0u);
        EXPECT_EQ(a.world.clock_mark, 500000u);
        EXPECT_EQ(a.world.refusal_streak, 0u);
    } else {
        EXPECT_EQ(a.situation.peek_state, c.state);
        EXPECT_EQ(a.situation.reports_since_peek, c.since_peek + 1);
        EXPECT_EQ(a.situation.peek_misses, 4u);
        EXPECT_EQ(a.world.clock_mark, 0u);
        EXPECT_EQ(a.world.refusal_streak, c.streak);
    }
}

// The report is counted before the comparison: 2 + 1 reaches an interval of 3 and arms, 1 + 1 does
// not. Three refusals arm at once, two do not. With an interval of 0, a count of 8 still arms, so
// the test cannot be for equality. An advisor switched off or a peek in state 2 blocks arming,
// though the count still rises.
INSTANTIATE_TEST_SUITE_P(Advice, PeekTimer,
                         testing::Values(TimerCase{"due", 2, 3, 0, true, 0, true},
                                         TimerCase{"early", 1, 3, 0, true, 0, false},
                                         TimerCase{"refusals", 0, 3, 3, true, 0, true},
                                         TimerCase{"twoRefusals", 0, 3, 2, true, 0, false},
                                         TimerCase{"intervalZero", 7, 0, 0, true, 0, true},
                                         TimerCase{"advisorOff", 2, 3, 0, false, 0, false},
                                         TimerCase{"peekUnderWay", 2, 3, 0, true, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An answered peek is consumed on the next EveryTick: the appearance takes the session's side, the
// state returns to IDLE, and mark and streak start afresh. The interval becomes 2 whatever it was
// before, here 5.
TEST(AdvisorNotify, AnsweredPeekBringsTheAdvisorOnItsSide) {
    Advisor a;
    a.world.clock_ms = 700000;
    a.world.refusal_streak = 9;
    a.situation.peek_state = peek::ANSWERED;
    a.situation.peek_interval = 5;
    a.situation.advice_scores.fill(0);
    a.situation.advice_scores[8] = 10;
    a.mallo.session.side = Side::Left;
    a.notify(NotifyPhase::EveryTick);
    ASSERT_EQ(a.ctx.events.size(), 1u);
    const auto* shown = std::get_if<ev::MalloAppearance>(&a.ctx.events[0]);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->appearance.side, Side::Left);
    EXPECT_EQ(shown->appearance.lines, std::vector<std::uint32_t>{2500});
    EXPECT_EQ(a.mallo.session.playing, ClipSource::Scheduler);
    EXPECT_FALSE(a.mallo.session.peek_shown);
    EXPECT_EQ(a.situation.peek_state, peek::IDLE);
    EXPECT_EQ(a.situation.peek_interval, 2u);
    EXPECT_EQ(a.world.clock_mark, 700000u);
    EXPECT_EQ(a.world.refusal_streak, 0u);
}

// The peek must end even when no appearance can be built; otherwise it would remain ANSWERED for
// the next tick to find. The mark still moves, but nothing is marked as playing.
TEST(AdvisorNotify, AnsweredPeekWithNothingToSayStillEnds) {
    Advisor a;
    a.world.clock_ms = 700000;
    a.situation.peek_state = peek::ANSWERED;
    a.situation.advice_scores.fill(0);
    a.notify(NotifyPhase::EveryTick);
    EXPECT_TRUE(a.ctx.events.empty());
    EXPECT_EQ(a.mallo.session.playing, std::nullopt);
    EXPECT_EQ(a.situation.peek_state, peek::IDLE);
    EXPECT_EQ(a.world.clock_mark, 700000u);
}

// The session's side is set to Left to show that a requested appearance ignores it. The request
// flag is used up by serving it, and the mark keeps its 3, because a requested appearance does not
// restart the idle time.
TEST(AdvisorNotify, RequestedAppearanceComesFromTheBottom) {
    Advisor a;
    a.situation.advice_scores.fill(0);
    a.situation.advice_scores[8] = 10;
    a.mallo.session.side = Side::Left;
    a.notify(NotifyPhase::Requested);
    EXPECT_TRUE(a.ctx.events.empty());  // nothing was asked for

    a.mallo.session.requested = true;
    a.world.clock_mark = 3;
    a.notify(NotifyPhase::Requested);
    ASSERT_EQ(a.ctx.events.size(), 1u);
    EXPECT_EQ(std::get<ev::MalloAppearance>(a.ctx.events[0]).appearance.side, Side::Bottom);
    EXPECT_EQ(a.mallo.session.playing, ClipSource::Requested);
    EXPECT_FALSE(a.mallo.session.requested);
    EXPECT_EQ(a.world.clock_mark, 3u);
}

// The mode is overwritten at each scoring, so it goes off again once the streak is gone.
TEST(AdvisorNotify, ScoringRemembersTheTerrainMode) {
    Advisor a;
    a.world.refusal_streak = 3;
    a.notify(NotifyPhase::Scores);
    EXPECT_TRUE(a.mallo.session.terrain_mode);
    a.world.refusal_streak = 0;
    a.notify(NotifyPhase::Scores);
    EXPECT_FALSE(a.mallo.session.terrain_mode);
    // Empties the list first so that the final check speaks for the Mail phase alone.
    a.clear_events();
    a.notify(NotifyPhase::Mail);
    EXPECT_TRUE(a.ctx.events.empty());
}

// ---------------------------------------------------------------- commands and the word

TEST(AdvisorCommands, FlagAnswersOnlyAPeekJustShown) {
    struct Case {
        bool shown;
        std::uint8_t flag;
        std::uint32_t state;
        std::uint32_t after;
    };
    for (const Case c : {Case{true, 1, peek::SHOWN, peek::ANSWERED}, Case{false, 1, peek::SHOWN, peek::SHOWN},
                         Case{true, 0, peek::SHOWN, peek::SHOWN}, Case{true, 1, peek::ARMED, peek::ARMED}}) {
        Advisor a;
        a.mallo.session.peek_shown = c.shown;
        a.world.situation.peek_state = c.state;
        a.world.situation.peek_misses = 3;
        EXPECT_TRUE(a.mallo.command(a.ctx, cmd::AdvisorFlag{c.flag}));
        EXPECT_FALSE(a.mallo.session.peek_shown);
        EXPECT_EQ(a.world.situation.peek_state, c.after);
        EXPECT_EQ(a.world.situation.peek_misses, c.after == peek::ANSWERED ? 0u : 3u);
    }
}

// Finishing clears the playing clip for either source, and is harmless when none is playing. Only
// a Scheduler clip moves the mark to 9000 and clears the streak; after the others they stay at 0
// and 4.
TEST(AdvisorCommands, DoneEndsTheAppearanceAndResetsTheMarkAfterItsOwn) {
    for (const auto playing : {std::optional{ClipSource::Scheduler}, std::optional{ClipSource::Requested},
                               std::optional<ClipSource>{}}) {
        Advisor a;
        a.world.clock_ms = 9000;
        a.world.refusal_streak = 4;
        a.mallo.session.playing = playing;
        EXPECT_TRUE(a.mallo.command(a.ctx, cmd::AdvisorDone{}));
        EXPECT_EQ(a.mallo.session.playing, std::nullopt);
        const bool own = playing == ClipSource::Scheduler;
        EXPECT_EQ(a.world.clock_mark, own ? 9000u : 0u);
        EXPECT_EQ(a.world.refusal_streak, own ? 0u : 4u);
    }
}

// The result says whether Mallo takes this kind of command, not whether anything came of it. A
// request without a target, or for an id that matches no object, is accepted silently, while mail
// and disaster commands are declined.
TEST(AdvisorCommands, RequestWithoutATargetAndOtherCommands) {
    Advisor a;
    EXPECT_TRUE(a.mallo.command(a.ctx, cmd::AdvisorRequest{std::nullopt, Tile{3, 3}}));
    EXPECT_TRUE(a.mallo.command(a.ctx, cmd::AdvisorRequest{77, Tile{3, 3}}));
    EXPECT_FALSE(a.mallo.command(a.ctx, cmd::MailAction{1, MailAnswer::Close}));
    EXPECT_FALSE(a.mallo.command(a.ctx, cmd::TriggerDisaster{}));
    EXPECT_TRUE(a.ctx.events.empty());
}

// The word must match in full: one letter short or one too many is refused. A match sets two
// flags, one in the session for the appearance and one in the world's situation for the report.
TEST(AdvisorCommands, WordAsksForAReport) {
    Advisor a;
    EXPECT_FALSE(a.mallo.typed_word(a.ctx, "QOPH"));
    EXPECT_FALSE(a.mallo.typed_word(a.ctx, "QOPHAQ"));
    EXPECT_TRUE(a.mallo.typed_word(a.ctx, "QOPHA"));
    EXPECT_TRUE(events_are(a.ctx.events, {"Cheat(\"QOPHA\")"}));
    EXPECT_TRUE(a.mallo.session.requested);
    EXPECT_TRUE(a.world.situation.report_requested);
}

TEST(AdvisorCommands, CloneCarriesRecordsAndSession) {
    Mallo mallo;
    mallo.usage.try_use(2500, 1, 1, true);
    mallo.session.playing = ClipSource::Requested;
    const auto copy = mallo.clone_box();
    const auto& clone = dynamic_cast<const Mallo&>(*copy);
    EXPECT_EQ(clone.usage, mallo.usage);
    EXPECT_EQ(clone.session, mallo.session);
    // Clearing the original after the copy shows that the clone owns its records and does not
    // share them.
    mallo.usage.records.clear();
    EXPECT_EQ(clone.usage.records.size(), 1u);
}

// ---------------------------------------------------------------- through the simulation

struct Game {
    // Disasters are turned off so that none can break into the tick counts the tests below rely
    // on.
    Game() : sim(advisor_catalog_builder().build(), 11) {
        sim.apply(cmd::StartPark{"Ranger", 0, 5});
        sim.apply(cmd::SetDisastersOff{true});
    }
    std::vector<GameEvent> ticks(int n) {
        std::vector<GameEvent> all;
        for (int i = 0; i < n; ++i) {
            auto events = sim.tick();
            all.insert(all.end(), events.begin(), events.end());
        }
        return all;
    }
    // Mallo has to sit at index 5 of the subsystem list; if another type is there, the reference
    // cast throws std::bad_cast.
    Mallo& mallo() { return dynamic_cast<Mallo&>(*subsystems_of(sim)[5]); }
    Simulation sim;
};

bool has(const std::vector<GameEvent>& events, std::string_view name) {
    return !vale_test::events_named(events, name).empty();
}

TEST(AdvisorGame, PeekCycleOverPlayTime) {
    Game g;
    // A live reference, so the checks further down see the state as it is after each tick or
    // command.
    const Situation& situation = world_of(g.sim).situation;
    // Reports come every 120000 ms of play (960 ticks), the first at once; the
    // third arms a peek, which shows on the same tick.
    std::vector<std::uint64_t> shown_at;
    // A tick is 125 ms, so the third report falls on tick 1921, at 240125 ms. The cap of 2880
    // ticks only keeps the loop finite should no peek ever show.
    for (int i = 0; i < 3 * 960 && shown_at.empty(); ++i) {
        if (has(g.sim.tick(), "MalloPeek")) shown_at.push_back(world_of(g.sim).clock_ms);
    }
    ASSERT_EQ(shown_at, std::vector<std::uint64_t>{125 + 2 * 120000});
    EXPECT_EQ(situation.peek_state, peek::SHOWN);
    EXPECT_TRUE(g.mallo().session.peek_shown);

    // Unanswered, it shows again 6125 ms later, and the flag after a tick
    // without a show is too late.
    auto events = g.ticks(48);
    EXPECT_FALSE(has(events, "MalloPeek"));
    EXPECT_TRUE(g.sim.apply(cmd::AdvisorFlag{1}).empty());
    EXPECT_EQ(situation.peek_state, peek::SHOWN);
    events = g.ticks(1);
    ASSERT_TRUE(has(events, "MalloPeek"));
    EXPECT_EQ(situation.peek_misses, 2u);

    // Answered at once: the next tick brings the advisor on screen.
    g.sim.apply(cmd::AdvisorFlag{1});
    EXPECT_EQ(situation.peek_state, peek::ANSWERED);
    events = g.ticks(1);
    ASSERT_TRUE(has(events, "MalloAppearance"));
    EXPECT_EQ(situation.peek_state, peek::IDLE);
    EXPECT_EQ(situation.peek_interval, 2u);
    EXPECT_EQ(g.mallo().session.playing, ClipSource::Scheduler);
    EXPECT_EQ(g.sim.world().clock_mark, g.sim.world().clock_ms);

    // These 200 ticks, 25000 ms of play, let the clock run ahead of the mark. Without them the
    // equality below would hold already and say nothing about AdvisorDone.
    g.ticks(200);
    EXPECT_TRUE(g.sim.apply(cmd::AdvisorDone{}).empty());
    EXPECT_EQ(g.sim.world().clock_mark, g.sim.world().clock_ms);
    EXPECT_EQ(g.mallo().session.playing, std::nullopt);
}

// Word, report and appearance are all handled inside the one apply call, with no tick in between,
// which is why report_requested is already false again afterwards. The word is typed in lower case
// and reported in upper case.
TEST(AdvisorGame, TypedWordBringsTheAdvisorAtOnce) {
    Game g;
    g.ticks(3);
    const auto events = g.sim.apply(cmd::TypedWord{"qopha"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(vale_test::event_texts(events)[0], "Cheat(\"QOPHA\")");
    const auto& appearance = std::get<ev::MalloAppearance>(events[1]).appearance;
    EXPECT_EQ(appearance.side, Side::Bottom);
    EXPECT_FALSE(appearance.lines.empty());
    EXPECT_EQ(g.mallo().session.playing, ClipSource::Requested);
    EXPECT_FALSE(g.sim.world().situation.report_requested);
    // The mail's word goes on to the mail.
    EXPECT_TRUE(events_are(g.sim.apply(cmd::TypedWord{"posty"}), {"Cheat(\"POSTY\")"}));
}

// The first line of a report is 28000 plus the object's type: 28005 for the tree of type 5, 28110
// for the deer of type 110. The deer, with its health lowered to 10, adds 3000 or 3001 by whether
// its id is even or odd, so the choice takes no random draw.
TEST(AdvisorGame, MicrophoneOnASmallPark) {
    Game g;
    SimContext ctx(g.sim.catalog(), world_of(g.sim));
    const auto tree = place_object(ctx, 5, Tile{20, 20}, Attract::No);
    const auto deer = spawn_creature(ctx, 110, Tile{21, 21}, Attract::No);
    // Both calls can come back empty, and the ids are dereferenced from here on.
    ASSERT_TRUE(tree && deer);
    world_of(g.sim).object_vitals[*deer].health = 10;
    const auto about_tree = g.sim.apply(cmd::AdvisorRequest{*tree, Tile{20, 20}});
    ASSERT_EQ(about_tree.size(), 1u);
    EXPECT_EQ(std::get<ev::MicReport>(about_tree[0]).lines.front(), 28005u);
    EXPECT_EQ(std::get<ev::MicReport>(about_tree[0]).lines.size(), 2u);
    EXPECT_EQ(vale_test::event_texts(g.sim.apply(cmd::AdvisorRequest{*deer, Tile{21, 21}})),
              std::vector<std::string>{fmt::format("MicReport([28110, {}])", 3000 + *deer % 2)});
    // The tile alone does not pick a target: the deer stands there, yet a request without an id
    // gives no report.
    EXPECT_TRUE(g.sim.apply(cmd::AdvisorRequest{std::nullopt, Tile{21, 21}}).empty());
}

}  // namespace
