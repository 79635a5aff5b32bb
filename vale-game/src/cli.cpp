/*
 * Turns the argument list into either a filled Cli or a CliExit with an exit code and text.
 * Options with a value are bound to optional strings, checked during the parse and converted after
 * it, so one that was not given stays empty and can be told from one that was. Plain flags are
 * bound straight to fields of the Cli.
 */
#include "vale_game/cli.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "vale_formats/text.hpp"

namespace vale_game {

const char* scaling_name(Scaling s) { return s == Scaling::Fit ? "fit" : "integer"; }

namespace {

// Numbers are decimal only: the parser's own conversion would also take hex and
// octal forms.
template <class T>
CLI::Validator decimal_validator(const char* type_name) {
    // The library takes a returned empty string as success and other text as the error. The type
    // name is kept as a bare pointer, so it must outlive the validator; the callers pass literals.
    return CLI::Validator(
        [type_name](std::string& value) -> std::string {
            if (vale_formats::parse_decimal<T>(value)) return {};
            return fmt::format("Value {} could not be converted to {}", value, type_name);
        },
        "");
}

template <class T>
std::optional<T> decimal(const std::optional<std::string>& s) {
    // The options read through here were already checked with the same parse, so an empty result
    // means the option was not given.
    if (!s) return std::nullopt;
    return vale_formats::parse_decimal<T>(*s);
}

std::optional<Path> as_path(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return Path(*s);
}

}  // namespace

// Expects the program's own name as the first argument; an empty list is accepted as well.
std::variant<Cli, CliExit> parse_cli(const std::vector<std::string>& args) {
    CLI::App app{"The Verdale game: start-up, setup screens and the park view on vale-platform", PROGRAM_NAME};
    app.set_version_flag("-V,--version", fmt::format("{} {}", PROGRAM_NAME, PROGRAM_VERSION));

    std::optional<std::string> game_dir, park, save_dir, config, seed, scale, scaling, script, trace_every;
    std::string out = ".";
    Cli cli;

    app.add_option("--game-dir", game_dir, "The game directory [default: `$VERDALE_DIR`, then `./VERDALE`]")
        ->type_name("GAME_DIR");
    app.add_option("PARK", park, "A saved park to open straight away (skips the start-up sequence)")
        ->type_name("");
    app.add_option("--save-dir", save_dir,
                   "Where Park > Save writes and Play a Saved Park looks [default: the current directory]")
        ->type_name("SAVE_DIR");
    app.add_option("--config", config, "Path to persistent configuration file (`config.ini`)")->type_name("CONFIG");
    app.add_flag("--no-config", cli.no_config, "Disable reading and writing the persistent configuration file");
    app.add_option("--seed", seed, "Seed for the sim [default: from the clock]")
        ->type_name("SEED")
        ->check(decimal_validator<std::uint32_t>("UINT32"));
    app.add_flag("--mute", cli.mute, "No sound output");
    app.add_option("--scale", scale, "Initial window size as a multiple of 640 \xC3\x97 480 [default: 2]")
        ->type_name("SCALE")
        ->check(decimal_validator<std::uint32_t>("UINT32"));
    // The match is exact, so "fit" and "integer" are the only values that reach the choice after
    // the parse.
    app.add_option("--scaling", scaling,
                   "Presentation scaling mode: `integer` (sharp pixels) or `fit` (fill window)")
        ->type_name("SCALING")
        ->check(CLI::IsMember({"integer", "fit"}));
    app.add_flag("--fullscreen", cli.fullscreen);
    app.add_flag("--touch", cli.touch,
                 "Enable touch-friendly overlays and finger gestures (for testing Android UX on desktop)");
    app.add_option("--script", script,
                   "Headless: run this input script (see `vale_game::headless`) instead of opening a window")
        ->type_name("SCRIPT");
    // The default shown in the help is taken from `out` at this moment, so it must already hold
    // ".".
    app.add_option("--out", out, "Headless: where `shot` lines write their PNGs")
        ->type_name("OUT")
        ->capture_default_str();
    app.add_flag("--trace", cli.trace, "Headless: print the screen name and the sounds played at the end");
    app.add_option("--trace-every", trace_every,
                   "Headless: print a trace line (shell time, date, money, sim events, sounds) every MS milliseconds "
                   "of shell time; `trace` script lines print one at that point")
        ->type_name("MS")
        ->check(decimal_validator<std::uint64_t>("UINT64"));

    // The library's vector overload takes the arguments last first. {"game", "--mute", "a.sav"}
    // becomes {"a.sav", "--mute", "game"}, and dropping the last element removes the name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) reversed.pop_back();  // the program's own name
    // Help and version requests are thrown too, and their types derive from ParseError. They must
    // be caught first, or they would end as errors with code 2.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return CliExit{0, app.help(), {}};
    } catch (const CLI::CallForVersion& e) {
        return CliExit{0, std::string(e.what()) + "\n", {}};
    } catch (const CLI::ParseError& e) {
        return CliExit{2, {},
                       fmt::format("error: {}\n\nUsage: {} [OPTIONS] [PARK]\n\nFor more information, try '--help'.\n",
                                   e.what(), PROGRAM_NAME)};
    }

    cli.game_dir = as_path(game_dir);
    cli.park = as_path(park);
    cli.save_dir = as_path(save_dir);
    cli.config = as_path(config);
    cli.seed = decimal<std::uint32_t>(seed);
    cli.scale = decimal<std::uint32_t>(scale);
    // Without the option the field stays as it was built, so that no choice is made here on the
    // player's behalf.
    if (scaling) cli.scaling = *scaling == "fit" ? Scaling::Fit : Scaling::Integer;
    cli.script = as_path(script);
    cli.out = Path(out);
    cli.trace_every = decimal<std::uint64_t>(trace_every);
    return cli;
}

}  // namespace vale_game
