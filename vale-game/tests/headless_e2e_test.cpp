// End to end: every script of vale-game/scripts runs headless on the sample
// game as `vale-game --script SCRIPT --trace` would run it, and what it prints
// must equal the checked-in trace scripts/expected/<name>.trace. Shots are
// compared only where a picture of the same name is checked in below
// scripts/expected/<name>/: pictures with text are left out, since glyph
// masks move with FreeType versions.
//
// After a change of behaviour, rewrite the expected traces (and the pictures
// already checked in) with
//   VALE_UPDATE_TRACES=1 <build>/vale-game/vale-game-tests --gtest_filter='*HeadlessEndToEnd*'
// and read the difference before committing it.
//
// The demo script also runs through the program itself, to hold start-up's
// printing to the same trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vale_base/fs.hpp"
#include "vale_game/headless/runner.hpp"
#include "vale_game/startup.hpp"
#include "vale_test/png_read.hpp"
#include "vale_test/run_program.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
namespace sfs = std::filesystem;

namespace {

const sfs::path SCRIPT_DIR = VALE_GAME_SCRIPT_DIR;
const sfs::path EXPECTED_DIR = SCRIPT_DIR / "expected";

bool updating() {
    auto v = vale_base::fs::get_env("VALE_UPDATE_TRACES");
    return v && !v->empty();
}

std::string read_text(const sfs::path& p) {
    auto text = vale_base::fs::read_text_file(p);
    return text ? *text : std::string();
}

struct ScriptRun {
    std::string out;
    std::optional<std::string> error;
};

// The run of `vale-game --script SCRIPT --trace --out OUT --save-dir OUT` on
// the sample game, in this process: the parks and pictures a script saves land
// beside its shots, never in the working directory.
headless::HeadlessShell runner_like_the_program(const sfs::path& script, const sfs::path& out) {
    Cli cli;
    cli.script = script;
    cli.trace = true;
    cli.out = out;
    cli.save_dir = out;
    StartupPlan plan = plan_startup(cli, std::nullopt);
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store, std::move(plan.settings)));
    return headless::HeadlessShell(std::move(sh), cli.trace_every);
}

ScriptRun run_like_the_program(const sfs::path& script, const sfs::path& out) {
    headless::HeadlessShell runner = runner_like_the_program(script, out);
    auto ran = headless::run_script(runner, read_text(script), out);
    if (!ran) return {headless::trace_text(runner), ran.error().message()};
    return {headless::trace_text(runner) + headless::closing_text(runner), std::nullopt};
}

