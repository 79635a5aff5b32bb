// The headless runner on the sample game: its 25 ms stepping, the periodic
// and explicit trace lines with their events and sounds, expect, the errors
// and the lines kept when a script fails, drags, focus and shots.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vale_test/sim/sim_access.hpp"
#include "vale_game/headless/runner.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::headless;

namespace {

std::unique_ptr<HeadlessShell> make_headless(std::optional<std::uint64_t> trace_every = std::nullopt) {
    Settings s;
    s.seed = 1;
    s.headless = true;
    auto sh = std::make_unique<shell::Shell>(common::GameContext(vale_test::shared_sample_game().store, std::move(s)));
    return std::make_unique<HeadlessShell>(std::move(sh), trace_every);
}

std::expected<void, ScriptError> run(HeadlessShell& h, std::string_view script, const Path& out = ".") {
    return run_script(h, script, out);
}

using Lines = std::vector<std::string>;

// From the logo to the main menu: a click skips to the title picture, whose
// 200 ms lead to the boss video, which a second click ends.
constexpr std::string_view TO_MENU = "click 10 10\nsleep 300\nexpect boss\nclick 10 10\n";

}  // namespace

TEST(HeadlessRunner, TimePassesInWholeStepsAndKeepsTheRest) {
    auto h = make_headless();
    h->sleep(10);
    EXPECT_EQ(h->shell->context.time_ms, 0u);
    h->sleep(15);
    EXPECT_EQ(h->shell->context.time_ms, 25u);
    // Two waits of 40 ms run three steps in all.
    h->move(1, 1);
    h->move(2, 2);
    EXPECT_EQ(h->shell->context.time_ms, 100u);
    EXPECT_EQ(h->leftover_ms, 5u);
    EXPECT_TRUE(h->lines.empty());

    // 2000 ms of logo, the intro's ten frames of 150 ms, 200 ms of the title
    // picture and the boss video's eight frames of 150 ms.
    ASSERT_TRUE(run(*h,
                    "sleep 1850\nexpect logo\nsleep 100\nexpect intro\nsleep 1400\nexpect intro\nsleep 100\n"
                    "expect title\nsleep 200\nexpect boss\nsleep 1100\nexpect boss\nsleep 100\nexpect main-menu")
                    .has_value());
}

// An input is made at the script's time to the millisecond, which the steps
// reach only in whole steps: what the screens judge by the time between
// inputs sees the script's own times.
TEST(HeadlessRunner, InputsAreMadeAtTheScriptsTime) {
    auto h = make_headless();
    h->shell->context.touch = true;
    h->sleep(30);
    h->input(GameInput::press(300, 300));
    EXPECT_EQ(h->shell->long_press.pressed_at, 30u);
    EXPECT_EQ(h->shell->long_press.time_ms, 25u);
    h->click(300, 300, 10);
    EXPECT_EQ(h->shell->long_press.pressed_at, 30u + INPUT_WAIT_MS);
}

TEST(HeadlessRunner, PeriodicLinesFollowTheInterval) {
    auto every = make_headless(100);
    every->sleep(260);
    EXPECT_EQ(every->lines, (Lines{"0.025s logo", "0.125s logo", "0.225s logo"}));
    auto never = make_headless(0);
    never->sleep(1000);
    EXPECT_TRUE(never->lines.empty());
    // An interval too large for the next time to be counted stays out of reach.
    for (const std::uint64_t huge : {UINT64_MAX, UINT64_MAX - 10}) {
        auto once = make_headless(huge);
        once->sleep(260);
        EXPECT_EQ(once->lines, (Lines{"0.025s logo"})) << huge;
    }
}

TEST(HeadlessRunner, TraceLinesShowTheParkEventsAndSoundsOnce) {
    auto h = make_headless();
    auto& ctx = h->shell->context;
    EXPECT_EQ(h->trace_line(), "0.000s logo");

    h->sleep(2005);
    ctx.sound_player.play_sound(20068);
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    // The map alone runs no park: no date yet.
    EXPECT_EQ(h->trace_line(), "2.000s intro  events: 2.000s MapGenerated  sounds: 20068");
    ASSERT_TRUE(run(*h, "sleep 25").has_value());
    (void)ctx.send_command(vale_sim::cmd::StartPark{"Ada", 1, 2});
    ctx.sound_player.play_sound(20043);
    ctx.sound_player.play_sound(20044);

    ASSERT_TRUE(run(*h, "trace  in the park ").has_value());
    ASSERT_EQ(h->lines.size(), 1u);
    const std::string& line = h->lines[0];
    const auto& park = vale_sim::world_of(ctx.simulation).park;
    const std::string head = "in the park: 2.025s intro  " + trace_date(park.calendar.step) + "  $10,000  " +
                             vale_sim::debug_text(park.vegetation) + " cold " + std::to_string(park.cold_level) + "  ";
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    EXPECT_NE(line.find("  events: 2.025s "), std::string::npos) << line;
    EXPECT_NE(line.find("ParkStarted"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("  sounds: 20043 20044")) << line;

    // Nothing new: only time, screen and the park.
    const std::string again = h->trace_line();
    EXPECT_EQ(again.find("events"), std::string::npos) << again;
    EXPECT_EQ(again.find("sounds"), std::string::npos) << again;
    EXPECT_EQ(closing_text(*h), "screen: intro\nsounds: [20068, 20043, 20044]\n");
}

TEST(HeadlessRunner, TraceTextsFollowTheirForms) {
    EXPECT_EQ(time_text(0), "0.000s");
    EXPECT_EQ(time_text(75), "0.075s");
    EXPECT_EQ(time_text(2005), "2.005s");
    EXPECT_EQ(time_text(123456789), "123456.789s");
    EXPECT_EQ(trace_date(0), "Jan '00 s0 w0");
    EXPECT_EQ(trace_date(17), "May '00 s17 w1");
    EXPECT_EQ(trace_date(104), "Mar '02 s104 w0");
    EXPECT_EQ(trace_date(48 * 123 + 47), "Dec '123 s5951 w3");
}

TEST(HeadlessRunner, AnEventOfTheStepOfAPeriodicLineIsShownThereOnly) {
    auto h = make_headless(50);
    h->sleep(25);
    (void)h->shell->context.send_command(vale_sim::cmd::GenerateMap{});
    h->sleep(25);  // the next line is due at 25 + 50 ms
    h->sleep(25);
    ASSERT_EQ(h->lines.size(), 2u);
    EXPECT_EQ(h->lines[1], "0.075s logo  events: 0.025s MapGenerated");
    h->sleep(50);
    EXPECT_EQ(h->lines.back(), "0.125s logo");
}

TEST(HeadlessRunner, ExpectAndErrorsStopTheScriptKeepingEarlierLines) {
    auto h = make_headless();
    std::string script = std::string(TO_MENU) + "trace one\n\n# comment\nexpect park\ntrace two\n";
    auto ran = run(*h, script);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message(), "line 8: expected screen park, got main-menu");
    ASSERT_EQ(h->lines.size(), 1u);
    EXPECT_EQ(h->lines[0].rfind("one: ", 0), 0u);

    auto bad = make_headless();
    ran = run(*bad, "trace\nmove 1 two\ntrace");
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error(), (ScriptError{Unreadable{2, "move 1 two"}}));
    EXPECT_EQ(bad->lines, Lines{"0.000s logo"});

    auto empty = make_headless();
    ASSERT_TRUE(run(*empty, "").has_value());
    EXPECT_EQ(trace_text(*empty), "");
    EXPECT_EQ(closing_text(*empty), "screen: logo\nsounds: []\n");
}

