/*
 * Pins down the text that debug_text gives for events, the numbering of commands and the behaviour
 * of the event matchers. A single table pairs events with their expected text. One test compares
 * the printed text row by row, and another walks the same table to prove that no variant is left
 * out. The matcher tests come last because they compare events through that same text, so a change
 * in the printed form shows up there as well as in the table. Nothing here runs a simulation: the
 * events are built by hand and no state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vale_sim/commands.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/events.hpp"
#include "vale_test/sim/event_matcher.hpp"

namespace {

using namespace vale_sim;

// Every variant, in tag order, with the text a headless trace prints for it.
std::vector<std::pair<GameEvent, std::string>> every_event() {
    // Built ahead of the table because its row needs every field filled. Side is set to something
    // other than the default Left, and fillers holds one empty and one filled slot, so a single
    // row shows both None and Some(6013).
    Appearance appearance;
    appearance.side = Side::Bottom;
    appearance.greeting = 1101;
    appearance.lines = {3, 40};
    appearance.farewell = 2203;
    appearance.exit_sound = 1802;
    appearance.snack = Snack::CatchFly;
    appearance.fillers = {std::nullopt, 6013};
    return {
        {ev::MapGenerated{}, "MapGenerated"},
        {ev::ParkStarted{}, "ParkStarted"},
        {ev::Placed{17, 42}, "Placed { id: ObjectId(17), object_type: ObjectType(42) }"},
        {ev::Removed{9, 3, RemovalCause::Eaten}, "Removed { id: ObjectId(9), object_type: ObjectType(3), cause: Eaten }"},
        {ev::TerrainChanged{Tile{5, 7}, TerrainLevel::Shallow, RemovalCause::Terrain},
         "TerrainChanged { tile: Tile { y: 5, x: 7 }, level: Shallow, cause: Terrain }"},
        {ev::Refused{12, RefusalReason::NotRemovable}, "Refused { object_type: Some(ObjectType(12)), reason: NotRemovable }"},
        {ev::Refused{std::nullopt, RefusalReason::CantAfford}, "Refused { object_type: None, reason: CantAfford }"},
        {ev::TerrainHint{88}, "TerrainHint { species: ObjectType(88) }"},
        {ev::DateChanged{Calendar{9}}, "DateChanged(Calendar { step: 9 })"},
        {ev::VegetationChanged{Vegetation::Autumn}, "VegetationChanged(Autumn)"},
        {ev::ColdLevelChanged{3}, "ColdLevelChanged(3)"},
        {ev::MoneyChanged{-250}, "MoneyChanged(Money(-250))"},
        {ev::YearEnd{Budget{998000, 5000, 400, 1, -2, 3, 4}},
         "YearEnd(Budget { balance_last_year: Money(998000), tax_revenue: Money(5000), park_revenue: Money(400), "
         "eco_awards: Money(1), plants: Money(-2), animals: Money(3), people_stuff: Money(4) })"},
        {ev::Cheat{"A\"B\\C\n"}, R"(Cheat("A\"B\\C\n"))"},
        {ev::Paused{true}, "Paused(true)"},
        {ev::Paused{false}, "Paused(false)"},
        {ev::Spawned{1, 0}, "Spawned { id: ObjectId(1), object_type: ObjectType(0) }"},
        {ev::PlantDied{4294967295u, 65535}, "PlantDied { id: ObjectId(4294967295), object_type: ObjectType(65535) }"},
        {ev::DisasterStarted{DisasterKind::GarbageDump}, "DisasterStarted(GarbageDump)"},
        {ev::MailArrived{7}, "MailArrived(MailId(7))"},
        {ev::Promoted{RangerClass::Elk}, "Promoted(Elk)"},
        {ev::FacilitySound{301, 160}, "FacilitySound { sound: 301, facility: ObjectType(160) }"},
        {ev::MalloPeek{2, 1234}, "MalloPeek { video: 2, call: 1234 }"},
        {ev::MalloAppearance{appearance},
         "MalloAppearance(Appearance { side: Bottom, greeting: 1101, lines: [3, 40], farewell: 2203, exit_sound: 1802, "
         "snack: Some(CatchFly), fillers: [None, Some(6013)] })"},
        {ev::MicReport{{}}, "MicReport([])"},
        {ev::MicReport{{5, 6, 7}}, "MicReport([5, 6, 7])"},
        {ev::Remark{99}, "Remark(99)"},
        {ev::MicKudzu{}, "MicKudzu"},
    };
}

// The rows include edge values: 4294967295 and 65535 must print in full as unsigned numbers, -250
// must keep its sign, and quotes, backslashes and newlines must come out escaped.
TEST(EventDebugText, EveryVariantPrintsAsTracesShowIt) {
    for (const auto& [event, expected] : every_event()) {
        EXPECT_EQ(debug_text(event), expected) << "tag " << event.index();
    }
}

// A variant may fill several rows, as Refused and Paused do, but first appearances must follow tag
// order without a gap. `next` is the lowest tag not yet seen.
TEST(EventDebugText, TableCoversEveryTagInOrder) {
    std::size_t next = 0;
    for (const auto& [event, text] : every_event()) {
        // With tags 0 to 5 seen, `next` is 6: a second row of tag 5 passes, while a row of tag 7
        // stops the test because 6 was skipped.
        ASSERT_LE(event.index(), next) << text;
        if (event.index() == next) ++next;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the text begins with the event's name.
        EXPECT_EQ(text.rfind(std::string(event_name(event)), 0), 0u) << text;
    }
    // Catches variants missing from the end of the table, which the loop cannot notice. A variant
    // appended to GameEvent fails here until it has a row.
    EXPECT_EQ(next, std::variant_size_v<GameEvent>);
}

// Side is left unset to show its default, Left; an empty list prints as [] and not as None.
TEST(EventDebugText, AppearanceWithoutSnackOrFillers) {
    Appearance a;
    a.greeting = 1100;
    a.lines = {1};
    a.farewell = 2200;
    a.exit_sound = 1800;
    EXPECT_EQ(debug_text(a),
              "Appearance { side: Left, greeting: 1100, lines: [1], farewell: 2200, exit_sound: 1800, snack: None, "
              "fillers: [] }");
}

TEST(EventDebugText, ValueOutsideAnEnumerationPrintsItsNumber) {
    EXPECT_EQ(debug_text(static_cast<RemovalCause>(9)), "9");
    EXPECT_EQ(debug_text(static_cast<Vegetation>(200)), "200");
}

// An index is a position in the variant's list, so inserting or moving an alternative renumbers
// those behind it. The samples include both ends, 0 and 22.
TEST(CommandOrder, VariantIndexesMatchCommandNumbers) {
    static_assert(std::variant_size_v<Command> == 23);
    EXPECT_EQ(Command{cmd::GenerateMap{}}.index(), 0u);
    EXPECT_EQ(Command{cmd::Net{}}.index(), 4u);
    EXPECT_EQ(Command{cmd::TypedWord{}}.index(), 9u);
    EXPECT_EQ(Command{cmd::SetViewport{}}.index(), 13u);
    EXPECT_EQ(Command{cmd::MailAction{}}.index(), 19u);
    EXPECT_EQ(Command{cmd::SetGraphSlots{}}.index(), 22u);
}

TEST(EventMatcher, ExactListComparesByTraceText) {
    const std::vector<GameEvent> events = {ev::ParkStarted{}, ev::VegetationChanged{Vegetation::Winter}};
    EXPECT_TRUE(vale_test::events_are(events, {"ParkStarted", "VegetationChanged(Winter)"}));
    EXPECT_TRUE(vale_test::events_are({}, {}));

    // A differing entry, a missing tail and an extra tail each name the index.
    struct Case {
        std::vector<std::string> expected;
        // Only a fragment of the message, so the wording around it can change freely.
        std::string first_difference;
    };
    const Case cases[] = {
        {{"ParkStarted", "VegetationChanged(Green)"}, "index 1: got VegetationChanged(Winter), expected VegetationChanged(Green)"},
        {{"ParkStarted", "VegetationChanged(Winter)", "MapGenerated"}, "missing from index 2: MapGenerated"},
        {{"ParkStarted"}, "unexpected from index 1: VegetationChanged(Winter)"},
    };
    for (const auto& c : cases) {
        const auto mismatch = vale_test::event_list_mismatch(events, c.expected);
        // Must be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(mismatch.has_value());
        EXPECT_NE(mismatch->find(c.first_difference), std::string::npos) << *mismatch;
        // Whatever the difference, the message also lists the actual event at index 1.
        EXPECT_NE(mismatch->find("[1] VegetationChanged(Winter)"), std::string::npos) << *mismatch;
    }
}

TEST(EventMatcher, OrderedSubsetAllowsOtherEventsBetween) {
    const std::vector<GameEvent> events = {ev::DateChanged{Calendar{48}}, ev::MoneyChanged{5},
                                           ev::DateChanged{Calendar{49}}, ev::Paused{true}};
    // Matches the events at 0 and 3, passing over the two between.
    EXPECT_TRUE(vale_test::events_include(events, {"DateChanged(Calendar { step: 48 })", "Paused(true)"}));
    EXPECT_TRUE(vale_test::events_include(events, {}));
    // The same events out of order do not match.
    const auto mismatch =
        vale_test::event_order_mismatch(events, std::vector<std::string>{"Paused(true)", "MoneyChanged(Money(5))"});
    // Paused(true) is the last event, so nothing after it is left to match MoneyChanged.
    ASSERT_TRUE(mismatch.has_value());
    EXPECT_NE(mismatch->find("[1] MoneyChanged(Money(5)) not found"), std::string::npos) << *mismatch;

    // Selection goes by name alone, so both dates count despite their different steps.
    EXPECT_EQ(vale_test::events_named(events, "DateChanged").size(), 2u);
    EXPECT_TRUE(vale_test::events_named(events, "Cheat").empty());
}

}  // namespace
