// The schedule of a tick and of the period step, seen through recording
// subsystems: which operation runs when, with which phase and type, in which
// order, and the lending of the situation to `notify`.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "vale_sim/catalog.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/recording_subsystem.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;
using vale_test::CallLog;
using vale_test::RecordingSubsystem;

// These numbers are the positions of the `add` calls in `small_catalog`, counted from 1, so the
// two must be changed together.
constexpr ObjectType TREE = 1;
constexpr ObjectType FLOWER = 2;
constexpr ObjectType DEER = 3;

// `populate` leaves the middle type, FLOWER, without a population, which shows how each phase
// treats a type that has none.
Catalog small_catalog() {
    vale_test::CatalogBuilder b;
    b.add(ObjectCategory::Tree, "oak");
    b.add(ObjectCategory::Flower, "poppy");
    b.add(ObjectCategory::Mammal, "deer");
    return b.build();
}

// The order in which a phase visits `types`: one draw per type, the drawn
// entry taken and the last moved into its place.
std::vector<ObjectType> drawn_order(std::uint32_t& state, std::vector<ObjectType> types) {
    std::vector<ObjectType> order;
    while (!types.empty()) {
        // `state` is a reference, so consecutive calls go on along one random stream, as the
        // phases do. With types {1, 2, 3} and an index of 0, type 1 is taken and 3 moves to the
        // front, so the next draw picks from {3, 2}.
        const std::size_t i = next_random(state) % types.size();
        order.push_back(types[i]);
        types[i] = types.back();
        types.pop_back();
    }
    return order;
}

// Base fixture: a simulation whose subsystems write their calls into a shared log. Tests reach
// into the world through `world_of` to set the state before a tick, then compare the log, the
// returned events and the world after it.
class Schedule : public ::testing::Test {
public:
    // `setup` is run on every recording subsystem the factory makes, also when a command builds a
    // new list later, so hooks and sessions set there are present in each list.
    explicit Schedule(std::function<void(RecordingSubsystem&)> setup = {})
        : log(std::make_shared<CallLog>()), sim(small_catalog(), 42, vale_test::recording_factory(log, setup)) {
        // A stopped park ticks without events, calls or clock movement, so without this line the
        // schedule tests would see an empty log.
        world_of(sim).running = true;
    }

    std::vector<GameEvent> ticks(int n) {
        std::vector<GameEvent> all;
        for (int i = 0; i < n; ++i) {
            auto events = sim.tick();
            all.insert(all.end(), events.begin(), events.end());
        }
        return all;
    }
    // A tree object and a deer: two of the three types have a population.
    void populate() {
        // The park is moved into the builder and comes back with the assignment below; in between,
        // the world's park is moved from and must not be read.
        vale_test::ParkBuilder b(std::move(world_of(sim).park));
        b.object(TREE, Tile{5, 7});
        b.creature(DEER, Tile{5, 9});
        world_of(sim).park = b.build();
    }
    void add_object(ObjectType type, Tile tile, bool dead = false) {
        vale_test::ParkBuilder b(std::move(world_of(sim).park));
        if (dead) {
            b.dead_object(type, tile);
        } else {
            b.object(type, tile);
        }
        world_of(sim).park = b.build();
    }
    // The phases of the named subsystem's notify calls, in order.
    std::vector<int> notified(std::string_view name = "mallo") const {
        std::vector<int> phases;
        // Only the one character after the bracket is read, so this holds for single-digit phases:
        // "mallo.notify(4)" gives '4' - '0' = 4.
        for (const auto& call : log->matching(fmt::format("{}.notify(", name))) phases.push_back(call[call.find('(') + 1] - '0');
        return phases;
    }
    // Looks in the list that the simulation holds at the time of the call. After a command that
    // builds new subsystems, call it again instead of keeping an earlier reference.
    RecordingSubsystem& sub(std::string_view name) { return vale_test::recording(subsystems_of(sim), name); }

    // Must stay above `sim`: members are initialised in declaration order, and the factory handed
    // to `sim` takes this pointer.
    std::shared_ptr<CallLog> log;
    Simulation sim;
};

