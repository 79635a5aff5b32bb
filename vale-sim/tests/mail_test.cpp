#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "advisor_fixture.hpp"
#include "placement.hpp"
#include "save_writer.hpp"
#include "subsystems/events.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace advisor_test;
using vale_test::events_are;

using Figures = std::array<std::uint32_t, FIGURE_COUNT>;

std::string mail_arrived(MailId id) { return fmt::format("MailArrived(MailId({}))", id); }
std::string money(Money amount) { return fmt::format("MoneyChanged(Money({}))", amount); }

// ---------------------------------------------------------------- figures

TEST(MailFigures, CountSpeciesByCategoryClimateAndHistory) {
    auto builder = advisor_catalog_builder();
    builder.edit(2).card(false);   // a tree counts without its card
    builder.edit(62).card(false);  // a shrub does not
    builder.edit(61).climate_mask(2).min_temperature(80);  // fair in climate 5
    builder.edit(96).climate_mask(2).min_temperature(30);  // good
    builder.edit(105).min_temperature(85);                 // poor
    AdvisorWorld w(builder.build());
    World& world = w.world;
    for (const auto& [type, count] : std::vector<std::pair<ObjectType, std::uint32_t>>{
             {1, 2}, {2, 1}, {61, 1}, {62, 1}, {96, 1}, {105, 3}, {129, 1}, {159, 1}, {204, 1},
             {178, 2}, {185, 1}, {176, 4}, {173, 3}}) {
        w.populate(type, count);
    }
    for (int i = 0; i < 5; ++i) w.visitor({20, 20}, 0);
    // Tree 1 has stayed at 2; mammal 105 has just vanished after a long stay at 6.
    History steady;
    for (auto& ring : steady.rings) std::ranges::fill(ring, 2);
    world.histories[1] = steady;
    History vanished;
    std::ranges::fill(vanished.rings[1], 6);
    world.histories[105] = vanished;
    // Type 3 has no population: its history plays no part.
    world.histories[3] = steady;

    Situation situation;
    situation.vanished_species = 4;
    gather_mail_figures(w.ctx, situation);
    EXPECT_EQ(situation.figures, (Figures{7, 2, 1, 1, 1, 1, 1, 3, 1, 3, 1, 5, 2, 1, 4, 3, 0}));
    EXPECT_EQ(situation.vanished_species, 5u);

    // Type 204 is bought from Duck on; the figures are written afresh.
    world.park.ranger_class = RangerClass::Duck;
    gather_mail_figures(w.ctx, situation);
    EXPECT_EQ(situation.figures, (Figures{8, 2, 1, 2, 1, 1, 1, 3, 1, 4, 1, 5, 2, 1, 4, 3, 0}));
    EXPECT_EQ(situation.vanished_species, 6u);
    EXPECT_TRUE(w.ctx.events.empty());
}

TEST(MailFigures, SteadyLooksAtTheTenNewestLongTermValuesAndVanishedAtTheTwoNewest) {
    AdvisorWorld w;
    for (const ObjectType type : {ObjectType{1}, ObjectType{2}, ObjectType{3}}) w.populate(type, 1);
    // Type 1: the ten newest values are 2, everything older 0: steady.
    History edge;
    for (std::size_t ring = 0; ring < 3; ++ring) std::ranges::fill(edge.rings[ring], 2);
    w.world.histories[1] = edge;
    // Type 2: the tenth newest value is 1: not steady.
    History short_of_ten = edge;
    std::fill(short_of_ten.rings[2].begin() + 20, short_of_ten.rings[2].end(), 1);
    w.world.histories[2] = short_of_ten;
    // Type 3: gone, but only 5 before: not vanished.
    History dwindled;
    std::fill(dwindled.rings[1].begin(), dwindled.rings[1].begin() + 10, 5);
    w.world.histories[3] = dwindled;

    Situation situation;
    gather_mail_figures(w.ctx, situation);
    EXPECT_EQ(situation.figures[figure::SPECIES], 3u);
    EXPECT_EQ(situation.figures[figure::STEADY], 1u);
    EXPECT_EQ(situation.vanished_species, 0u);
}

// ---------------------------------------------------------------- scores

struct PromotionCase {
    const char* name;
    RangerClass ranger;
    std::uint32_t least;  // every category figure
    std::uint32_t species;
    std::uint32_t good;
    std::uint32_t identifications;
    std::uint32_t steady;
    bool due;
};

class PromotionScore : public testing::TestWithParam<PromotionCase> {};

