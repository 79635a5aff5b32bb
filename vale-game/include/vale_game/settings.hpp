#pragma once
// The run settings: what start-up made of the command line and the
// configuration file, kept in the game context for the rest of the run. The
// screens and the settings window read and change it; the configuration in it
// is what gets written back.

#include <cstdint>
#include <optional>

#include "vale_game/cli.hpp"
#include "vale_game/config.hpp"

namespace vale_game {

struct Settings {
    // Where saved parks go; nothing means the current directory.
    std::optional<Path> save_dir;
    // A saved park to open at once; taken (cleared) the first time it is opened.
    std::optional<Path> park;
    // The configuration file in use; nothing when none is read or written.
    std::optional<Path> config_path;
    // The file's values and the player's changes since: what a save writes.
    // The command line's choices live only in the run's fields below, so a
    // save for another change never makes them the player's lasting ones.
    config::Config config;
    // Given by --seed, or 1 in the headless mode; nothing lets the clock decide.
    std::optional<std::uint32_t> seed;
    std::uint32_t scale = config::DEFAULT_SCALE;
    // The window's presentation as it runs; the settings window shows these.
    Scaling scaling = Scaling::Integer;
    bool fullscreen = false;
    bool headless = false;
    bool resizable_park_view = true;
    bool sound_off = false;
    bool music_off = false;
    bool mallo_off = false;
    bool touch = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace vale_game
