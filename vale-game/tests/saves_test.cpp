/*
 * Tests how parks are listed, named, saved and loaded, using real files in a temporary directory
 * that each test makes for itself. Contexts come from one shared sample store, and park_context
 * starts a park in them by sending commands. State is compared through simulation.save(), whose
 * bytes show whether a load restored a park or a failed load left the running one alone. The
 * failure tests also look at what remains on disk afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vale_test/sim/sim_access.hpp"
#include "vale_base/fs.hpp"
#include "vale_game/saves.hpp"
#include "vale_test/file_size_limit.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::saves;

namespace {

namespace fs = vale_base::fs;

// Modification times are counted in nanoseconds.
constexpr std::int64_t SECOND = 1'000'000'000;

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> names(const std::vector<SavedPark>& parks) {
    std::vector<std::string> out;
    for (const auto& p : parks) out.push_back(p.name);
    return out;
}

// The ranger name Ada is what SaveAndLoadBack looks for after loading, and its second context uses
// seed 99 instead of 3.
common::GameContext park_context(std::uint32_t seed = 3) {
    Settings s;
    s.seed = seed;
    common::GameContext ctx(vale_test::shared_sample_game().store, std::move(s));
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    (void)ctx.send_command(vale_sim::cmd::StartPark{"Ada", 1, 2});
    return ctx;
}

// A failed read gives a text that no test expects, so the comparison fails with a readable
// message.
std::string file_text(const Path& p) {
    auto r = fs::read_text_file(p);
    return r ? *r : std::string("<unreadable>");
}

// Bytes this process has read through system calls so far.
std::optional<std::uint64_t> bytes_read_by_process() {
    // Where this file does not exist the loop never runs and the result is nullopt, which lets the
    // caller skip its check.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return std::nullopt;
}

}  // namespace

TEST(SavedParks, ListedNewestFirstThenByName) {
    vale_test::TempDir t;
    const std::int64_t base = 1'700'000'000 * SECOND;
    struct File {
        const char* name;
        std::int64_t modified;
    };
    // Four files share the time base to exercise the tie-break by name. The near misses must stay
    // out: a bare extension, a name without a dot, and p.vpk.tmp, which would otherwise come first
    // as the newest.
    for (File f : {File{"b.vpk", base}, File{"a.vpk", base}, File{"c.VPK", base + 10 * SECOND},
                   File{"x.prk", base + 5 * SECOND}, File{"B.vpk", base}, File{"old.vpk", base - SECOND},
                   File{".vpk", base}, File{"note.txt", base}, File{"p.vpk.tmp", base + 20 * SECOND},
                   File{"vpk", base}}) {
        ASSERT_TRUE(fs::set_modified(t.write(f.name, "x"), f.modified).has_value());
    }
    // A folder is not a park, even with the right extension.
    t.mkdir("d.vpk");

    auto parks = list_saved_parks(t.path(), false);
    // Ties go by byte value, so the capital B comes before a.
    EXPECT_EQ(names(parks), (std::vector<std::string>{"c.VPK", "B.vpk", "a.vpk", "b.vpk", "old.vpk"}));
    ASSERT_FALSE(parks.empty());
    EXPECT_EQ(parks[0].path, t.path() / "c.VPK");
    EXPECT_EQ(parks[0].modified, base + 10 * SECOND);

    // With true, .prk files are listed too: x.prk, at base plus 5 seconds, falls between c.VPK at
    // plus 10 and the files at base.
    EXPECT_EQ(names(list_saved_parks(t.path(), true)),
              (std::vector<std::string>{"c.VPK", "x.prk", "B.vpk", "a.vpk", "b.vpk", "old.vpk"}));
    EXPECT_TRUE(list_saved_parks(t.path() / "none", true).empty());
}

TEST(SavedParks, FileNamesFromTypedNames) {
    // Spaces and dots are trimmed at both ends before the extension is added, so .vpk becomes vpk
    // and then vpk.vpk. The NUL case passes its length, 5, because the literal would otherwise end
    // at the NUL.
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"My Park", "My Park.vpk"},
        {"Big.VPK", "Big.VPK"},
        {"  ..Lake..  ", "Lake.vpk"},
        {"...", "park.vpk"},
        {"   ", "park.vpk"},
        {"/:*?", "park.vpk"},
        {"", "park.vpk"},
        {"a/b", "ab.vpk"},
        {"a<b>c|d\"e\\f", "abcdef.vpk"},
        {"x.prk", "x.prk.vpk"},
        {".vpk", "vpk.vpk"},
        {"tab\there", "tab\there.vpk"},
        {"caf\xC3\xA9", "caf\xC3\xA9.vpk"},
        {std::string("nul\0l", 5), "null.vpk"},
    };
    for (const auto& [in, want] : typed) EXPECT_EQ(park_file_name(in), want) << in;

    // Proposed names are stricter than typed ones: apostrophes, exclamation marks and non-ASCII
    // letters are dropped, while spaces inside, hyphens and underscores stay.
    const std::vector<std::pair<std::string, std::string>> proposed = {
        {"Ada's Park!", "Adas Park.vpk"},
        {"'!", "park.vpk"},
        {"  Zo\xC3\xAB-Park_2  ", "Zo-Park_2.vpk"},
        {"", "park.vpk"},
        {"Ranger ", "Ranger.vpk"},
    };
    for (const auto& [in, want] : proposed) EXPECT_EQ(default_park_file_name(in), want) << in;
}

TEST(SavedParks, SaveAndLoadBack) {
    vale_test::TempDir t;
    common::GameContext ctx = park_context();
    // Saving into a folder that does not exist yet creates it.
    const Path path = t.path() / "new" / "folder" / "Ada.vpk";
    auto saved = save_park_file(ctx, path);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_EQ(*saved, path);
    EXPECT_FALSE(fs::exists(fs::atomic_temp_path(path)));

    // This context gets another seed and no commands, so the ranger name found below must come
    // from the file.
    Settings s;
    s.seed = 99;
    common::GameContext other(vale_test::shared_sample_game().store, std::move(s));
    ASSERT_TRUE(load_park_file(other, path).has_value());
    EXPECT_EQ(vale_sim::world_of(other.simulation).park.ranger_name, "Ada");
    EXPECT_EQ(other.simulation.save(), ctx.simulation.save());

    // The autosave goes to the save directory and lists like any park.
    ctx.settings.save_dir = t.path() / "saves";
    auto auto_saved = autosave(ctx);
    ASSERT_TRUE(auto_saved.has_value());
    EXPECT_EQ(*auto_saved, t.path() / "saves" / "autosave.vpk");
    EXPECT_EQ(names(list_saved_parks(t.path() / "saves", false)), std::vector<std::string>{"autosave.vpk"});
}

TEST(SavedParks, LoadErrorsNameThePath) {
    vale_test::TempDir t;
    common::GameContext ctx = park_context();
    // Compared again at the end: none of the three failed loads may change the running park.
    const std::vector<std::uint8_t> before = ctx.simulation.save();

    const Path empty = t.write("empty.vpk", "");
    EXPECT_EQ(load_park_file(ctx, empty).error(), empty.string() + ": not a saved park");
    // The length 8 keeps the trailing zero bytes. After the four letters comes the version, low
    // byte first: 0x63 is 99.
    const Path future = t.write("future.vpk", std::string_view("VRDL\x63\0\0\0", 8));
    EXPECT_EQ(load_park_file(ctx, future).error(), future.string() + ": saved by an unsupported version 99");
    const Path missing = t.path() / "missing.vpk";
    EXPECT_EQ(load_park_file(ctx, missing).error(), missing.string() + ": No such file or directory");
    EXPECT_EQ(ctx.simulation.save(), before);
}

TEST(SavedParks, FileAboveTheCeilingIsRefusedUnread) {
    vale_test::TempDir t;
    common::GameContext ctx = park_context();
    const Path big = t.path() / "big.vpk";
    { std::ofstream(big.string()); }
    std::filesystem::resize_file(big, MAX_PARK_FILE_BYTES + 1);  // sparse: costs no disk

    // Both counts are taken right around the load, so that little else enters the difference.
    auto read_before = bytes_read_by_process();
    auto loaded = load_park_file(ctx, big);
    auto read_after = bytes_read_by_process();
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), big.string() + ": File too large");
    // The bound is not zero because reading the counter adds to the count as well.
    if (read_before && read_after) {
        EXPECT_LT(*read_after - *read_before, 4096u);
    }
}

TEST(SavedParks, FailedSaveKeepsTheEarlierPark) {
    vale_test::TempDir t;
    common::GameContext ctx = park_context();
    const Path path = t.write("Ada.vpk", "the earlier park");

    // The disk refuses the data part-way (a file-size limit stops even root).
    vale_test::FileSizeLimit limit(64);
    // Without a working limit the save would succeed and the test would prove nothing.
    ASSERT_TRUE(limit.on());
    auto saved = save_park_file(ctx, path);
    // Lifted before the folder case, so that the save there fails because of its target and not
    // the limit.
    limit.lift();

    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(file_text(path), "the earlier park");
    EXPECT_FALSE(fs::exists(fs::atomic_temp_path(path)));
    EXPECT_EQ(names(list_saved_parks(t.path(), true)), std::vector<std::string>{"Ada.vpk"});

    // A target that is a folder is not replaced either.
    const Path folder = t.mkdir("folder.vpk");
    EXPECT_FALSE(save_park_file(ctx, folder).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