TEST(HeadlessRunner, InputsReachTheShellButNoStepRunsAfterQuitting) {
    auto h = make_headless();
    // The title menu's Exit button.
    ASSERT_TRUE(run(*h, std::string(TO_MENU) + "click 400 340").has_value());
    ASSERT_TRUE(h->shell->context.quit);
    const std::uint64_t at_quit = h->shell->context.time_ms;
    ASSERT_TRUE(run(*h, "sleep 1000\nmove 7 8\nexpect main-menu").has_value());
    EXPECT_EQ(h->shell->context.time_ms, at_quit);
    EXPECT_EQ(h->shell->context.pointer, (std::array<std::int32_t, 2>{7, 8}));
}

TEST(HeadlessRunner, DragsMoveInStepsOfAtMostEightPixels) {
    auto h = make_headless();
    // Move, press, one move to (3, 0), release: four waits of 40 ms.
    h->drag(0, 0, 3, 0);
    EXPECT_EQ(h->shell->context.pointer, (std::array<std::int32_t, 2>{3, 0}));
    EXPECT_EQ(h->shell->context.time_ms + h->leftover_ms, 160u);
    // 100 moves from (0, 0) to (800, -3), then the release: 103 waits.
    auto long_drag = make_headless();
    long_drag->drag(0, 0, 800, -3);
    EXPECT_EQ(long_drag->shell->context.pointer, (std::array<std::int32_t, 2>{800, -3}));
    EXPECT_EQ(long_drag->shell->context.time_ms + long_drag->leftover_ms, 103u * 40u);
}

TEST(HeadlessRunner, FocusOutLetsGoOfTheParksKeys) {
    auto h = make_headless();
    ASSERT_TRUE(run(*h, std::string(TO_MENU) +
                            "click 210 185\nclick 515 385\nclick 515 385\nclick 515 385\nexpect park")
                    .has_value());
    auto* park = park_of(h->shell->screen);
    ASSERT_NE(park, nullptr);
    park->held_keys = 5;
    ASSERT_TRUE(run(*h, "focus out").has_value());
    EXPECT_FALSE(h->shell->context.focused);
    EXPECT_EQ(park->held_keys, 0);
    ASSERT_TRUE(run(*h, "focus in").has_value());
    EXPECT_TRUE(h->shell->context.focused);
}

TEST(HeadlessRunner, ShotsWriteTheFrameOrFailWithTheirPath) {
    vale_test::TempDir t;
    auto h = make_headless();
    const std::uint64_t before = h->shell->context.time_ms;
    ASSERT_TRUE(run(*h, "shot logo.png", t.path()).has_value());
    EXPECT_TRUE(std::filesystem::is_regular_file(t.path() / "logo.png"));
    EXPECT_EQ(h->frame.width, 640u);
    EXPECT_EQ(h->frame.height, 480u);
    EXPECT_EQ(h->shell->context.time_ms, before);

    auto missing = run(*h, "shot no/such/dir.png", t.path());
    ASSERT_FALSE(missing.has_value());
    const auto* failed = std::get_if<ShotFailed>(&missing.error().kind);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->path, (t.path() / "no/such/dir.png").string());
    EXPECT_FALSE(failed->reason.empty());

    // A shot never lands outside the out directory.
    for (std::string_view name : {"shot ../escaped.png", "shot /tmp/escaped.png", "shot a/../../escaped.png"}) {
        auto outside = run(*h, name, t.path() / "out");
        ASSERT_FALSE(outside.has_value()) << name;
        EXPECT_TRUE(std::holds_alternative<ShotFailed>(outside.error().kind)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(t.path() / "escaped.png"));
}
