#include "vale_game/startup.hpp"

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/game_dir.hpp"
#include "vale_game/cli.hpp"
#include "vale_game/report.hpp"

namespace vale_game {

namespace {

constexpr std::string_view LOG_TARGET = "vale_game";

int fail(const vale_base::Error& error) {
    vale_base::fs::write_stderr(format_error_report(error));
    return 1;
}

}  // namespace

int run_main(const std::vector<std::string>& args) {
    vale_base::init_logger();

    auto parsed = parse_cli(args);
    if (auto* exit = std::get_if<CliExit>(&parsed)) {
        if (!exit->out.empty()) (void)vale_base::fs::write_stdout(exit->out);
        if (!exit->err.empty()) vale_base::fs::write_stderr(exit->err);
        return exit->status;
    }
    const Cli& cli = std::get<Cli>(parsed);

    auto game_dir = vale_formats::find_game_dir(cli.game_dir);
    if (!game_dir) return fail(vale_base::to_error(game_dir.error()).context("game data"));
    vale_base::log_info(LOG_TARGET, "game directory {}", vale_base::path_text(*game_dir));

    auto written = vale_base::fs::write_stdout(
        fmt::format("{} {}: game directory {}\n", PROGRAM_NAME, PROGRAM_VERSION, vale_base::path_text(*game_dir)));
    if (!written) return fail(vale_base::Error(written.error().message()));
    return 0;
}

}  // namespace vale_game
