// What `Simulation::apply` does with each command: the core's own handling,
// the commands it hands to the subsystems, and the payloads it refuses.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "terrain.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/recording_subsystem.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;
using vale_test::CallLog;
using vale_test::events_are;
using vale_test::RecordingSubsystem;

// These ids follow the order of add() in small_catalog() and must change with it.
constexpr ObjectType TREE = 1;
constexpr ObjectType DEER = 2;

Catalog small_catalog() {
    vale_test::CatalogBuilder b;
    b.add(ObjectCategory::Tree, "oak").price(100);
    b.add(ObjectCategory::Mammal, "deer");
    return b.build();
}

class Dispatch : public ::testing::Test {
public:
    explicit Dispatch(std::function<void(RecordingSubsystem&)> setup = {})
        : log(std::make_shared<CallLog>()), sim(small_catalog(), 77, vale_test::recording_factory(log, setup)) {}

    std::vector<GameEvent> apply(Command command) { return sim.apply(std::move(command)); }
    // Sets the park running directly instead of sending StartPark, so nothing is drawn and the
    // money is a known 1000.
    void start() {
        world_of(sim).running = true;
        world_of(sim).park.money = 1000;
    }

    // Must stay declared before sim: members are initialised in this order, and the factory given
    // to sim already uses the log.
    std::shared_ptr<CallLog> log;
    Simulation sim;
};