TEST_P(PromotionScore, NeedsEveryThresholdOfTheClass) {
    const PromotionCase& c = GetParam();
    AdvisorWorld w;
    w.world.park.ranger_class = c.ranger;
    w.world.identifications = c.identifications;
    Situation situation;
    situation.figures = Figures{c.species, c.least, c.least, c.least, c.least, c.least, c.least, c.good, 0, 0, c.steady};
    score_mail_topics(w.ctx, situation);
    EXPECT_EQ(situation.mail_scores[TOPIC_PROMOTION], c.due ? 1000000 : 0);
    EXPECT_EQ(promotion_due(situation.figures, c.ranger, c.identifications), c.due);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, PromotionScore,
    testing::Values(PromotionCase{"skink", RangerClass::Skink, 3, 10, 5, 0, 0, true},
                    PromotionCase{"skinkFewGood", RangerClass::Skink, 3, 10, 4, 0, 0, false},
                    PromotionCase{"skinkThinCategory", RangerClass::Skink, 2, 10, 10, 0, 0, false},
                    PromotionCase{"duck", RangerClass::Duck, 5, 4, 3, 10, 0, true},
                    PromotionCase{"duckFewIdentified", RangerClass::Duck, 5, 4, 3, 9, 0, false},
                    PromotionCase{"owl", RangerClass::Owl, 5, 20, 17, 20, 5, true},
                    PromotionCase{"owlFewSteady", RangerClass::Owl, 5, 20, 17, 20, 4, false},
                    PromotionCase{"wolf", RangerClass::Wolf, 8, 20, 19, 30, 15, true},
                    PromotionCase{"wolfFewGood", RangerClass::Wolf, 8, 20, 18, 30, 15, false},
                    PromotionCase{"elk", RangerClass::Elk, 50, 50, 50, 500, 50, false},
                    PromotionCase{"noSpecies", RangerClass::Skink, 3, 0, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailScores, DrawInTopicOrderAndLeaveUnscoredTopics) {
    AdvisorWorld w;
    Situation situation;
    situation.mail_scores[0] = 5;
    situation.mail_scores[9] = 7;
    situation.figures[figure::DELIVERIES] = 8;  // d = 8 / 4 + 1 = 3
    w.world.rng_state = state_for({even(), odd(), mod(12, 3)});
    const std::uint32_t start = w.world.rng_state;
    score_mail_topics(w.ctx, situation);
    EXPECT_EQ(situation.mail_scores[TOPIC_TIPS], 800000);
    EXPECT_EQ(situation.mail_scores[TOPIC_NEWS], 0);
    EXPECT_EQ(situation.mail_scores[TOPIC_OFFERS], 800000);
    EXPECT_EQ(situation.mail_scores[0], 5);
    EXPECT_EQ(situation.mail_scores[9], 0);
    EXPECT_EQ(w.world.rng_state, after_draws(start, 3));

    // News before tips: the same draws change places.
    situation.topic_order = {7, 4, 0, 1, 2, 3, 5, 6, 8, 9, 10};
    w.world.rng_state = state_for({even(), odd(), mod(12, 4)});
    score_mail_topics(w.ctx, situation);
    EXPECT_EQ(situation.mail_scores[TOPIC_NEWS], 800000);
    EXPECT_EQ(situation.mail_scores[TOPIC_TIPS], 0);
    EXPECT_EQ(situation.mail_scores[TOPIC_OFFERS], 0);  // 4 is above d
}

TEST(MailScores, DisasterSendsNewsWithoutADrawAndNoDeliveryPointNoOffers) {
    AdvisorWorld w;
    w.object(189, {30, 30});
    Situation situation;
    w.world.rng_state = state_for({odd()});
    const std::uint32_t start = w.world.rng_state;
    score_mail_topics(w.ctx, situation);
    EXPECT_EQ(situation.mail_scores[TOPIC_TIPS], 0);
    EXPECT_EQ(situation.mail_scores[TOPIC_NEWS], 800000);
    EXPECT_EQ(situation.mail_scores[TOPIC_OFFERS], 0);
    EXPECT_EQ(w.world.rng_state, after_draws(start, 1));
}

// ---------------------------------------------------------------- letters

Situation scoring(std::uint8_t topic) {
    Situation situation;
    situation.mail_scores[topic] = 800000;
    return situation;
}

struct PromotionLetterCase {
    const char* name;
    RangerClass from;
    bool even_coin;
    std::uint16_t letter;
    const char* promoted;
};

class PromotionLetter : public testing::TestWithParam<PromotionLetterCase> {};

TEST_P(PromotionLetter, RaisesTheClassAndSendsItsLetter) {
    const PromotionLetterCase& c = GetParam();
    AdvisorWorld w;
    w.world.park.ranger_class = c.from;
    w.world.rng_state = state_for({c.even_coin ? even() : odd()});
    Situation situation = scoring(TOPIC_PROMOTION);
    send_mail(w.ctx, situation);
    EXPECT_TRUE(events_are(w.ctx.events, {fmt::format("Promoted({})", c.promoted), mail_arrived(1)}));
    EXPECT_EQ(debug_text(w.world.park.ranger_class), c.promoted);
    ASSERT_EQ(w.world.messages.size(), 1u);
    EXPECT_EQ(w.world.messages[0].kind, c.letter);
}

INSTANTIATE_TEST_SUITE_P(Mail, PromotionLetter,
                         testing::Values(PromotionLetterCase{"skinkEven", RangerClass::Skink, true, 26, "Duck"},
                                         PromotionLetterCase{"skinkOdd", RangerClass::Skink, false, 27, "Duck"},
                                         PromotionLetterCase{"duck", RangerClass::Duck, false, 29, "Owl"},
                                         PromotionLetterCase{"owlEven", RangerClass::Owl, true, 30, "Wolf"},
                                         PromotionLetterCase{"owlOdd", RangerClass::Owl, false, 31, "Wolf"},
                                         PromotionLetterCase{"wolfEven", RangerClass::Wolf, true, 32, "Elk"},
                                         PromotionLetterCase{"wolfOdd", RangerClass::Wolf, false, 33, "Elk"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MailLetters, DuckPromotionDrawsNothingAndElkGetsNone) {
    AdvisorWorld w;
    w.world.park.ranger_class = RangerClass::Duck;
    const std::uint32_t start = w.world.rng_state;
    Situation situation = scoring(TOPIC_PROMOTION);
    send_mail(w.ctx, situation);
    EXPECT_EQ(w.world.rng_state, start);

    w.clear_events();
    w.world.park.ranger_class = RangerClass::Elk;
    send_mail(w.ctx, situation);
    EXPECT_TRUE(w.ctx.events.empty());
    EXPECT_EQ(w.world.park.ranger_class, RangerClass::Elk);
}

struct LetterCase {
    const char* name;
    std::uint8_t topic;
    std::vector<DrawTest> draws;
    std::function<void(AdvisorWorld&, Situation&)> setup;
    std::optional<std::uint16_t> letter;
};

class MailLetter : public testing::TestWithParam<LetterCase> {};

TEST_P(MailLetter, IsChosenByDrawsAndConditions) {
    const LetterCase& c = GetParam();
    AdvisorWorld w;
    Situation situation = scoring(c.topic);
    if (c.setup) c.setup(w, situation);
    const std::uint32_t state = state_for(c.draws);
    w.world.rng_state = state;
    send_mail(w.ctx, situation);
    EXPECT_EQ(w.world.rng_state, after_draws(state, c.draws.size()));
    if (c.letter) {
        ASSERT_EQ(w.world.messages.size(), 1u);
        EXPECT_EQ(w.world.messages[0].kind, *c.letter);
    } else {
        EXPECT_TRUE(w.world.messages.empty());
    }
}

void set_figure(Situation& s, std::size_t index, std::uint32_t value) { s.figures[index] = value; }

INSTANTIATE_TEST_SUITE_P(
    Mail, MailLetter,
    testing::Values(
        // Tips: about vanished species, or about identifying.
        LetterCase{"vanishedTooFew", TOPIC_TIPS, {even()}, [](auto&, auto& s) { s.vanished_species = 3; }, {}},
        LetterCase{"vanished", TOPIC_TIPS, {even(), mod(4, 2)}, [](auto&, auto& s) { s.vanished_species = 4; }, 18},
        LetterCase{"identifySmallPark", TOPIC_TIPS, {odd()}, [](auto&, auto& s) { set_figure(s, 0, 10); }, {}},
        LetterCase{"identifyEnough", TOPIC_TIPS, {odd()},
                   [](auto& w, auto& s) {
                       set_figure(s, 0, 100);
                       w.world.identifications = 33;
                   },
                   {}},
        LetterCase{"identifyCoinOdd", TOPIC_TIPS, {odd(), odd()},
                   [](auto& w, auto& s) {
                       set_figure(s, 0, 100);
                       w.world.identifications = 32;
                   },
                   {}},
        LetterCase{"identify", TOPIC_TIPS, {odd(), even(), mod(4, 3)},
                   [](auto&, auto& s) { set_figure(s, 0, 11); }, 23},
        // News after a disaster.
        LetterCase{"fire", TOPIC_NEWS, {mod(3, 1)}, [](auto& w, auto&) { w.world.last_disaster = 0; }, 61},
        LetterCase{"kudzu", TOPIC_NEWS, {odd()}, [](auto& w, auto&) { w.world.last_disaster = 1; }, 66},
        LetterCase{"dump", TOPIC_NEWS, {even()}, [](auto& w, auto&) { w.world.last_disaster = 2; }, 67},
        LetterCase{"aliens", TOPIC_NEWS, {}, [](auto& w, auto&) { w.world.last_disaster = 3; }, {}},
        // News without a disaster: two draws, then the letter's condition.
        LetterCase{"plainNews", TOPIC_NEWS, {even(), mod(23, 0)}, {}, 36},
        LetterCase{"crowdNewsQuiet", TOPIC_NEWS, {even(), mod(23, 17)}, [](auto&, auto& s) { set_figure(s, 11, 20); }, {}},
        LetterCase{"crowdNews", TOPIC_NEWS, {even(), mod(23, 17)}, [](auto&, auto& s) { set_figure(s, 11, 21); }, 53},
        LetterCase{"climateNews", TOPIC_NEWS, {even(), mod(23, 18)},
                   [](auto&, auto& s) {
                       set_figure(s, 0, 10);
                       set_figure(s, 7, 1);
                       set_figure(s, 8, 1);
                   },
                   {}},
        LetterCase{"climateNewsSent", TOPIC_NEWS, {even(), mod(23, 18)},
                   [](auto&, auto& s) {
                       set_figure(s, 0, 9);
                       set_figure(s, 7, 1);
                       set_figure(s, 8, 1);
                   },
                   54},
        LetterCase{"facilityNews", TOPIC_NEWS, {even(), mod(23, 22)},
                   [](auto&, auto& s) {
                       set_figure(s, 11, 10);
                       set_figure(s, 15, 2);
                   },
                   {}},
        LetterCase{"facilityNewsSent", TOPIC_NEWS, {even(), mod(23, 19)},
                   [](auto&, auto& s) {
                       set_figure(s, 11, 11);
                       set_figure(s, 15, 2);
                   },
                   55},
        LetterCase{"binNews", TOPIC_NEWS, {even(), mod(23, 21)}, [](auto&, auto& s) { set_figure(s, 11, 1); }, 57},
        LetterCase{"noteUnconditional", TOPIC_NEWS, {odd(), mod(34, 2)}, {}, 71},
        LetterCase{"noteAbsentType", TOPIC_NEWS, {odd(), mod(34, 0)}, {}, {}},
        LetterCase{"noteFewOfType", TOPIC_NEWS, {odd(), mod(34, 0)}, [](auto& w, auto&) { w.populate(140, 5); }, {}},
        LetterCase{"noteOfType", TOPIC_NEWS, {odd(), mod(34, 0)}, [](auto& w, auto&) { w.populate(140, 6); }, 69},
        LetterCase{"noteCrowd", TOPIC_NEWS, {odd(), mod(34, 7)},
                   [](auto& w, auto& s) {
                       set_figure(s, 11, 11);
                       w.populate(108, 10);
                       w.populate(114, 11);
                   },
                   76},
        LetterCase{"noteNoCrowd", TOPIC_NEWS, {odd(), mod(34, 7)},
                   [](auto& w, auto& s) {
                       set_figure(s, 11, 10);
                       w.populate(108, 30);
                   },
                   {}},
        LetterCase{"noteDeliveryPoint", TOPIC_NEWS, {odd(), mod(34, 6)}, [](auto&, auto& s) { set_figure(s, 12, 1); }, 75},
        LetterCase{"noteGoodClimate", TOPIC_NEWS, {odd(), mod(34, 8)},
                   [](auto&, auto& s) {
                       set_figure(s, 0, 4);
                       set_figure(s, 7, 3);
                   },
                   {}},
        LetterCase{"noteVisitorsAndType", TOPIC_NEWS, {odd(), mod(34, 11)},
                   [](auto& w, auto& s) {
                       set_figure(s, 11, 1);
                       w.populate(105, 1);
                   },
                   80},
        LetterCase{"noteLast", TOPIC_NEWS, {odd(), mod(34, 33)}, {}, 102},
        // Offers.
        LetterCase{"offer", TOPIC_OFFERS, {mod(9, 7)}, {}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailLetters, NewsResetsTheLastDisasterEvenWhenNothingIsSent) {
    for (const std::uint8_t disaster : {std::uint8_t{2}, std::uint8_t{3}}) {
        AdvisorWorld w;
        w.world.last_disaster = disaster;
        Situation situation = scoring(TOPIC_NEWS);
        send_mail(w.ctx, situation);
        EXPECT_EQ(w.world.last_disaster, NO_DISASTER);
        EXPECT_EQ(w.world.messages.size(), disaster == 2 ? 1u : 0u);
    }
}

TEST(MailLetters, SentInTopicOrderWithRisingIdsAndTheCalendarStep) {
    AdvisorWorld w;
    w.world.park.calendar.step = 300;
    w.world.next_message_id = 41;
    Situation situation;
    situation.mail_scores[TOPIC_OFFERS] = 800000;
    situation.mail_scores[TOPIC_PROMOTION] = 1000000;
    situation.topic_order = {8, 2, 0, 1, 3, 4, 5, 6, 7, 9, 10};
    w.world.park.ranger_class = RangerClass::Duck;
    w.world.rng_state = state_for({mod(9, 4)});
    send_mail(w.ctx, situation);
    EXPECT_TRUE(events_are(w.ctx.events, {mail_arrived(41), "Promoted(Owl)", mail_arrived(42)}));
    EXPECT_EQ(w.world.messages, (std::vector<Message>{{42, 300, 29, false, false}, {41, 300, 4, false, false}}));
    EXPECT_EQ(w.world.next_message_id, 43u);
}

TEST(MailLetters, InboxKeepsTheNineteenNewest) {
    AdvisorWorld w;
    for (int i = 0; i < 25; ++i) send_letter(w.ctx, static_cast<std::uint16_t>(i));
    ASSERT_EQ(w.world.messages.size(), 19u);
    EXPECT_EQ(w.world.messages.front().id, 25u);
    EXPECT_EQ(w.world.messages.back().id, 7u);
    EXPECT_EQ(w.ctx.events.size(), 25u);
}

TEST(MailLetters, NoLetterOnceTheNumbersRunOutSoTheParkStillLoads) {
    AdvisorWorld w;
    w.world.next_message_id = 4294967294u;
    send_letter(w.ctx, 3);
    send_letter(w.ctx, 4);
    EXPECT_TRUE(events_are(w.ctx.events, {mail_arrived(4294967294u)}));
    ASSERT_EQ(w.world.messages.size(), 1u);
    EXPECT_EQ(w.world.messages.front().id, 4294967294u);
    EXPECT_EQ(w.world.next_message_id, 4294967295u);
}

// ---------------------------------------------------------------- notify

TEST(EventsNotify, HintMailAtMostOncePerIntervalWhilePlacementsAreRefused) {
    AdvisorWorld w;
    Events events;
    Situation situation = scoring(TOPIC_OFFERS);
    const auto report = [&] {
        w.clear_events();
        events.notify(w.ctx, NotifyPhase::Mail, situation);
        return w.ctx.events.size();
    };
    w.world.refusal_streak = 3;
    w.world.clock_ms = 1000;
    EXPECT_EQ(report(), 1u);
    EXPECT_EQ(events.hint_mail_ms, 1000u);
    w.world.clock_ms = 120999;
    EXPECT_EQ(report(), 0u);
    w.world.clock_ms = 121000;
    EXPECT_EQ(report(), 1u);
    EXPECT_EQ(events.hint_mail_ms, 121000u);

    // The advisor switched off ends the condition: mail goes out as usual.
    w.world.advisor_on = false;
    w.world.clock_ms = 122000;
    EXPECT_EQ(report(), 1u);
    EXPECT_EQ(events.hint_mail_ms, std::nullopt);
    EXPECT_EQ(report(), 1u);
}

TEST(EventsNotify, EveryTickForgetsTheHintOnlyWhenTheConditionEnds) {
    AdvisorWorld w;
    Events events;
    Situation situation;
    events.hint_mail_ms = 500;
    w.world.refusal_streak = 3;
    events.notify(w.ctx, NotifyPhase::EveryTick, situation);
    EXPECT_EQ(events.hint_mail_ms, 500u);
    w.world.refusal_streak = 2;
    events.notify(w.ctx, NotifyPhase::EveryTick, situation);
    EXPECT_EQ(events.hint_mail_ms, std::nullopt);
}

TEST(EventsNotify, PhasesTwoAndFiveDoNothing) {
    AdvisorWorld w;
    Events events;
    Situation situation = scoring(TOPIC_OFFERS);
    const Situation before = situation;
    const std::uint32_t state = w.world.rng_state;
    events.notify(w.ctx, NotifyPhase::PeekTimer, situation);
    events.notify(w.ctx, NotifyPhase::Requested, situation);
    EXPECT_EQ(situation, before);
    EXPECT_EQ(w.world.rng_state, state);
    EXPECT_TRUE(w.ctx.events.empty());
}

// ---------------------------------------------------------------- mail actions

struct Inbox : AdvisorWorld {
    Inbox() {
        world.park.money = 1000;
        world.next_message_id = 10;
    }
    MailId letter(std::uint16_t kind) {
        send_letter(ctx, kind);
        clear_events();
        return world.messages.front().id;
    }
    bool act(MailId id, std::uint8_t action) {
        clear_events();
        return events.command(ctx, cmd::MailAction{id, MailAnswer{action}});
    }
    const Message* message(MailId id) const {
        const auto it = std::ranges::find_if(world.messages, [&](const Message& m) { return m.id == id; });
        return it == world.messages.end() ? nullptr : &*it;
    }
    Events events;
};

TEST(MailAction, AwardIsPaidOnFirstOpeningEvenWhenDeleted) {
    Inbox inbox;
    const MailId promotion = inbox.letter(26);
    EXPECT_TRUE(inbox.act(promotion, 2));
    EXPECT_TRUE(events_are(inbox.ctx.events, {money(3500)}));
    EXPECT_EQ(inbox.world.park.budget.eco_awards, 2500);
    EXPECT_EQ(inbox.message(promotion), nullptr);

    const MailId award = inbox.letter(86);
    EXPECT_TRUE(inbox.act(award, 1));
    EXPECT_TRUE(events_are(inbox.ctx.events, {money(4000)}));
    EXPECT_TRUE(inbox.message(award)->read);
    EXPECT_FALSE(inbox.message(award)->answered);
    EXPECT_TRUE(inbox.act(award, 0));
    EXPECT_TRUE(inbox.ctx.events.empty());
    EXPECT_EQ(inbox.world.park.money, 4000);
    EXPECT_EQ(inbox.world.park.budget.eco_awards, 3000);
}

TEST(MailAction, AwardSaturatesTheMoney) {
    Inbox inbox;
    inbox.world.park.money = std::numeric_limits<Money>::max() - 100;
    const MailId id = inbox.letter(32);
    inbox.act(id, 0);
    EXPECT_TRUE(events_are(inbox.ctx.events, {money(std::numeric_limits<Money>::max())}));
    inbox.world.messages.front().read = false;
    inbox.act(id, 0);
    EXPECT_TRUE(inbox.ctx.events.empty());  // nothing changed
}

TEST(MailAction, YesOnAnOfferDeliversAndPaysOnce) {
    Inbox inbox;
    inbox.object(178, {50, 50});
    const MailId offer = inbox.letter(3);  // 4 visitors, 300
    EXPECT_TRUE(inbox.act(offer, 3));
    const auto& events = inbox.ctx.events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(vale_test::event_texts(events).front(), "FacilitySound { sound: 20078, facility: ObjectType(178) }");
    EXPECT_EQ(vale_test::events_named(events, "Spawned").size(), 4u);
    EXPECT_EQ(vale_test::event_texts(events).back(), money(1300));
    EXPECT_EQ(inbox.world.park.population_of(0), 4u);
    EXPECT_EQ(inbox.world.park.budget.eco_awards, 300);
    EXPECT_TRUE(inbox.message(offer)->read);
    EXPECT_TRUE(inbox.message(offer)->answered);

    EXPECT_TRUE(inbox.act(offer, 3));
    EXPECT_TRUE(inbox.ctx.events.empty());
    EXPECT_EQ(inbox.world.park.population_of(0), 4u);
}

TEST(MailAction, OfferWithoutADeliveryPointOnlyPlaysItsSound) {
    Inbox inbox;
    const MailId offer = inbox.letter(0);
    const std::uint32_t state = inbox.world.rng_state;
    inbox.act(offer, 3);
    EXPECT_TRUE(events_are(inbox.ctx.events, {"FacilitySound { sound: 20081, facility: ObjectType(178) }"}));
    EXPECT_EQ(inbox.world.park.money, 1000);
    EXPECT_EQ(inbox.world.rng_state, state);
    EXPECT_TRUE(inbox.message(offer)->answered);
}

TEST(MailAction, GrantsSetOrTakeBackFreeItems) {
    Inbox inbox;
    inbox.world.park.free_items[48] = 3;
    inbox.world.park.free_items[95] = 7;
    inbox.act(inbox.letter(36), 3);
    EXPECT_EQ(inbox.world.park.free_items.at(48), 40);  // set, not added
    inbox.act(inbox.letter(44), 3);
    EXPECT_EQ(inbox.world.park.free_items.at(96), 40);
    inbox.act(inbox.letter(63), 3);
    EXPECT_FALSE(inbox.world.park.free_items.contains(95));
    EXPECT_TRUE(inbox.ctx.events.empty());
}

TEST(MailAction, IncomeNothingAndLettersWithoutEffect) {
    Inbox inbox;
    const MailId income = inbox.letter(72);
    inbox.act(income, 3);
    EXPECT_TRUE(events_are(inbox.ctx.events, {money(1080)}));
    EXPECT_EQ(inbox.world.park.budget.park_revenue, 80);
    EXPECT_TRUE(inbox.message(income)->answered);

    const MailId nothing = inbox.letter(42);
    inbox.act(nothing, 3);
    EXPECT_TRUE(inbox.ctx.events.empty());
    EXPECT_TRUE(inbox.message(nothing)->answered);

    const MailId plain = inbox.letter(50);
    inbox.act(plain, 3);
    EXPECT_TRUE(inbox.message(plain)->read);
    EXPECT_FALSE(inbox.message(plain)->answered);

    // A no does nothing but mark the letter read.
    const MailId declined = inbox.letter(72);
    inbox.act(declined, 4);
    EXPECT_TRUE(inbox.ctx.events.empty());
    EXPECT_TRUE(inbox.message(declined)->read);
    EXPECT_FALSE(inbox.message(declined)->answered);
}

TEST(MailAction, DeleteRemovesEveryLetterOfThatId) {
    Inbox inbox;
    inbox.world.messages = {{5, 0, 50, true, false}, {6, 0, 51, false, false}, {5, 0, 52, false, false}};
    EXPECT_TRUE(inbox.act(5, 2));
    EXPECT_EQ(inbox.world.messages, (std::vector<Message>{{6, 0, 51, false, false}}));
}

TEST(MailAction, UnknownIdsAndOtherCommands) {
    Inbox inbox;
    inbox.letter(26);
    const auto before = inbox.world.messages;
    EXPECT_TRUE(inbox.act(999, 3));
    EXPECT_FALSE(inbox.events.command(inbox.ctx, cmd::AdvisorDone{}));
    EXPECT_EQ(inbox.world.messages, before);
    EXPECT_TRUE(inbox.ctx.events.empty());
}

// ---------------------------------------------------------------- delivery

TEST(Delivery, LandsNearTheChosenPointOnFreeLandOffTheEdges) {
    auto builder = advisor_catalog_builder();
    AdvisorWorld w(builder.build());
    // Two delivery points; one stands in a corner, so its places are clamped.
    const ObjectId corner = w.object(178, {0, 0});
    w.object(178, {60, 60});
    w.object(177, {2, 2});  // a facility: never a landing place
    w.world.rng_state = state_for({mod(2, 0)});
    const Delivery delivery = deliver_item(w.ctx, 111, 30);
    EXPECT_EQ(delivery, (Delivery{DeliveryResult::Delivered, 30}));
    EXPECT_EQ(w.world.park.population_of(111), 30u);
    for (const auto& [id, creature] : w.world.park.creatures()) {
        EXPECT_GE(creature.tile.x, 1);
        EXPECT_LE(creature.tile.x, 5);
        EXPECT_GE(creature.tile.y, 1);
        EXPECT_LE(creature.tile.y, 5);
        EXPECT_FALSE(creature.tile.y == 2 && creature.tile.x == 2);
    }
    EXPECT_EQ(w.world.park.object(corner)->use, (ObjectUse{1, 0, 0}));
}

TEST(Delivery, StopsWhenNoPlaceOrNoCreatureCanBeHad) {
    {
        AdvisorWorld w;
        const ObjectId point = w.object(178, {60, 60});
        // Water all around the point.
        vale_test::ParkBuilder builder(std::move(w.world.park));
        const std::string_view row = "~~~~~~~~~~~~~";
        builder.terrain({row, row, row, row, row, row, row, row, row, row, row, row, row}, Tile{54, 54});
        w.world.park = builder.build();
        const std::uint32_t state = w.world.rng_state;
        EXPECT_EQ(deliver_item(w.ctx, 0, 3), (Delivery{DeliveryResult::Stopped, 0}));
        EXPECT_EQ(w.world.rng_state, after_draws(state, 1 + 2 * 501));
        EXPECT_EQ(w.world.park.object(point)->use, (ObjectUse{1, 0, 0}));
    }
    {
        AdvisorWorld w;
        w.object(178, {60, 60});
        // A flower cannot be delivered as a creature.
        EXPECT_EQ(deliver_item(w.ctx, 96, 3), (Delivery{DeliveryResult::Stopped, 0}));
        EXPECT_EQ(deliver_item(w.ctx, 0, 2), (Delivery{DeliveryResult::Delivered, 2}));
    }
    {
        AdvisorWorld w;
        EXPECT_EQ(deliver_item(w.ctx, 0, 2), (Delivery{DeliveryResult::NoDeliveryPoint, 0}));
    }
}

TEST(Delivery, APointThatIsACreatureDeliversAroundItsTile) {
    // A saved park may hold a creature of the delivery type; it still has a tile.
    AdvisorWorld w;
    w.creature(178, {60, 60});
    EXPECT_EQ(deliver_item(w.ctx, 0, 3), (Delivery{DeliveryResult::Delivered, 3}));
    for (const auto& [id, creature] : w.world.park.creatures()) {
        if (creature.object_type != 0) continue;
        EXPECT_LE(std::abs(creature.tile.x - 60), 5);
        EXPECT_LE(std::abs(creature.tile.y - 60), 5);
    }
}

TEST(Delivery, FirstDrawOfATryMovesTheColumnAndTheSecondTheRow) {
    AdvisorWorld w;
    w.object(178, {60, 60});
    // The point, then a % 10 = 0 (five columns east) and b % 10 = 9 (four rows north).
    w.world.rng_state = state_for({any(), mod(10, 0), mod(10, 9)});
    EXPECT_EQ(deliver_item(w.ctx, 0, 1), (Delivery{DeliveryResult::Delivered, 1}));
    const auto visitor =
        std::ranges::find_if(w.world.park.creatures(), [](const auto& c) { return c.second.object_type == 0; });
    ASSERT_NE(visitor, w.world.park.creatures().end());
    EXPECT_EQ(visitor->second.tile, (Tile{56, 65}));
}

// ---------------------------------------------------------------- the typed word

TEST(MailWord, CarriesOutEveryLetterAgainWhateverItsFlags) {
    Inbox inbox;
    EXPECT_FALSE(inbox.events.typed_word(inbox.ctx, "POST"));
    EXPECT_TRUE(inbox.events.typed_word(inbox.ctx, "POSTY"));
    EXPECT_TRUE(events_are(inbox.ctx.events, {"Cheat(\"POSTY\")"}));

    inbox.letter(72);
    inbox.letter(26);  // no effect
    inbox.letter(72);
    inbox.world.messages.back().read = true;
    inbox.world.messages.back().answered = true;
    inbox.world.park.free_items[95] = 1;
    inbox.letter(63);
    const auto before = inbox.world.messages;
    inbox.clear_events();
    EXPECT_TRUE(inbox.events.typed_word(inbox.ctx, "POSTY"));
    EXPECT_TRUE(events_are(inbox.ctx.events, {"Cheat(\"POSTY\")", money(1080), money(1160)}));
    EXPECT_FALSE(inbox.world.park.free_items.contains(95));
    EXPECT_EQ(inbox.world.messages, before);
}

TEST(MailEffects, TableOfEffects) {
    EXPECT_EQ(mail_action(4), (MailEffect{MailOffer{40, 400, 21111, 111}}));
    EXPECT_EQ(mail_action(8), (MailEffect{MailOffer{8, 200, 20083, 0}}));
    EXPECT_EQ(mail_action(39), (MailEffect{MailGrant{6, 40}}));
    EXPECT_EQ(mail_action(41), (MailEffect{MailGrant{39, 40}}));
    EXPECT_FALSE(mail_action(9).has_value());
    EXPECT_FALSE(mail_action(37).has_value());
    const std::vector<Message> inbox = {{1, 0, 50}, {2, 0, 72}, {3, 0, 38}};
    EXPECT_EQ(mail_actions(inbox), (std::vector<MailEffect>{MailIncome{80}, MailGrant{115, 40}}));
}

// ---------------------------------------------------------------- session bytes

TEST(EventsSession, RoundTripsTheHintTime) {
    for (const auto hint : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0x0102030405060708ull}}) {
        Events events;
        events.hint_mail_ms = hint;
        SaveBytes out;
        events.export_session(out);
        ASSERT_EQ(out.size(), 9u);
        EXPECT_EQ(out[0], hint ? 1 : 0);
        if (hint) {
            EXPECT_EQ(out[1], 0x08);
        }
        Events other;
        other.hint_mail_ms = 77;
        ByteCursor in(out);
        ASSERT_TRUE(other.import_session(in).has_value());
        EXPECT_TRUE(in.empty());
        EXPECT_EQ(other.hint_mail_ms, hint);
    }
}

TEST(EventsSession, RefusesABadFlagAndShortBytes) {
    Events events;
    events.hint_mail_ms = 5;
    for (const auto& [bytes, error] : std::vector<std::pair<std::vector<std::uint8_t>, std::string>>{
             {{2, 0, 0, 0, 0, 0, 0, 0, 0}, "bad flag 2"},
             {{}, "truncated"},
             {{1, 1, 2, 3, 4, 5, 6, 7}, "truncated"}}) {
        ByteCursor in(bytes);
        const auto result = events.import_session(in);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), error);
        EXPECT_EQ(events.hint_mail_ms, 5u);
    }
}

// ---------------------------------------------------------------- in a played park

TEST(MailGame, FirstReportPromotesAQualifiedSkinkAndTheLetterPays) {
    Simulation sim(advisor_catalog_builder().build(), 8);
    sim.apply(cmd::StartPark{"Ash", 0, 5});
    SimContext ctx(sim.catalog(), world_of(sim));
    // Three species of every category; the nine animal species suit the
    // climate, the plants do not: half the species are well suited.
    for (const ObjectType first : {ObjectType{1}, FIRST_SHRUB, FIRST_FLOWER}) {
        for (ObjectType type = first; type < first + 3; ++type) place_object(ctx, type, Tile{40, static_cast<std::uint8_t>(40 + type % 80)}, Attract::No);
    }
    for (const ObjectType first : {FIRST_MAMMAL, FIRST_BIRD, FIRST_REPTILE}) {
        for (ObjectType type = first; type < first + 3; ++type) spawn_creature(ctx, type, Tile{50, 50}, Attract::No);
    }
    const auto events = sim.tick();
    EXPECT_TRUE(vale_test::events_include(events, {"Promoted(Duck)", mail_arrived(1)}));
    EXPECT_EQ(sim.world().park.ranger_class, RangerClass::Duck);
    ASSERT_FALSE(sim.world().messages.empty());
    const Message& letter = world_of(sim).messages.back();
    EXPECT_TRUE(letter.kind == 26 || letter.kind == 27);
    const Money before = world_of(sim).park.money;
    EXPECT_TRUE(events_are(sim.apply(cmd::MailAction{letter.id, MailAnswer::Close}), {money(before + 2500)}));
    EXPECT_TRUE(sim.apply(cmd::MailAction{letter.id, MailAnswer::Close}).empty());
}

}  // namespace