std::vector<std::string> script_names() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : sfs::directory_iterator(SCRIPT_DIR, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".vsc") out.push_back(e.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class HeadlessEndToEnd : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(HeadlessEndToEnd, ScriptTracesItsExpectedLines) {
    const std::string name = GetParam();
    const sfs::path script = SCRIPT_DIR / (name + ".vsc");
    vale_test::TempDir shots;
    ScriptRun run = run_like_the_program(script, shots.path());
    ASSERT_FALSE(run.error) << *run.error << "\n" << run.out;

    const sfs::path expected_trace = EXPECTED_DIR / (name + ".trace");
    const sfs::path expected_shots = EXPECTED_DIR / name;
    if (updating()) {
        std::error_code ec;
        sfs::create_directories(EXPECTED_DIR, ec);
        ASSERT_TRUE(vale_base::fs::write_file(expected_trace,
                                              std::span(reinterpret_cast<const std::uint8_t*>(run.out.data()),
                                                        run.out.size()))
                        .has_value());
        if (!sfs::is_directory(expected_shots)) return;
        for (const auto& e : sfs::directory_iterator(expected_shots)) {
            sfs::copy_file(shots.path() / e.path().filename(), e.path(), sfs::copy_options::overwrite_existing, ec);
            EXPECT_FALSE(ec) << e.path() << ": " << ec.message();
        }
        return;
    }
    ASSERT_TRUE(sfs::is_regular_file(expected_trace)) << expected_trace << " is missing; VALE_UPDATE_TRACES=1 writes it";
    EXPECT_EQ(run.out, read_text(expected_trace));

    if (!sfs::is_directory(expected_shots)) return;
    for (const auto& e : sfs::directory_iterator(expected_shots)) {
        SCOPED_TRACE(e.path().filename().string());
        auto want = vale_test::read_png(e.path());
        auto got = vale_test::read_png(shots.path() / e.path().filename());
        ASSERT_TRUE(want.has_value()) << want.error();
        ASSERT_TRUE(got.has_value()) << "the script wrote no such shot";
        EXPECT_EQ(got->width, want->width);
        EXPECT_EQ(got->height, want->height);
        EXPECT_TRUE(got->rgba == want->rgba) << "the pictures differ";
    }
}

// One test per script; a script name's dashes become underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, HeadlessEndToEnd, testing::ValuesIn(script_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The trace lists the advisor's appearance but not his voice, which the sound
// player keeps apart: the advisor script's run must have spoken his lines.
TEST(HeadlessEndToEndScripts, TheAdvisorScriptSpeaksHisReport) {
    vale_test::TempDir shots;
    headless::HeadlessShell runner = runner_like_the_program(SCRIPT_DIR / "advisor.vsc", shots.path());
    auto ran = headless::run_script(runner, read_text(SCRIPT_DIR / "advisor.vsc"), shots.path());
    ASSERT_TRUE(ran.has_value()) << ran.error().message();
    using Voices = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // First the whole report: greeting, fillers between the advice lines and
    // the exit clip's sound; then, cut short by the click, greeting and
    // farewell only (an early end never plays the exit clip).
    EXPECT_EQ(runner.shell->context.sound_player.played_voices,
              (Voices{{0, 1102}, {0, 6004}, {0, 7005}, {0, 6004}, {0, 2004}, {0, 2500}, {0, 1801}, {0, 1102},
                      {0, 2202}}));
}

TEST(HeadlessEndToEndScripts, TheFolderHoldsTheDemo) {
    const auto names = script_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "demo"), names.end());
}

namespace {

struct ProcessResult {
    int status;
    std::string out;
    std::string err;
};

std::string quoted(const sfs::path& p) { return "'" + p.string() + "'"; }

// The program with standard output and standard error kept apart.
ProcessResult run_program(const std::string& args, const vale_test::TempDir& t) {
    const sfs::path err = t.path() / "stderr.txt";
    const std::string cmd = "cd " + quoted(t.path()) +
                            " && env -u VERDALE_DIR -u APPDATA -u VALE_LOG SDL_VIDEODRIVER=dummy "
                            "SDL_AUDIODRIVER=dummy '" VALE_GAME_EXE "' " +
                            args + " 2>" + quoted(err);
    auto run = vale_test::run_command(cmd);
    return {run.status, std::move(run.out), read_text(err)};
}

struct SampleDir {
    vale_test::TempDir t;
    sfs::path game = t.path() / "game";
    SampleDir() { EXPECT_TRUE(vale_test::write_sample_game(game).has_value()); }
    std::string game_arg() const { return "--game-dir " + quoted(game); }
};

}  // namespace

TEST(HeadlessProgram, TheDemoPrintsItsExpectedTraceAndWritesItsShots) {
    if (updating()) GTEST_SKIP() << "the expected traces are being rewritten";
    SampleDir s;
    const sfs::path out = s.t.path() / "deep" / "shots";
    ProcessResult r = run_program(s.game_arg() + " --script " + quoted(SCRIPT_DIR / "demo.vsc") + " --trace --out " +
                                      quoted(out),
                                  s.t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_text(EXPECTED_DIR / "demo.trace"));
    EXPECT_TRUE(sfs::is_regular_file(out / "01-logo.png"));
    EXPECT_TRUE(sfs::is_regular_file(out / "06-park.png"));
}

