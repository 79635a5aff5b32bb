// Decoding stored sounds into mono 16-bit samples, and the music file read
// from disk: its header checks and its endless loop.

#include <gtest/gtest.h>

#include <functional>

#include "vale_game/sound/decode.hpp"
#include "vale_game/sound/dwd_stream.hpp"
#include "vale_test/dwd_writer.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_game::sound {
namespace {

// Checks sound decoding against small hand-worked inputs, comparing exact samples and exact error
// texts. The decoder tests pass raw bytes or a whole built file in memory, while the music tests
// write a built file into the fixture's directory and open it as a stream. Refusal cases for the
// stream start from one well-formed description and spoil a copy. The playback test keeps a single
// stream open over several reads, because its position carries from one call to the next.
std::vector<std::int16_t> samples_of(const vale_audio::Sound& s) { return {s.view().begin(), s.view().end()}; }

// Stores each value low byte first. Masking after promotion to int keeps negatives in two's
// complement, so -2 becomes 0xFE, 0xFF.
std::vector<std::uint8_t> le16(std::initializer_list<std::int16_t> values) {
    std::vector<std::uint8_t> out;
    for (std::int16_t v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

TEST(SoundDecode, ChannelsAreAveragedAndEightBitSamplesBecomeTheHighByte) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint8_t channels, bits;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {le16({-1, -2}), 2, 16, {-1}},                       // truncated towards zero
        {le16({1000, -3000, 7}), 1, 16, {1000, -3000, 7}},
        {{0x80, 0x7F, 0x00, 0xFF}, 1, 8, {-32768, 32512, 0, -256}},
        {{0x80, 0x7F, 0x01}, 2, 8, {-128}},                  // (-32768 + 32512) / 2; the odd byte dropped
        {{0x10, 0x20, 0x30}, 0, 16, {0x2010}},               // 0 channels count as 1; odd byte dropped
    };
    for (const Case& c : cases) {
        auto s = to_mono_i16(c.bytes, 11025, c.channels, c.bits);
        ASSERT_TRUE(s) << s.error().message();
        EXPECT_EQ(samples_of(*s), c.expected);
        EXPECT_EQ(s->rate, 11025u);
    }
}

TEST(SoundDecode, Refusals) {
    // The sample data is empty here and on the next line, so the refusal has to come from the
    // parameters alone.
    EXPECT_EQ(to_mono_i16({}, 11025, 1, 12).error().message(), "12-bit samples are not supported");
    EXPECT_EQ(to_mono_i16({}, 0, 1, 8).error().message(), "sample rate 0");
    const auto truncated = decode_sound(std::vector<std::uint8_t>(10, 0));
    ASSERT_FALSE(truncated);
    EXPECT_TRUE(std::holds_alternative<SoundError::Format>(truncated.error().value()));
    EXPECT_FALSE(truncated.error().message().empty());
    // A well-formed file must still decode, with its samples unchanged, so the refusal above is
    // not simply a refusal of everything.
    auto whole = decode_sound(vale_test::write_dwd(vale_test::dwd_16bit(std::vector<std::int16_t>{5, -5}, 22050)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(samples_of(*whole), (std::vector<std::int16_t>{5, -5}));
}

class MusicFile : public ::testing::Test {
protected:
    std::expected<std::unique_ptr<DwdStream>, vale_base::Error> open(const vale_test::DwdFile& f) {
        return DwdStream::open(dir.write("BACKGND.DWD", vale_test::write_dwd(f)));
    }
    vale_test::TempDir dir;
};

TEST_F(MusicFile, HeaderChecks) {
    // 2000 bytes in 2 channels of 8 bits make 1000 frames of 2 bytes, the figures the expected
    // messages below are worked from.
    const vale_test::DwdFile good = vale_test::dwd_8bit(std::vector<std::uint8_t>(2000, 1), 11025, 2);
    struct Case {
        const char* name;
        std::function<void(vale_test::DwdFile&)> change;
        std::string message;
    } cases[] = {
        {"compression", [](auto& f) { f.compression = 3; }, "DWD: compression 3 is not supported"},
        {"rate", [](auto& f) { f.rate = 0; }, "DWD: 0 Hz, 2 channels of 8-bit samples"},
        {"channels", [](auto& f) { f.channels = 0; }, "DWD: 11025 Hz, 0 channels of 8-bit samples"},
        {"bits", [](auto& f) { f.bits = 24; }, "DWD: 11025 Hz, 2 channels of 24-bit samples"},
        {"length", [](auto& f) { f.frames = 1000; f.data_length = 1999; }, "DWD: 1999 data bytes for 1000 frames of 2"},
        // 2^30 frames of 4 bytes is 2^32 bytes, which a 32-bit product would take for 0.
        {"frames overflow", [](auto& f) { f.bits = 16; f.frames = 0x40000000; f.data_length = 0; },
         "DWD: 0 data bytes for 1073741824 frames of 4"},
        {"offset inside header", [](auto& f) { f.data_offset = 49; }, "DWD: data at 49 (+2000) lies outside the file"},
        {"past the end", [](auto& f) { f.frames = 1001; f.data_length = 2002; },
         "DWD: data at 50 (+2002) lies outside the file"},
    };
    for (const Case& c : cases) {
        // Every case spoils a fresh copy, so changes never add up and the message belongs to that
        // case alone.
        vale_test::DwdFile f = good;
        c.change(f);
        auto s = open(f);
        ASSERT_FALSE(s) << c.name;
        EXPECT_EQ(s.error().message(), c.message) << c.name;
    }
    auto bytes = vale_test::write_dwd(good);
    bytes[3] = 'x';
    EXPECT_EQ(DwdStream::open(dir.write("SIG.DWD", bytes)).error().message(), "DWD: missing signature");
    // Offset + length past 2^32: a 32-bit sum would wrap to a small number.
    bytes = vale_test::write_dwd(good);
    // The four bytes at 46 hold the data offset, low byte first: 0xFFFFFFF0 is 4294967280. Adding
    // 2000 in 32 bits would leave 1984, which could pass for a position inside the file.
    bytes[46] = 0xF0, bytes[47] = 0xFF, bytes[48] = 0xFF, bytes[49] = 0xFF;
    EXPECT_EQ(DwdStream::open(dir.write("WRAP.DWD", bytes)).error().message(),
              "DWD: data at 4294967280 (+2000) lies outside the file");
    EXPECT_FALSE(DwdStream::open(dir.path() / "NONE.DWD"));
    // Twenty bytes end before the 50-byte header does, so the failed read is reported rather than
    // the missing signature.
    EXPECT_EQ(DwdStream::open(dir.write("SHORT.DWD", std::vector<std::uint8_t>(20, 0))).error().message(),
              "failed to fill whole buffer");
}

TEST_F(MusicFile, LoopsForeverJoiningItsEndToItsStart) {
    auto f = vale_test::dwd_16bit(std::vector<std::int16_t>{10, 20, 30, 40, 50, -60, 70, 80, 90, 100}, 22050, 2);
    // A gap after the 50-byte header shows that both the first read and the return to the start
    // use the stored offset.
    f.data_offset = 64;
    auto s = open(f);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ((*s)->rate(), 22050u);
    std::vector<std::int16_t> all;
    // Three does not divide the 5 frames, so the end of the data falls in the middle of a buffer.
    std::int16_t buffer[3];
    for (int i = 0; i < 5; ++i) {
        auto n = (*s)->fill(buffer);
        ASSERT_TRUE(n);
        // Only the first *n samples are new. The second call yields 2, and the third slot still
        // holds -5 from the first call.
        all.insert(all.end(), buffer, buffer + *n);
    }
    // 5 stereo frames a round: 3, then the 2 left, then from the start again.
    EXPECT_EQ(all, (std::vector<std::int16_t>{15, 35, -5, 75, 95, 15, 35, -5, 75, 95, 15, 35, -5}));
}

}  // namespace
}  // namespace vale_game::sound
