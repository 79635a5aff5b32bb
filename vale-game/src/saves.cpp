/*
 * Lists, names, loads and saves park files. Typed names and names derived from a park's title go
 * through separate filters, and both end up as a stem with the park extension. Loading and saving
 * move a whole file as bytes between the disk and the simulation in the game context. An autosave
 * is an ordinary save under a fixed name.
 */
#include "vale_game/saves.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"

namespace vale_game::saves {

namespace {

namespace fs = vale_base::fs;

bool is_ascii_space(char c) { return c == ' '; }

bool listed_extension(std::string_view name, bool legacy) {
    auto ext = file_extension(name);
    if (!ext) return false;
    return vale_base::eq_ignore_ascii_case(*ext, PARK_EXTENSION) ||
           (legacy && vale_base::eq_ignore_ascii_case(*ext, LEGACY_PARK_EXTENSION));
}

// Newest first; then by name. Entries without a time come last.
bool listed_before(const SavedPark& a, const SavedPark& b) {
    // Handling the mixed case first means the next line compares two real times or is skipped.
    if (a.modified.has_value() != b.modified.has_value()) return a.modified.has_value();
    if (a.modified && *a.modified != *b.modified) return *a.modified > *b.modified;
    return a.name < b.name;
}

}  // namespace

std::optional<std::string_view> file_extension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // A leading dot does not start an extension, so ".abc" has none, while "abc." has an empty
    // one.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

std::vector<SavedPark> list_saved_parks(const Path& dir, bool legacy) {
    std::vector<SavedPark> out;
    auto entries = fs::list_dir_entries(dir);
    // A directory that cannot be listed looks the same to the caller as one without parks.
    if (!entries) return out;
    for (const auto& e : *entries) {
        if (!e.is_file || e.name.empty() || !listed_extension(e.name, legacy)) continue;
        // The lossy UTF-8 name is for the list entry; the path is built from the raw name so that
        // it still matches the file on disk.
        out.push_back({vale_base::lossy_utf8(e.name), dir / e.name, e.modified_unix_ns});
    }
    std::stable_sort(out.begin(), out.end(), listed_before);
    return out;
}

std::string sanitize_file_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The explicit length of 10 keeps the leading NUL in the set; without it the view would
        // end there and be empty.
        if (std::string_view("\0\"*/:<>?\\|", 10).find(c) == std::string_view::npos) out += c;
    }
    return out;
}

std::string park_file_name(std::string_view typed) {
    const std::string clean = sanitize_file_name(typed);
    // Separators are already gone here, so "../x" arrives as "..x" and leaves the dot loops as
    // "x".
    std::string_view name = vale_base::trim(clean);
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    while (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty()) return fmt::format("{}.{}", DEFAULT_PARK_STEM, PARK_EXTENSION);
    auto ext = file_extension(name);
    if (ext && vale_base::eq_ignore_ascii_case(*ext, PARK_EXTENSION)) return std::string(name);
    return fmt::format("{}.{}", name, PARK_EXTENSION);
}

std::string default_park_file_name(std::string_view park_name) {
    std::string kept;
    for (char c : park_name) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Dots are dropped too, so the result cannot carry an extension of its own and one is
        // appended without a check.
        if (alnum || c == ' ' || c == '-' || c == '_') kept += c;
    }
    std::string_view stem = kept;
    while (!stem.empty() && is_ascii_space(stem.front())) stem.remove_prefix(1);
    while (!stem.empty() && is_ascii_space(stem.back())) stem.remove_suffix(1);
    if (stem.empty()) stem = DEFAULT_PARK_STEM;
    return fmt::format("{}.{}", stem, PARK_EXTENSION);
}

std::expected<void, std::string> load_park_file(common::GameContext& ctx, const Path& path) {
    auto bytes = fs::read_file(path, MAX_PARK_FILE_BYTES);
    if (!bytes) return std::unexpected(fmt::format("{}: {}", vale_base::path_text(path), bytes.error().message()));
    if (auto loaded = ctx.simulation.load(*bytes); !loaded)
        return std::unexpected(fmt::format("{}: {}", vale_base::path_text(path), loaded.error().message()));
    return {};
}

std::expected<Path, std::error_code> save_park_file(const common::GameContext& ctx, const Path& path) {
    // A bare file name has an empty parent, and then there is no directory to create.
    if (Path parent = path.parent_path(); !parent.empty()) {
        if (auto made = fs::create_dirs(parent); !made) return std::unexpected(made.error());
    }
    const std::vector<std::uint8_t> bytes = ctx.simulation.save();
    if (auto written = fs::write_file_atomic(path, bytes); !written) return std::unexpected(written.error());
    return path;
}

std::expected<Path, std::error_code> autosave(const common::GameContext& ctx) {
    return save_park_file(ctx, ctx.save_dir_or_current() / AUTOSAVE_NAME);
}

}  // namespace vale_game::saves
