#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "vale_test/sample_game.hpp"
#include "vale_test/temp_dir.hpp"

namespace {

struct ProcessResult {
    int status;
    std::string out;
};

// Runs the built program through the shell with standard error folded into the output.
ProcessResult run(const std::string& args, const std::string& env = "") {
    std::string cmd = "cd /tmp && env -u VERDALE_DIR " + env + " '" VALE_GAME_EXE "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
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
    EXPECT_EQ(found.status, 0) << found.out;
}

TEST(Program, OpensTheSampleGameData) {
    vale_test::TempDir t;
    ASSERT_TRUE(vale_test::write_sample_game(t.path()).has_value());
    ProcessResult opened = run("--game-dir '" + t.path().string() + "'");
    EXPECT_EQ(opened.status, 0) << opened.out;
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
