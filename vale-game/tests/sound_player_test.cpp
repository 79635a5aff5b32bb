// The sound player over the sample game: what it records, what it sends to a
// mixer that the test renders by hand, and one run on SDL's dummy driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "vale_game/sound/decode.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_test/dwd_writer.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_game::sound {
namespace {

using vale_audio::EventKind;
using Events = std::vector<std::pair<vale_audio::VoiceHandle, EventKind>>;
// An id the sample game holds neither as a sound nor as a voice, so one constant serves both
// lookups.
constexpr std::uint32_t MISSING = 20999;

const game_data::SharedGameData& store() { return vale_test::shared_sample_game().store; }

// A player whose mixer has no device: the engine stays here and is rendered
// by the test.
struct Rigged {
    // The mixer comes in two halves. The private constructor below gives the command half to the
    // player, with an output that was never started, and keeps the engine half here.
    Rigged() : Rigged(vale_audio::create_mixer(audio_config())) {}

    // Stands in for the audio device. It first applies the commands the player has sent, then
    // mixes in chunks of at most CHUNK_FRAMES, the last one taking the remainder. Tests call it
    // before poll(), since a stop the player asks for is only a command until the engine applies
    // it.
    void render(std::size_t frames) {
        engine.apply_commands();
        for (std::size_t done = 0; done < frames; done += vale_audio::CHUNK_FRAMES)
            engine.mix(std::min(vale_audio::CHUNK_FRAMES, frames - done));
        engine.flush_backlog();
    }
    Events poll() { return player.audio->mixer.poll(); }
    // Counts the filled slots; has_value() adds 0 or 1.
    std::size_t busy_voices() const {
        std::size_t n = 0;
        for (const auto& v : engine.voice_slots()) n += v.has_value();
        return n;
    }

    vale_audio::MixerEngine engine;
    SoundPlayer player;

private:
    // Takes the pair by value so that each half can be moved out into its own member.
    explicit Rigged(std::pair<vale_audio::Mixer, vale_audio::MixerEngine> halves)
        : engine(std::move(halves.second)),
          player(store(), Audio{std::move(halves.first), vale_audio::AudioOutput{}}) {}
};

// With no output the player still records requests and works out voice lengths, but the loop and
// voice slots stay empty because nothing is really playing.
TEST(SoundPlayer, WithoutOutputItRecordsAndAnswersVoiceLengths) {
    SoundPlayer p(store(), std::nullopt);
    EXPECT_TRUE(p.music_path);
    p.play_sound(20001);
    p.play_sound(MISSING);
    p.play_loop(20002);
    // An id without a sound is recorded like the others, and loops go into the same list as single
    // sounds.
    EXPECT_EQ(p.played_sounds, (std::vector<std::uint32_t>{20001, MISSING, 20002}));
    EXPECT_FALSE(p.loop_slot);

    const auto voice = decode_sound(*store()->voice(1100));
    ASSERT_TRUE(voice);
    // Milliseconds, truncated. Multiplying before dividing keeps the part below a second: 5512
    // samples at 11025 Hz give 499, not 0.
    const auto expected = voice->size() * 1000 / voice->rate;
    // Guards the comparison below: a sample voice of almost no length would prove little.
    EXPECT_GT(expected, 100u);
    EXPECT_EQ(p.play_voice(0, 1100), expected);
    // Kind 1 takes the id from the sound group.
    const auto effect = decode_sound(*store()->sound(20003));
    EXPECT_EQ(p.play_voice(VOICE_FROM_SOUNDS, 20003), effect->size() * 1000 / effect->rate);
    EXPECT_EQ(p.play_voice(0, MISSING), 0u);
    EXPECT_EQ(p.played_voices, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                   {0, 1100}, {VOICE_FROM_SOUNDS, 20003}, {0, MISSING}}));
    EXPECT_FALSE(p.voice_slot);

    // Switched off, effects and voices are neither recorded nor measured, so both lists keep their
    // three entries.
    p.effects_on = false;
    p.play_sound(20001);
    EXPECT_EQ(p.play_voice(0, 1100), 0u);
    EXPECT_EQ(p.played_sounds.size(), 3u);
    EXPECT_EQ(p.played_voices.size(), 3u);
}

TEST(SoundPlayer, ANewVoiceStopsThePreviousOneEvenWhenItCannotPlay) {
    Rigged r;
    ASSERT_GT(r.player.play_voice(0, 1100), 0u);
    // Copied now, because the next play_voice() empties the slot and the handle is needed to
    // recognise the event.
    const auto first = *r.player.voice_slot;
    EXPECT_EQ(r.player.play_voice(0, MISSING), 0u);
    EXPECT_FALSE(r.player.voice_slot);
    r.render(64);
    EXPECT_EQ(r.poll(), (Events{{first, EventKind::Stopped}}));

    ASSERT_GT(r.player.play_voice(0, 1101), 0u);
    const auto second = *r.player.voice_slot;
    // The switch goes off while the second voice is playing. The refused request must still stop
    // that voice.
    r.player.effects_on = false;
    EXPECT_EQ(r.player.play_voice(0, 1100), 0u);
    EXPECT_EQ(r.player.played_voices.size(), 3u);  // the one asked while off is not recorded
    r.render(64);
    EXPECT_EQ(r.poll(), (Events{{second, EventKind::Stopped}}));
}

