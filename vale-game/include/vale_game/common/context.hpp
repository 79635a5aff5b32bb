#pragma once
// The game context: the one record of game state that every screen works on.
// It owns the simulation, the new-game choices, the run settings, the shared
// game data, the shell's clock, the pointer, the frame size and palette, and the
// flags through which the screens, the overlay and the shell talk to each other.
// It is built once at start-up, moved into the shell and lives for the run.
//
// Every change to the park goes through `send_command` or `tick_sim`, which in
// the headless mode also keep a copy of each event with the shell time for the
// trace.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_data/store.hpp"
#include "vale_formats/ini.hpp"
#include "vale_game/common/services.hpp"
#include "vale_game/settings.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/draw.hpp"
#include "vale_render/frame.hpp"
#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_sim/types.hpp"

namespace vale_game::common {

inline constexpr std::string_view LOG_TARGET = "vale_game::common";
inline constexpr std::string_view GAME_INI_NAME = "VERDALE.INI";
// Where the videos lie when the INI names no folder, or names one without them.
inline constexpr std::string_view DEFAULT_VIDEO_DIR = "DATA";
inline constexpr std::string_view DEFAULT_RANGER_NAME = "Ranger ";
inline constexpr std::uint8_t DEFAULT_CLIMATE = 5;
inline constexpr std::uint32_t FRAME_WIDTH = 640, FRAME_HEIGHT = 480;

struct TracedEvent {
    std::uint64_t time_ms = 0;
    vale_sim::GameEvent event;
};

// The seed a run uses: the settings' when given, else the system clock's.
std::uint32_t run_seed(const Settings& settings);

class GameContext {
public:
    // Reads the game's INI (silently absent when it cannot be read), seeds and
    // builds the simulation, turns the advisor off without a trace when the
    // settings say so, builds the sound player around the audio output (none
    // when headless, muted or failed) and follows the settings' sound
    // switches and volumes, copies the store's palette and builds the fonts
    // and the renderer. Cannot fail.
    GameContext(game_data::SharedGameData data, std::optional<sound::Audio> audio, Settings settings);
    // Without an audio output.
    GameContext(game_data::SharedGameData data, Settings settings);

    // Applies one command; in the headless mode its events are also traced.
    std::vector<vale_sim::GameEvent> send_command(vale_sim::Command command);
    // One 125 ms simulation tick, traced like a command.
    std::vector<vale_sim::GameEvent> tick_sim();

    // A video of the game directory: first in the INI's video folder, then in
    // "DATA", names matched ignoring case. Nothing without a game directory.
    std::optional<Path> find_video_file(std::string_view name) const;
    // Writes the configuration back when a file is in use; a failure is only
    // logged, play goes on.
    void save_config() const;
    // The save directory, else the current one.
    Path save_dir_or_current() const;
    // Tells the simulation the visible map rectangle (origin cell, size in
    // pixels) when it differs from the last one sent; negative sizes count as 0.
    void report_view_rect(SentViewRect& state, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height);
    // The park's Park Map categories with the category of a tab position
    // (0..6) flipped; none for another position. The park view sends the mask
    // through its request dispatch, so the flip is heard like any request.
    std::optional<std::uint8_t> toggled_map_categories(unsigned position) const;
    // The ranger of the park in play, as started or loaded. Every text of the
    // park names the ranger by this, never by `ranger_name`, which only the
    // name screen sets for the next new park.
    const std::string& park_ranger_name() const;

    sound::SoundPlayer sound_player;
    vale_sim::Simulation simulation;
    vale_render::Renderer renderer;
    // The new-game choices: the name screen edits them and the map-choice
    // screen starts the park with them.
    std::string ranger_name{DEFAULT_RANGER_NAME};
    std::uint8_t difficulty = 0;
    std::uint8_t climate = DEFAULT_CLIMATE;
    std::optional<vale_formats::Ini> game_ini;
    Settings settings;
    // Present, and growing for the whole run, only in the headless mode.
    std::optional<std::vector<TracedEvent>> traced_events;
    // Progress of the species-identification page across openings of the computer.
    vale_sim::ObjectType identify_target = 0;
    std::optional<std::string> identify_path;
    std::uint8_t identify_category = 0;
    std::uint32_t ui_rng = 0;
    std::uint8_t pda_page = 0;
    std::uint8_t graph_span = 0;
    game_data::SharedGameData data;
    ui8::BitmapFonts fonts;
    // The shell's clock, 25 ms per step.
    std::uint64_t time_ms = 0;
    std::array<std::int32_t, 2> pointer{-1, -1};
    // When the player made the input being handled, on the input clock
    // (`GameInput::time_ms`): the shell sets it for each input it hands a
    // screen, each window event, and each overlay pass (the press of a click
    // a widget takes in it, else the latest input). A question judges its
    // answers by it (`ui8::QuestionSight`).
    std::uint64_t input_ms = 0;
    // The overlay pass running now is drawn and presented, with the window in
    // the player's sight: a question the overlay draws in it is seen.
    bool overlay_seen = false;
    std::array<std::uint32_t, 2> logical_size{FRAME_WIDTH, FRAME_HEIGHT};
    vale_render::Palette palette{};
    std::array<std::uint32_t, 4> insets{};
    // The mail count the park view last saw, so old mail is not announced again.
    std::uint64_t mail_seen = 0;
    float pixels_per_point = 1.0f;

    bool quit = false;
    bool minimize_request = false;  // one-shot
    bool settings_open = false;
    bool touch = false;
    bool hide_tooltip = false;     // one-shot
    bool caption_request = false;  // one-shot
    bool focused = true;
    std::optional<bool> fit_request;         // one-shot
    std::optional<bool> fullscreen_request;  // one-shot

private:
    // Takes references so that the seed is worked out before anything is moved.
    GameContext(game_data::SharedGameData&& data, std::optional<sound::Audio>&& audio, Settings&& settings,
                std::uint32_t seed);
    void trace(const std::vector<vale_sim::GameEvent>& events);
};

}  // namespace vale_game::common
