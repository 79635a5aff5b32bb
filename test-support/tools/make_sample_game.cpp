// Writes the sample game directory: vale-make-sample-game DIR
//
// Exit status 0 after writing it or printing the help, 1 when it cannot be
// written, 2 after a usage error (then nothing is written).

#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "vale_base/fs.hpp"
#include "vale_test/sample_game.hpp"

namespace {

constexpr const char* PROGRAM_NAME = "vale-make-sample-game";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the generated sample game directory that the tests and the demo run on", PROGRAM_NAME};
    std::string dir;
    // An empty name would be taken as the current folder, where the game's
    // files would land beside whatever is there.
    const CLI::Validator named(
        [](const std::string& value) -> std::string { return value.empty() ? "the folder needs a name" : ""; }, "");
    app.add_option("DIR", dir, "The folder to write it into, created when missing")
        ->required()
        ->type_name("")
        ->check(named);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return vale_base::fs::write_stdout(app.help()) ? 0 : 1;
    } catch (const CLI::ParseError& e) {
        vale_base::fs::write_stderr(
            fmt::format("error: {}\n\nUsage: {} DIR\n\nFor more information, try '--help'.\n", e.what(), PROGRAM_NAME));
        return 2;
    }

    auto written = vale_test::write_sample_game(dir);
    if (!written) {
        std::string report = "Error: " + written.error().message() + "\n";
        for (const auto& cause : written.error().cause_messages()) report += "    " + cause + "\n";
        vale_base::fs::write_stderr(report);
        return 1;
    }
    return 0;
}
