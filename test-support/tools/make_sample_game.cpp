// Writes the sample game directory: vale-make-sample-game DIR

#include <string>

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_test/sample_game.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        vale_base::fs::write_stderr(fmt::format("Usage: {} DIR\n", argc > 0 ? argv[0] : "vale-make-sample-game"));
        return 2;
    }
    auto written = vale_test::write_sample_game(argv[1]);
    if (!written) {
        std::string report = "Error: " + written.error().message() + "\n";
        for (const auto& cause : written.error().cause_messages()) report += "    " + cause + "\n";
        vale_base::fs::write_stderr(report);
        return 1;
    }
    return 0;
}
