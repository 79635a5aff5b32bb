/*
 * Tests reading mouse cursors out of the resource tree of a Windows executable. One tiny file laid
 * out byte by byte checks the reader independently of the writer helper; the other files come from
 * that helper, and many are then patched or cut at offsets taken from the layout it returns. A
 * successful parse gives pictures keyed by group id, not image id, while a damaged file must give
 * one exact error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "vale_formats/pe.hpp"
#include "vale_test/pe_writer.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_formats;
using vale_test::GroupCursorEntry;
using vale_test::PeResource;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores value lowest byte first over bytes that must already exist: b is not grown, so at +
// sizeof(T) must not exceed its size. Callers name T to fix the field width; put<std::uint16_t> of
// 0x14C writes 0x4C, then 0x01.
template <class T>
void put(Bytes& b, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

template <class T>
T get(const Bytes& b, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t{b[at + i]} << (8 * i);
    return static_cast<T>(v);
}

// Takes its bytes by value, so the caller's file stays whole while the shortened copy is returned.
Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// Set in the offset field of a directory entry, this bit says the entry leads to another
// directory; clear, it leads to a data entry. The other 31 bits are the offset from the start of
// the resource section.
constexpr std::uint32_t HIGH_BIT = 0x8000'0000u;

FormatError invalid(std::string reason) { return FormatError::invalid("PE cursor", std::move(reason)); }
// needed is the number of bytes still absent, not the size of the field: a 4-byte field with 2
// bytes present gives 2. The offset counts from the block being read, such as the PE header or the
// resource section, not from the start of the file.
FormatError truncated(std::size_t offset, std::size_t needed) { return FormatError::truncated("PE cursor", offset, needed); }

std::vector<std::array<std::uint8_t, 4>> pixels(const Cursor& c) {
    std::vector<std::array<std::uint8_t, 4>> out;
    for (std::size_t i = 0; i + 3 < c.rgba.size(); i += 4) out.push_back({c.rgba[i], c.rgba[i + 1], c.rgba[i + 2], c.rgba[i + 3]});
    return out;
}

// One 2 × 2 one-bit cursor (id 7) in group 30, every field placed at the offset
// the layout gives it: DOS header, PE header at 0x40, a 32-bit optional header
// with three data directories, one section ".rsrc" at RVA 0x1000 and file
// offset 0x100 holding the resource tree.
Bytes hand_made_exe() {
    // Half the file is headers and half is section data. Fields not written below stay zero, and
    // some of those zeros carry meaning, such as the hot spot's y and the top mask row.
    Bytes f(0x200, 0);
    f[0] = 'M';
    f[1] = 'Z';
    put<std::uint32_t>(f, 0x3C, 0x40);          // e_lfanew
    f[0x40] = 'P';
    f[0x41] = 'E';
    put<std::uint16_t>(f, 0x44, 0x14C);         // machine
    put<std::uint16_t>(f, 0x46, 1);             // sections
    put<std::uint16_t>(f, 0x54, 120);           // optional header size: 96 + 3 directories
    put<std::uint16_t>(f, 0x56, 0x0102);        // characteristics
    put<std::uint16_t>(f, 0x58, 0x10B);         // optional header magic
    put<std::uint32_t>(f, 0x58 + 92, 3);        // data directories
    // The resource table is the third data directory: 96 fixed bytes plus 2 × 8 gives offset 112.
    // That is why the header has to announce at least three directories.
    put<std::uint32_t>(f, 0x58 + 112, 0x1000);  // resources: RVA
    put<std::uint32_t>(f, 0x58 + 116, 0x100);   // resources: size
    f[0xD0] = '.';                              // section header at 0x58 + 120
    f[0xD1] = 'r';
    // An RVA becomes a file offset by subtracting 0x1000 and adding 0x100, so the data address
    // 0x10A0 used below lands at 0x1A0, which is r + 0xA0.
    put<std::uint32_t>(f, 0xD0 + 8, 0x100);     // virtual size
    put<std::uint32_t>(f, 0xD0 + 12, 0x1000);   // virtual address
    put<std::uint32_t>(f, 0xD0 + 16, 0x100);    // size of raw data
    put<std::uint32_t>(f, 0xD0 + 20, 0x100);    // pointer to raw data

    // Each directory is a 16-byte header, with the number of id entries at offset 14, followed by
    // 8-byte entries. The root takes 16 + 2 × 8 = 0x20 bytes; the four directories after it have
    // one entry and take 0x18 bytes each, so they start at 0x20, 0x38, 0x50 and 0x68.
    const std::size_t r = 0x100;
    put<std::uint16_t>(f, r + 14, 2);                     // root: two id entries
    put<std::uint32_t>(f, r + 16, 1);                     //   type 1
    put<std::uint32_t>(f, r + 20, HIGH_BIT | 0x20);
    put<std::uint32_t>(f, r + 24, 12);                    //   type 12
    put<std::uint32_t>(f, r + 28, HIGH_BIT | 0x38);
    put<std::uint16_t>(f, r + 0x20 + 14, 1);              // type 1: id 7
    put<std::uint32_t>(f, r + 0x30, 7);
    put<std::uint32_t>(f, r + 0x34, HIGH_BIT | 0x50);
    put<std::uint16_t>(f, r + 0x38 + 14, 1);              // type 12: id 30
    put<std::uint32_t>(f, r + 0x48, 30);
    put<std::uint32_t>(f, r + 0x4C, HIGH_BIT | 0x68);
    put<std::uint16_t>(f, r + 0x50 + 14, 1);              // languages of 7
    put<std::uint32_t>(f, r + 0x60, 1033);
    put<std::uint32_t>(f, r + 0x64, 0x80);
    put<std::uint16_t>(f, r + 0x68 + 14, 1);              // languages of 30
    put<std::uint32_t>(f, r + 0x78, 1033);
    put<std::uint32_t>(f, r + 0x7C, 0x90);
    // A data entry holds an RVA, while the directory offsets above count from the start of the
    // section.
    put<std::uint32_t>(f, r + 0x80, 0x10A0);              // data entry of 7
    // 4 bytes of hot spot, 40 of header, 8 of palette, 8 of colour rows and 8 of mask rows make
    // 68.
    put<std::uint32_t>(f, r + 0x84, 68);
    put<std::uint32_t>(f, r + 0x90, 0x10E8);              // data entry of 30
    put<std::uint32_t>(f, r + 0x94, 20);

    const std::size_t c = r + 0xA0;                       // cursor 7
    put<std::uint16_t>(f, c, 1);                          // hot spot (1, 0)
    put<std::uint32_t>(f, c + 4, 40);
    put<std::int32_t>(f, c + 8, 2);
    // The height counts colour rows and mask rows together, so a picture 2 pixels high is stored
    // as 4.
    put<std::int32_t>(f, c + 12, 4);
    put<std::uint16_t>(f, c + 16, 1);
    put<std::uint16_t>(f, c + 18, 1);
    put<std::uint32_t>(f, c + 44, 0x00102030);            // palette 0: (16, 32, 48)
    put<std::uint32_t>(f, c + 48, 0x000080FF);            // palette 1: (0, 128, 255)
    // Rows run from the bottom up and are padded to 4 bytes, with the first pixel in the highest
    // bit.
    f[c + 52] = 0x80;                                     // colour, bottom row: 1 0
    f[c + 56] = 0x40;                                     // colour, top row:    0 1
    f[c + 60] = 0xC0;                                     // mask, bottom row:   1 1

    const std::size_t g = r + 0xE8;                       // group 30
    // A 6-byte header and one 14-byte entry make the 20 bytes given in the data entry. The entry
    // repeats the doubled height and ends with the id of its image.
    put<std::uint16_t>(f, g + 2, 2);
    put<std::uint16_t>(f, g + 4, 1);
    put<std::uint16_t>(f, g + 6, 2);
    put<std::uint16_t>(f, g + 8, 4);
    put<std::uint16_t>(f, g + 10, 1);
    put<std::uint16_t>(f, g + 12, 1);
    put<std::uint32_t>(f, g + 14, 68);
    put<std::uint16_t>(f, g + 18, 7);
    return f;
}

// Cursor image 7 in group 30; resources[0] is the image, resources[1] the group.
vale_test::PeFile small_exe(const vale_test::PeOptions& options = {}) {
    Cursor picture = vale_test::test_cursor(7, 4, 3, 1, 2);
    return vale_test::write_pe({PeResource{RT_CURSOR, 7, {}, {}, {vale_test::cursor_resource(picture)}},
                                PeResource{RT_GROUP_CURSOR, 30, {}, {}, {vale_test::group_cursor_resource({{4, 6, 32, 7}})}}},
                               options);
}

// Places arbitrary group bytes beside a valid image 7, so that a failure comes from the group.
// Image 7 is the only one in the file, and a group naming another id refers to nothing.
Bytes with_group(Bytes group) {
    return vale_test::write_pe({PeResource{RT_CURSOR, 7, {}, {}, {vale_test::cursor_resource(vale_test::test_cursor(7, 2, 2))}},
                                PeResource{RT_GROUP_CURSOR, 30, {}, {}, {std::move(group)}}})
        .bytes;
}

}  // namespace

TEST(PeCursors, ReadsHandMadeFile) {
    auto cursors = parse_exe_cursors(hand_made_exe());
    ASSERT_TRUE(cursors.has_value()) << cursors.error().message();
    ASSERT_EQ(cursors->size(), 1u);
    const Cursor& c = *cursors->at(30);
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.hotspot_x, 1);
    EXPECT_EQ(c.hotspot_y, 0);
    // Where the mask bit is 0, as in the top row, the colour bit picks a palette entry at full
    // alpha. Where it is 1, as in the bottom row, the palette is not used: colour bit 1 becomes
    // opaque white and colour bit 0 fully transparent.
    EXPECT_EQ(pixels(c), (std::vector<std::array<std::uint8_t, 4>>{
                             {16, 32, 48, 255}, {0, 128, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}}));
}

TEST(PeCursors, ReadsEveryGroupOfAWrittenFile) {
    std::vector<vale_test::PeCursor> written;
    for (std::uint16_t id : {30, 31, 32, 50, 51, 52, 53, 54, 55, 56}) {
        // Sizes and hot spots vary with the id, so a picture filed under the wrong group fails the
        // comparison: group 30 is 32 × 24 with hot spot (0, 2), group 51 is 24 × 16 with (1, 2).
        const auto side = static_cast<std::uint16_t>(id % 2 == 0 ? 32 : 24);
        written.push_back({id, static_cast<std::uint16_t>(id + 100),
                           vale_test::test_cursor(id, side, static_cast<std::uint16_t>(side - 8), id % 5, id % 7)});
    }
    vale_test::TempDir dir;
    const auto path = dir.write("VERDALE.EXE", vale_test::write_cursor_exe(written));
    auto cursors = read_exe_cursors(path);
    ASSERT_TRUE(cursors.has_value()) << cursors.error().message();
    ASSERT_EQ(cursors->size(), written.size());
    for (const auto& w : written) EXPECT_EQ(*cursors->at(w.group_id), w.picture) << w.group_id;

    // The 64-bit optional header has 112 fixed bytes where the 32-bit one has 96, so the data
    // directories sit 16 bytes further on.
    auto pe64 = parse_exe_cursors(small_exe({.pe64 = true}).bytes);
    ASSERT_TRUE(pe64.has_value()) << pe64.error().message();
    EXPECT_EQ(*pe64->at(30), vale_test::test_cursor(7, 4, 3, 1, 2));

    auto missing = read_exe_cursors(dir.path() / "NONE.EXE");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(),
              FormatError::io(dir.path() / "NONE.EXE", std::make_error_code(std::errc::no_such_file_or_directory)));
}

TEST(PeCursors, FileWithoutResourcesHasNoCursors) {
    const vale_test::PeFile file = small_exe();
    const vale_test::PeLayout& l = file.layout;
    auto patched = [&](std::function<void(Bytes&)> change) {
        Bytes b = file.bytes;
        change(b);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Having no resources is not an error. With two directories the third, which locates the
    // resources, does not exist. At 95 bytes the optional header stops one byte before the
    // directories begin, which counts as having none; a header that ends inside them is refused,
    // as RefusesMalformedFiles shows.
    const Case cases[] = {
        {"two data directories", small_exe({.data_directories = 2}).bytes},
        {"two data directories, 64-bit", small_exe({.pe64 = true, .data_directories = 2}).bytes},
        {"resource size 0", patched([&](Bytes& b) { put<std::uint32_t>(b, l.resource_directory + 4, 0); })},
        {"resource RVA 0", patched([&](Bytes& b) { put<std::uint32_t>(b, l.resource_directory, 0); })},
        {"empty optional header", patched([&](Bytes& b) { put<std::uint16_t>(b, l.pe_header + 20, 0); })},
        {"optional header ends before the directories", patched([&](Bytes& b) { put<std::uint16_t>(b, l.pe_header + 20, 95); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursors = parse_exe_cursors(c.bytes);
        ASSERT_TRUE(cursors.has_value()) << cursors.error().message();
        EXPECT_TRUE(cursors->empty());
    }
}

// The third number of an entry is its depth and the fourth the image it names. In the last case
// image 1 at 32 bits beats the 64 × 64 image 2 at 8 bits, then loses to image 3, which is equally
// deep but larger.
TEST(PeCursors, ChoosesTheDeepestThenLargestEntry) {
    struct Case {
        const char* name;
        std::vector<GroupCursorEntry> entries;
        std::uint16_t chosen;
    };
    const Case cases[] = {
        {"deeper wins over larger", {{32, 32, 4, 1}, {16, 16, 8, 2}}, 2},
        {"larger wins at equal depth", {{32, 32, 8, 1}, {48, 48, 8, 2}}, 2},
        {"smaller later entry loses", {{48, 48, 8, 1}, {32, 32, 8, 2}}, 1},
        {"a tie keeps the first", {{32, 32, 8, 1}, {32, 32, 8, 2}}, 1},
        {"three entries", {{16, 16, 32, 1}, {64, 64, 8, 2}, {32, 32, 32, 3}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PeResource> resources;
        // The images are all 2 × 2, so the choice has to rest on the group entries; the id passed
        // to test_cursor lets the comparison tell which image was taken.
        for (std::uint16_t id = 1; id <= 3; ++id)
            resources.push_back({RT_CURSOR, id, {}, {}, {vale_test::cursor_resource(vale_test::test_cursor(id, 2, 2))}});
        resources.push_back({RT_GROUP_CURSOR, 30, {}, {}, {vale_test::group_cursor_resource(c.entries)}});
        auto cursors = parse_exe_cursors(vale_test::write_pe(resources).bytes);
        ASSERT_TRUE(cursors.has_value()) << cursors.error().message();
        EXPECT_EQ(*cursors->at(30), vale_test::test_cursor(c.chosen, 2, 2));
    }
}

// Group 30 is the one result expected. A named group, a named type and the icon types 3 and 14
// carry three garbage bytes, too few for a group header, so success shows that they were left
// alone. A group with no language yields no cursor.
TEST(PeCursors, FollowsOnlyNumberedCursorResourcesAndTheFirstLanguage) {
    const Bytes garbage = {1, 2, 3};
    Bytes broken = vale_test::cursor_resource(vale_test::test_cursor(8, 2, 2));
    // The 4-byte hot spot comes before the header, whose plane count is at offset 12. The same
    // change is an error in RefusesMalformedFiles, where a group does choose the image.
    broken[16] = 2;  // two planes
    const Cursor first = vale_test::test_cursor(1, 3, 3);
    const std::vector<PeResource> resources = {
        {RT_CURSOR, 7, {}, {}, {vale_test::cursor_resource(first), vale_test::cursor_resource(vale_test::test_cursor(2, 3, 3))}},
        {RT_CURSOR, 8, {}, {}, {broken}},  // chosen by no group, so never decoded
        {RT_GROUP_CURSOR, 30, {}, {}, {vale_test::group_cursor_resource({{3, 6, 32, 7}})}},
        {RT_GROUP_CURSOR, 41, {}, {}, {}},  // no language at all
        {RT_GROUP_CURSOR, 0, {}, "ARROW", {garbage}},
        {0, 30, "CURSORS", {}, {garbage}},
        {3, 30, {}, {}, {garbage}},
        {14, 30, {}, {}, {garbage}},
    };
    auto cursors = parse_exe_cursors(vale_test::write_pe(resources).bytes);
    ASSERT_TRUE(cursors.has_value()) << cursors.error().message();
    ASSERT_EQ(cursors->size(), 1u);
    EXPECT_EQ(*cursors->at(30), first);
}

TEST(PeCursors, GroupsNamingOneImageShareItsPicture) {
    // Many groups that all choose one large image cost that image once.
    std::vector<PeResource> resources = {{RT_CURSOR, 1, {}, {}, {vale_test::pattern_cursor_resource(1, 2, 256, 256)}}};
    // This makes 4096 groups. Counted once for each group, the 256 × 256 image would come to
    // 268435456 pixels, sixteen times the limit tested below, so the parse can succeed only if a
    // shared image counts once.
    for (std::uint16_t id = 100; id < 4196; ++id)
        resources.push_back({RT_GROUP_CURSOR, id, {}, {}, {vale_test::group_cursor_resource({{0, 0, 1, 1}})}});
    auto cursors = parse_exe_cursors(vale_test::write_pe(resources).bytes);
    ASSERT_TRUE(cursors.has_value()) << cursors.error().message();
    ASSERT_EQ(cursors->size(), 4096u);
    EXPECT_EQ(cursors->at(100)->width, 256);
    // Compares the pointers, not the pictures, so equal but separate copies would fail.
    EXPECT_EQ(cursors->at(100), cursors->at(4195));
}

TEST(PeCursors, RefusesImagesLargerThanAllowedInAll) {
    // 256 distinct images of the largest size are the most a file may hold.
    std::vector<PeResource> resources;
    for (std::uint16_t id = 1; id <= 257; ++id) {
        // The images have equal bytes but different ids, and each still counts towards the limit:
        // sharing goes by id, not by content.
        resources.push_back({RT_CURSOR, id, {}, {}, {vale_test::pattern_cursor_resource(1, 2, 256, 256)}});
        resources.push_back({RT_GROUP_CURSOR, id, {}, {}, {vale_test::group_cursor_resource({{0, 0, 1, id}})}});
    }
    // Leaving out the last two resources drops image 257 and its group, which leaves 256 × 65536 =
    // 16777216 pixels, exactly the limit.
    auto at_limit = parse_exe_cursors(vale_test::write_pe({resources.begin(), resources.end() - 2}).bytes);
    ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message();
    EXPECT_EQ(at_limit->size(), 256u);
    auto over = parse_exe_cursors(vale_test::write_pe(resources).bytes);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), invalid("cursor images hold more than 16777216 pixels in all"));
}

// The cases follow the structures from the DOS header through the section table and the
// directories to the group and its image. Each expects one exact error, so a change to the order
// of the reader's checks can show up here as well as a change to their wording.
TEST(PeCursors, RefusesMalformedFiles) {
    const vale_test::PeFile file = small_exe();
    const vale_test::PeLayout& l = file.layout;
    const vale_test::PeLayout::Placed& image = l.resources[0];
    const vale_test::PeLayout::Placed& group = l.resources[1];
    const std::size_t size = file.bytes.size();
    const std::size_t rs = l.resource_size;
    auto patched = [&](std::function<void(Bytes&)> change) {
        Bytes b = file.bytes;
        change(b);
        return b;
    };
    auto pe64 = small_exe({.pe64 = true});
    // Turns the group's file offset into an RVA, the form in which the error message reports it.
    const std::size_t group_rva = l.resource_rva + (group.data - l.resource_section);

    struct Case {
        const char* name;
        Bytes bytes;
        FormatError expected;
    };
    // Clearing byte 7 of a directory entry clears HIGH_BIT and turns a directory into data;
    // writing 0x80 there does the reverse. An offset of HIGH_BIT alone leads back to the root,
    // which the type level reports as cyclic and the id level as cyclic or overly deep.
    const Case cases[] = {
        {"short DOS header", cut(file.bytes, 63), truncated(0, 1)},
        {"no MZ", patched([](Bytes& b) { b[0] = 'Z'; b[1] = 'M'; }), invalid("missing MZ signature")},
        {"e_lfanew past the end", patched([&](Bytes& b) { put<std::uint32_t>(b, 60, size + 1); }),
         invalid(fmt::format("invalid e_lfanew {}", size + 1))},
        {"e_lfanew at the end", patched([&](Bytes& b) { put<std::uint32_t>(b, 60, size); }), truncated(0, 4)},
        {"no PE signature", patched([&](Bytes& b) { b[l.pe_header + 3] = 1; }), invalid("missing PE signature")},
        {"PE header cut", cut(file.bytes, l.pe_header + 10), truncated(8, 2)},
        {"optional header past the end", patched([&](Bytes& b) { put<std::uint16_t>(b, l.pe_header + 20, 0xFFFF); }),
         truncated(24, 0xFFFF - (size - l.pe_header - 24))},
        {"one-byte optional header", patched([&](Bytes& b) { put<std::uint16_t>(b, l.pe_header + 20, 1); }), truncated(0, 1)},
        {"unknown magic", patched([&](Bytes& b) { put<std::uint16_t>(b, l.optional_header, 0xABC); }),
         invalid("unsupported optional header magic 0x0ABC")},
        {"directories cut", patched([&](Bytes& b) { put<std::uint16_t>(b, l.pe_header + 20, 119); }),
         invalid("optional header truncated inside data directories")},
        {"directories cut, 64-bit",
         [&] {
             // The 64-bit header needs 112 + 3 × 8 = 136 bytes to hold the resource directory
             // entry, so 135 ends one byte too early. The 32-bit case uses 119 for the same
             // reason, as 120 are needed there.
             Bytes b = pe64.bytes;
             put<std::uint16_t>(b, pe64.layout.pe_header + 20, 135);
             return b;
         }(),
         invalid("optional header truncated inside data directories")},
        {"section table cut", cut(file.bytes, l.section_table + 50), truncated(l.section_table - l.pe_header + 48, 2)},
        {"section table cut without resources",
         [&] {
             // The section table is checked even when there are no resources to look up. Two
             // directories instead of sixteen bring it 8 × 14 = 112 bytes closer. Section headers
             // are 40 bytes, so a cut at 50 leaves 2 bytes of the field at 40 + 8 = 48.
             auto f = small_exe({.data_directories = 2});
             return cut(f.bytes, f.layout.section_table + 50);
         }(),
         truncated(l.section_table - 8 * 14 - l.pe_header + 48, 2)},
        {"resource RVA outside every section", patched([&](Bytes& b) { put<std::uint32_t>(b, l.resource_directory, 0x9000); }),
         invalid("resource directory RVA is out of bounds")},
        {"resources larger than the section", patched([&](Bytes& b) { put<std::uint32_t>(b, l.resource_directory + 4, 0x201); }),
         invalid("resource directory RVA is out of bounds")},
        {"first covering section lies outside the file",
         patched([&](Bytes& b) { put<std::uint32_t>(b, l.section_table + 16, 0x10000); }),
         invalid("resource directory RVA is out of bounds")},
        {"type directory past the section",
         patched([&](Bytes& b) { put<std::uint32_t>(b, image.root_entry + 4, HIGH_BIT | (rs + 1)); }),
         invalid(fmt::format("resource directory offset {} out of bounds", rs + 1))},
        {"type directory header cut",
         patched([&](Bytes& b) { put<std::uint32_t>(b, image.root_entry + 4, HIGH_BIT | (rs - 6)); }), truncated(4, 2)},
        {"root entries cut",
         patched([&](Bytes& b) {
             // The reduced directory size, not the end of the section, limits the read. The
             // shortfall is counted in whole 8-byte entries: with 100 bytes after the header, 12
             // entries would fit and 188 × 8 = 1504 bytes would be reported.
             put<std::uint16_t>(b, l.resource_section + 14, 200);
             put<std::uint32_t>(b, l.resource_directory + 4, rs - 4);
         }),
         truncated(16, 8 * (200 - (rs - 4 - 16) / 8))},
        {"type entry is data", patched([&](Bytes& b) { b[image.root_entry + 7] = 0; }),
         invalid("top-level resource entry is not a directory")},
        {"type entry points to the root", patched([&](Bytes& b) { put<std::uint32_t>(b, image.root_entry + 4, HIGH_BIT); }),
         invalid("cyclic resource directory")},
        {"id above 16 bits", patched([&](Bytes& b) { put<std::uint32_t>(b, image.id_entry, 70000); }),
         invalid("resource ID 70000 does not fit in u16")},
        {"id entry is data", patched([&](Bytes& b) { b[image.id_entry + 7] = 0; }),
         invalid("resource ID entry is not a language directory")},
        {"id entry points to the root", patched([&](Bytes& b) { put<std::uint32_t>(b, image.id_entry + 4, HIGH_BIT); }),
         invalid("cyclic or overly deep resource directory")},
        {"id entry points to its own directory",
         patched([&](Bytes& b) {
             // Directory offsets count from the resource section, so the section's file offset is
             // subtracted first.
             put<std::uint32_t>(b, image.id_entry + 4, HIGH_BIT | (image.type_directory - l.resource_section));
         }),
         invalid("cyclic or overly deep resource directory")},
        // Only the first language counts, but all of them must fit.
        {"language entries cut",
         patched([&](Bytes& b) { put<std::uint16_t>(b, image.language_directory + 14, 200); }),
         truncated(image.language_directory - l.resource_section + 16,
                   8 * (200 - (rs - (image.language_directory - l.resource_section + 16)) / 8))},
        {"language entry is a directory", patched([&](Bytes& b) { b[image.language_entry + 7] = 0x80; }),
         invalid("cyclic or overly deep resource directory")},
        {"data entry past the section", patched([&](Bytes& b) { put<std::uint32_t>(b, image.language_entry + 4, rs + 1); }),
         invalid(fmt::format("resource data entry offset {} out of bounds", rs + 1))},
        {"data entry cut", patched([&](Bytes& b) { put<std::uint32_t>(b, image.language_entry + 4, rs - 6); }),
         truncated(4, 2)},
        {"data RVA outside every section", patched([&](Bytes& b) { put<std::uint32_t>(b, group.data_entry, 0xABCDE); }),
         invalid("resource data RVA 0xABCDE (20 bytes) is out of bounds")},
        {"data size overflowing 32 bits",
         patched([&](Bytes& b) { put<std::uint32_t>(b, group.data_entry + 4, 0xFFFF'FFFF); }),
         invalid(fmt::format("resource data RVA 0x{:X} (4294967295 bytes) is out of bounds", group_rva))},
        {"group reserved", with_group({1, 0, 2, 0, 1, 0}), invalid("group cursor 30: invalid header (reserved=1, type=2)")},
        {"group of icons", with_group({0, 0, 1, 0, 1, 0}), invalid("group cursor 30: invalid header (reserved=0, type=1)")},
        {"empty group", with_group({0, 0, 2, 0, 0, 0}), invalid("group cursor 30: empty group")},
        {"group header cut", with_group({0, 0, 2, 0}), truncated(4, 2)},
        {"group entries cut", with_group(cut(vale_test::group_cursor_resource({{2, 4, 32, 7}, {2, 4, 32, 7}}), 20)),
         truncated(20, 2)},
        {"chosen image missing", with_group(vale_test::group_cursor_resource({{32, 32, 4, 7}, {16, 16, 8, 99}})),
         invalid("group cursor 30 references missing RT_CURSOR 99")},
        {"image error keeps its own context", patched([&](Bytes& b) { b[image.data + 16] = 2; }),
         FormatError::invalid("PE cursor DIB", "unsupported plane count 2")},
        {"groups fail in id order",
         [&] {
             // Both groups are bad in different ways, so the message tells which was checked
             // first. After the ids are swapped, the second entry is group 35 with reserved=1, and
             // it must be reported although group 40 now stands before it.
             vale_test::PeFile f = vale_test::write_pe({
                 {RT_GROUP_CURSOR, 35, {}, {}, {{0, 0, 3, 0, 1, 0}}},
                 {RT_GROUP_CURSOR, 40, {}, {}, {{1, 0, 2, 0, 1, 0}}},
             });
             // List 40 before 35 in the directory.
             put<std::uint32_t>(f.bytes, f.layout.resources[0].id_entry, 40);
             put<std::uint32_t>(f.bytes, f.layout.resources[1].id_entry, 35);
             return f.bytes;
         }(),
         invalid("group cursor 35: invalid header (reserved=1, type=2)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursors = parse_exe_cursors(c.bytes);
        ASSERT_FALSE(cursors.has_value());
        EXPECT_EQ(cursors.error(), c.expected) << cursors.error().message();
    }
}
