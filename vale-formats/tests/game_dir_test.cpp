/*
 * Checks how names written in any case are found on disk and how the game directory is chosen. The
 * tests create real files in a temporary directory and expect names back in the spelling the disk
 * has, so they rely on a file system that tells case apart. find_game_dir takes its surroundings
 * from a GameDirEnv instead of the process, which lets a test set the variable, the executable and
 * the current directory freely.
 */
#include <gtest/gtest.h>

#include "vale_formats/game_dir.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_formats;
using vale_test::TempDir;

TEST(ResolveNocase, MatchesComponentsIgnoringAsciiCase) {
    TempDir t;
    t.write("data/verdale.vdt", "x");
    t.write("Game/Sub Dir/File.TXT", "y");
    struct Case { const char* name; std::optional<std::string> expected; };
    // Both slashes separate components, and empty or "." components are skipped, so "/./" gives
    // the root itself. A file cannot be entered, which is why the "deeper" row finds nothing.
    const Case cases[] = {
        {"DATA/VERDALE.VDT", "data/verdale.vdt"},
        {"DATA\\verdale.VDT", "data/verdale.vdt"},
        {"./DATA//VERDALE.VDT", "data/verdale.vdt"},
        {"game/sub dir/file.txt", "Game/Sub Dir/File.TXT"},
        {"DATA/MISSING.VDT", std::nullopt},
        {"NOPE/VERDALE.VDT", std::nullopt},
        {"data/verdale.vdt/deeper", std::nullopt},
        {"", ""},
        {"/./", ""},
    };
    for (const auto& c : cases) {
        auto got = resolve_nocase(t.path(), c.name);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << c.name;
        } else {
            ASSERT_TRUE(got.has_value()) << c.name;
            // Joining an empty path would add a trailing separator and make the comparison fail,
            // so the root is compared by itself.
            EXPECT_EQ(*got, c.expected->empty() ? t.path() : t.path() / *c.expected) << c.name;
        }
    }
}

TEST(ResolveNocase, ExactNameWinsThenSmallestInByteOrder) {
    TempDir t;
    t.write("DATA/Verdale.vdt", "a");
    t.write("DATA/VERDALE.vdt", "b");
    // Neither file has exactly this name. They first differ at the second letter, where "E" (45
    // hex) sorts before "e" (65 hex), so the upper-case one is taken.
    EXPECT_EQ(resolve_nocase(t.path(), "DATA/VERDALE.VDT"), t.path() / "DATA/VERDALE.vdt");
    t.write("DATA/verdale.VDT", "c");
    // The exact name wins although its small "v" sorts it last of the three.
    EXPECT_EQ(resolve_nocase(t.path(), "DATA/verdale.VDT"), t.path() / "DATA/verdale.VDT");
    // A name that is not valid UTF-8 matches only exactly.
    t.write("DATA/\xC9T\xC9", "d");
    EXPECT_FALSE(resolve_nocase(t.path(), "DATA/\xE9t\xE9").has_value());
    EXPECT_TRUE(resolve_nocase(t.path(), "DATA/\xC9T\xC9").has_value());
    // ".." is looked up like any other name.
    EXPECT_EQ(resolve_nocase(t.path() / "DATA", "../data/VERDALE.vdt"), t.path() / "DATA/../DATA/VERDALE.vdt");
}

TEST(ArchivePath, ReturnsTheNameAsStoredOnDisk) {
    TempDir t;
    t.write("data/verdale.vdt", "x");
    EXPECT_EQ(archive_path(t.path(), 0), t.path() / "data/verdale.vdt");
    EXPECT_FALSE(archive_path(t.path(), 1).has_value());
    EXPECT_FALSE(archive_path(t.path(), 4).has_value());
}

TEST(FindGameDir, TriesTheCandidatesInOrder) {
    TempDir t;
    // One file makes a directory count as a game directory.
    auto game = [&](const char* dir) { t.write(std::string(dir) + "/DATA/VERDALE.VDT", "x"); };
    game("env");
    game("cwd/VERDALE");
    game("cwd");
    game("bin/VERDALE");
    game("bin");
    // The executable need not exist, because only its parent directory is searched.
    GameDirEnv env{(t.path() / "env").string(), t.path() / "bin/vale-game", t.path() / "cwd"};

    // Every candidate is valid at first. The steps below remove the winner each time, so their
    // order matters: variable, VERDALE and "." under the current directory, then VERDALE beside
    // the executable and the executable's own directory.
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), t.path() / "env");
    env.verdale_dir = (t.path() / "nothing").string();
    // Candidates under the current directory come back relative to it, not joined to the path in
    // env.
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), Path("VERDALE"));
    std::filesystem::remove_all(t.path() / "cwd/VERDALE");
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), Path("."));
    std::filesystem::remove_all(t.path() / "cwd/DATA");
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), t.path() / "bin/VERDALE");
    std::filesystem::remove_all(t.path() / "bin/VERDALE");
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), t.path() / "bin");
}

TEST(FindGameDir, AnEmptyVariableCannotBeListed) {
    // The empty path reaches the current directory's entries only by their exact
    // names, so the store could not open "data/verdale.vdt" through it: the
    // search must go on to ".".
    TempDir t;
    t.write("data/verdale.vdt", "x");
    GameDirEnv env{"", std::nullopt, t.path()};
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), Path("."));

    // An exactly named first directory leads on, the rest in any case.
    std::filesystem::rename(t.path() / "data", t.path() / "DATA");
    EXPECT_EQ(find_game_dir(std::nullopt, env).value(), Path(""));
}

TEST(FindGameDir, ExplicitDirectoryIsTheOnlyCandidate) {
    TempDir t;
    t.write("env/data/Verdale.Vdt", "x");
    t.mkdir("empty");
    GameDirEnv env{(t.path() / "env").string(), std::nullopt, t.path()};
    EXPECT_EQ(find_game_dir(t.path() / "env", env).value(), t.path() / "env");
    // A relative directory is looked up from the current directory in env but returned as it was
    // given.
    EXPECT_EQ(find_game_dir(Path("env"), env).value(), Path("env"));
    // The variable still names a valid directory, yet the search does not fall back to it.
    auto err = find_game_dir(t.path() / "empty", env);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().message(), (t.path() / "empty").string() + " is not a Verdale directory (no DATA/VERDALE.VDT)");
}

TEST(FindGameDir, ListsEveryCandidateWhenNothingIsFound) {
    TempDir t;
    GameDirEnv env{std::nullopt, Path("/opt/games/vale-game"), t.path()};
    auto err = find_game_dir(std::nullopt, env);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().message(),
              "no Verdale files found (looked in: VERDALE, ., /opt/games/VERDALE, /opt/games); "
              "pass the directory or set VERDALE_DIR");
    env.executable.reset();
    // An empty variable counts as a candidate and shows up as the blank before the first comma,
    // whereas an unset one is left out of the list. Without an executable its two directories
    // disappear as well.
    env.verdale_dir = "";
    EXPECT_EQ(find_game_dir(std::nullopt, env).error().message(),
              "no Verdale files found (looked in: , VERDALE, .); pass the directory or set VERDALE_DIR");
}
