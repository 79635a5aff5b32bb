#include "vale_game/startup.hpp"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "game_data/store.hpp"
#include "vale_base/fs.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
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

    auto store = game_data::GameData::open(cli.game_dir);
    if (!store) return fail(vale_base::to_error(store.error()).context("game data"));
    const game_data::SharedGameData game_data = std::move(*store);
    const std::string dir_text = game_data->game_dir ? vale_base::path_text(*game_data->game_dir) : std::string();
    vale_base::log_info(LOG_TARGET, "game directory {}", dir_text);

    auto written = vale_base::fs::write_stdout(
        fmt::format("{} {}: game directory {}\n", PROGRAM_NAME, PROGRAM_VERSION, dir_text));
    if (!written) return fail(vale_base::Error(written.error().message()));
    return 0;
}

}  // namespace vale_game
