/*
 * Builds DWD sound files in memory with the shared writer and checks what DwdSound::parse makes of
 * them. A DwdFile describes the file, write_dwd turns it into bytes, and some cases then extend,
 * cut or overwrite those bytes before parsing. Accepted files are compared field by field, refused
 * ones by the exact FormatError. The expected errors also pin the order in which the parser reads
 * and checks the 50-byte header.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "format_error_print.hpp"
#include "vale_formats/dwd.hpp"
#include "vale_test/dwd_writer.hpp"

using namespace vale_formats;
using vale_test::DwdFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A parse that succeeds has no error to hand back, so that case records a test failure and returns
// an error with an empty subject. The caller's comparison with a "DWD" error then fails too, and
// its loop goes on to the next row.
FormatError error_of(const Result<DwdSound>& r) {
    if (r) {
        ADD_FAILURE() << "parsed without an error";
        return FormatError::invalid("", "parsed without an error");
    }
    return r.error();
}

DwdFile mono_8bit(std::uint32_t frames) { return vale_test::dwd_8bit(vale_test::tone_u8(frames)); }

}  // namespace

TEST(Dwd, HeaderFieldsAndSamplesInPlace) {
    const auto tone16 = vale_test::tone_i16(10, 2);
    DwdFile stereo = vale_test::dwd_16bit(tone16, 22050, 2);
    stereo.byte_at_24 = 0x11;
    stereo.byte_at_25 = 0x22;
    stereo.word_at_36 = 0xBEEF;
    // The header ends at byte 50, so this leaves a gap of 14 bytes before the samples.
    stereo.data_offset = 64;
    DwdFile silent_rate = mono_8bit(1000);
    silent_rate.rate = 0;  // left for the player to refuse

    struct Case {
        const char* name;
        DwdFile file;
        Bytes trailer;
        std::uint32_t frames;
        std::uint16_t rate;
        std::uint8_t channels, bits;
    };
    const Case cases[] = {
        {"mono 8-bit", mono_8bit(1000), {}, 1000, 11025, 1, 8},
        {"stereo 16-bit after a gap, with bytes after the samples", stereo, {1, 2, 3}, 10, 22050, 2, 16},
        {"rate 0", silent_rate, {}, 1000, 0, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = vale_test::write_dwd(c.file);
        // The bytes must be complete before parsing: the sound points into this vector, and a
        // later insert could move its storage.
        bytes.insert(bytes.end(), c.trailer.begin(), c.trailer.end());
        auto sound = DwdSound::parse(bytes);
        ASSERT_TRUE(sound.has_value()) << sound.error().message();
        EXPECT_EQ(sound->frames, c.frames);
        EXPECT_EQ(sound->rate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->bits, c.bits);
        EXPECT_EQ(sound->byte_at_24, c.file.byte_at_24);
        EXPECT_EQ(sound->byte_at_25, c.file.byte_at_25);
        EXPECT_EQ(sound->word_at_36, c.file.word_at_36);
        // The samples are a view of the input at the data offset, not a copy.
        EXPECT_EQ(sound->samples.data(), bytes.data() + c.file.data_offset);
        EXPECT_EQ(Bytes(sound->samples.begin(), sound->samples.end()), c.file.samples);
    }
    // 10 frames of 2 channels at 2 bytes a sample make 40 bytes.
    EXPECT_EQ(stereo.samples.size(), 40u);
    // Samples are stored low byte first. The cast brings a negative sample into the unsigned
    // 16-bit range of the left side.
    EXPECT_EQ(stereo.samples[0] | stereo.samples[1] << 8, static_cast<std::uint16_t>(tone16[0]));
}

TEST(Dwd, ShortInputNamesTheFieldThatDidNotFit) {
    const Bytes whole = vale_test::write_dwd(mono_8bit(4));
    struct Case {
        std::size_t length;
        // The second number counts the missing bytes, not the size of the field: a file cut to 40
        // bytes holds half of the 4-byte field at 38, so 2 more are needed. The first 24 bytes are
        // read as one block.
        std::size_t offset, needed;
    };
    // 23 bytes are short before the signature is even looked at.
    const Case cases[] = {{0, 0, 24},  {23, 0, 1},  {24, 24, 1}, {25, 25, 1}, {28, 26, 2}, {30, 30, 1},
                          {31, 31, 1}, {33, 32, 1}, {34, 34, 1}, {35, 35, 1}, {37, 36, 1}, {40, 38, 2},
                          {42, 42, 4}, {47, 46, 3}, {49, 46, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length));
        // Even with a wrong first byte the expected error is the missing byte, so the length has
        // to be checked before the content.
        if (c.length == 23) cut[0] = 'X';
        EXPECT_EQ(error_of(DwdSound::parse(cut)), FormatError::truncated("DWD", c.offset, c.needed));
    }
}

TEST(Dwd, RefusedHeaders) {
    auto set_u32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* reason;
        // One function edits the description before it is written, the other the bytes afterwards.
        // Either may be empty, and calling an empty std::function throws, so the loop tests both.
        std::function<void(DwdFile&)> change;
        std::function<void(Bytes&)> patch;
    };
    const Case cases[] = {
        {"missing signature", {}, [](Bytes& b) { b[21] = '\r'; }},
        // Judged as soon as it is read, before the missing rate.
        {"compression 1 is not supported", [](DwdFile& f) { f.compression = 1; }, [](Bytes& b) { b.resize(32); }},
        {"0 channels of 8-bit samples", [](DwdFile& f) { f.channels = 0; }, [](Bytes& b) { b.resize(36); }},
        {"0 channels of 12-bit samples",
         [](DwdFile& f) {
             f.channels = 0;
             f.bits = 12;
         },
         {}},
        {"1 channels of 12-bit samples", [](DwdFile& f) { f.bits = 12; }, {}},
        {"1001 data bytes for 1000 frames of 1", [](DwdFile& f) {
             f.data_length = 1001;
             f.frames = 1000;
         }, {}},
        {"40 data bytes for 10 frames of 2",
         [](DwdFile& f) {
             // One 16-bit channel makes a frame of 2 bytes, so 10 frames account for 20 bytes
             // while the file still has 40.
             f.bits = 16;
             f.frames = 10;
         },
         {}},
        // A product that wraps to the data length in 32 bits.
        {"0 data bytes for 1073741824 frames of 4",
         [](DwdFile& f) {
             // 1073741824 frames of 4 bytes are 2^32 bytes, which 32-bit arithmetic would turn
             // into 0.
             f.bits = 16;
             f.channels = 2;
             f.data_length = 0;
             f.frames = 1073741824;
         },
         {}},
        // The samples would fit, but not after a whole header.
        {"data at 49 (+40) lies outside the file", [](DwdFile& f) { f.data_offset = 49; }, {}},
        {"data at 50 (+40) lies outside the file", {}, [](Bytes& b) { b.pop_back(); }},
        {"data at 4294967295 (+40) lies outside the file", {}, [&](Bytes& b) { set_u32(b, 46, 0xFFFFFFFF); }},
        {"data at 51 (+4294967295) lies outside the file", {},
         [&](Bytes& b) {
             // Data length and frame count rise together, so at one byte a frame they still agree
             // and the offset check is reached. In 32 bits 51 + 4294967295 would wrap to 50, which
             // lies inside this 90-byte file.
             set_u32(b, 38, 0xFFFFFFFF);
             set_u32(b, 42, 0xFFFFFFFF);
             set_u32(b, 46, 51);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        DwdFile f = mono_8bit(40);
        if (c.change) c.change(f);
        Bytes bytes = vale_test::write_dwd(f);
        if (c.patch) c.patch(bytes);
        EXPECT_EQ(error_of(DwdSound::parse(bytes)), FormatError::invalid("DWD", c.reason));
    }
}