// Starting money falls by 5000 with each step of difficulty. Climate 5 gives 103 degrees and
// leaves the vegetation as it was; climate 7 gives 90, just under the winter limit of 91, and so
// tells one change.
TEST_F(Dispatch, StartParkSetsUpMoneyNameAndSeasonOnTheCurrentTerrain) {
    struct Row {
        std::uint8_t difficulty;
        std::uint8_t climate;
        Money money;
        std::vector<std::string> events;
    };
    const std::vector<Row> rows = {
        {0, 5, 15000, {"ParkStarted"}},
        {1, 5, 10000, {"ParkStarted"}},
        {2, 5, 5000, {"ParkStarted"}},
        {0, 7, 15000, {"ParkStarted", "VegetationChanged(Winter)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << int{row.difficulty} << "/" << int{row.climate});
        // A new simulation for every row brings the generator back to seed 77, so no row depends
        // on the one before.
        sim = Simulation(small_catalog(), 77, vale_test::recording_factory(log));
        world_of(sim).park = vale_test::ParkBuilder().terrain({"~#"}, Tile{5, 7}).build();
        const auto tiles = world_of(sim).park.tiles;
        // On a map of land the first try of the entrance finds land on all sides.
        std::uint32_t state = world_of(sim).rng_state;
        // The draws are repeated here on a copy of the state, x before y as in the game. x lies in
        // 0 to 103 and y in 12 to 115; comparing the state later proves that there were exactly
        // two draws.
        const std::uint32_t x = next_random(state) % 104;
        const std::uint32_t y = next_random(state) % 104 + 12;

        EXPECT_TRUE(events_are(apply(cmd::StartPark{"Ann", row.difficulty, row.climate}), row.events));
        const Park& park = world_of(sim).park;
        EXPECT_TRUE(sim.world().running);
        EXPECT_EQ(park.money, row.money);
        // The starting money is entered in the budget's third field, and the opening balance stays
        // 0.
        EXPECT_EQ(park.budget, (Budget{0, 0, row.money, 0, 0, 0, 0}));
        EXPECT_EQ(park.ranger_name, "Ann");
        EXPECT_EQ(park.difficulty, row.difficulty);
        EXPECT_EQ(park.climate, row.climate);
        EXPECT_EQ(park.tiles, tiles);
        EXPECT_EQ(park.entrance, (Entrance{x, y}));
        EXPECT_EQ(sim.world().rng_state, state);
        EXPECT_EQ(park.temperature, row.climate == 5 ? 103u : 90u);
    }
}

TEST_F(Dispatch, NewMapIsDrawnFromTheGeneratorAndDoesNotRun) {
    start();
    // Generating from a copy of the state gives the expected terrain and the expected end state,
    // so the command may draw nothing beyond that.
    std::uint32_t state = world_of(sim).rng_state;
    const auto terrain = generate_terrain(state);
    EXPECT_TRUE(events_are(apply(cmd::GenerateMap{}), {"MapGenerated"}));
    EXPECT_EQ(sim.world().park.tiles, terrain);
    EXPECT_EQ(sim.world().rng_state, state);
    EXPECT_FALSE(sim.world().running);
    // A map without a started park does not tick, so the clock is still 0 and reads 125 ms after
    // the first real tick below.
    EXPECT_TRUE(sim.tick().empty());
    EXPECT_TRUE(events_are(apply(cmd::StartPark{"Bo", 0, 5}), {"ParkStarted"}));
    EXPECT_EQ(sim.world().park.tiles, terrain);
    sim.tick();
    EXPECT_EQ(sim.world().clock_ms, 125u);
}

TEST_F(Dispatch, StartParkKeepsANameThatIsNotUtf8AsText) {
    // A saved park must hold its name as UTF-8 to load back.
    EXPECT_TRUE(events_are(apply(cmd::StartPark{"Ann\xFA\xC3", 0, 5}), {"ParkStarted"}));
    EXPECT_EQ(sim.world().park.ranger_name, "Ann\uFFFD\uFFFD");
    EXPECT_TRUE(events_are(apply(cmd::StartPark{"Zo\u00EB", 0, 5}), {"ParkStarted"}));
    EXPECT_EQ(sim.world().park.ranger_name, "Zo\u00EB");
}

// What belongs to the session survives: clock, identification count, advisor switch, last
// disaster, report count, seed and free items. What belongs to the park is cleared, and both time
// marks move to the current clock.
TEST_F(Dispatch, NewParkKeepsTheSessionAndTheFreeItemsAndForgetsThePark) {
    start();
    World& w = world_of(sim);
    w.clock_ms = 5000;
    w.clock_mark = 10;
    w.identifications = 4;
    w.advisor_on = false;
    w.special_unlock = true;
    w.disasters_off = true;
    w.last_disaster = 2;
    w.situation.reports = 6;
    w.arrivals = {DEER};
    w.refusal_streak = 2;
    w.identified = {TREE};
    w.tick_in_period = 12;
    w.object_vitals[3] = {1, 1};
    w.park.free_items[TREE] = 2;
    w.park.money = 77;
    // Both commands must leave the same state. StartPark runs on the map the first one made, and
    // only after it is the money 15000.
    for (const Command& command : {Command{cmd::GenerateMap{}}, Command{cmd::StartPark{"Cy", 0, 5}}}) {
        apply(command);
        EXPECT_EQ(w.clock_ms, 5000u);
        EXPECT_EQ(w.park_started_ms, 5000u);
        EXPECT_EQ(w.clock_mark, 5000u);
        EXPECT_EQ(w.identifications, 4u);
        EXPECT_FALSE(w.advisor_on);
        EXPECT_FALSE(w.special_unlock);
        EXPECT_FALSE(w.disasters_off);
        EXPECT_EQ(w.last_disaster, 2);
        EXPECT_EQ(w.situation.reports, 6u);
        EXPECT_TRUE(w.situation.ticked);
        EXPECT_TRUE(w.arrivals.empty());
        EXPECT_EQ(w.refusal_streak, 0u);
        EXPECT_TRUE(w.identified.empty());
        EXPECT_EQ(w.tick_in_period, 0u);
        EXPECT_TRUE(w.object_vitals.empty());
        EXPECT_EQ(w.seed, 77u);
        EXPECT_EQ(w.park.free_items, (std::map<ObjectType, std::uint16_t>{{TREE, 2}}));
    }
    EXPECT_EQ(w.park.money, 15000);
}

TEST_F(Dispatch, CoreTypedWordsInAnyCase) {
    start();
    // The word sets the money to 100000 and does not add to it, so saying it again tells the cheat
    // but no change of money.
    EXPECT_TRUE(events_are(apply(cmd::TypedWord{"quintaro"}), {"Cheat(\"QUINTARO\")", "MoneyChanged(Money(100000))"}));
    EXPECT_TRUE(events_are(apply(cmd::TypedWord{"QuintarO"}), {"Cheat(\"QUINTARO\")"}));
    EXPECT_EQ(sim.world().park.money, 100000);
    EXPECT_TRUE(events_are(apply(cmd::TypedWord{"DingoDingo"}), {"Cheat(\"DINGODINGO\")"}));
    EXPECT_TRUE(sim.world().special_unlock);
    EXPECT_TRUE(events_are(apply(cmd::TypedWord{"cloverdock"}), {"Cheat(\"CLOVERDOCK\")"}));
    EXPECT_TRUE(sim.world().park.alt_colours);
    // This word is a switch: the second use turns the colours back.
    apply(cmd::TypedWord{"cloverdock"});
    EXPECT_FALSE(sim.world().park.alt_colours);
    EXPECT_TRUE(log->containing(".typed_word").empty()) << "the core's words reach no subsystem";
}

// Fixture in which only the events subsystem knows a word. It is claimed in capitals because
// subsystems receive words already converted.
class WordDispatch : public Dispatch {
public:
    WordDispatch()
        : Dispatch([](RecordingSubsystem& s) {
              if (s.name() == "events") s.claimed_words = {"HELLO"};
          }) {}
};

TEST_F(WordDispatch, OtherWordsGoToTheSubsystemsUntilOneKnowsThem) {
    start();
    EXPECT_TRUE(apply(cmd::TypedWord{"hello"}).empty());
    // Events is fifth in the order and takes the word, so the sixth subsystem is not asked.
    EXPECT_EQ(log->containing(".typed_word"),
              (std::vector<std::string>{"visitors.typed_word(HELLO)", "plants.typed_word(HELLO)",
                                        "animals.typed_word(HELLO)", "hazards.typed_word(HELLO)",
                                        "events.typed_word(HELLO)"}));
    log->clear();
    // Only ASCII letters change case; a longer word is another word.
    apply(cmd::TypedWord{"quintaro\xE9"});
    // Nobody claims this word, so all six are asked.
    EXPECT_EQ(log->containing(".typed_word").size(), 6u);
    EXPECT_EQ(log->calls.front(), "visitors.typed_word(QUINTARO\xE9)");
    log->clear();
    // In a stopped park a word has no effect at all, whether it belongs to the core or to a
    // subsystem.
    world_of(sim).running = false;
    EXPECT_TRUE(apply(cmd::TypedWord{"quintaro"}).empty());
    EXPECT_TRUE(apply(cmd::TypedWord{"hello"}).empty());
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(sim.world().park.money, 1000);
}

TEST_F(Dispatch, DropFreeItemsTakesOneOfEachListedType) {
    auto& free = world_of(sim).park.free_items;
    // Type 1 is listed twice and goes from 2 to 0, type 2 from 1 to 0, and entries at 0 are
    // erased. Type 3 must not wrap below 0, and the unknown type 9 must not gain an entry.
    free = {{1, 2}, {2, 1}, {3, 0}, {4, 5}};
    EXPECT_TRUE(apply(cmd::DropFreeItems{{1, 1, 2, 3, 9}}).empty());
    EXPECT_EQ(free, (std::map<ObjectType, std::uint16_t>{{4, 5}}));
}

TEST_F(Dispatch, SettingsWorkInAnyStateWithoutEvents) {
    const Viewport view{3, 4, 20, 10};
    const GraphSlots slots = {TREE, std::nullopt, DEER, std::nullopt, std::nullopt};
    // Adding 100 to a clock 5 short of its maximum must stop at the maximum instead of wrapping to
    // a small number. MarkClock comes last and so copies the limited value.
    world_of(sim).clock_ms = std::numeric_limits<std::uint64_t>::max() - 5;
    for (const Command& command :
         {Command{cmd::SetMapCategories{9}}, Command{cmd::SetNoPeeks{true}}, Command{cmd::SetViewport{view}},
          Command{cmd::SetDisastersOff{true}}, Command{cmd::SetGraphSlots{slots}}, Command{cmd::AddClock{100}},
          Command{cmd::MarkClock{}}}) {
        EXPECT_TRUE(apply(command).empty());
    }
    EXPECT_EQ(sim.world().park.map_categories, 9);
    EXPECT_TRUE(sim.world().no_peeks);
    EXPECT_EQ(sim.world().viewport, view);
    EXPECT_TRUE(sim.world().disasters_off);
    EXPECT_EQ(sim.world().graph_slots, slots);
    EXPECT_EQ(sim.world().clock_ms, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(sim.world().clock_mark, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(log->containing(".command").empty());
}

// A paused tick leaves the clock at 0. The placement costs 100 of the 1000, and after the pause
// one tick adds its usual 125 ms.
TEST_F(Dispatch, PausingIsToldAndStopsTheTicks) {
    start();
    EXPECT_TRUE(events_are(apply(cmd::SetPaused{true}), {"Paused(true)"}));
    EXPECT_TRUE(sim.tick().empty());
    EXPECT_EQ(sim.world().clock_ms, 0u);
    // Commands still work while paused.
    EXPECT_TRUE(events_are(apply(cmd::Place{TREE, Tile{5, 7}}),
                           {vale_test::text::placed(1, TREE), vale_test::text::money(900)}));
    EXPECT_TRUE(events_are(apply(cmd::SetPaused{false}), {"Paused(false)"}));
    sim.tick();
    EXPECT_EQ(sim.world().clock_ms, 125u);
}

// Switching the advisor on leaves a peek in progress alone; only switching it off resets the state
// to 0.
TEST_F(Dispatch, SwitchingTheAdvisorOffEndsItsPeek) {
    world_of(sim).situation.peek_state = 2;
    apply(cmd::SetAdvisorOn{true});
    EXPECT_EQ(sim.world().situation.peek_state, 2u);
    apply(cmd::SetAdvisorOn{false});
    EXPECT_FALSE(sim.world().advisor_on);
    EXPECT_EQ(sim.world().situation.peek_state, 0u);
}

TEST_F(Dispatch, IdentifyCountsEveryIdentificationOfAKnownType) {
    apply(cmd::Identify{TREE});
    EXPECT_TRUE(sim.world().identified.empty()) << "not running";
    start();
    // Types 0 and 3 are not in the catalog and do not count. The tree counts twice but enters the
    // set once, which gives 3 identifications of 2 types.
    for (const ObjectType type : {ObjectType{0}, ObjectType{3}, TREE, TREE, DEER}) EXPECT_TRUE(apply(cmd::Identify{type}).empty());
    EXPECT_EQ(sim.world().identified, (std::set<ObjectType>{TREE, DEER}));
    EXPECT_EQ(sim.world().identifications, 3u);
}

// The default climate is 5. A change is stored at once, while the temperature stays at 0 because
// the command itself computes no season.
TEST_F(Dispatch, ClimateChangesOnlyInARunningPark) {
    apply(cmd::SetClimate{2});
    EXPECT_EQ(sim.world().park.climate, 5);
    start();
    EXPECT_TRUE(apply(cmd::SetClimate{2}).empty());
    EXPECT_EQ(sim.world().park.climate, 2);
    EXPECT_EQ(sim.world().park.temperature, 0u) << "the season waits for the next period";
}

// Two messages share the id 5 on purpose, to tell actions on the first match from actions on all
// matches.
std::vector<Message> inbox() {
    return {Message{5, 1, 10, false, false}, Message{3, 2, 11, false, false}, Message{5, 3, 12, false, false}};
}

// Action 2 deletes every message with the id, the others mark only the first. Action 3 marks it as
// read and answered; 0, 1 and 4 mark it as read only. An unknown id or action changes nothing, and
// neither does a delete in a stopped park.
TEST_F(Dispatch, MailActionsMarkOrDeleteWhenNoSubsystemTakesMail) {
    struct Row {
        MailId id;
        std::uint8_t action;
        std::vector<Message> after;
    };
    const auto read = [](Message m, bool answered) {
        m.read = true;
        m.answered = answered;
        return m;
    };
    const auto mail = inbox();
    const std::vector<Row> rows = {
        {5, 2, {mail[1]}},
        {5, 3, {read(mail[0], true), mail[1], mail[2]}},
        {5, 4, {read(mail[0], false), mail[1], mail[2]}},
        {3, 0, {mail[0], read(mail[1], false), mail[2]}},
        {3, 1, {mail[0], read(mail[1], false), mail[2]}},
        {8, 2, mail},
        {5, 5, mail},
    };
    start();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << "/" << int{row.action});
        world_of(sim).messages = inbox();
        EXPECT_TRUE(apply(cmd::MailAction{row.id, MailAnswer{row.action}}).empty());
        EXPECT_EQ(sim.world().messages, row.after);
    }
    world_of(sim).running = false;
    apply(cmd::MailAction{5, MailAnswer::Delete});
    EXPECT_EQ(sim.world().messages, inbox());
}

// Fixture in which three subsystems each claim certain commands. A claim is the variant index, so
// it covers the kind of command whatever its payload.
class ClaimingDispatch : public Dispatch {
public:
    ClaimingDispatch()
        : Dispatch([](RecordingSubsystem& s) {
              if (s.name() == "hazards") s.claimed_commands = {Command(cmd::TriggerDisaster{}).index()};
              if (s.name() == "events") s.claimed_commands = {Command(cmd::MailAction{}).index()};
              if (s.name() == "mallo") {
                  s.claimed_commands = {Command(cmd::AdvisorRequest{}).index(), Command(cmd::AdvisorFlag{}).index(),
                                        Command(cmd::AdvisorDone{}).index()};
              }
          }) {}
};

TEST_F(ClaimingDispatch, CommandsGoToTheSubsystemsInOrderUntilOneTakesThem) {
    struct Row {
        Command command;
        bool needs_running;
        // How many subsystems are asked, counting the one that takes the command: hazards is
        // fourth, events fifth and mallo sixth.
        std::size_t asked;
    };
    const std::vector<Row> rows = {
        {cmd::AdvisorRequest{std::nullopt, Tile{5, 7}}, true, 6},
        {cmd::TriggerDisaster{DisasterKind::Aliens}, true, 4},
        {cmd::MailAction{5, MailAnswer::Delete}, true, 5},
        {cmd::AdvisorFlag{1}, false, 6},
        {cmd::AdvisorDone{}, false, 6},
    };
    for (const bool running : {false, true}) {
        world_of(sim).running = running;
        for (const auto& row : rows) {
            log->clear();
            world_of(sim).messages = inbox();
            apply(row.command);
            // Commands that need a running park reach nobody in a stopped one, while AdvisorFlag
            // and AdvisorDone are passed on in both states.
            const std::size_t expected = (running || !row.needs_running) ? row.asked : 0;
            EXPECT_EQ(log->containing(".command(").size(), expected) << row.command.index() << " running " << running;
            if (expected > 0) {
                EXPECT_EQ(log->calls.front().substr(0, 17), "visitors.command(");
            }
            // Had the core also handled the delete, both messages with id 5 would be gone.
            EXPECT_EQ(sim.world().messages, inbox()) << "a subsystem took the mail";
        }
    }
}

// Each of these is turned away before it reaches a subsystem, the generator, the money or the
// mail, and no event is told.
TEST_F(Dispatch, PayloadsOutOfRangeChangeNothing) {
    const std::vector<Command> commands = {
        cmd::StartPark{"Dee", 0, 9},
        cmd::StartPark{"Dee", 3, 5},
        cmd::SetClimate{9},
        cmd::TriggerDisaster{static_cast<DisasterKind>(4)},
        cmd::MailAction{5, MailAnswer{5}},
        // Tiles off the map: only a hand-built command can hold one.
        cmd::Place{TREE, Tile{5, 128}},
        cmd::Place{DEER, Tile{200, 7}},
        cmd::Bulldoze{std::nullopt, Tile{128, 7}},
        cmd::AdvisorRequest{std::nullopt, Tile{5, 255}},
    };
    start();
    world_of(sim).messages = inbox();
    for (const auto& command : commands) {
        SCOPED_TRACE(command.index());
        log->clear();
        const std::uint32_t state = world_of(sim).rng_state;
        // Set again for every command, to show that a refused command still gets as far as sending
        // the waiting report.
        world_of(sim).situation.report_requested = true;
        EXPECT_TRUE(apply(command).empty());
        EXPECT_EQ(log->lists_made, 1);
        EXPECT_EQ(sim.world().rng_state, state);
        EXPECT_EQ(sim.world().park.climate, 5);
        EXPECT_EQ(sim.world().park.money, 1000);
        EXPECT_EQ(sim.world().messages, inbox());
        EXPECT_TRUE(log->containing(".command(").empty());
        // The report asked for still comes.
        EXPECT_EQ(log->containing("mallo.notify"), (std::vector<std::string>{"mallo.notify(1)", "mallo.notify(5)"}));
    }
}

TEST_F(Dispatch, ToolsReachPlacementBulldozerAndNet) {
    start();
    vale_test::ParkBuilder b(std::move(world_of(sim).park));
    // Creatures and fixed objects share one sequence of ids: the deer gets 1, so the oak placed
    // next gets 2.
    const ObjectId deer = b.creature(DEER, Tile{5, 9});
    world_of(sim).park = b.build();
    using namespace vale_test::text;
    EXPECT_TRUE(events_are(apply(cmd::Place{TREE, Tile{5, 7}}), {placed(2, TREE), money(900)}));
    // Neither removal brings a money event: the bulldozer refunds nothing of the 100 paid, and the
    // net is free.
    EXPECT_TRUE(events_are(apply(cmd::Bulldoze{std::nullopt, Tile{5, 7}}), {removed(2, TREE, "Bulldozer")}));
    EXPECT_TRUE(events_are(apply(cmd::Net{deer}), {removed(deer, DEER, "Net")}));
}

}  // namespace
