// Header checks: each field the decoder bounds is refused with its own text,
// and the values at the bounds are accepted.

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using namespace smacker_test;

// Builds small Smacker files in memory, damages chosen header fields and compares the resulting
// error text, or reads the fields back from an intact file. Most tests start from the one-frame 4
// x 4 video made here, then shorten it or overwrite a 32-bit field in place. Whole-file refusals
// go through open_error, while the table of bounds calls parse_header directly, so a field can be
// accepted without frame data to match it.
Bytes small_video(char version = '2') {
    vale_test::SmackerOptions o{.version = version, .width = 4, .height = 4};
    return vale_test::write_smacker(o, {{.pixels = Bytes(16, 9)}}).bytes;
}

// Stores the value least significant byte first: 1000 (0x3E8) at offset 12 becomes E8 03 00 00.
// The at() calls throw if the field runs past the buffer.
void patch_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(SmackerHeader, SignatureAndLength) {
    EXPECT_EQ(open_error({'S', 'M', 'K'}), "not a Smacker file");
    Bytes smk3 = small_video();
    smk3[3] = '3';
    EXPECT_EQ(open_error(smk3), "not a Smacker file");
    Bytes short_file = small_video();
    // The signature is still intact here, so the length check is what refuses the file; the 3-byte
    // and empty inputs get the signature text instead.
    short_file.resize(100);
    EXPECT_EQ(open_error(short_file), "Smacker header: 100 bytes, shorter than the header");
    EXPECT_EQ(open_error({}), "not a Smacker file");
}

struct FieldCase {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
    // Also set: another field (offset 0 = none).
    std::size_t offset2;
    std::uint32_t value2;
    const char* error;  // nullptr: accepted up to the header checks
};

TEST(SmackerHeader, BoundsOfEachField) {
    // Setting bit 0 of the word at offset 20 adds an extra frame to the count: 16777215 + 1 is
    // refused as 16777216, and 0xFFFFFFFF stays at 4294967295 instead of wrapping to 0.
    const FieldCase cases[] = {
        {"rate above", 16, 21474837, 0, 0, "Smacker header: frame rate field 21474837"},
        {"rate lowest", 16, 0x80000000u, 0, 0, "Smacker header: frame rate field -2147483648"},
        {"rate highest", 16, 21474836, 0, 0, nullptr},
        {"rate low end", 16, 0x80000001u, 0, 0, nullptr},
        {"frames with extra", 12, 16777215, 20, 1, "Smacker header: 16777216 frames"},
        {"frames saturate", 12, 0xFFFFFFFFu, 20, 1, "Smacker header: 4294967295 frames"},
        {"zero width", 4, 0, 0, 0, "Smacker header: picture size 0 x 4"},
        {"zero height", 8, 0, 0, 0, "Smacker header: picture size 4 x 0"},
        {"largest picture", 4, 4096, 8, 4096, nullptr},
        {"too wide", 4, 4097, 8, 4096, "Smacker header: picture size 4097 x 4096"},
        {"trees size", 52, 0x3FFFFFFF, 0, 0, "Smacker header: tree size 1073741823"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = small_video();
        patch_u32(b, c.offset, c.value);
        if (c.offset2 != 0) patch_u32(b, c.offset2, c.value2);
        auto header = vale_smacker::parse_header(b);
        if (c.error == nullptr) {
            EXPECT_TRUE(header.has_value()) << header.error().message();
        } else {
            // Stops the whole test, later cases included, because error() on the next line needs a
            // failed result.
            ASSERT_FALSE(header.has_value());
            EXPECT_EQ(header.error().message(), c.error);
        }
    }
}

TEST(SmackerHeader, TableAndTreesMustFitInTheFile) {
    const Bytes whole = small_video();
    auto header = vale_smacker::parse_header(whole);
    ASSERT_TRUE(header);
    const std::size_t end = header->data_start;
    // One byte short of data_start is the longest cut that must still fail.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(end - 1));
    EXPECT_EQ(open_error(cut), "Smacker header: frame table and trees end at " + std::to_string(end) +
                                   ", past the end of the file (" + std::to_string(end - 1) + " bytes)");
    // A frame count the file cannot hold a table for.
    Bytes many = whole;
    // Each frame takes 5 bytes of table after the 104-byte header, hence 104 + 5000 below; the
    // trees size is unaffected by this patch.
    patch_u32(many, 12, 1000);
    EXPECT_EQ(open_error(many), "Smacker header: frame table and trees end at " +
                                    std::to_string(104 + 5000 + header->trees_size) + ", past the end of the file (" +
                                    std::to_string(many.size()) + " bytes)");
}

TEST(SmackerHeader, FieldsAreReadBack) {
    // Flag bit 0 turns the second picture into the extra frame. In an audio word the top byte
    // reads back as flags and the low bits as rate: 0x20005622 gives 0x20 and 0x5622.
    vale_test::SmackerOptions o{.version = '4', .width = 12, .height = 8, .frame_rate = -6667, .flags = 1 | 4,
                                .audio_tracks = {0x20005622, 0, 0xAC000001, 0, 0, 0, 0}};
    const Bytes b = vale_test::write_smacker(o, {{.pixels = Bytes(96, 1), .key_frame = true}, {.pixels = Bytes(96, 2)}}).bytes;
    SmackerVideo v = open_ok(b);
    EXPECT_TRUE(v.header().smk4);
    EXPECT_EQ(v.width(), 12u);
    EXPECT_EQ(v.height(), 8u);
    EXPECT_EQ(v.frames(), 2u);  // one counted frame and the extra one
    EXPECT_EQ(v.frame_rate(), -6667);
    EXPECT_EQ(v.flags(), 5u);
    EXPECT_TRUE(v.header().audio[0].present);
    EXPECT_EQ(v.header().audio[0].rate, 0x5622u);
    EXPECT_EQ(v.header().audio[0].flags, 0x20);
    EXPECT_FALSE(v.header().audio[1].present);
    EXPECT_EQ(v.header().audio[2].flags, 0xAC);
    ASSERT_EQ(v.header().frame_table.size(), 2u);
    // Bit 0 of the size word marks the key frame.
    EXPECT_EQ(v.header().frame_table[0].size_word & 1u, 1u);
}

}  // namespace