// Runs 39 ticks, checks that no period call came, then compares the 40th call by call. The random
// state saved in between is replayed through `drawn_order` to predict the visiting order.
TEST_F(Schedule, OnlyTheFortiethTickRunsThePeriod) {
    populate();
    ticks(39);
    EXPECT_TRUE(log->containing(".visit_type").empty());
    EXPECT_TRUE(log->containing(".period_step").empty());
    EXPECT_TRUE(log->containing(".idle").empty());
    EXPECT_EQ(sim.world().tick_in_period, 39u);
    // Each tick moves the clock by 125 ms, so 39 ticks give 4875 ms.
    EXPECT_EQ(sim.world().clock_ms, 39u * 125u);
    log->clear();

    // A copy, so the replay and the tick start from the same value and advance separately; both
    // must end equal.
    std::uint32_t state = world_of(sim).rng_state;
    const auto events = sim.tick();
    const auto phase0 = drawn_order(state, {TREE, FLOWER, DEER});
    // A single candidate still costs a draw, and leaving it out would shift the orders of phases 3
    // and 6. Phase 2 takes no part: the step before this tick is 17, which is not a multiple of 4.
    const auto phase1 = drawn_order(state, {TREE});
    const auto phase3 = drawn_order(state, {TREE, FLOWER, DEER});
    const auto phase6 = drawn_order(state, {TREE, FLOWER, DEER});
    // The calls made on every tick come first, by ascending type and without a draw. FLOWER is
    // missing because it has no population.
    std::vector<std::string> expected = {"visitors.tick_type(1)", "visitors.tick_type(3)", "visitors.tick"};
    for (const ObjectType t : phase0) {
        // FLOWER uses up a draw in the list but gets no visit, so it is skipped only here and not
        // in `drawn_order`.
        if (t != FLOWER) expected.push_back(fmt::format("visitors.visit_type(0, {})", t));
    }
    expected.push_back(fmt::format("visitors.visit_type(1, {})", phase1[0]));
    for (const ObjectType t : phase3) {
        if (t != FLOWER) expected.push_back(fmt::format("visitors.visit_type(3, {})", t));
    }
    expected.push_back("visitors.period_step(4)");
    expected.push_back("visitors.period_step(5)");
    // Phase 6 visits every type, also one without a population.
    for (const ObjectType t : phase6) expected.push_back(fmt::format("visitors.visit_type(6, {})", t));
    expected.push_back("visitors.idle");
    // Phase 4 alone: the report ran on the first tick and is next due at 120125 ms, while the
    // clock now stands at 5000 ms.
    expected.push_back("visitors.notify(4)");
    EXPECT_EQ(log->matching("visitors."), expected);
    // The replay made 3 + 1 + 3 + 3 = 10 draws, so the per-tick calls, `period_step` and `idle`
    // must not touch the generator.
    EXPECT_EQ(sim.world().rng_state, state) << "one draw per type and phase, nothing else";
    EXPECT_EQ(sim.world().tick_in_period, 0u);
    EXPECT_EQ(sim.world().park.calendar.step, 18u);
    EXPECT_TRUE(vale_test::events_include(events, {"DateChanged(Calendar { step: 18 })"}));
    EXPECT_EQ(sim.world().history_samples, 1u);
    EXPECT_EQ(sim.world().history_value(sim.catalog(), TREE), 1u);
    EXPECT_EQ(sim.world().history_value(sim.catalog(), FLOWER), 0u);
}

TEST_F(Schedule, EveryPhaseCallsTheSubsystemsInListOrder) {
    populate();
    ticks(40);
    const auto visits = log->containing(".visit_type(1, 1)");
    EXPECT_EQ(visits, (std::vector<std::string>{"visitors.visit_type(1, 1)", "plants.visit_type(1, 1)",
                                                "animals.visit_type(1, 1)", "hazards.visit_type(1, 1)",
                                                "events.visit_type(1, 1)", "mallo.visit_type(1, 1)"}));
    // Six subsystems get the call on each of the 40 ticks, the period tick included, which makes
    // 240.
    EXPECT_EQ(log->containing(".tick_type(3)").size(), 6u * 40u);
    EXPECT_TRUE(log->containing(".tick_type(2)").empty());
}

