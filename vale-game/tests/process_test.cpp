#include <gtest/gtest.h>

#include <string>

#include "vale_base/fs.hpp"
#include "vale_test/run_program.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/temp_dir.hpp"

namespace {

using ProcessResult = vale_test::ProgramRun;

// Runs the built program through the shell with standard error folded into the output.
// Neither the game directory nor a configuration folder comes from the caller's environment.
// The window library's dummy driver has no OpenGL, so a windowed run ends
// with the game window's error as soon as start-up is through. `video` gives
// the window library's driver, or takes the display away. A run that hangs is
// ended after 20 s.
ProcessResult run(const std::string& args, const std::string& env = "",
                  const std::string& video = "SDL_VIDEODRIVER=dummy") {
    return vale_test::run_command("cd /tmp && timeout 20 env -u VERDALE_DIR -u APPDATA -u VALE_LOG " + video +
                                  " SDL_AUDIODRIVER=dummy " + env + " '" VALE_GAME_EXE "' " + args + " 2>&1");
}

// Start-up went through to opening the game window.
bool reached_window(const ProcessResult& r) {
    return r.status == 1 && r.out.find("Error: game window\n") != std::string::npos;
}

}  // namespace

TEST(Program, ExitStatuses) {
    EXPECT_EQ(run("--version").status, 0);
    EXPECT_EQ(run("--help").status, 0);
    ProcessResult usage = run("--seed 4294967296");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.out.find("Usage:"), std::string::npos);

    vale_test::TempDir t;
    ProcessResult missing = run("--game-dir '" + t.path().string() + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Error: game data\n\nCaused by:\n    " + t.path().string() +
                               " is not a Verdale directory (no DATA/VERDALE.VDT)\n");

    // The directory is found through the environment and its data opens.
    ASSERT_TRUE(vale_test::write_sample_game(t.path() / "game").has_value());
    ProcessResult found = run("", "VERDALE_DIR='" + (t.path() / "game").string() + "'");
    EXPECT_TRUE(reached_window(found)) << found.out;
}

TEST(Program, OpensTheSampleGameData) {
    vale_test::TempDir t;
    ASSERT_TRUE(vale_test::write_sample_game(t.path()).has_value());
    ProcessResult opened = run("--game-dir '" + t.path().string() + "'", "VALE_LOG=info");
    EXPECT_TRUE(reached_window(opened)) << opened.out;
    EXPECT_NE(opened.out.find("game directory " + t.path().string()), std::string::npos) << opened.out;
}

TEST(Program, MalformedArchiveEndsWithItsChainOfCauses) {
    vale_test::TempDir t;
    ASSERT_TRUE(vale_test::write_sample_game(t.path()).has_value());
    t.write("DATA/COMPUTER.VDT", std::string_view("\x0c\0\0\0", 4));
    ProcessResult failed = run("--game-dir '" + t.path().string() + "'");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out,
              "Error: game data\n\nCaused by:\n"
              "    0: DATA/COMPUTER.VDT: VDT index: unknown group type 12 at offset 0\n"
              "    1: VDT index: unknown group type 12 at offset 0\n");
}

