/*
 * Checks how a VDT archive's index is read, which indexes are refused and with what exact error,
 * how entries are looked up, and what the test suite's own writer produces. An index is a run of
 * groups, each a kind, a first id, a count and then three words per entry (offset, length, a
 * reserved zero), closed by a terminator word; the entries' bytes follow. The helpers build such
 * files word by word, so expected offsets can be worked out by hand without help from the writer.
 * The last test then holds the writer to a hand-built file and feeds its output to the reader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vale_formats/archive.hpp"
#include "vale_test/archive_writer.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_formats;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixtures are spelled out as the file's little-endian 32-bit words.
Bytes words(std::initializer_list<std::uint32_t> ws) {
    Bytes out;
    for (std::uint32_t w : ws) {
        // Low byte first, whatever the byte order of the machine running the tests: 100 becomes 64
        // 00 00 00 in hexadecimal.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return out;
}

// Takes the first part by value and grows that copy, so the caller's bytes stay as they were and
// calls can be nested.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Copies a found entry out so that it can be compared with literal bytes. The optional must hold a
// span, so this is for entries the test expects to exist; lookups that should find nothing are
// compared with std::nullopt instead.
Bytes view(std::optional<std::span<const std::uint8_t>> s) { return Bytes(s->begin(), s->end()); }

// Stands where the next group's kind would be and closes the index. It is one above the highest
// kind, mallo-voice at 10.
constexpr std::uint32_t END = 11;

}  // namespace

TEST(Archive, ReadsGroupsAndServesEntriesAsViews) {
    // Index: 3 groups (12 + 12·n bytes each) and the terminator = 24 + 48 + 24 + 4 = 100.
    const Bytes file = cat(words({
                               0, 100, 1,        // sprite group 100, one entry
                               104, 4, 0,        //   the last four bytes of the file
                               4, 0, 3,          // palette group 0, three entries
                               100, 6, 0,        //   six bytes from the start of the data area
                               0xFFFF0000, 0, 0, //   an empty slot may point anywhere
                               102, 2, 0,        //   overlapping the first
                               10, 7, 1,         // mallo-voice group 7, one entry
                               100, 1, 0,        //
                               END,              //
                           }),
                           {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
    auto a = Archive::parse(file);
    ASSERT_TRUE(a.has_value()) << a.error().message();
    EXPECT_EQ(a->data_start, 100u);
    // The archive keeps the whole file, index included, because entry offsets count from the start
    // of the file and not from the data area.
    EXPECT_EQ(a->data, file);
    ASSERT_EQ(a->groups.size(), 3u);
    EXPECT_EQ(a->groups[1].kind, ResourceType::Palette);
    EXPECT_EQ(a->groups[1].first_id, 0u);
    // Entries come back as stored, without the reserved word. Even the empty slot keeps its offset
    // of 0xFFFF0000, which the bounds check lets through because the length is 0.
    EXPECT_EQ(a->groups[1].entries,
              (std::vector<ArchiveEntry>{{100, 6}, {0xFFFF0000, 0}, {102, 2}}));
    // The key is the kind together with the first id; the value is the group's position in groups,
    // which keeps file order.
    EXPECT_EQ(a->group_map, (std::map<GroupKey, std::size_t>{{{ResourceType::Sprite, 100}, 0},
                                                              {{ResourceType::Palette, 0}, 1},
                                                              {{ResourceType::MalloVoice, 7}, 2}}));

    // The entry ending exactly at the end of the file.
    EXPECT_EQ(view(a->entry(ResourceType::Sprite, 100, 0)), (Bytes{0xA4, 0xA5, 0xA6, 0xA7}));
    EXPECT_EQ(view(a->entry(ResourceType::Palette, 0, 0)), (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
    EXPECT_EQ(view(a->entry(ResourceType::Palette, 0, 2)), (Bytes{0xA2, 0xA3}));
    // Equal addresses, not just equal bytes, prove that an entry is a window into the archive's
    // own buffer, so the buffer must outlive the view.
    EXPECT_EQ(a->entry(ResourceType::Palette, 0, 0)->data(), a->data.data() + 100);
    EXPECT_EQ(a->entry(ResourceType::Palette, 0, 1), std::nullopt);     // empty slot
    EXPECT_EQ(a->entry(ResourceType::Palette, 0, 3), std::nullopt);     // past the count
    // Group 0 covers ids 0 to 2, yet asking for group 1 finds nothing: a lookup names a group's
    // first id and a slot, not the id of a single entry.
    EXPECT_EQ(a->entry(ResourceType::Palette, 1, 0), std::nullopt);     // the key must match exactly
    EXPECT_EQ(a->entry(ResourceType::Sprite, 101, 0), std::nullopt);
    EXPECT_EQ(a->entry(ResourceType::MalloMouth, 7, 0), std::nullopt);
    // The result points into the groups vector itself, and a missing key gives null.
    EXPECT_EQ(a->group(ResourceType::MalloVoice, 7), &a->groups[2]);
    EXPECT_EQ(a->group(ResourceType::MalloVoice, 8), nullptr);

    // Views stay valid when the archive moves.
    const std::uint8_t* before = a->entry(ResourceType::Sprite, 100, 0)->data();
    // Moving a vector hands over its buffer, so an address taken before the move still points at
    // the same bytes. Storage that copied its data on a move would fail here.
    Archive moved = std::move(*a);
    EXPECT_EQ(moved.entry(ResourceType::Sprite, 100, 0)->data(), before);
}

TEST(Archive, AcceptsTheSmallestArchivesAndLegalCornerValues) {
    struct Case {
        const char* name;
        Bytes file;
        std::size_t groups;
        std::size_t data_start;
    };
    // The expected data start is four bytes per index word. The overlapping case has 3 + 6 + 3 + 3
    // + 1 = 16 words, hence 64. Its groups cover ids 10 to 11 and 11, which is allowed because
    // only the pair of kind and first id has to be unique.
    const Case cases[] = {
        {"no groups", words({END}), 0, 4},
        {"no groups, data after the index", cat(words({END}), {1, 2, 3}), 0, 4},
        {"a group of no entries", words({5, 9, 0, END}), 1, 16},
        {"a group of one entry holding the highest id", words({0, 0xFFFFFFFF, 1, 28, 0, 0, END}), 1, 28},
        {"same kind, overlapping id ranges", words({0, 10, 2, 0, 0, 0, 0, 0, 0, 0, 11, 1, 0, 0, 0, END}), 2, 64},
        {"the same first id under different kinds", words({0, 10, 0, 1, 10, 0, END}), 2, 28},
    };
    for (const auto& c : cases) {
        auto a = Archive::parse(c.file);
        ASSERT_TRUE(a.has_value()) << c.name << ": " << a.error().message();
        EXPECT_EQ(a->groups.size(), c.groups) << c.name;
        // As many keys as groups means that no two groups fell onto one key.
        EXPECT_EQ(a->group_map.size(), c.groups) << c.name;
        EXPECT_EQ(a->data_start, c.data_start) << c.name;
    }
}

TEST(Archive, RefusesMalformedIndexes) {
    struct Case {
        const char* name;
        Bytes file;
        FormatError error;
    };
    // The offset is where the unfinished field begins, and needed is how many of its bytes are
    // missing, not its size. With 13 bytes in the file, the terminator starting at 12 has one
    // byte, so the error is (12, 3).
    auto truncated = [](std::size_t offset, std::size_t needed) { return FormatError::truncated("VDT index", offset, needed); };
    auto invalid = [](std::string reason) { return FormatError::invalid("VDT index", std::move(reason)); };
    // Errors met while the index is being read name a group by its raw kind number, as in "group 3
    // 5"; the later bounds and duplicate checks use the kind's name. A group's last id is first +
    // count - 1, so 4294967295 with two entries runs one too far. In the overflow row, 28 +
    // 4294967295 would wrap to 27 in 32 bits and seem to end inside the 29-byte file, so the end
    // must not be computed in 32 bits.
    const Case cases[] = {
        {"empty file", {}, truncated(0, 4)},
        {"kind cut short", {11, 0}, truncated(0, 2)},
        {"first id cut short", cat(words({0}), {1, 2}), truncated(4, 2)},
        {"count missing", words({0, 1}), truncated(8, 4)},
        {"no terminator after a complete group", words({2, 1, 1, 28, 0, 0}), truncated(24, 4)},
        {"terminator cut short", cat(words({2, 1, 0}), {11}), truncated(12, 3)},
        {"unknown kind at the start", words({12, 0, 0, END}), invalid("unknown group type 12 at offset 0")},
        {"unknown kind after a group", words({0, 0, 0, 0xFFFFFFFF, END}),
         invalid("unknown group type 4294967295 at offset 12")},
        // Two entries claimed, 12 bytes left after the count.
        {"count beyond the file", words({3, 5, 2, 0, 0, 0}), invalid("group 3 5 claims 2 entries")},
        {"huge count", words({6, 1, 0xFFFFFFFF, END}), invalid("group 6 1 claims 4294967295 entries")},
        {"ids past the 32-bit range", words({9, 0xFFFFFFFF, 2, 0, 0, 0, 0, 0, 0, END}),
         invalid("group 9 4294967295: 2 entries run past id 4294967295")},
        {"reserved word set", words({4, 0, 2, 0, 0, 0, 0, 0, 7, END}), invalid("group 4 0: entry field 3 is 7")},
        {"entry inside the index", cat(words({0, 100, 1, 8, 4, 0, END}), {1, 2, 3, 4}),
         invalid("group sprite 100: entry at 8 (+4) lies outside the data area")},
        {"entry starting in the terminator", cat(words({0, 100, 1, 27, 2, 0, END}), {1, 2, 3, 4}),
         invalid("group sprite 100: entry at 27 (+2) lies outside the data area")},
        {"entry one byte past the end", cat(words({7, 3, 1, 28, 5, 0, END}), {1, 2, 3, 4}),
         invalid("group email 3: entry at 28 (+5) lies outside the data area")},
        {"entry whose end overflows 32 bits", cat(words({2, 0, 1, 28, 0xFFFFFFFF, 0, END}), {1}),
         invalid("group call-text 0: entry at 28 (+4294967295) lies outside the data area")},
        {"duplicate key", words({4, 0, 0, 4, 0, 0, END}), invalid("duplicate group palette 0")},
        // Every bound is checked before any key.
        {"bounds before keys", words({8, 1, 0, 8, 1, 0, 1, 2, 1, 0, 1, 0, END}),
         invalid("group animation 2: entry at 0 (+1) lies outside the data area")},
        // The first bad entry in file order is the one named.
        {"first bad entry wins", words({10, 1, 2, 0, 0, 0, 99, 1, 0, 5, 1, 1, 98, 1, 0, END}),
         invalid("group mallo-voice 1: entry at 99 (+1) lies outside the data area")},
    };
    for (const auto& c : cases) {
        auto a = Archive::parse(c.file);
        // This has to be fatal, because error() may only be read when there is no value.
        ASSERT_FALSE(a.has_value()) << c.name;
        EXPECT_EQ(a.error(), c.error) << c.name << ": " << a.error().message();
    }
}

TEST(Archive, OpenReadsTheFileOrReportsTheReadFailure) {
    vale_test::TempDir dir;
    // The index is 7 words, so the data begins at 28 and the one sound entry covers the three
    // bytes behind it.
    const Bytes file = cat(words({5, 20, 1, 28, 3, 0, END}), {7, 8, 9});
    auto a = Archive::open(dir.write("DATA/X.VDT", file));
    ASSERT_TRUE(a.has_value()) << a.error().message();
    EXPECT_EQ(view(a->entry(ResourceType::Sound, 20, 0)), (Bytes{7, 8, 9}));

    // A parse error comes out of open just as parse words it, without the path.
    auto bad = Archive::open(dir.write("bad.vdt", words({12})));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "VDT index: unknown group type 12 at offset 0");

    const auto missing = dir.path() / "missing.vdt";
    auto gone = Archive::open(missing);
    ASSERT_FALSE(gone.has_value());
    // The null check tells a read failure from any other kind of error before the Io fields are
    // read.
    const auto* io = gone.error().get<FormatError::Io>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, missing);
    EXPECT_EQ(io->source, std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST(ResourceType, DisplaysItsName) {
    // The enum may hold values that have no name. The terminator's 11 and the largest 32-bit value
    // both come out as "type-" and the number, printed as unsigned.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "sprite"},        {1, "animation"},    {2, "call-text"},     {3, "object-table"},
        {4, "palette"},       {5, "sound"},        {6, "encyclopedia"},  {7, "email"},
        {8, "mallo-mouth"},   {9, "mallo-gesture"}, {10, "mallo-voice"}, {11, "type-11"},
        {4294967295u, "type-4294967295"},
    };
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(to_string(static_cast<ResourceType>(value)), name);
        EXPECT_EQ(fmt::format("{}", static_cast<ResourceType>(value)), name);
    }
}

TEST(ArchiveWriter, WritesWhatTheReaderReadsBack) {
    // Covers an empty slot between two full ones, a group without entries, and an entry whose
    // length of 768 needs more than one byte.
    const Bytes file = vale_test::ArchiveWriter()
                           .group(ResourceType::Sound, 3, {{1, 2}, {}, {3}})
                           .group(ResourceType::Sprite, 0, {})
                           .group(ResourceType::Palette, 0, {Bytes(768, 0x55)})
                           .bytes();
    // Written straight from the layout: the index, then the entries' bytes in order.
    const Bytes expected = cat(cat(words({5, 3, 3, 88, 2, 0, 0, 0, 0, 90, 1, 0, 0, 0, 0, 4, 0, 1, 91, 768, 0, END}),
                                   {1, 2, 3}),
                               Bytes(768, 0x55));
    // The index is 22 words, so the first entry sits at 88, the next full one at 90 and the
    // palette at 91. An empty entry is written as three zero words and does not move the offset
    // on.
    EXPECT_EQ(file, expected);
    auto a = Archive::parse(file);
    ASSERT_TRUE(a.has_value()) << a.error().message();
    EXPECT_EQ(view(a->entry(ResourceType::Sound, 3, 0)), (Bytes{1, 2}));
    EXPECT_EQ(a->entry(ResourceType::Sound, 3, 1), std::nullopt);
    EXPECT_EQ(view(a->entry(ResourceType::Sound, 3, 2)), (Bytes{3}));
    EXPECT_EQ(view(a->entry(ResourceType::Palette, 0, 0)), Bytes(768, 0x55));
}