TEST_F(Schedule, MonthlyPhaseRunsInTheFirstPeriodOfAMonth) {
    populate();
    // These are the steps before the tick raises them: 16, 20 and 0 are multiples of 4 and must
    // show phase 2, the others must not.
    for (const std::uint32_t step : {16u, 17u, 18u, 19u, 20u, 0u}) {
        log->clear();
        world_of(sim).park.calendar.step = step;
        // Makes the next tick the last of its period, which spares the 39 ticks before it.
        world_of(sim).tick_in_period = 39;
        sim.tick();
        EXPECT_EQ(log->containing(".visit_type(2,").empty(), step % 4 != 0) << step;
    }
}

TEST_F(Schedule, YearEndFollowsTheDateOfTheLastPeriod) {
    // The period raises the step from 47 to 48, which is twelve months of four steps and closes
    // the year. The tax of 5000 is the only budget entry that is not 0, and `MoneyChanged` carries
    // the same amount.
    world_of(sim).park.calendar.step = 47;
    world_of(sim).tick_in_period = 39;
    const auto events = sim.tick();
    EXPECT_TRUE(vale_test::events_include(
        events, {"DateChanged(Calendar { step: 48 })",
                 "YearEnd(Budget { balance_last_year: Money(0), tax_revenue: Money(5000), park_revenue: Money(0), "
                 "eco_awards: Money(0), plants: Money(0), animals: Money(0), people_stuff: Money(0) })",
                 "MoneyChanged(Money(5000))"}));
}

TEST_F(Schedule, ArrivalComesBetweenTheTwoPeriodSteps) {
    // Without `populate` the park holds no objects yet, so the arriving deer gets id 1.
    world_of(sim).arrivals = {DEER};
    world_of(sim).tick_in_period = 39;
    const auto events = sim.tick();
    const auto calls = log->matching("visitors.");
    // Gives the position of a call in the visitors' log; a call that is not there gives
    // `calls.size()`, one past the last position.
    const auto at = [&](const std::string& call) { return std::ranges::find(calls, call) - calls.begin(); };
    EXPECT_LT(at("visitors.period_step(4)"), at("visitors.offer_arrival(3)"));
    EXPECT_LT(at("visitors.offer_arrival(3)"), at("visitors.period_step(5)"));
    EXPECT_TRUE(vale_test::events_include(events, {"Spawned { id: ObjectId(1), object_type: ObjectType(3) }",
                                                   "DateChanged(Calendar { step: 18 })"}));
    EXPECT_TRUE(sim.world().arrivals.empty());
}

struct HazardCase {
    const char* name;
    // May be empty, as in the "Nothing" row, so it has to be tested before it is called.
    std::function<void(Schedule&)> setup;
    bool idle;
};

// Joins the fixture with the parameter, so that a row's `setup` can use `add_object` and `sim` of
// the running test.
class HazardTest : public Schedule, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(HazardTest, IdleOnlyWhileNoHazardObjectExists) {
    if (GetParam().setup) GetParam().setup(*this);
    ticks(80);
    // 80 ticks are two periods, and six subsystems idle once in each: 12 calls. A hazard
    // suppresses the call for all six, not just for the hazards subsystem.
    EXPECT_EQ(log->containing(".idle").size(), GetParam().idle ? 12u : 0u);
    if (GetParam().idle) {
        EXPECT_EQ(log->containing(".idle").front(), "visitors.idle");
    }
}