namespace {

std::string quoted_path(const std::filesystem::path& p) {
    std::string quoted = "'";
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

// A sample game and, in an APPDATA folder, a configuration file that names it:
// the program starts without --game-dir exactly when it reads that file.
struct ConfiguredGame {
    vale_test::TempDir t;
    std::filesystem::path game = t.path() / "game";
    std::filesystem::path appdata = t.path() / "appdata";
    std::filesystem::path config = appdata / "Verdale" / "config.ini";
    std::string config_text = "game_dir = " + game.string() + "\n";

    ConfiguredGame() {
        EXPECT_TRUE(vale_test::write_sample_game(game).has_value());
        t.write("appdata/Verdale/config.ini", config_text);
    }
    std::string env() const { return "APPDATA=" + quoted_path(appdata); }
    std::string config_now() const {
        auto text = vale_base::fs::read_text_file(config);
        return text ? *text : std::string();
    }
};

}  // namespace

TEST(Program, ReadsTheConfigurationUnlessTheCommandLineForbidsIt) {
    ConfiguredGame g;
    ProcessResult read = run("", g.env());
    EXPECT_TRUE(reached_window(read)) << read.out;

    // --no-config: the file is neither read nor written.
    ProcessResult unread = run("--no-config", g.env());
    EXPECT_EQ(unread.status, 1) << unread.out;
    EXPECT_EQ(unread.out.rfind("Error: game data\n", 0), 0u) << unread.out;
    EXPECT_EQ(g.config_now(), g.config_text);

    // A script reads no player's file, only the one named by --config.
    std::string script = quoted_path(g.t.write("s.txt", ""));
    EXPECT_EQ(run("--script " + script, g.env()).status, 1);
    ProcessResult named = run("--script " + script + " --config " + quoted_path(g.config), g.env());
    EXPECT_EQ(named.status, 0) << named.out;

    // Without APPDATA (unset or empty) there is no file at all.
    EXPECT_EQ(run("").status, 1);
    EXPECT_EQ(run("", "APPDATA=").status, 1);
    ProcessResult bare = run("--game-dir " + quoted_path(g.game));
    EXPECT_TRUE(reached_window(bare)) << bare.out;
    EXPECT_EQ(g.config_now(), g.config_text);
}

TEST(Program, UnreadableConfigurationIsAWarningOnly) {
    ConfiguredGame g;
    g.t.mkdir("dir.ini");
    ProcessResult r = run("--game-dir " + quoted_path(g.game) + " --config " + quoted_path(g.t.path() / "dir.ini"));
    EXPECT_TRUE(reached_window(r)) << r.out;
    EXPECT_NE(r.out.find("[WARN vale_game::config] reading config " + (g.t.path() / "dir.ini").string() +
                         ": Is a directory\n"),
              std::string::npos)
        << r.out;
}

TEST(Program, HeadlessRunsAreSeededWithOne) {
    ConfiguredGame g;
    const std::string game = "--game-dir " + quoted_path(g.game);
    const std::string script = " --script " + quoted_path(g.t.write("s.txt", ""));
    auto seed_line = [](const ProcessResult& r) {
        auto at = r.out.find("simulation seed ");
        return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
    };
    EXPECT_EQ(seed_line(run(game + script, "VALE_LOG=info")), "simulation seed 1");
    EXPECT_EQ(seed_line(run(game + script + " --seed 7", "VALE_LOG=info")), "simulation seed 7");
    EXPECT_EQ(seed_line(run(game + " --seed 7", "VALE_LOG=info")), "simulation seed 7");
}

// Without a display the window library would fall back to drawing into memory:
// the game would run for nobody. The player gets the failed window instead;
// the headless mode needs no display.
TEST(Program, WithoutADisplayTheWindowFailsAndScriptsStillRun) {
    vale_test::TempDir t;
    ASSERT_TRUE(vale_test::write_sample_game(t.path()).has_value());
    // No display can be found: no X display named, no Wayland display named
    // or handed over, and no compositor's socket in an empty runtime folder
    // (where the Wayland client library looks for "wayland-0" by itself); the
    // console's graphics card only with its master rights, which a running
    // desktop holds.
    const vale_test::TempDir runtime;
    const std::string no_display =
        "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "
        "XDG_RUNTIME_DIR='" +
        runtime.path().string() + "' SDL_KMSDRM_REQUIRE_DRM_MASTER=1";
    ProcessResult windowed = run("--game-dir '" + t.path().string() + "'", "", no_display);
    EXPECT_EQ(windowed.status, 1) << windowed.out;
    EXPECT_NE(
        windowed.out.find("Error: game window\n\nCaused by:\n"
                          "    0: could not create the window\n"
                          "    1: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n"),
        std::string::npos)
        << windowed.out;

    t.write("one.vsc", std::string_view("sleep 50\ntrace here\n"));
    ProcessResult script = run("--game-dir '" + t.path().string() + "' --script '" + (t.path() / "one.vsc").string() +
                                   "' --out '" + (t.path() / "out").string() + "'",
                               "", no_display);
    EXPECT_EQ(script.status, 0) << script.out;
    EXPECT_NE(script.out.find("here: 0.050s logo"), std::string::npos) << script.out;
}
