/*
 * Checks the state a new world starts in, the repeatability of its random draws, and the contract
 * between the world and its subsystems. Stub subsystems stand in where a test needs to see the
 * interface alone: one overrides nothing optional, the other logs what it is handed and then
 * writes to it. Each test builds its own world and passes it by way of a SimContext, so what a
 * step does to the context's world shows up in the test's local one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "subsystems.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"

namespace {

using namespace vale_sim;

TEST(World, NewWorldHasTheSeedAndSessionDefaults) {
    World world = World::new_(7);
    EXPECT_EQ(world.rng_state, 7u);
    EXPECT_EQ(world.seed, 7u);
    EXPECT_EQ(world.next_message_id, 1u);
    EXPECT_TRUE(world.advisor_on);
    EXPECT_EQ(world.last_disaster, 255);
    EXPECT_FALSE(world.running);
    EXPECT_FALSE(world.viewport.has_value());
    EXPECT_FALSE(world.last_refused_type.has_value());
    EXPECT_FALSE(world.refusal_terrain.has_value());
    for (const auto& slot : world.graph_slots) EXPECT_FALSE(slot.has_value());
    for (const auto score : world.situation.advice_scores) EXPECT_EQ(score, 1);
    // The topic order starts as the identity: slot i holds topic i.
    for (std::size_t i = 0; i < world.situation.topic_order.size(); ++i) EXPECT_EQ(world.situation.topic_order[i], i);
    EXPECT_EQ(world.situation.peek_interval, 3u);
    EXPECT_EQ(world.park.calendar.step, 17u);

    // A draw advances the state first and returns bits 16 to 30 of the new one. From 7 the state
    // becomes 3429651764, whose upper half is 52332; dropping its top bit leaves 19564.
    EXPECT_EQ(world.next_random(), 19564);
    // The unsigned arithmetic wraps modulo 2^32, which is part of the generator: 7724619060
    // becomes 3429651764.
    EXPECT_EQ(world.rng_state, static_cast<std::uint32_t>(7u * 1103515245u + 12345u));
}

TEST(World, SameSeedDrawsTheSameSequence) {
    World a = World::new_(2024);
    World b = World::new_(2024);
    World c = World::new_(2025);
    std::vector<std::uint16_t> da, db, dc;
    for (int i = 0; i < 20; ++i) {
        da.push_back(a.next_random());
        db.push_back(b.next_random());
        dc.push_back(c.next_random());
    }
    EXPECT_EQ(da, db);
    // One differing draw among the twenty is enough here.
    EXPECT_NE(da, dc);
}

// Provides only what every subsystem must: the rest is the interface's defaults.
class Bare : public Subsystem {
public:
    std::string fmt() const override { return "Bare"; }
    std::string_view name() const override { return "bare"; }
    std::unique_ptr<Subsystem> clone_box() const override { return std::make_unique<Bare>(*this); }
};

TEST(Subsystem, DefaultsDoNothingDeclineAndSucceedWithoutReading) {
    const Catalog catalog;
    World world = World::new_(3);
    // Copied before the context can touch the world, so the later comparisons have an independent
    // baseline.
    const World before = world;
    SimContext ctx(catalog, world);
    Bare bare;
    Situation situation;
    // A value set on a separate record lets a write to the argument be told apart from one to the
    // world's own situation.
    situation.reports = 4;

    bare.visit_type(ctx, VisitPhase::Sample, 12);
    bare.period_step(ctx, PeriodPhase::BeforeArrival);
    bare.tick_type(ctx, 12);
    bare.tick(ctx);
    bare.idle(ctx);
    bare.notify(ctx, NotifyPhase::PeekTimer, situation);
    bare.reset(ctx);
    EXPECT_FALSE(bare.offer_arrival(ctx, 12));
    EXPECT_FALSE(bare.command(ctx, cmd::TriggerDisaster{DisasterKind::Kudzu}));
    EXPECT_FALSE(bare.typed_word(ctx, "ANYTHING"));
    EXPECT_TRUE(ctx.events.empty());
    EXPECT_EQ(world.rng_state, before.rng_state);
    EXPECT_EQ(world.situation, before.situation);
    EXPECT_EQ(situation.reports, 4u);

    // Starting with one byte reveals both an append and a clear by the save calls.
    std::vector<std::uint8_t> out = {9};
    bare.save_park(out);
    bare.export_session(out);
    EXPECT_EQ(out, std::vector<std::uint8_t>{9});

    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    ByteCursor in(bytes);
    EXPECT_TRUE(bare.load_park(in).has_value());
    EXPECT_TRUE(bare.import_session(in).has_value());
    EXPECT_EQ(in.size(), 3u);
}

TEST(Subsystem, FactoryBuildsTheSixInTheirFixedOrder) {
    const std::vector<std::string> expected = {"visitors", "plants", "animals", "hazards", "events", "mallo"};
    for (const auto& list : {build_subsystems(), default_subsystem_factory()()}) {
        // Asserted rather than expected, because the loop below indexes both lists by the same i.
        ASSERT_EQ(list.size(), expected.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->name(), expected[i]);
            const auto copy = list[i]->clone_box();
            EXPECT_EQ(copy->name(), expected[i]);
            EXPECT_NE(copy.get(), list[i].get());
        }
    }
}

// Records the phase and what it saw, then writes into both the lent record and
// the world's own field.
class Reporter : public Subsystem {
public:
    // The log is borrowed and must outlive the reporter; clones copy the pointer and so write to
    // the same log.
    Reporter(std::string key, std::vector<std::string>* log) : key_(std::move(key)), log_(log) {}
    std::string fmt() const override { return key_; }
    std::string_view name() const override { return key_; }
    std::unique_ptr<Subsystem> clone_box() const override { return std::make_unique<Reporter>(*this); }
    void notify(SimContext& ctx, NotifyPhase phase, Situation& situation) override {
        log_->push_back(key_ + " phase " + std::to_string(std::to_underlying(phase)) + " reports " +
                        std::to_string(situation.reports) + " world reports " +
                        std::to_string(ctx.world.situation.reports));
        situation.reports += 1;
        ctx.world.situation.reports = 1000;
        ctx.world.situation.peek_state = 3;
    }

private:
    std::string key_;
    std::vector<std::string>* log_;
};

TEST(Subsystem, LentSituationKeepsArgumentWritesAndLosesWorldWrites) {
    const Catalog catalog;
    World world = World::new_(1);
    world.situation.reports = 10;
    world.situation.ticked = true;
    SimContext ctx(catalog, world);
    std::vector<std::string> log;
    SubsystemList list;
    list.push_back(std::make_unique<Reporter>("first", &log));
    list.push_back(std::make_unique<Reporter>("second", &log));

    lend_situation(ctx, list, NotifyPhase::PeekTimer);

    // The second sees the first's write to the lent record; the world's field
    // is a default record during the calls, and the writes to it are lost.
    EXPECT_EQ(log, (std::vector<std::string>{"first phase 2 reports 10 world reports 0",
                                             "second phase 2 reports 11 world reports 1000"}));
    // The lent record goes 10, 11, 12 and is then put back over the 1000 left in the world's
    // field.
    EXPECT_EQ(world.situation.reports, 12u);
    EXPECT_EQ(world.situation.peek_state, 0u);
    EXPECT_TRUE(world.situation.ticked);
}

}  // namespace
