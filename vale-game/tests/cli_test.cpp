/*
 * Runs parse_cli on argument lists and checks what it returns: a filled Cli, or a CliExit with a
 * status and text. Two helpers cover these outcomes, ok for accepted lists and status for refused
 * ones. parse puts the program name in front, so the tests list the arguments alone.
 */
#include <gtest/gtest.h>

#include "vale_game/cli.hpp"

using namespace vale_game;

namespace {
std::variant<Cli, CliExit> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vale-game");
    return parse_cli(args);
}
Cli ok(std::vector<std::string> args) {
    auto r = parse(std::move(args));
    // The streamed message is evaluated only on failure, so std::get<CliExit> is not called on an
    // accepted result.
    EXPECT_TRUE(std::holds_alternative<Cli>(r)) << std::get<CliExit>(r).err;
    // EXPECT_TRUE does not stop the test, so a refused list yields a default Cli.
    return std::holds_alternative<Cli>(r) ? std::get<Cli>(r) : Cli{};
}
int status(std::vector<std::string> args) {
    auto r = parse(std::move(args));
    // -1 marks an accepted list, so it cannot be taken for the expected 2.
    return std::holds_alternative<CliExit>(r) ? std::get<CliExit>(r).status : -1;
}
}  // namespace

TEST(CommandLine, NoArgumentsGiveTheDefaults) {
    Cli c = ok({});
    EXPECT_FALSE(c.game_dir || c.park || c.save_dir || c.config || c.seed || c.scale || c.scaling || c.script ||
                 c.trace_every);
    EXPECT_FALSE(c.no_config || c.mute || c.fullscreen || c.touch || c.trace);
    EXPECT_EQ(c.out, Path("."));
}

TEST(CommandLine, EveryOptionIsTaken) {
    // The two long numbers are the largest unsigned 32-bit and 64-bit values, and a scale of 0
    // must be stored as given, not read as absent.
    Cli c = ok({"--game-dir", "/g", "park.vpk", "--save-dir", "/s", "--config", "/c.ini", "--no-config", "--seed",
                "4294967295", "--mute", "--scale", "0", "--scaling", "fit", "--fullscreen", "--touch", "--script",
                "s.txt", "--out", "shots", "--trace", "--trace-every", "18446744073709551615"});
    EXPECT_EQ(c.game_dir, Path("/g"));
    EXPECT_EQ(c.park, Path("park.vpk"));
    EXPECT_EQ(c.save_dir, Path("/s"));
    EXPECT_EQ(c.config, Path("/c.ini"));
    EXPECT_TRUE(c.no_config && c.mute && c.fullscreen && c.touch && c.trace);
    EXPECT_EQ(c.seed, 4294967295u);
    EXPECT_EQ(c.scale, 0u);
    EXPECT_EQ(c.scaling, Scaling::Fit);
    EXPECT_EQ(c.script, Path("s.txt"));
    EXPECT_EQ(c.out, Path("shots"));
    EXPECT_EQ(c.trace_every, 18446744073709551615ull);
    EXPECT_EQ(ok({"--scaling", "integer"}).scaling, Scaling::Integer);
}

TEST(CommandLine, UsageErrorsEndWithStatusTwo) {
    // 4294967296 is one above the largest 32-bit value; the others try a wrong letter case, signs,
    // hexadecimal, a fraction, a second park, unknown options and a missing value.
    const std::vector<std::vector<std::string>> cases = {
        {"--scaling", "FIT"},     {"--seed", "4294967296"}, {"--scale", "-1"},      {"--seed", "0x10"},
        {"--seed", "+5"},         {"--trace-every", "1.5"}, {"a.vpk", "b.vpk"},     {"--bogus"},
        {"--seed"},               {"-x"},
    };
    for (const auto& args : cases) EXPECT_EQ(status(args), 2) << args[0];
    auto r = std::get<CliExit>(parse({"--scaling", "FIT"}));
    EXPECT_NE(r.err.find("Usage: vale-game [OPTIONS] [PARK]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("integer"), std::string::npos) << r.err;
}

TEST(CommandLine, HelpAndVersion) {
    auto v = std::get<CliExit>(parse({"--version"}));
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "vale-game 0.2.1\n");
    EXPECT_EQ(std::get<CliExit>(parse({"-V"})).out, "vale-game 0.2.1\n");
    auto h = std::get<CliExit>(parse({"--help"}));
    EXPECT_EQ(h.status, 0);
    // \xC3\x97 is the multiplication sign in UTF-8.
    for (const char* text : {"The Verdale game: start-up, setup screens and the park view on vale-platform",
                             "The game directory [default: `$VERDALE_DIR`, then `./VERDALE`]",
                             "Seed for the sim [default: from the clock]",
                             "Initial window size as a multiple of 640 \xC3\x97 480 [default: 2]",
                             "Headless: where `shot` lines write their PNGs", "--fullscreen", "GAME_DIR", "MS"})
        EXPECT_NE(h.out.find(text), std::string::npos) << text << "\n" << h.out;
    EXPECT_EQ(std::get<CliExit>(parse({"-h"})).status, 0);
}
