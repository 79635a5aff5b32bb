#pragma once
// The player's saved parks as files in the save directory: the game's own
// format ("vpk") and, for loading only, the earlier edition's parks ("prk").
// This is everything about those files but their content, which belongs to
// the simulation: listing a directory newest first, turning a typed name or a
// park's name into a file name, reading a file into the simulation, writing
// the simulation out, and the autosave.
//
// Writes go through a temporary file in the same folder that is renamed over
// the target, so a failed or interrupted save never destroys the earlier park;
// the temporary name ends in ".tmp" and so never shows in a listing. Reads stop
// at 64 MiB, far above any park, before reading anything.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vale_game/cli.hpp"
#include "vale_game/common/context.hpp"

namespace vale_game::saves {

inline constexpr std::string_view PARK_EXTENSION = "vpk";
inline constexpr std::string_view LEGACY_PARK_EXTENSION = "prk";
inline constexpr std::string_view AUTOSAVE_NAME = "autosave.vpk";
inline constexpr std::string_view DEFAULT_PARK_STEM = "park";
inline constexpr std::size_t MAX_PARK_FILE_BYTES = std::size_t{64} << 20;

struct SavedPark {
    // The file's name; bytes that are not UTF-8 become U+FFFD.
    std::string name;
    Path path;
    // Nanoseconds since 1970; nothing when the system cannot tell. Only compared
    // with each other and shown as ages.
    std::optional<std::int64_t> modified;

    friend bool operator==(const SavedPark&, const SavedPark&) = default;
};

// The regular files of a directory with the extension "vpk" (and "prk" with
// `legacy`), ignoring case: newest first, equal times by name, then those
// without a time by name (names compared byte by byte). An unreadable
// directory lists as empty.
std::vector<SavedPark> list_saved_parks(const Path& dir, bool legacy);

// The text after the file name's last "."; nothing when there is none or the
// name begins with its only ".".
std::optional<std::string_view> file_extension(std::string_view name);

// The text without NUL, '"', '*', '/', ':', '<', '>', '?', '\' and '|'.
std::string sanitize_file_name(std::string_view text);
// The file name for a name the player typed: sanitized, trimmed of white space
// and then of dots at both ends, with ".vpk" added unless it ends so already
// (any case); "park.vpk" when nothing is left.
std::string park_file_name(std::string_view typed);
// The file name a save dialog proposes for a park's name: its ASCII letters,
// digits, spaces, '-' and '_', trimmed of spaces, with ".vpk"; "park.vpk" when
// nothing is left.
std::string default_park_file_name(std::string_view park_name);

// Reads a saved park of either format into the simulation. The error is the
// text shown to the player: "{path}: {reason}", with the system's reason or the
// simulation's load error.
std::expected<void, std::string> load_park_file(common::GameContext& ctx, const Path& path);
// Writes the simulation's park to the path, creating its missing folders;
// answers the path written.
std::expected<Path, std::error_code> save_park_file(const common::GameContext& ctx, const Path& path);
// Saves to "autosave.vpk" in the save directory.
std::expected<Path, std::error_code> autosave(const common::GameContext& ctx);

}  // namespace vale_game::saves
