/*
 * Takes the program from its arguments to a finished run. run_main parses the command line, lets
 * plan_startup combine it with the config file, opens the game data and, if planned, the audio,
 * and packs these into a context for the shell. The shell then runs either in a window or, when a
 * script is given, through run_headless. The planning functions only work out values, while errors
 * after parsing go through fail, which reports them and yields exit status 1.
 */
#include "vale_game/startup.hpp"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "game_data/store.hpp"
#include "vale_base/fs.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_game/cli.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/headless/runner.hpp"
#include "vale_game/report.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/ui8/fonts.hpp"

namespace vale_game {

namespace {

constexpr std::string_view LOG_TARGET = "vale_game";

int fail(const vale_base::Error& error) {
    vale_base::fs::write_stderr(format_error_report(error));
    return 1;
}

// The headless run: the script is read whole, the out directory made, the
// script run; the trace lines are printed whether it succeeded or not.
int run_headless(const Cli& cli, std::unique_ptr<shell::Shell> shell) {
    // Needs cli.script to be set; run_main comes here only in that case.
    const Path& script_path = *cli.script;
    const std::string script_name = vale_base::path_text(script_path);
    auto script = vale_base::fs::read_text_file(script_path);
    if (!script) return fail(vale_base::Error(script.error().message()).context(script_name));
    if (!vale_base::is_utf8(*script)) return fail(vale_base::Error("not UTF-8 text").context(script_name));
    // Made before the run starts, so an unusable out directory ends the run before the script does
    // any work.
    if (auto made = vale_base::fs::create_dirs(cli.out); !made) {
        return fail(vale_base::Error(made.error().message()).context(vale_base::path_text(cli.out)));
    }

    headless::HeadlessShell runner(std::move(shell), cli.trace_every);
    auto ran = headless::run_script(runner, *script, cli.out);
    std::string out = headless::trace_text(runner);
    // The closing text is added only after a script that ran to its end, and only if a trace was
    // asked for.
    if (ran && cli.trace) out += headless::closing_text(runner);
    if (!out.empty()) {
        if (auto written = vale_base::fs::write_stdout(out); !written) {
            return fail(vale_base::Error(written.error().message()));
        }
    }
    if (!ran) return fail(vale_base::Error(fmt::format("{}: {}", script_name, ran.error().message())));
    return 0;
}

}  // namespace

// no_config wins over a named config file. A scripted run uses a config only if one is named, so
// the default file on the machine cannot change its outcome.
std::optional<Path> choose_config_path(const Cli& cli, const std::optional<Path>& default_path) {
    if (cli.no_config) return std::nullopt;
    if (cli.script && !cli.config) return std::nullopt;
    if (cli.config) return cli.config;
    return default_path;
}

// Without a path the config keeps its built-in defaults.
config::Config load_startup_config(const std::optional<Path>& path) {
    return path ? config::Config::load(*path) : config::Config{};
}

// An explicit choice on the command line comes first. Otherwise touch turns a configured Integer
// into Fit and leaves other values alone; nullopt means there is no wish to override the config.
std::optional<Scaling> scaling_wish(const Cli& cli, const config::Config& config) {
    if (cli.scaling) return cli.scaling;
    if (cli.touch && config.scaling == Scaling::Integer) return Scaling::Fit;
    return std::nullopt;
}

config::CommandLineValues command_line_values(const Cli& cli, const config::Config& config) {
    return {cli.game_dir, cli.save_dir, cli.scale, cli.fullscreen, scaling_wish(cli, config)};
}

// A scripted run without a seed gets the fixed HEADLESS_SEED, so it can be repeated. A normal run
// without one is left unseeded here.
std::optional<std::uint32_t> settings_seed(const Cli& cli) {
    if (cli.seed) return cli.seed;
    if (cli.script) return HEADLESS_SEED;
    return std::nullopt;
}

bool starts_audio(const Cli& cli) { return !cli.script && !cli.mute; }

// Fields that the command line can override come from merged, while the plain switches come
// straight from config.
Settings build_settings(const Cli& cli, std::optional<Path> config_path, config::Config config,
                        const config::MergedConfig& merged) {
    Settings s;
    s.save_dir = merged.save_dir;
    s.park = cli.park;
    s.config_path = std::move(config_path);
    s.resizable_park_view = config.resizable_park_view;
    s.sound_off = config.sound_off;
    s.music_off = config.music_off;
    s.mallo_off = config.mallo_off;
    // Moved only after the single fields above have been read from it.
    s.config = std::move(config);
    s.seed = settings_seed(cli);
    s.scale = merged.scale;
    s.scaling = merged.scaling;
    s.fullscreen = merged.fullscreen;
    s.headless = cli.script.has_value();
    s.touch = cli.touch;
    return s;
}

// The order matters: the config is loaded first because the scaling wish depends on it, and it is
// merged before build_settings takes it over by move.
StartupPlan plan_startup(const Cli& cli, const std::optional<Path>& default_config_path) {
    StartupPlan plan;
    plan.config_path = choose_config_path(cli, default_config_path);
    config::Config config = load_startup_config(plan.config_path);
    plan.merged = config::merge_config(config, command_line_values(cli, config));
    plan.settings = build_settings(cli, plan.config_path, std::move(config), plan.merged);
    plan.audio = starts_audio(cli);
    return plan;
}

vale_platform::WindowConfig game_window_config(const config::MergedConfig& merged, bool touch) {
    vale_platform::WindowConfig wc;
    wc.unpaced = false;
    // 40 frames a second, or 25 ms for each.
    wc.frame_rate = 40.0;
    wc.title = "Verdale";
    wc.width = 640;
    wc.height = 480;
    wc.scale = merged.scale;
    // Any scaling other than Fit leaves this false.
    wc.fit = merged.scaling == Scaling::Fit;
    wc.fullscreen = merged.fullscreen;
    wc.close_exits = false;
    wc.resize_ends_presses = touch;
    // The overlay writes in the faces the 8-bit fonts are made from.
    wc.overlay_fonts = {ui8::LIBERATION_SANS_REGULAR, ui8::LIBERATION_SANS_BOLD};
    return wc;
}

int run_main(const std::vector<std::string>& args) {
    // Comes first because the steps below write to the log.
    vale_base::init_logger();

    auto parsed = parse_cli(args);
    // The command line alone settled the run: its texts go to stdout and stderr, and its status
    // becomes the exit code.
    if (auto* exit = std::get_if<CliExit>(&parsed)) {
        if (!exit->out.empty()) (void)vale_base::fs::write_stdout(exit->out);
        if (!exit->err.empty()) vale_base::fs::write_stderr(exit->err);
        return exit->status;
    }
    // A reference into parsed, which therefore has to live as long as cli is used.
    const Cli& cli = std::get<Cli>(parsed);
    StartupPlan plan = plan_startup(cli, config::config_path());

    // Opened before the audio and the window, so bad game data ends the program without either
    // having appeared.
    auto store = game_data::GameData::open(plan.merged.game_dir);
    if (!store) return fail(vale_base::to_error(store.error()).context("game data"));
    const game_data::SharedGameData game_data = std::move(*store);
    const std::string dir_text = game_data->game_dir ? vale_base::path_text(*game_data->game_dir) : std::string();
    vale_base::log_info(LOG_TARGET, "game directory {}", dir_text);

    // Stays empty if the plan wants no audio or the device fails to open; the context is built
    // either way.
    std::optional<sound::Audio> audio;
    if (plan.audio) audio = sound::start_audio();
    common::GameContext context(game_data, std::move(audio), std::move(plan.settings));

    if (!cli.script) {
        auto shell = std::make_unique<shell::Shell>(std::move(context));
        auto ran = vale_platform::run(game_window_config(plan.merged, plan.settings.touch), std::move(shell));
        if (!ran) return fail(vale_base::to_error(ran.error()).context("game window"));
        return 0;
    }

    auto shell = std::make_unique<shell::Shell>(std::move(context));
    return run_headless(cli, std::move(shell));
}

}  // namespace vale_game