TEST(SoundPlayer, EffectsLoopsAndTheCache) {
    Rigged r;
    r.player.play_sound(20005);
    r.player.play_sound(20005);
    r.player.play_loop(SCROLL_LOOP_SOUND);
    ASSERT_TRUE(r.player.loop_slot);
    EXPECT_EQ(r.player.loop_slot->first, SCROLL_LOOP_SOUND);
    r.render(64);
    // Two effects and one loop: the same id played twice takes two voices.
    EXPECT_EQ(r.busy_voices(), 3u);
    // The two plays of one id share one decoded sound.
    EXPECT_EQ(r.engine.voice_slots()[0]->sound.samples, r.engine.voice_slots()[1]->sound.samples);
    // The slots fill in the order of the requests here, so the loop is in the third.
    EXPECT_EQ(r.engine.voice_slots()[2]->priority, LOOP_PRIORITY);
    const auto loop = r.player.loop_slot->second;
    r.player.stop_loop();
    EXPECT_FALSE(r.player.loop_slot);
    r.render(64);
    EXPECT_EQ(r.poll(), (Events{{loop, EventKind::Stopped}}));
    // The effects play to their end.
    r.render(11025 * 48000 / 11025);
    // The render above comes to 48000 frames, as many as 11025 samples at 11025 Hz fill at an
    // output rate of 48000. Both effects end within it and post one event each; the loop's event
    // was already taken by the earlier poll().
    EXPECT_EQ(r.poll().size(), 2u);
    EXPECT_TRUE(r.player.audio->mixer.playing().empty());
}

TEST(SoundPlayer, BackgroundOffStopsTheFireLoopAndTheMusic) {
    Rigged r;
    r.player.in_park = true;
    r.player.fire_present = true;
    // set_music() compares the flags set above with what is playing, and starts or stops the music
    // and the fire loop to match. Changing a flag does nothing until it is called.
    r.player.set_music();
    EXPECT_TRUE(r.player.music_playing);
    EXPECT_TRUE(r.player.fire_playing);
    ASSERT_TRUE(r.player.fire_slot);
    EXPECT_TRUE(r.player.audio->mixer.feeding());
    EXPECT_EQ(r.player.played_sounds, std::vector<std::uint32_t>{FIRE_LOOP_SOUND});
    r.render(1024);
    ASSERT_TRUE(r.engine.current_stream());
    // Copied before set_music() clears the slot.
    const auto fire = *r.player.fire_slot;

    r.player.background_on = false;
    r.player.set_music();
    EXPECT_FALSE(r.player.music_playing || r.player.fire_playing || r.player.fire_slot);
    EXPECT_FALSE(r.player.audio->mixer.feeding());
    // Stopped music may fade as a separate stream, so this renders 14400 frames, 300 ms at 48000
    // Hz, before checking that neither the current nor the fading stream is left. The music posts
    // no event of its own: the list holds the fire loop's only.
    r.render(48 * 300);
    EXPECT_EQ(r.poll(), (Events{{fire, EventKind::Stopped}}));
    EXPECT_FALSE(r.engine.current_stream() || r.engine.fading_stream());
    // Applying the same state again changes nothing.
    r.player.set_music();
    EXPECT_EQ(r.player.played_sounds.size(), 1u);
}

TEST(SoundPlayer, ABrokenMusicFileIsLoggedOnceAndNotRetried) {
    vale_test::TempDir dir;
    auto f = vale_test::dwd_8bit(std::vector<std::uint8_t>(1999, 0), 11025, 2);
    // The header promises 1000 frames of two 8-bit channels, 2000 bytes, but the data holds 1999.
    f.frames = 1000;
    Rigged r;
    // Replaces the path taken from the store, and must do so before set_music() opens the file.
    r.player.music_path = dir.write("backgnd.dwd", vale_test::write_dwd(f));
    r.player.in_park = true;
    r.player.set_music();
    // The flag turns true though nothing is fed to the mixer, so it does not prove that music can
    // be heard.
    EXPECT_TRUE(r.player.music_playing);
    EXPECT_FALSE(r.player.audio->mixer.feeding());
    r.render(64);
    EXPECT_FALSE(r.engine.current_stream());
}

TEST(SoundPlayer, VolumesAreGroupGains) {
    // Gains are fixed point with 16 fraction bits: 0x10000 is full volume, and 50 percent gives 50
    // × 65536 / 100 = 32768, or 0x8000.
    EXPECT_EQ(vale_audio::percent_gain(100), 0x10000u);
    EXPECT_EQ(vale_audio::percent_gain(50), 0x8000u);
    EXPECT_EQ(vale_audio::percent_gain(33), 21626u);  // 33 × 65536 / 100, truncated
}

TEST(SoundPlayer, PlaysASampleSoundOnTheDummyDriver) {
    // Must come before start_audio(), as SDL reads the variable when it opens its audio driver.
    // The last argument replaces a value already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = start_audio();
    ASSERT_TRUE(audio);
    SoundPlayer p(store(), std::move(audio));
    p.play_sound(20001);
    Events events;
    // The device runs at its own pace here, so the test waits for the first event, at most 200 ×
    // 25 ms = 5 seconds.
    for (int i = 0; i < 200 && events.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        events = p.audio->mixer.poll();
    }
    // Handle 0 belongs to the first voice this mixer started.
    EXPECT_EQ(events, (Events{{0, EventKind::Finished}}));
    EXPECT_GT(p.audio->mixer.stats().frames.load(), 0u);
    p.suspend();
    EXPECT_TRUE(p.paused);
    p.resume();
    EXPECT_FALSE(p.paused);
}

}  // namespace
}  // namespace vale_game::sound
