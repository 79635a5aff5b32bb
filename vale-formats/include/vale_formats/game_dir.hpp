#pragma once
// Finding the earlier edition's game directory and resolving its file names
// without regard to case.

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vale_formats {

using Path = std::filesystem::path;

inline constexpr std::array<std::string_view, 4> ARCHIVE_NAMES = {
    "DATA/VERDALE.VDT",
    "DATA/SOUNDZ.VDT",
    "DATA/COMPUTER.VDT",
    "DATA/MALLO.VDT",
};
inline constexpr std::string_view GAME_DIR_ENV = "VERDALE_DIR";

class GameDirError {
public:
    struct NoGameFiles {
        std::vector<Path> looked_in;
    };
    struct NotGameDir {
        Path dir;
    };
    GameDirError(NoGameFiles v) : value_(std::move(v)) {}
    GameDirError(NotGameDir v) : value_(std::move(v)) {}

    const std::variant<NoGameFiles, NotGameDir>& value() const { return value_; }
    std::string message() const;

private:
    std::variant<NoGameFiles, NotGameDir> value_;
};

// What the search reads of the process, injectable so tests can use temporary trees.
struct GameDirEnv {
    std::optional<std::string> verdale_dir;  // VERDALE_DIR, when set
    std::optional<Path> executable;          // the running executable's path
    Path current_dir;                        // where relative candidates are looked up
    // The process's own environment.
    static GameDirEnv from_process();
};

// The game directory: the explicit one (which must hold the main archive), else
// the first candidate that does. Relative candidates are returned as formed.
std::expected<Path, GameDirError> find_game_dir(const std::optional<Path>& explicit_dir, const GameDirEnv& env);
std::expected<Path, GameDirError> find_game_dir(const std::optional<Path>& explicit_dir);

// The path of an existing file or directory below `base` whose relative name
// equals `name` ignoring ASCII case, or nothing. Components are separated by
// "/" or "\"; empty and "." components are skipped.
std::optional<Path> resolve_nocase(const Path& base, std::string_view name);

std::optional<Path> archive_path(const Path& game_dir, std::size_t index);

}  // namespace vale_formats