TEST(HeadlessProgram, StatusesAndErrors) {
    SampleDir s;
    auto script = [&](std::string_view name, std::string_view text) {
        return " --script " + quoted(s.t.write(name, text));
    };

    // An empty script prints nothing, or with --trace the closing lines.
    ProcessResult empty = run_program(s.game_arg() + script("empty.vsc", ""), s.t);
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    ProcessResult traced = run_program(s.game_arg() + script("empty.vsc", "") + " --trace", s.t);
    EXPECT_EQ(traced.out, "screen: logo\nsounds: []\n");

    // A script failing at its third line prints what it traced, then the error.
    const sfs::path failing = s.t.write("fail.vsc", "trace\ntrace two\nclick 1 2 -40\ntrace three\n");
    ProcessResult failed = run_program(s.game_arg() + " --trace --script " + quoted(failing), s.t);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "0.000s logo\ntwo: 0.000s logo\n");
    EXPECT_EQ(failed.err, "Error: " + failing.string() + ": line 3: can't read click 1 2 -40\n");

    // Periodic lines come with --trace-every.
    ProcessResult every =
        run_program(s.game_arg() + script("sleep.vsc", "sleep 250\n") + " --trace-every 100", s.t);
    EXPECT_EQ(every.out, "0.025s logo\n0.125s logo\n0.225s logo\n");

    // The script file and the out directory name themselves in the error.
    const sfs::path missing = s.t.path() / "missing.vsc";
    ProcessResult unread = run_program(s.game_arg() + " --script " + quoted(missing), s.t);
    EXPECT_EQ(unread.status, 1);
    EXPECT_EQ(unread.err, "Error: " + missing.string() + "\n\nCaused by:\n    No such file or directory\n");
    ProcessResult binary = run_program(s.game_arg() + script("bytes.vsc", "trace\n\xff\n"), s.t);
    EXPECT_EQ(binary.status, 1);
    EXPECT_EQ(binary.out, "");
    EXPECT_NE(binary.err.find("bytes.vsc\n\nCaused by:\n    not UTF-8 text"), std::string::npos) << binary.err;
    const sfs::path file = s.t.write("plain-file", "x");
    ProcessResult no_out = run_program(s.game_arg() + script("empty.vsc", "") + " --out " + quoted(file / "sub"), s.t);
    EXPECT_EQ(no_out.status, 1);
    EXPECT_EQ(no_out.err.rfind("Error: " + (file / "sub").string() + "\n\nCaused by:\n    ", 0), 0u) << no_out.err;
}

TEST(HeadlessProgram, ASavedParkNamedOnTheCommandLineOpensAtOnce) {
    SampleDir s;
    const sfs::path script = s.t.write("park.vsc", "expect park\ntrace\n");
    ProcessResult r = run_program(s.game_arg() + " --script " + quoted(script) + " " +
                                      quoted(s.game / vale_test::sample::LEGACY_PARK_FILE),
                                  s.t);
    EXPECT_EQ(r.status, 0) << r.err;
    // The park runs: its date, money and season follow the screen.
    EXPECT_EQ(r.out.rfind("0.000s park  ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  $"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" cold "), std::string::npos) << r.out;
}

TEST(HeadlessProgram, WithoutTheVideosTheLogoLeadsToTheTitlePictureAndTheMenu) {
    SampleDir s;
    const sfs::path videos = s.game / vale_test::sample::VIDEO_DIR;
    ASSERT_TRUE(sfs::remove(videos / "INTRO.SMK"));
    ASSERT_TRUE(sfs::remove(videos / "BOSS.SMK"));
    // Each missing video takes the one step that finds it missing.
    const sfs::path script = s.t.write("startup.vsc",
                                       "trace\nsleep 1975\ntrace\nsleep 25\ntrace\nsleep 25\ntrace\nsleep 175\ntrace\n"
                                       "sleep 25\ntrace\nsleep 25\ntrace\nexpect main-menu\n");
    ProcessResult r = run_program(s.game_arg() + " --script " + quoted(script) + " --trace", s.t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "0.000s logo\n1.975s logo\n2.000s intro\n2.025s title\n2.200s title\n2.225s boss\n2.250s main-menu\n"
              "screen: main-menu\nsounds: []\n");
}
