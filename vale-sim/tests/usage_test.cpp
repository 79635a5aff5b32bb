/*
 * Tests the counting that decides whether a numbered line may be spoken when it is offered, and
 * the bytes in which those counts and the advisor's session are kept. The first tests call try_use
 * on a bare Usage and inspect its records. The section tests send records through write_usage and
 * read_usage or feed the reader hand-built bytes, and the Mallo tests do the same for park loads
 * and sessions. The last test runs a Simulation, where the records follow the park and its save
 * while the session outlives a new park and a load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "advisor_fixture.hpp"
#include "save_writer.hpp"
#include "subsystems.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using Record = Usage::Record;

// The offers made, one character each: 't' a true condition, 'f' a false one;
// the result marks each spoken offer with 'S' and each other with '.'.
std::string offer_pattern(Usage& usage, std::uint32_t line, std::uint8_t max_uses, std::uint8_t period,
                          std::string_view conditions) {
    std::string spoken;
    // The offers share one Usage, so each mark depends on the offers before it. With period 3 and
    // two uses, ten true offers are spoken at the third and sixth and then no more.
    for (const char c : conditions) spoken += usage.try_use(line, max_uses, period, c == 't') ? 'S' : '.';
    return spoken;
}

// The two strings of a case must be equally long, since offer_pattern adds one mark per condition
// and the test compares whole strings.
struct TryUseCase {
    const char* name;
    std::uint8_t max_uses;
    std::uint8_t period;
    const char* conditions;
    const char* spoken;
};

class TryUse : public testing::TestWithParam<TryUseCase> {};

TEST_P(TryUse, SpeaksOnEveryPeriodthOfferUpToTheLimit) {
    const TryUseCase& c = GetParam();
    Usage usage;
    EXPECT_EQ(offer_pattern(usage, 2400, c.max_uses, c.period, c.conditions), c.spoken);
}

// In wastedTurn the third offer is due but false: nothing is spoken and no use is spent, so both
// uses still come at the sixth and ninth offers. The names become part of the test names, which
// GoogleTest requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Usage, TryUse,
    testing::Values(TryUseCase{"period3max2", 2, 3, "tttttttttt", "..S..S...."},
                    // A false condition on the due offer wastes that turn.
                    TryUseCase{"wastedTurn", 2, 3, "ttfttttttt", ".....S..S."},
                    TryUseCase{"period1", 1, 1, "ttt", "S.."},
                    // Period 0 works as period 1.
                    TryUseCase{"period0", 3, 0, "tftt", "S.SS"},
                    TryUseCase{"neverUsed", 0, 1, "tt", ".."},
                    TryUseCase{"always", 255, 1, "tttft", "SSS.S"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Usage, RecordIsCreatedAndAdvancedByAFailedOffer) {
    Usage usage;
    EXPECT_FALSE(usage.try_use(2111, 1, 2, false));
    // A Record lists uses, period, counter and maximum uses, in that order. The failed offer
    // stored its limits and moved the counter to 1 of 2, without spending a use.
    EXPECT_EQ(usage.records.at(2111), (Record{0, 2, 1, 1}));
    EXPECT_FALSE(usage.exhausted(2111));
    EXPECT_FALSE(usage.exhausted(9999));  // no record: not exhausted
}

TEST(Usage, UsedUpLineIsRefusedWithoutChange) {
    Usage usage;
    EXPECT_TRUE(usage.try_use(5004, 1, 1, true));
    EXPECT_TRUE(usage.exhausted(5004));
    // A copy taken after the single use is spent. The next offer is refused although its condition
    // holds and period 1 makes it due, and comparing whole records shows that no field moved.
    const Record before = usage.records.at(5004);
    EXPECT_FALSE(usage.try_use(5004, 1, 1, true));
    EXPECT_EQ(usage.records.at(5004), before);
    EXPECT_EQ(usage.uses(5004), 1);
}

TEST(Usage, ExistingRecordKeepsItsOwnLimits) {
    Usage usage;
    usage.records[2606] = Record{0, 2, 0, 2};
    // Asked with period 1 and one use, the stored period 2 and two uses rule.
    EXPECT_EQ(offer_pattern(usage, 2606, 1, 1, "tttttt"), ".S.S..");
    // With stored period 2 the second and fourth offers are spoken, which brings the uses to the
    // stored limit of 2. The limits passed by the caller were not written over the record.
    EXPECT_EQ(usage.records.at(2606), (Record{2, 2, 0, 2}));
}

TEST(Usage, CounterWrapsAt256) {
    Usage usage;
    usage.records[1] = Record{0, 0, 255, 9};  // a counter a period 0 could not have; still no fault
    // The 8-bit counter goes from 255 to 0 here, and the offer still counts as due.
    EXPECT_TRUE(usage.try_use(1, 9, 0, true));
    EXPECT_EQ(usage.records.at(1).counter, 0);
}

// ---------------------------------------------------------------- the park section

std::vector<std::uint8_t> section(std::initializer_list<std::pair<std::uint32_t, Record>> records,
                                  std::optional<std::uint32_t> count = std::nullopt) {
    SaveBytes out;
    // The section starts with a 32-bit count, followed by eight bytes per record. Passing a count
    // lets a case announce more records than it holds.
    write_u32(out, count.value_or(static_cast<std::uint32_t>(records.size())));
    for (const auto& [line, r] : records) {
        write_u32(out, line);
        // The byte order is part of the format; the last test relies on the counter being the next
        // to last byte of a record.
        for (const std::uint8_t b : {r.uses, r.period, r.counter, r.max_uses}) write_u8(out, b);
    }
    return out;
}

TEST(UsageSection, WritesRecordsInLineOrderAndReadsThemBack) {
    Usage usage;
    usage.records[7005] = Record{1, 1, 0, 1};
    usage.records[2401] = Record{0, 3, 2, 3};
    usage.records[1400] = Record{1, 0, 0, 1};
    SaveBytes out;
    write_usage(usage.records, out);
    // The records were inserted as 7005, 2401, 1400, so this order comes from the writer and not
    // from the insertion.
    EXPECT_EQ(out, section({{1400, {1, 0, 0, 1}}, {2401, {0, 3, 2, 3}}, {7005, {1, 1, 0, 1}}}));

    ByteCursor in(out);
    const auto back = read_usage(in);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, usage.records);
    EXPECT_TRUE(in.empty());
}

TEST(UsageSection, LeavesBytesAfterTheLastRecordToTheCaller) {
    auto bytes = section({{3, {0, 1, 0, 1}}});
    bytes.push_back(0xAA);
    ByteCursor in(bytes);
    ASSERT_TRUE(read_usage(in).has_value());
    EXPECT_EQ(in.size(), 1u);
}

TEST(UsageSection, LaterRecordOfALineWins) {
    // A repeated line is accepted, and the second record replaces the first completely, limits
    // included.
    const auto bytes = section({{9, {0, 2, 1, 2}}, {9, {1, 3, 0, 3}}});
    ByteCursor in(bytes);
    const auto back = read_usage(in);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), 1u);
    EXPECT_EQ(back->at(9), (Record{1, 3, 0, 3}));
}

// Shared by the faults of the park section and of the session, which both report a plain text.
struct BadSection {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
};

class UsageSectionFault : public testing::TestWithParam<BadSection> {};

TEST_P(UsageSectionFault, IsRefusedWithItsText) {
    ByteCursor in(GetParam().bytes);
    const auto result = read_usage(in);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Usage, UsageSectionFault,
    testing::Values(BadSection{"empty", {}, "truncated"}, BadSection{"shortCount", {1, 0, 0}, "truncated"},
                    BadSection{"countBeyondData", section({{1, {0, 1, 0, 1}}}, 2), "count 2 exceeds the data"},
                    BadSection{"counterAtPeriod", section({{1, {0, 1, 0, 1}}, {2606, {0, 2, 2, 2}}}),
                               "mallo: record of line 2606"},
                    // Period 0 counts as 1, so only counter 0 is possible.
                    BadSection{"periodZeroCounterOne", section({{77, {0, 0, 1, 1}}}), "mallo: record of line 77"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsageSection, PeriodZeroRecordLoadsAgain) {
    Usage usage;
    // A false offer with period 0 must leave counter 0, because the reader refuses counter 1 for
    // such a record and the park could not be loaded again.
    usage.try_use(1405, 1, 0, false);
    SaveBytes out;
    write_usage(usage.records, out);
    ByteCursor in(out);
    const auto back = read_usage(in);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, usage.records);
}

TEST(MalloSection, FailedLoadKeepsTheRecords) {
    Mallo mallo;
    mallo.usage.records[2500] = Record{1, 1, 0, 1};
    // Counter 5 with period 1 breaks the rule that the counter stays below the period.
    const auto bad = section({{1, {0, 1, 5, 1}}});
    ByteCursor in(bad);
    const auto result = mallo.load_park(in);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "mallo: record of line 1");
    EXPECT_EQ(mallo.usage.records.size(), 1u);

    const auto good = section({{2, {0, 1, 0, 1}}});
    ByteCursor again(good);
    ASSERT_TRUE(mallo.load_park(again).has_value());
    EXPECT_EQ(mallo.usage.records.size(), 1u);
    EXPECT_TRUE(mallo.usage.records.contains(2));

    SaveBytes saved;
    mallo.save_park(saved);
    EXPECT_EQ(saved, good);
}

// ---------------------------------------------------------------- the session

TEST(MalloSession, FreshSessionAndItsBytes) {
    Mallo mallo;
    EXPECT_EQ(mallo.session, (Session{false, false, Side::Bottom, std::nullopt, false}));
    SaveBytes out;
    mallo.export_session(out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

TEST(MalloSession, RoundTripsEveryField) {
    for (const auto playing : {std::optional<ClipSource>{}, std::optional{ClipSource::Scheduler},
                               std::optional{ClipSource::Requested}}) {
        Mallo mallo;
        mallo.session = Session{true, true, Side::Left, playing, true};
        SaveBytes out;
        mallo.export_session(out);
        EXPECT_EQ(out[2], 1);  // Left
        // The byte is 0 when nothing plays, so the sources are stored one higher than their enum
        // values.
        EXPECT_EQ(out[3], playing ? static_cast<int>(*playing) + 1 : 0);
        Mallo other;
        ByteCursor in(out);
        ASSERT_TRUE(other.import_session(in).has_value());
        EXPECT_TRUE(in.empty());
        EXPECT_EQ(other.session, mallo.session);
    }
}

class MalloSessionFault : public testing::TestWithParam<BadSection> {};

TEST_P(MalloSessionFault, IsRefusedAndLeavesTheSession) {
    Mallo mallo;
    // Differs from a fresh session in several fields, so a failed import that reset or partly
    // filled the session would show.
    mallo.session = Session{true, false, Side::Left, ClipSource::Requested, false};
    const Session before = mallo.session;
    ByteCursor in(GetParam().bytes);
    const auto result = mallo.import_session(in);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
    EXPECT_EQ(mallo.session, before);
}

// The side byte goes through the same check as the flags, hence "bad flag 3". The origin takes 0
// to 2, so 3 is refused. In badRequested four valid bytes come before the bad one, which catches
// an import that stores fields while it reads.
INSTANTIATE_TEST_SUITE_P(Mallo, MalloSessionFault,
                         testing::Values(BadSection{"empty", {}, "truncated"},
                                         BadSection{"fourBytes", {0, 0, 1, 0}, "truncated"},
                                         BadSection{"badTerrainMode", {2, 0, 1, 0, 0}, "bad flag 2"},
                                         BadSection{"badPeekShown", {0, 7, 1, 0, 0}, "bad flag 7"},
                                         BadSection{"badSide", {0, 0, 3, 0, 0}, "bad flag 3"},
                                         BadSection{"badOrigin", {0, 0, 1, 3, 0}, "mallo: appearance origin 3"},
                                         BadSection{"badRequested", {0, 0, 1, 2, 9}, "bad flag 9"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- through the simulation

TEST(AdvisorSaves, RecordsTravelWithTheParkAndSessionsStayWithThePlayer) {
    Simulation sim(advisor_test::advisor_catalog_builder().build(), 3);
    sim.apply(cmd::StartPark{"Ash", 0, 5});
    // Looks the subsystem up at every call, so no reference is held across apply or load. The cast
    // to a reference throws if position 5 holds another type.
    const auto mallo = [&]() -> Mallo& { return dynamic_cast<Mallo&>(*subsystems_of(sim)[5]); };
    const auto events = [&]() -> Events& { return dynamic_cast<Events&>(*subsystems_of(sim)[4]); };
    mallo().usage.records[7005] = Record{1, 1, 0, 1};
    mallo().usage.records[2606] = Record{0, 2, 1, 2};
    mallo().session = Session{true, false, Side::Left, ClipSource::Requested, false};
    events().hint_mail_ms = 777;
    const Usage saved = mallo().usage;
    const auto bytes = sim.save();

    // A new park starts without records but keeps both sessions.
    sim.apply(cmd::StartPark{"Ash", 1, 2});
    EXPECT_TRUE(mallo().usage.records.empty());
    EXPECT_EQ(mallo().session, (Session{true, false, Side::Left, ClipSource::Requested, false}));
    EXPECT_EQ(events().hint_mail_ms, 777u);

    // A load brings the saved records back under the running sessions.
    mallo().session.requested = true;
    events().hint_mail_ms = 888;
    ASSERT_TRUE(sim.load(bytes).has_value());
    EXPECT_EQ(mallo().usage, saved);
    EXPECT_TRUE(mallo().session.requested);
    EXPECT_EQ(events().hint_mail_ms, 888u);
    // Equal bytes although the sessions now differ from those at the first save: the file does not
    // contain them.
    EXPECT_EQ(sim.save(), bytes);

    // The advisor's section ends the file; its last record is line 7005's, and
    // a counter that reaches its period refuses the whole load.
    auto bad = bytes;
    // The record ends in uses 1, period 1, counter 0, maximum 1. The next to last byte is the
    // counter, and setting it to 1 makes it equal to the period.
    bad[bad.size() - 2] = 1;
    sim.apply(cmd::StartPark{"Ash", 0, 5});
    const auto before = sim.save();
    const auto result = sim.load(bad);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "corrupt save: mallo: record of line 7005");
    // The load is refused as a whole: the valid sections ahead of the bad one have changed nothing
    // that a save would show.
    EXPECT_EQ(sim.save(), before);
    EXPECT_TRUE(mallo().usage.records.empty());
}

}  // namespace
