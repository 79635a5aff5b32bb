// The device callback over plain buffers, the per-format conversions, the
// errors, and one run of the real output on SDL's dummy driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "mixer_rig.hpp"
#include "vale_audio/output.hpp"

namespace vale_audio::test {
namespace {

TEST(OutputFormats, EachFormatWritesItsOwnValue) {
    // The unsigned formats move the middle: the 16-bit range -32768..32767 lands on 0..255, with 0
    // at 128.
    EXPECT_EQ(to_u8(-32768), 0);
    EXPECT_EQ(to_u8(32767), 255);
    EXPECT_EQ(to_u8(0), 128);
    // Narrowing rounds down, not toward zero: -1 / 256 would truncate to 0, but the result must
    // stay -1.
    EXPECT_EQ(to_i8(-1), -1);
    EXPECT_EQ(to_i8(32767), 127);
    EXPECT_EQ(to_u16(-32768), 0);
    EXPECT_EQ(to_u16(0), 32768);
    // Widening multiplies by 65536 and leaves the low 16 bits zero, so the loudest sample gives
    // 2147418112, a little under the int32 maximum.
    EXPECT_EQ(to_i32(-1), -65536);
    EXPECT_EQ(to_i32(32767), 32767 * 65536);
    EXPECT_EQ(to_u32(0), 2147483648u);
    EXPECT_EQ(to_u32(-32768), 0u);
    EXPECT_EQ(to_u32(32767), 0xFFFF0000u);
    // Floats are the sample divided by 32768, which makes the lowest sample exactly -1.0 and 16384
    // exactly 0.5.
    EXPECT_EQ(to_f32(-32768), -1.0f);
    EXPECT_EQ(to_f32(16384), 0.5f);
    EXPECT_EQ(to_f64(-16384), -0.5);
    // Silence is whatever sample 0 converts to, so for unsigned formats it is the midpoint and not
    // a zero byte.
    EXPECT_EQ(silence_of<std::uint8_t>(), 128);
    EXPECT_EQ(silence_of<std::uint16_t>(), 32768);
    EXPECT_EQ(silence_of<std::uint32_t>(), 2147483648u);
    EXPECT_EQ(silence_of<float>(), 0.0f);
    EXPECT_STREQ(sample_format_name(SampleFormat::F64), "f64");
}

TEST(OutputErrors, Messages) {
    EXPECT_EQ(AudioError(AudioError::NoDevice{}).message(), "no audio output device");
    EXPECT_EQ(AudioError(AudioError::UnsupportedFormat{"i24"}).message(), "unsupported device sample format i24");
    EXPECT_EQ(AudioError(AudioError::Output{"device busy"}).message(), "device busy");
}

TEST(OutputCallback, WholeChunksThenTheRestThenSilenceForAPartialFrame) {
    Rig rig(Rig::small_config(8000));
    // The lowest sample becomes 0 in u8, which differs from both the 77 the buffer starts with and
    // the silence value 128, so each outcome can be told apart. Looping keeps the four samples
    // sounding through all the callbacks below.
    rig.mixer.play(constant_sound(-32768, 4, 8000), looped());
    // With two channels, 1031 bytes are 515 whole frames and one byte over.
    std::vector<std::uint8_t> buffer(1031, 77);
    output_callback<std::uint8_t>(rig.engine, buffer, 2);
    EXPECT_EQ(rig.engine.stats().frames.load(), 515u);
    for (std::size_t i = 0; i < 1030; ++i) ASSERT_EQ(buffer[i], 0) << i;
    // The odd byte belongs to no frame, but it must still be overwritten with silence; leaving it
    // would keep the 77.
    EXPECT_EQ(buffer[1030], 128);

    std::vector<float> stereo(1030, 9.0f);
    output_callback<float>(rig.engine, stereo, 2);
    // The counter runs on across callbacks and formats: 515 frames from before plus 1030 / 2 = 515
    // now.
    EXPECT_EQ(rig.engine.stats().frames.load(), 1030u);
    EXPECT_EQ(stereo, std::vector<float>(1030, -1.0f));

    // A channel count of 0 counts as one.
    std::vector<std::int32_t> mono(3, 5);
    // Three samples are then three whole frames with none left over, each -32768 * 65536 =
    // -2147483648, which just fits in an int32.
    output_callback<std::int32_t>(rig.engine, mono, 0);
    EXPECT_EQ(mono, std::vector<std::int32_t>(3, -32768 * 65536));
}

TEST(OutputCallback, EventsComeBackAtTheEndOfTheCallback) {
    Rig rig(Rig::small_config(8000));
    // Two samples in an eight-frame buffer, so the sound ends inside the first callback.
    const VoiceHandle h = rig.mixer.play(make_sound({5, 5}, 8000), PlayParams{});
    std::vector<std::int16_t> buffer(8);
    output_callback<std::int16_t>(rig.engine, buffer, 1);
    EXPECT_EQ(buffer, (std::vector<std::int16_t>{5, 5, 0, 0, 0, 0, 0, 0}));
    // No second callback runs before this poll, so the one callback must apply the play command,
    // mix, and hand the event back.
    EXPECT_EQ(rig.mixer.poll(), (std::vector<std::pair<VoiceHandle, EventKind>>{{h, EventKind::Finished}}));
}

TEST(OutputDevice, TheDummyDriverPlaysASoundToItsEnd) {
    // Must come before open(), since SDL reads the variable when its audio starts. The final 1
    // replaces a value already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto opened = AudioOutput::open(AudioConfig{});
    // Stops the test here on failure, because the next line dereferences `opened`.
    ASSERT_TRUE(opened) << opened.error().message();
    auto& [mixer, output] = *opened;
    EXPECT_GT(output.rate(), 0u);
    // The mixer's config must carry the rate the device really runs at, not just the one asked
    // for.
    EXPECT_EQ(mixer.config().preferred_rate, output.rate());
    EXPECT_NE(output.describe().find("AudioOutput { rate: "), std::string::npos);
    const VoiceHandle h = mixer.play(constant_sound(1000, 2205, 22050), PlayParams{});  // 0.1 s
    std::vector<std::pair<VoiceHandle, EventKind>> events;
    // Waits at most 200 * 25 ms = 5 s for a sound of a tenth of a second, and leaves as soon as an
    // event arrives.
    for (int i = 0; i < 200 && events.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        events = mixer.poll();
    }
    EXPECT_EQ(events, (std::vector<std::pair<VoiceHandle, EventKind>>{{h, EventKind::Finished}}));
    EXPECT_GT(mixer.stats().frames.load(), 0u);
    output.pause();
    output.resume();
}

}  // namespace
}  // namespace vale_audio::test
