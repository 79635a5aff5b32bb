#pragma once
// The one small layer that talks to the operating system: files, directories,
// the environment, the executable's path and the console. Everything above it
// stays portable.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vale_base::fs {

using Path = std::filesystem::path;

std::expected<std::vector<std::uint8_t>, std::error_code> read_file(const Path& path);
// The same with a ceiling: a file larger than `max_bytes` fails with
// `std::errc::file_too_large` before any of it is read (its size is asked
// first, and a file that grows while read still stops at the ceiling).
std::expected<std::vector<std::uint8_t>, std::error_code> read_file(const Path& path, std::size_t max_bytes);
std::expected<std::string, std::error_code> read_text_file(const Path& path);

// Whether the file system returns metadata for the path (links followed).
bool exists(const Path& path);
bool is_directory(const Path& path);

// The entry names of a directory as the file system stores them; entries that
// cannot be read are skipped. Nothing when the directory cannot be listed.
std::optional<std::vector<std::string>> list_dir(const Path& dir);

struct DirEntry {
    std::string name;
    // A regular file (links followed); false too when its metadata cannot be read.
    bool is_file = false;
    // Last modification, nanoseconds since the Unix epoch; nothing when the
    // system cannot tell it.
    std::optional<std::int64_t> modified_unix_ns;
};
std::optional<std::vector<DirEntry>> list_dir_entries(const Path& dir);
// Sets a file's modification time (nanoseconds since the Unix epoch).
std::expected<void, std::error_code> set_modified(const Path& path, std::int64_t unix_ns);

// The temporary file that `write_file_atomic` writes before renaming it over
// `path`: the target's name with ".tmp" appended, so it never carries the
// target's extension.
Path atomic_temp_path(const Path& path);
// Writes the data to the temporary file beside the target (a leftover one is
// removed first), flushes it to the disk and renames it over the target, so a
// failed or interrupted write never destroys an earlier file. On failure the
// temporary file is removed.
std::expected<void, std::error_code> write_file_atomic(const Path& path, std::span<const std::uint8_t> data);
std::expected<void, std::error_code> write_file(const Path& path, std::span<const std::uint8_t> data);
std::expected<void, std::error_code> create_dirs(const Path& path);
std::expected<void, std::error_code> remove_file(const Path& path);

// The running executable's path, when the system can tell it.
std::optional<Path> executable_path();
Path current_dir();

// An environment variable's value as bytes, or nothing when unset.
std::optional<std::string> get_env(const char* name);

// One write per call so concurrent lines do not interleave; failures are ignored.
void write_stderr(std::string_view text);
// Returns the system's error when the write fails.
std::expected<void, std::error_code> write_stdout(std::string_view text);

// Milliseconds since the Unix epoch, from the system clock.
std::uint64_t clock_millis();
// Nanoseconds since the Unix epoch, from the system clock; negative before 1970.
std::int64_t clock_unix_nanos();

}  // namespace vale_base::fs
