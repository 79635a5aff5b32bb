/*
 * Exercises the file functions against real files in temporary directories: the read ceiling,
 * atomic replacement, its clean-up after failures, and directory listing. The failure cases check
 * two things together, that the earlier target survives and that no temporary file is left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vale_base/fs.hpp"
#include "vale_test/file_size_limit.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_base;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// An unreadable file yields a marker text, so a comparison fails with a visible value instead of
// reading from an empty result.
std::string text_of(const fs::Path& p) {
    auto r = fs::read_text_file(p);
    return r ? *r : std::string("<unreadable>");
}

}  // namespace

TEST(Fs, ReadWithCeilingRefusesLargerFilesAndDirectories) {
    vale_test::TempDir t;
    auto exact = t.write("ten", "0123456789");
    auto ten = fs::read_file(exact, 10);
    ASSERT_TRUE(ten.has_value());
    EXPECT_EQ(ten->size(), 10u);
    // One byte under the file's size is enough to be refused, while the ceiling of 10 above was
    // still accepted.
    EXPECT_EQ(fs::read_file(exact, 9).error(), std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(fs::read_file(t.mkdir("sub"), 10).error(), std::make_error_code(std::errc::is_a_directory));
    EXPECT_EQ(fs::read_file(t.path() / "none", 10).error(), std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST(Fs, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    vale_test::TempDir t;
    const fs::Path target = t.path() / "a.vpk";
    // A leftover of an interrupted write is removed, not written through.
    t.write("a.vpk.tmp", "stale");
    // The first write meets the stale temporary file and no target; the second has to replace an
    // existing target.
    ASSERT_TRUE(fs::write_file_atomic(target, bytes("first")).has_value());
    ASSERT_TRUE(fs::write_file_atomic(target, bytes("second")).has_value());
    EXPECT_EQ(text_of(target), "second");
    EXPECT_FALSE(fs::exists(fs::atomic_temp_path(target)));
    EXPECT_EQ(fs::atomic_temp_path(target).filename(), "a.vpk.tmp");
}

TEST(Fs, FailedAtomicWriteKeepsTheEarlierFile) {
    vale_test::TempDir t;
    // The target is a directory: the rename fails after the data was written.
    const fs::Path dir_target = t.mkdir("d.vpk");
    // Writing and syncing the temporary file succeed here, so this covers the clean-up after a
    // failed rename.
    EXPECT_FALSE(fs::write_file_atomic(dir_target, bytes("x")).has_value());
    EXPECT_TRUE(fs::is_directory(dir_target));
    EXPECT_FALSE(fs::exists(fs::atomic_temp_path(dir_target)));

    // The disk refuses the data part-way: a file-size limit makes the write fail
    // with EFBIG even for root.
    const fs::Path target = t.write("p.vpk", "old park");
    vale_test::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.on());
    // 1000 bytes against a limit of 100 fail inside write_synced, before any rename, so the
    // target's old content must still be there.
    auto result = fs::write_file_atomic(target, std::vector<std::uint8_t>(1000, 7));
    // Lifted before the checks, so they run without the limit.
    limit.lift();
    ASSERT_FALSE(result.has_value());
    // EFBIG from the system compares equal to the portable file_too_large code.
    EXPECT_EQ(result.error(), std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(text_of(target), "old park");
    EXPECT_FALSE(fs::exists(fs::atomic_temp_path(target)));
}

TEST(Fs, ListingGivesFileKindAndModificationTime) {
    vale_test::TempDir t;
    auto file = t.write("f", "x");
    t.mkdir("d");
    // Splits into 1500000000 s and 123456789 ns; the exact comparison below therefore needs a file
    // system that stores nanoseconds.
    ASSERT_TRUE(fs::set_modified(file, 1'500'000'000'123'456'789).has_value());
    auto entries = fs::list_dir_entries(t.path());
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    for (const auto& e : *entries) {
        // The order of a listing is not fixed, so entries are recognised by name.
        EXPECT_EQ(e.is_file, e.name == "f");
        ASSERT_TRUE(e.modified_unix_ns.has_value());
        if (e.name == "f") {
            EXPECT_EQ(*e.modified_unix_ns, 1'500'000'000'123'456'789);
        }
    }
    // A directory that does not exist gives no list at all, not an empty one.
    EXPECT_FALSE(fs::list_dir_entries(t.path() / "none").has_value());
}
