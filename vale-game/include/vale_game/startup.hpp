#pragma once
// The program's start-up: logger, command line, configuration file, the merge
// of the two into the run settings, the game data and the game context. The
// decisions taken between those calls are plain functions here, so that each
// can be checked without starting the program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_game/cli.hpp"
#include "vale_game/config.hpp"
#include "vale_game/settings.hpp"
#include "vale_platform/window.hpp"

namespace vale_game {

// The headless mode always runs with this seed unless --seed says otherwise,
// so two runs of one script trace the same lines.
inline constexpr std::uint32_t HEADLESS_SEED = 1;

// The configuration file of the run: none with --no-config, none for a script
// without --config (a player's file must not change a scripted run), else
// --config, else the default path (which may itself be none).
std::optional<Path> choose_config_path(const Cli& cli, const std::optional<Path>& default_path);
// The file's configuration, or the defaults when there is no file.
config::Config load_startup_config(const std::optional<Path>& path);
// --scaling when given; else `fit` for --touch when the configuration says
// `integer`; else no wish.
std::optional<Scaling> scaling_wish(const Cli& cli, const config::Config& config);
config::CommandLineValues command_line_values(const Cli& cli, const config::Config& config);
// --seed, else 1 in the headless mode, else none (the clock decides).
std::optional<std::uint32_t> settings_seed(const Cli& cli);
// Sound output is opened only for a windowed run without --mute.
bool starts_audio(const Cli& cli);
Settings build_settings(const Cli& cli, std::optional<Path> config_path, config::Config config,
                        const config::MergedConfig& merged);

// Everything start-up decides before opening the game data.
struct StartupPlan {
    std::optional<Path> config_path;
    config::MergedConfig merged;
    Settings settings;
    bool audio = false;
};
// Reads the configuration file the command line allows (logging a warning
// when it cannot be read) and merges.
StartupPlan plan_startup(const Cli& cli, const std::optional<Path>& default_config_path);

// The game window of a windowed run: 40 paced steps per second, 640 × 480
// frames at the merged scale and scaling, full screen as merged, and the close
// button handed to the game (which may ask to save first); in touch mode a
// resize ends the presses held.
vale_platform::WindowConfig game_window_config(const config::MergedConfig& merged, bool touch);

// The program: takes the process arguments, returns the exit status (0 after a
// normal end, 1 after an error, 2 after a usage error).
int run_main(const std::vector<std::string>& args);

}  // namespace vale_game
