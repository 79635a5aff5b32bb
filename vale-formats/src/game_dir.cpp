/*
 * Locates the directory that holds the game's files and resolves archive names below it without
 * regard to letter case. An explicit directory is the only one tried; otherwise candidates from
 * the environment, the current directory and the executable's location are tested in that order. A
 * candidate is accepted when the first archive name resolves below it. Process settings reach the
 * search through a GameDirEnv value, so a caller can supply its own.
 */
#include "vale_formats/game_dir.hpp"

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"

namespace vale_formats {

namespace fs = vale_base::fs;
using vale_base::path_text;

std::string GameDirError::message() const {
    if (auto* v = std::get_if<NoGameFiles>(&value_)) {
        std::string list;
        for (std::size_t i = 0; i < v->looked_in.size(); ++i) {
            if (i != 0) list += ", ";
            list += path_text(v->looked_in[i]);
        }
        return fmt::format("no Verdale files found (looked in: {}); pass the directory or set {}", list, GAME_DIR_ENV);
    }
    const auto& v = std::get<NotGameDir>(value_);
    return fmt::format("{} is not a Verdale directory (no {})", path_text(v.dir), ARCHIVE_NAMES[0]);
}

// data() passes no length, so GAME_DIR_ENV has to end in a zero byte.
GameDirEnv GameDirEnv::from_process() {
    return GameDirEnv{fs::get_env(GAME_DIR_ENV.data()), fs::executable_path(), fs::current_dir()};
}

// Resolves one component at a time, split at either kind of slash. An exact name wins, and a
// directory is listed only when there is none. The result carries the spelling found on disk. An
// empty name returns base without checking that it exists.
std::optional<Path> resolve_nocase(const Path& base, std::string_view name) {
    Path current = base;
    std::size_t start = 0;
    // After the last component start is one past the size, which ends the loop: for "a/b" it takes
    // the values 0, 2 and 4.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view comp = name.substr(start, end - start);
        start = end + 1;
        if (comp.empty() || comp == ".") continue;

        Path exact = current / Path(std::string(comp));
        if (fs::exists(exact)) {
            current = std::move(exact);
            continue;
        }
        auto entries = fs::list_dir(current);
        if (!entries) return std::nullopt;
        const std::string* best = nullptr;
        for (const std::string& e : *entries) {
            if (e.size() != comp.size() || !vale_base::is_utf8(e) || !vale_base::eq_ignore_ascii_case(e, comp)) continue;
            // Several entries may differ only in case. Taking the smallest in byte order makes the
            // choice independent of the listing order: "DATA" is preferred to "Data".
            if (best == nullptr || e < *best) best = &e;
        }
        if (best == nullptr) return std::nullopt;
        current /= Path(*best);
    }
    return current;
}

std::optional<Path> archive_path(const Path& game_dir, std::size_t index) {
    // An index out of range looks the same to the caller as an archive that was not found.
    if (index >= ARCHIVE_NAMES.size()) return std::nullopt;
    return resolve_nocase(game_dir, ARCHIVE_NAMES[index]);
}

namespace {

// Relative candidates are looked up below the injected current directory but
// returned as they were formed.
bool holds_main_archive(const Path& candidate, const GameDirEnv& env) {
    if (candidate.empty()) {
        // The empty path reaches the current directory's entries only by their
        // exact names (it cannot be listed), and the store opens the archives
        // through that same path: its first directory must be named exactly.
        const std::string_view name = ARCHIVE_NAMES[0];
        const std::size_t slash = name.find('/');
        const Path first = env.current_dir / Path(std::string(name.substr(0, slash)));
        // Only the first directory needs its exact name; the rest of the path is again matched
        // without regard to case.
        return fs::exists(first) && resolve_nocase(first, name.substr(slash + 1)).has_value();
    }
    Path where = candidate.is_absolute() ? candidate : env.current_dir / candidate;
    return resolve_nocase(where, ARCHIVE_NAMES[0]).has_value();
}

}  // namespace

std::expected<Path, GameDirError> find_game_dir(const std::optional<Path>& explicit_dir, const GameDirEnv& env) {
    if (explicit_dir) {
        if (holds_main_archive(*explicit_dir, env)) return *explicit_dir;
        return std::unexpected(GameDirError(GameDirError::NotGameDir{*explicit_dir}));
    }
    // The order is the priority. On failure the same list moves into the error, so its message
    // names each place that was tried.
    std::vector<Path> candidates;
    if (env.verdale_dir) candidates.emplace_back(*env.verdale_dir);
    candidates.emplace_back("VERDALE");
    candidates.emplace_back(".");
    // An executable path without a directory part would add an empty parent as a candidate.
    if (env.executable && env.executable->has_parent_path()) {
        Path parent = env.executable->parent_path();
        candidates.push_back(parent / "VERDALE");
        candidates.push_back(parent);
    }
    for (const Path& c : candidates)
        if (holds_main_archive(c, env)) return c;
    return std::unexpected(GameDirError(GameDirError::NoGameFiles{std::move(candidates)}));
}

std::expected<Path, GameDirError> find_game_dir(const std::optional<Path>& explicit_dir) {
    return find_game_dir(explicit_dir, GameDirEnv::from_process());
}

}  // namespace vale_formats