// One row for each kind of answer. Types 189, 190, 192, 194 and 196 stop the idle call, 194 even
// as a dead object, while 193, next to them, does not. With `disasters_off` set there is no idle
// call either, although the park is empty. The last argument turns the row's name into the test's
// name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, HazardTest,
    ::testing::Values(HazardCase{"Nothing", {}, true},
                      HazardCase{"Fire", [](Schedule& s) { s.add_object(190, Tile{5, 7}); }, false},
                      HazardCase{"LastFireType", [](Schedule& s) { s.add_object(192, Tile{5, 7}); }, false},
                      HazardCase{"DeadKudzu", [](Schedule& s) { s.add_object(194, Tile{5, 7}, true); }, false},
                      HazardCase{"Dump", [](Schedule& s) { s.add_object(189, Tile{5, 7}); }, false},
                      HazardCase{"Aliens", [](Schedule& s) { s.add_object(196, Tile{5, 7}); }, false},
                      HazardCase{"BurntGround", [](Schedule& s) { s.add_object(193, Tile{5, 7}); }, true},
                      HazardCase{"DisastersOff", [](Schedule& s) { world_of(s.sim).disasters_off = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Schedule, AStoppedOrPausedParkDoesNotTick) {
    for (const bool paused : {false, true}) {
        // The first round stops the park, the second runs it paused, so each flag is seen to be
        // enough by itself.
        world_of(sim).running = paused;  // not running, or running but paused
        world_of(sim).park.paused = paused;
        // A full copy taken after the flags are set, so the comparisons below show what the 40
        // calls changed and not what the setup did.
        const World before = world_of(sim);
        EXPECT_TRUE(ticks(40).empty());
        EXPECT_EQ(sim.world().clock_ms, before.clock_ms);
        EXPECT_EQ(sim.world().tick_in_period, before.tick_in_period);
        EXPECT_EQ(sim.world().situation, before.situation);
        EXPECT_TRUE(log->calls.empty());
    }
}

TEST_F(Schedule, ReportRunsEveryTwoMinutesOfPlay) {
    ticks(1);
    // The first report is due at once, so the first tick runs phases 0 to 3 as well; phase 4
    // belongs to every tick.
    EXPECT_EQ(notified(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log->containing(".notify(0)"),
              (std::vector<std::string>{"visitors.notify(0)", "plants.notify(0)", "animals.notify(0)", "hazards.notify(0)",
                                        "events.notify(0)", "mallo.notify(0)"}));
    EXPECT_EQ(sim.world().situation.reports, 1u);
    // The due time counts from the clock after the tick, 125 ms, and not from 0.
    EXPECT_EQ(sim.world().situation.next_report_ms, 125u + 120000u);
    EXPECT_FALSE(sim.world().situation.ticked);
    log->clear();
    ticks(1);
    EXPECT_EQ(notified(), (std::vector<int>{4}));
    log->clear();
    // The clock goes from 250 to 120250 ms and the next tick makes it 120375, past the due time of
    // 120125.
    sim.apply(cmd::AddClock{120000});
    ticks(1);
    EXPECT_EQ(notified(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sim.world().situation.reports, 2u);
}

TEST_F(Schedule, MailWaitsWhileAPeekIsUnderWay) {
    // Only phase 3 is held back by this state; the rest of the report runs as usual.
    world_of(sim).situation.peek_state = 1;
    ticks(1);
    EXPECT_EQ(notified(), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(Schedule, RefusalStreakBringsTheReportForwardWhileTheAdvisorIsOn) {
    // Uses up the report that is due on the first tick, so the ones counted below can come only
    // from the streak.
    ticks(1);
    world_of(sim).refusal_streak = 3;
    log->clear();
    // The tick does not reset the streak: at 3 the report runs again on each of the three ticks,
    // though its time has not come.
    ticks(3);
    EXPECT_EQ(notified(), (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    // One below the limit, so only the phase of every tick is left.
    world_of(sim).refusal_streak = 2;
    log->clear();
    ticks(1);
    EXPECT_EQ(notified(), (std::vector<int>{4}));
    // The streak is back at its limit, so the missing report is due to the advisor being off.
    world_of(sim).refusal_streak = 3;
    world_of(sim).advisor_on = false;
    log->clear();
    ticks(1);
    EXPECT_EQ(notified(), (std::vector<int>{4}));
}

TEST_F(Schedule, FireOrASilencedAdvisorEndsThePeekEveryTick) {
    struct Row {
        const char* name;
        std::function<void()> setup;
        std::uint32_t after;
    };
    // The rows share one simulation and run in this order, so each starts from what the one before
    // left behind.
    const std::vector<Row> rows = {
        {"quiet", [] {}, 2},
        {"advisor off", [&] { world_of(sim).advisor_on = false; }, 0},
        {"fire",
         [&] {
             // Undoes the row before, so that the fire alone must end the peek.
             world_of(sim).advisor_on = true;
             add_object(191, Tile{5, 7});
         },
         0},
    };
    for (const auto& row : rows) {
        // Set again for each row, since the row before may have ended the peek.
        world_of(sim).situation.peek_state = 2;
        row.setup();
        ticks(1);
        EXPECT_EQ(sim.world().situation.peek_state, row.after) << row.name;
    }
}

class LendingSchedule : public Schedule {
public:
    // The setup runs inside the base constructor, before the members below are initialised. It may
    // therefore only store the inner lambdas, which touch these members later, during a tick.
    LendingSchedule()
        : Schedule([this](RecordingSubsystem& s) {
              if (s.name() == "events") {
                  s.on_notify = [this](SimContext& ctx, NotifyPhase phase, Situation& lent) {
                      // Phases 0 to 4 all arrive on the first tick; without this check later calls
                      // would overwrite what was recorded.
                      if (phase != NotifyPhase::Scores) return;
                      world_field_during_notify = ctx.world.situation;
                      lent_reports = lent.reports;
                      // Two writes to tell apart: this one goes into the lent situation and must
                      // last, the next into the world's field and must vanish when the lent one is
                      // put back.
                      lent.figures[0] = 7;
                      ctx.world.situation.figures[1] = 9;
                  };
              }
              if (s.name() == "mallo") {
                  s.on_notify = [this](SimContext&, NotifyPhase phase, Situation& lent) {
                      // "mallo" follows "events" in the list, so it must already see the 7 written
                      // in the same phase.
                      if (phase == NotifyPhase::Scores) seen_by_next = lent.figures[0];
                  };
              }
          }) {}

    // Optional, so a hook that never ran differs from one that saw a default situation.
    std::optional<Situation> world_field_during_notify;
    std::uint32_t lent_reports = 0;
    std::uint32_t seen_by_next = 0;
};

TEST_F(LendingSchedule, NotifyGetsTheSituationAndTheWorldsFieldHoldsTheDefault) {
    // A value other than the default, set before the tick, proves that the situation returns whole
    // and is not rebuilt.
    world_of(sim).situation.peek_interval = 5;
    ticks(1);
    ASSERT_TRUE(world_field_during_notify.has_value());
    EXPECT_EQ(*world_field_during_notify, Situation{});
    // The count is raised before the subsystems are notified, so the first report already reads 1.
    EXPECT_EQ(lent_reports, 1u);
    EXPECT_EQ(seen_by_next, 7u);
    EXPECT_EQ(sim.world().situation.figures[0], 7u);
    EXPECT_EQ(sim.world().situation.figures[1], 0u) << "a write into the world's own field is lost";
    EXPECT_EQ(sim.world().situation.peek_interval, 5u);
}

TEST_F(Schedule, RequestedReportRunsAfterTheCommand) {
    struct Row {
        bool requested;
        bool ticked;
        std::vector<int> phases;
    };
    // A request always brings phases 1 and 5, and phase 0 only if `ticked` was set. Running the
    // report clears both flags; without a request `ticked` stays as it was.
    for (const Row& row : {Row{true, true, {0, 1, 5}}, Row{true, false, {1, 5}}, Row{false, true, {}}}) {
        log->clear();
        world_of(sim).situation.report_requested = row.requested;
        world_of(sim).situation.ticked = row.ticked;
        EXPECT_TRUE(sim.apply(cmd::SetMapCategories{3}).empty());
        EXPECT_EQ(notified(), row.phases);
        EXPECT_FALSE(sim.world().situation.report_requested);
        EXPECT_EQ(sim.world().situation.ticked, row.ticked && !row.requested);
    }
}

class SessionSchedule : public Schedule {
public:
    // `more` is captured by value because the setup is kept for later lists, long after this
    // parameter is gone. It runs last and so can change the sessions set before it.
    explicit SessionSchedule(std::function<void(RecordingSubsystem&)> more = {})
        : Schedule([more](RecordingSubsystem& s) {
              if (s.name() == "hazards") s.session = {1, 2, 3};
              if (s.name() == "mallo") s.session = {9};
              // Calling an empty `std::function` would throw.
              if (more) more(s);
          }) {}
};

TEST_F(SessionSchedule, NewMapCarriesTheSessionsIntoFreshSubsystems) {
    EXPECT_EQ(log->lists_made, 1);
    sim.apply(cmd::GenerateMap{});
    EXPECT_EQ(log->lists_made, 2);
    EXPECT_EQ(sub("hazards").imported, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(sub("mallo").imported, (std::vector<std::uint8_t>{9}));
    // An empty session is imported too: the value is an empty vector, not a missing one.
    EXPECT_EQ(sub("visitors").imported, std::vector<std::uint8_t>{});
    // A new map resets nobody.
    EXPECT_TRUE(log->containing(".reset").empty());
}

TEST_F(SessionSchedule, NewParkResetsEverySubsystemAfterCarryingTheSessions) {
    const auto events = sim.apply(cmd::StartPark{"Ann", 0, 5});
    EXPECT_EQ(log->lists_made, 2);
    EXPECT_EQ(sub("hazards").imported, (std::vector<std::uint8_t>{1, 2, 3}));
    // Each name appears once although two lists were made, so only one of them is reset.
    EXPECT_EQ(log->containing(".reset"), (std::vector<std::string>{"visitors.reset", "plants.reset", "animals.reset",
                                                                   "hazards.reset", "events.reset", "mallo.reset"}));
    EXPECT_TRUE(vale_test::events_are(events, {"ParkStarted"}));
}

class UnreadSessionSchedule : public SessionSchedule {
public:
    UnreadSessionSchedule()
        : SessionSchedule([](RecordingSubsystem& s) {
              // The session of hazards has three bytes, so one is left over after the import.
              if (s.name() == "hazards") s.import_reads = 2;
          }) {}
};

TEST_F(UnreadSessionSchedule, SessionLeftUnreadGivesFreshSubsystems) {
    sim.apply(cmd::GenerateMap{});
    // The first list, the one whose import failed, and a third that replaces it.
    EXPECT_EQ(log->lists_made, 3);
    // Holds for all six names: sessions that were read before the failure are dropped with the
    // second list, so no half-imported state remains.
    for (const auto name : vale_test::SUBSYSTEM_NAMES) EXPECT_FALSE(sub(name).imported.has_value()) << name;
}

class FailedSessionSchedule : public SessionSchedule {
public:
    FailedSessionSchedule()
        : SessionSchedule([](RecordingSubsystem& s) {
              if (s.name() == "mallo") s.import_error = "broken";
          }) {}
};

TEST_F(FailedSessionSchedule, FailedImportGivesFreshSubsystems) {
    sim.apply(cmd::StartPark{"Ann", 1, 5});
    EXPECT_EQ(log->lists_made, 3);
    // "hazards" itself had no error, yet it loses its session because "mallo" failed.
    EXPECT_FALSE(sub("hazards").imported.has_value());
    EXPECT_TRUE(sim.world().running);
}

TEST(Sessions, ImportTakesTheFirstEntryOfEachNameAndTellsWhatWasLeft) {
    auto log = std::make_shared<CallLog>();
    auto list = vale_test::recording_factory(log)();
    // "ghost" matches no subsystem and is passed over without an error; the second "mallo" must
    // not replace the first.
    const Sessions sessions = {{"mallo", {1}}, {"ghost", {2}}, {"mallo", {3}}};
    EXPECT_TRUE(import_sessions(list, sessions).has_value());
    EXPECT_EQ(vale_test::recording(list, "mallo").imported, std::vector<std::uint8_t>{1});
    // No entry means no import call at all, unlike an entry with empty bytes.
    EXPECT_FALSE(vale_test::recording(list, "plants").imported.has_value());

    auto stubborn = vale_test::recording_factory(log, [](RecordingSubsystem& s) { s.import_reads = 0; })();
    // Nothing is read by any subsystem here. That is fine for the empty session of events, but
    // animals leaves two bytes and is the one named in the error.
    const auto result = import_sessions(stubborn, {{"events", {}}, {"animals", {4, 5}}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "session of animals not read");

    auto failing = vale_test::recording_factory(log, [](RecordingSubsystem& s) {
        if (s.name() == "plants") s.import_error = "plants say no";
    })();
    // The subsystem's own error comes back unchanged.
    EXPECT_EQ(import_sessions(failing, {{"plants", {}}}).error(), "plants say no");
}

TEST(Sessions, ExportNamesEverySubsystemInListOrder) {
    auto log = std::make_shared<CallLog>();
    auto list = vale_test::recording_factory(log, [](RecordingSubsystem& s) {
        if (s.name() == "events") s.session = {7, 8};
    })();
    const Sessions sessions = export_sessions(list);
    ASSERT_EQ(sessions.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sessions[i].name, vale_test::SUBSYSTEM_NAMES[i]);
    EXPECT_EQ(sessions[4].bytes, (std::vector<std::uint8_t>{7, 8}));
    // A subsystem without session bytes still gets its entry, so positions match the list.
    EXPECT_TRUE(sessions[0].bytes.empty());
}

}  // namespace
