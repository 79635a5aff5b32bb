#pragma once
// The command line of `vale-game`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vale_game {

using Path = std::filesystem::path;

inline constexpr const char* PROGRAM_NAME = "vale-game";
inline constexpr const char* PROGRAM_VERSION = "0.2.1";

enum class Scaling : std::uint8_t { Integer = 0, Fit = 1 };
const char* scaling_name(Scaling s);

struct Cli {
    std::optional<Path> game_dir;
    std::optional<Path> park;
    std::optional<Path> save_dir;
    std::optional<Path> config;
    bool no_config = false;
    std::optional<std::uint32_t> seed;
    bool mute = false;
    std::optional<std::uint32_t> scale;
    std::optional<Scaling> scaling;
    bool fullscreen = false;
    bool touch = false;
    std::optional<Path> script;
    Path out = ".";
    bool trace = false;
    std::optional<std::uint64_t> trace_every;
};

// The parser's answer when it does not give a `Cli`: text for standard output
// (help, version; status 0) or standard error (usage error; status 2).
struct CliExit {
    int status;
    std::string out;
    std::string err;
};

std::variant<Cli, CliExit> parse_cli(const std::vector<std::string>& args);

}  // namespace vale_game
