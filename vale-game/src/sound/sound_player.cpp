/*
 * Plays the game's effects, voices, loops and music through an optional mixer. The play methods
 * check the active and effects_on switches, fetch a decoded sound from a cache and start it,
 * keeping the slot of whatever must be stopped later. The fire loop and the music are instead
 * derived from the state flags: update_fire_loop and set_music compare what is wanted with what is
 * playing and act on a change. Without an audio device the same bookkeeping goes on in silence.
 */
#include "vale_game/sound/sound_player.hpp"

#include "vale_base/log.hpp"
#include "vale_formats/game_dir.hpp"
#include "vale_game/sound/decode.hpp"
#include "vale_game/sound/dwd_stream.hpp"

namespace vale_game::sound {

namespace {

constexpr std::string_view TARGET = "vale_game::sound";

// Sounds started with these settings join the effects group, which is how set_effects_on can stop
// them all with one call.
vale_audio::PlayParams params(vale_audio::PlayModeCode mode, std::uint8_t priority) {
    vale_audio::PlayParams p;
    p.mode.code = mode;
    p.gain = vale_audio::UNITY_GAIN;
    p.fade_in_ms = 0;
    p.group = vale_audio::GROUP_EFFECTS;
    p.priority = priority;
    return p;
}

// Absent bytes and bytes that fail to decode both end as nullopt, so callers treat either as a
// silent sound.
std::optional<vale_audio::Sound> decode(std::optional<std::span<const std::uint8_t>> bytes) {
    if (!bytes) return std::nullopt;
    auto sound = decode_sound(*bytes);
    if (!sound) return std::nullopt;
    return std::move(*sound);
}

}  // namespace

vale_audio::AudioConfig audio_config() {
    vale_audio::AudioConfig c;
    c.voices = 16;
    c.command_capacity = 256;
    c.preferred_rate = 48000;
    c.stream_buffer_ms = 2000;
    c.no_interpolation = false;
    return c;
}

// A device that cannot be opened is logged and gives nullopt; the game goes on without sound.
std::optional<Audio> start_audio() {
    auto opened = vale_audio::AudioOutput::open(audio_config());
    if (!opened) {
        vale_base::log_warn(TARGET, "no sound: {}", opened.error().message());
        return std::nullopt;
    }
    vale_base::log_info(TARGET, "sound: {}", opened->output.describe());
    return Audio{std::move(opened->mixer), std::move(opened->output)};
}

SoundPlayer::SoundPlayer(game_data::SharedGameData data, std::optional<Audio> audio_)
    : audio(std::move(audio_)), data_(std::move(data)) {
    if (data_ && data_->game_dir) music_path = vale_formats::resolve_nocase(*data_->game_dir, MUSIC_FILE);
}

std::optional<vale_audio::Sound> SoundPlayer::effect_sound(std::uint32_t id) {
    auto it = effect_cache_.find(id);
    // A failed decode is cached as well, so a missing or broken sound is not looked up again at
    // each play.
    if (it == effect_cache_.end()) it = effect_cache_.emplace(id, decode(data_->sound(id))).first;
    return it->second;
}

std::optional<vale_audio::Sound> SoundPlayer::voice_sound(std::uint32_t kind, std::uint32_t id) {
    // The kind is part of the key, so equal ids of different kinds do not share an entry.
    const auto key = std::pair(kind, id);
    auto it = voice_cache_.find(key);
    if (it == voice_cache_.end())
        it = voice_cache_.emplace(key, decode(kind == VOICE_FROM_SOUNDS ? data_->sound(id) : data_->voice(id))).first;
    return it->second;
}

void SoundPlayer::play_sound(std::uint32_t id) {
    if (!active || !effects_on) return;
    // Noted before the lookup, so the request is recorded even when the sound is missing or there
    // is no device.
    played_sounds.push_back(id);
    const auto sound = effect_sound(id);
    if (!sound) return;
    if (audio) audio->mixer.play(*sound, params(vale_audio::PlayModeCode::Once, EFFECT_PRIORITY));
}

// Cuts off the previous voice, even when sound is switched off, then starts the new one. Returns
// its length in milliseconds, or 0 if nothing is to be heard; the length is returned without a
// device too.
std::uint32_t SoundPlayer::play_voice(std::uint32_t kind, std::uint32_t id) {
    if (voice_slot && audio) audio->mixer.stop_voice(*voice_slot, 0);
    voice_slot.reset();
    if (!active || !effects_on) return 0;
    played_voices.emplace_back(kind, id);
    const auto sound = voice_sound(kind, id);
    if (!sound) return 0;
    if (audio) voice_slot = audio->mixer.play(*sound, params(vale_audio::PlayModeCode::Once, EFFECT_PRIORITY));
    return static_cast<std::uint32_t>(sound->length_ms());
}

// One loop runs at a time: the old one is stopped first, and asking for the same id again restarts
// it.
void SoundPlayer::play_loop(std::uint32_t id) {
    if (loop_slot && audio) audio->mixer.stop_voice(loop_slot->second, 0);
    loop_slot.reset();
    if (!active || !effects_on) return;
    played_sounds.push_back(id);
    const auto sound = effect_sound(id);
    if (!sound) return;
    if (audio)
        loop_slot = std::pair(id, audio->mixer.play(*sound, params(vale_audio::PlayModeCode::Looped, LOOP_PRIORITY)));
}

void SoundPlayer::stop_loop() {
    if (loop_slot && audio) audio->mixer.stop_voice(loop_slot->second, 0);
    loop_slot.reset();
}

void SoundPlayer::set_effects_on(bool on) {
    effects_on = on;
    if (!on) {
        // The loops and the voice play in the effects group too.
        loop_slot.reset();
        fire_slot.reset();
        // Cleared so that update_fire_loop sees a stopped loop and starts it afresh once effects
        // are switched back on.
        fire_playing = false;
        voice_slot.reset();
        if (audio) audio->mixer.stop_group(vale_audio::GROUP_EFFECTS, 0);
    }
    update_fire_loop();
}

void SoundPlayer::update_fire_loop() {
    const bool wanted = fire_present && active && effects_on && background_on && in_park;
    // Acts on a change only, so repeated calls neither restart the loop nor record it twice.
    if (wanted == fire_playing) return;
    // Set even if the sound turns out to be missing, which keeps later calls from trying again.
    fire_playing = wanted;
    if (wanted) {
        played_sounds.push_back(FIRE_LOOP_SOUND);
        const auto sound = effect_sound(FIRE_LOOP_SOUND);
        if (sound && audio)
            fire_slot = audio->mixer.play(*sound, params(vale_audio::PlayModeCode::Looped, EFFECT_PRIORITY));
        return;
    }
    if (fire_slot && audio) audio->mixer.stop_voice(*fire_slot, 0);
    fire_slot.reset();
}

// Call this after changing active, background_on or in_park. The fire loop depends on the same
// flags, so it is updated before the early return for unchanged music.
void SoundPlayer::set_music() {
    update_fire_loop();
    const bool wanted = active && background_on && in_park;
    if (wanted == music_playing) return;
    music_playing = wanted;
    if (!wanted) {
        if (audio) audio->mixer.stop_stream(MUSIC_FADE_MS);
        return;
    }
    // A failure is logged once; nothing is retried until the music is
    // switched off and on again.
    if (!audio || !music_path) return;
    auto stream = DwdStream::open(*music_path);
    if (!stream) {
        vale_base::log_warn(TARGET, "music {}: {}", music_path->string(), stream.error().message());
        return;
    }
    if (auto started = audio->mixer.start_stream(std::move(*stream), MUSIC_FADE_MS); !started)
        vale_base::log_warn(TARGET, "music: {}", started.error().message());
}

void SoundPlayer::suspend() {
    // Repeated calls are ignored, so the output is paused once per suspend and resumed once by
    // resume.
    if (paused) return;
    paused = true;
    if (audio) audio->output.pause();
}

void SoundPlayer::resume() {
    if (!paused) return;
    paused = false;
    if (audio) audio->output.resume();
}

}  // namespace vale_game::sound
