#pragma once
// The game's sound module: what every screen uses to make noise. It starts
// the audio output, decodes sounds from the store on first use and keeps
// them, plays one-shot effects, one spoken sound at a time (answering its
// length), one looped effect and the fire loop, and streams the background
// music with a cross-fade. Without an output it behaves the same in every
// other way: it keeps its flags, decodes sounds, records what was asked for
// (the headless trace reads that) and answers voice lengths.
//
// The flags are written directly by the shell, the park screen, the menus and
// the settings window, which then call `update_fire_loop` or `set_music`;
// the effects switch alone goes through `set_effects_on`.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "game_data/store.hpp"
#include "vale_audio/mixer.hpp"
#include "vale_audio/output.hpp"

namespace vale_game::sound {

inline constexpr std::uint32_t FIRE_LOOP_SOUND = 2005;
// Alarms by disaster.
struct DisasterSounds {
    std::uint32_t fire = 4000, kudzu = 4003, garbage_dump = 4001, aliens = 4002;
};
inline constexpr DisasterSounds DISASTER_SOUNDS{};
// The park view's scroll loop; effects run from here to 20084.
inline constexpr std::uint32_t SCROLL_LOOP_SOUND = 20001;
// The song of the bird of object type t is this plus t.
inline constexpr std::uint32_t BIRD_SONG_BASE = 21000;
// play_voice kind that takes its id from the sound group rather than the
// advisor's voice group.
inline constexpr std::uint32_t VOICE_FROM_SOUNDS = 1;

inline constexpr std::uint8_t EFFECT_PRIORITY = 128;
inline constexpr std::uint8_t LOOP_PRIORITY = 192;
inline constexpr std::uint32_t MUSIC_FADE_MS = 300;
inline constexpr std::string_view MUSIC_FILE = "BACKGND.DWD";

// The mixer the game asks for.
vale_audio::AudioConfig audio_config();

struct Audio {
    vale_audio::Mixer mixer;
    vale_audio::AudioOutput output;
};

// Opens the default output; on failure warns "no sound: " with the reason and
// answers nothing, and the game runs silent.
std::optional<Audio> start_audio();

class SoundPlayer {
public:
    // `audio` is the result of `start_audio` (nothing in the headless mode,
    // with --mute, or when the output failed). The music file is looked up in
    // the store's game directory ignoring case.
    SoundPlayer(game_data::SharedGameData data, std::optional<Audio> audio);

    // A one-shot effect.
    void play_sound(std::uint32_t id);
    // A sound in the voice slot, stopping the one before; answers its length
    // in milliseconds (also with no output), 0 when nothing plays.
    std::uint32_t play_voice(std::uint32_t kind, std::uint32_t id);
    void play_loop(std::uint32_t id);
    void stop_loop();
    // The effects switch. Off ends every effect at once: the one-shots, the
    // loop, the fire loop and the voice; either way the fire loop follows.
    void set_effects_on(bool on);
    // Follow the flags.
    void update_fire_loop();
    void set_music();
    // Suspension of the window; the flag keeps calls paired.
    void suspend();
    void resume();

    // Cached lookups; a missing or undecodable sound is remembered as absent.
    std::optional<vale_audio::Sound> effect_sound(std::uint32_t id);
    std::optional<vale_audio::Sound> voice_sound(std::uint32_t kind, std::uint32_t id);

    std::optional<std::pair<std::uint32_t, vale_audio::VoiceHandle>> loop_slot;
    std::optional<vale_audio::VoiceHandle> fire_slot;
    std::optional<vale_audio::VoiceHandle> voice_slot;
    // Every id asked for, for the headless trace; never shortened here.
    std::vector<std::uint32_t> played_sounds;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> played_voices;
    std::optional<Audio> audio;
    std::optional<std::filesystem::path> music_path;

    // The current screen may make sound.
    bool active = true;
    bool effects_on = true;
    // Background sounds and music.
    bool background_on = true;
    // The music and the fire loop play only in the park.
    bool in_park = false;
    // The music and fire-loop states last applied.
    bool music_playing = false;
    // A fire burns in the park.
    bool fire_present = false;
    bool fire_playing = false;
    bool paused = false;
    // Percentages, at most 100.
    std::uint8_t effects_volume = 100;
    std::uint8_t music_volume = 100;

private:
    game_data::SharedGameData data_;
    std::map<std::uint32_t, std::optional<vale_audio::Sound>> effect_cache_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<vale_audio::Sound>> voice_cache_;
};

}  // namespace vale_game::sound
