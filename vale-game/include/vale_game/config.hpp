#pragma once
// The persistent configuration: a small text file of "key = value" lines that
// keeps the player's display, control, audio and storage choices between runs.
// Start-up reads it once and merges it with the command line; the settings
// window and the park menu's switches change the copy in the run settings and
// write the whole file back after every change. Unknown keys and comments are
// not preserved. Reading never fails: anything unreadable gives the defaults.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "vale_game/cli.hpp"

namespace vale_game::config {

inline constexpr std::string_view LOG_TARGET = "vale_game::config";
inline constexpr std::string_view HEADING = "# Verdale configuration";
inline constexpr std::string_view APPDATA_VARIABLE = "APPDATA";
inline constexpr std::string_view CONFIG_FOLDER = "Verdale";
inline constexpr std::string_view CONFIG_FILE = "config.ini";
inline constexpr std::uint8_t MAX_VOLUME = 100;
inline constexpr std::uint8_t MAX_UI_SCALE = 4;
inline constexpr std::uint32_t DEFAULT_SCALE = 2;
// A file named by mistake (a disc image, a device that never ends) is refused
// rather than read whole; a real configuration is a few hundred bytes.
inline constexpr std::size_t MAX_CONFIG_BYTES = std::size_t{1} << 20;

// One field per key, in the file's key order.
struct Config {
    std::optional<Path> game_dir;
    std::optional<Path> save_dir;
    // Initial window size as a multiple of 640 x 480; never 0 once parsed.
    std::optional<std::uint32_t> scale;
    std::optional<bool> fullscreen;
    bool sound_off = false;
    bool music_off = false;
    bool mallo_off = false;
    bool resizable_park_view = true;
    Scaling scaling = Scaling::Integer;
    bool wasd_scroll = true;
    std::uint8_t effects_volume = 100;  // percent, 0..100
    std::uint8_t music_volume = 100;    // percent, 0..100
    bool touch_place_on_release = true;
    // Pixel scale of the resizable park view, 0..4; 0 = automatic.
    std::uint8_t ui_scale = 0;

    // Reads and parses the file. A missing file gives the defaults silently;
    // any other failure logs a warning and gives the defaults.
    static Config load(const Path& path);
    // Starts from the defaults; lines that do not parse change nothing.
    static Config parse(std::string_view text);
    // The whole file: the heading, then one line per key that has a value.
    std::string write() const;
    // Creates the missing parent folders, then replaces the file through a
    // temporary one, so a failed write keeps the earlier file.
    std::expected<void, std::error_code> save(const Path& path) const;

    friend bool operator==(const Config&, const Config&) = default;
};

// The default file: "Verdale/config.ini" in the folder named by APPDATA;
// nothing when APPDATA is unset or empty.
std::optional<Path> config_path();
// The same for a given value of APPDATA.
std::optional<Path> config_path_in(std::optional<std::string_view> appdata);

// "true", "yes", "on", "1" and "false", "no", "off", "0", ignoring ASCII case;
// nothing for anything else.
std::optional<bool> parse_bool(std::string_view value);

// What the command line brings to the merge, as start-up prepared it.
struct CommandLineValues {
    std::optional<Path> game_dir;
    std::optional<Path> save_dir;
    std::optional<std::uint32_t> scale;
    bool fullscreen = false;
    // The scaling wish (the touch rule already applied).
    std::optional<Scaling> scaling;
};

// The values start-up runs with.
struct MergedConfig {
    std::optional<Path> game_dir;
    std::optional<Path> save_dir;
    std::uint32_t scale = DEFAULT_SCALE;  // at least 1
    bool fullscreen = false;
    bool sound_off = false;
    bool music_off = false;
    bool mallo_off = false;
    bool resizable_park_view = true;
    Scaling scaling = Scaling::Integer;
    bool wasd_scroll = true;
    std::uint8_t effects_volume = 100;
    std::uint8_t music_volume = 100;

    friend bool operator==(const MergedConfig&, const MergedConfig&) = default;
};

// The command line first, then the configuration, then the built-in defaults.
MergedConfig merge_config(const Config& config, const CommandLineValues& cli);

}  // namespace vale_game::config
