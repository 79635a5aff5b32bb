/*
 * Builds the game's shared context and offers services over it: commands and ticks for the
 * simulation, video lookup, saving the configuration and reporting the view. The public
 * constructors delegate to one that receives a seed already drawn. Events from send_command and
 * tick_sim are also added to a trace list, which exists only in headless runs, so later changes to
 * the simulation should go through these two to be traced.
 */
#include "vale_game/common/context.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/game_dir.hpp"
#include "vale_game/catalog_game_data.hpp"

namespace vale_game::common {

// The shell takes the context over from start-up.
static_assert(std::is_move_constructible_v<GameContext>);

namespace {

// No game directory, no such file and a failed load all give an empty result without a message;
// find_video_file then uses the default folder.
std::optional<vale_formats::Ini> read_game_ini(const game_data::GameData& data) {
    if (!data.game_dir) return std::nullopt;
    auto path = vale_formats::resolve_nocase(*data.game_dir, GAME_INI_NAME);
    if (!path) return std::nullopt;
    auto ini = vale_formats::Ini::load(*path);
    if (!ini) return std::nullopt;
    return std::move(*ini);
}

}  // namespace

// A seed of 0 counts as given, since its presence is tested and not its value.
std::uint32_t run_seed(const Settings& settings) {
    return settings.seed ? *settings.seed : seed_from_clock(vale_base::fs::clock_unix_nanos());
}

namespace {

// The fonts never change: they are rasterised once per process and copied
// into every context (tests make many).
const ui8::BitmapFonts& interface_fonts() {
    // Built on the first call; the language makes this initialisation happen once even with
    // several threads.
    static const ui8::BitmapFonts fonts = ui8::build_bitmap_fonts();
    return fonts;
}

}  // namespace

GameContext::GameContext(game_data::SharedGameData store, Settings run_settings)
    : GameContext(std::move(store), std::nullopt, std::move(run_settings)) {}

// The clock is read once: the simulation and the interface's generator share the seed.
GameContext::GameContext(game_data::SharedGameData store, std::optional<sound::Audio> audio, Settings run_settings)
    : GameContext(std::move(store), std::move(audio), std::move(run_settings), run_seed(run_settings)) {}

// The settings come in as an rvalue reference, so the delegating call moves nothing yet and
// run_seed can read them in whatever order the arguments are evaluated. Taken by value, they might
// be emptied first. Members are initialised in the order of their declaration, so `data`, which
// moves the store away, must stay declared after those that read it.
GameContext::GameContext(game_data::SharedGameData&& store, std::optional<sound::Audio>&& audio,
                         Settings&& run_settings, std::uint32_t seed)
    : sound_player(store, std::move(audio)),
      simulation(vale_game::build_catalog(*store), seed),
      renderer(store),
      game_ini(read_game_ini(*store)),
      settings(std::move(run_settings)),
      data(std::move(store)),
      fonts(interface_fonts()) {
    vale_base::log_info(LOG_TARGET, "simulation seed {}", seed);
    // Not through send_command: the player did not ask for it, so it is not traced.
    if (settings.mallo_off) (void)simulation.apply(vale_sim::cmd::SetAdvisorOn{false});

    auto& sp = sound_player;
    if (settings.sound_off) sp.set_effects_on(false);
    // The flag is cleared before set_music, which takes no argument and so can learn of the choice
    // only from the player's state.
    if (settings.music_off) {
        sp.background_on = false;
        sp.set_music();
    }
    // Limited here as well, because a Config filled by other means than parsing may hold more: 250
    // becomes 100.
    sp.effects_volume = std::min<std::uint8_t>(settings.config.effects_volume, 100);
    sp.music_volume = std::min<std::uint8_t>(settings.config.music_volume, 100);
    if (sp.audio) {
        sp.audio->mixer.set_group_gain(vale_audio::GROUP_EFFECTS, vale_audio::percent_gain(sp.effects_volume), 0);
        sp.audio->mixer.set_group_gain(vale_audio::GROUP_BACKGROUND, vale_audio::percent_gain(sp.music_volume), 0);
    }

    palette = data->palette.rgb;
    touch = settings.touch;
    // The list's presence is what switches tracing on; trace does nothing without it.
    if (settings.headless) traced_events.emplace();
    ui_rng = ui_rng_from_seed(seed);
}

// Each event is stamped with the game time at which it is recorded, not with a time of its own.
void GameContext::trace(const std::vector<vale_sim::GameEvent>& events) {
    if (!traced_events) return;
    for (const auto& e : events) traced_events->push_back({time_ms, e});
}

std::vector<vale_sim::GameEvent> GameContext::send_command(vale_sim::Command command) {
    auto events = simulation.apply(std::move(command));
    trace(events);
    return events;
}

std::vector<vale_sim::GameEvent> GameContext::tick_sim() {
    auto events = simulation.tick();
    trace(events);
    return events;
}

// Looks in the folder named by the game's ini first and then in the default one, so a video
// missing from the first can still be found. If the ini names no folder, the first lookup already
// uses the default.
std::optional<Path> GameContext::find_video_file(std::string_view name) const {
    if (!data->game_dir) return std::nullopt;
    std::optional<std::string_view> folder = game_ini ? game_ini->smacker_path() : std::nullopt;
    const std::string_view dir = folder ? *folder : DEFAULT_VIDEO_DIR;
    if (auto found = vale_formats::resolve_nocase(*data->game_dir, fmt::format("{}\\{}", dir, name))) return found;
    return vale_formats::resolve_nocase(*data->game_dir, fmt::format("{}\\{}", DEFAULT_VIDEO_DIR, name));
}

// A failed save is only logged; the caller gets no result to act on.
void GameContext::save_config() const {
    if (!settings.config_path) return;
    if (auto saved = settings.config.save(*settings.config_path); !saved)
        vale_base::log_warn(LOG_TARGET, "saving config {}: {}", vale_base::path_text(*settings.config_path),
                            saved.error().message());
}

Path GameContext::save_dir_or_current() const { return settings.save_dir ? *settings.save_dir : Path("."); }

void GameContext::report_view_rect(SentViewRect& state, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
    // The clamped sizes are what is compared and kept, so widths of -5 and 0 count as the same
    // rectangle and send one command. The caller holds the state between calls.
    const std::array<std::int32_t, 4> rect{x, y, std::max(width, 0), std::max(height, 0)};
    if (state.last == rect) return;
    state.last = rect;
    // The simulation keeps the origin in unsigned fields; an origin left of or
    // above the map wraps there and its wildlife step finds no cell for it.
    vale_sim::Viewport view{static_cast<std::uint32_t>(rect[0]), static_cast<std::uint32_t>(rect[1]),
                            static_cast<std::uint32_t>(rect[2]), static_cast<std::uint32_t>(rect[3])};
    (void)send_command(vale_sim::cmd::SetViewport{view});
}

// Only works out the new mask; the world is left as it is. The position picks a bit number from
// the order table: for bit 3, a mask of 1 becomes 9, and a second toggle gives 1 again. A position
// past the table gives nothing.
std::optional<std::uint8_t> GameContext::toggled_map_categories(unsigned position) const {
    if (position >= CATEGORY_ORDER.size()) return std::nullopt;
    const auto bit = static_cast<std::uint8_t>(1u << CATEGORY_ORDER[position]);
    return static_cast<std::uint8_t>(simulation.world().park.map_categories ^ bit);
}

// The reference points into the simulation's world, so copy the name if it must outlast a change
// there.
const std::string& GameContext::park_ranger_name() const { return simulation.world().park.ranger_name; }

}  // namespace vale_game::common
