// The tool that writes the sample game directory, run as a program: what its
// command line accepts, and that it writes nothing when it refuses one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_data/store.hpp"
#include "vale_test/run_program.hpp"
#include "vale_test/temp_dir.hpp"

namespace {

// The tool run in `dir` with the arguments, standard error folded into the output.
vale_test::ProgramRun run_tool(const std::filesystem::path& dir, const std::string& args) {
    return vale_test::run_command("cd '" + dir.string() + "' && '" VALE_MAKE_SAMPLE_GAME_EXE "' " + args + " 2>&1");
}

}  // namespace

TEST(SampleGameTool, RefusesABadCommandLineAndWritesNothing) {
    struct Case {
        const char* args;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"--help", 0, "Usage:"},         // the usage, with the folder it asks for
        {"-h", 0, "Usage:"},             // the same, asked for short
        {"", 2, "DIR is required"},      // no folder
        {"''", 2, "needs a name"},       // an empty one, which is not the current folder
        {"--bogus game", 2, "--bogus"},  // an option it does not know
        {"-x game", 2, "-x"},            // nor a short one
        {"one two", 2, "two"},           // a second folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const vale_test::TempDir t;
        const auto run = run_tool(t.path(), c.args);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        if (c.status == 2) {
            EXPECT_NE(run.out.find("Usage: vale-make-sample-game DIR"), std::string::npos) << run.out;
        }
        EXPECT_TRUE(std::filesystem::is_empty(t.path())) << "something was written";
    }
}

TEST(SampleGameTool, WritesAGameDirectoryThatOpens) {
    const vale_test::TempDir t;
    const auto run = run_tool(t.path(), "game");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    const auto opened = game_data::GameData::open(t.path() / "game");
    EXPECT_TRUE(opened.has_value()) << opened.error().message();
}
