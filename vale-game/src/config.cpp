/*
 * Reads, writes and merges the persistent settings. load checks the file's bytes and hands the
 * text to parse, which lays each recognised line over a default Config; write produces lines of
 * the same form and save stores them. merge_config then puts the command line's values over the
 * file's. A value that cannot be read leaves the field as it was, and an unreadable file gives the
 * defaults.
 */
#include "vale_game/config.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/text.hpp"

namespace vale_game::config {

namespace {

namespace fs = vale_base::fs;

// A number above the limit is lowered to it, not refused: with a limit of 100, "150" gives 100.
// Text that is no number gives nothing, and the caller keeps its old value.
std::optional<std::uint8_t> parse_limited_u8(std::string_view value, std::uint8_t limit) {
    auto n = vale_formats::parse_decimal<std::uint8_t>(value, true);
    if (!n) return std::nullopt;
    return std::min(*n, limit);
}

void set_bool(bool& field, std::string_view value) {
    if (auto b = parse_bool(value)) field = *b;
}

// Expects the key in lower case, as parse passes it. An unknown key has no effect, and since write
// knows only the fields, it is gone after the next save. A new setting needs a branch here and a
// line in write.
void apply_key(Config& c, std::string_view key, std::string_view value) {
    if (key == "game_dir" || key == "save_dir") {
        auto& field = key == "game_dir" ? c.game_dir : c.save_dir;
        // An empty value clears the directory, so it can undo an earlier line. The text is copied
        // because the view points into the file's contents.
        field = value.empty() ? std::nullopt : std::optional<Path>(Path(std::string(value)));
    } else if (key == "scale") {
        auto n = vale_formats::parse_decimal<std::uint32_t>(value, true);
        // Zero is passed over and leaves the scale as it was.
        if (n && *n != 0) c.scale = *n;
    } else if (key == "scaling") {
        // These words must stay the same as those scaling_name returns, since write uses it for
        // this key.
        std::string lower = vale_base::ascii_lower(value);
        if (lower == "integer") c.scaling = Scaling::Integer;
        if (lower == "fit") c.scaling = Scaling::Fit;
    } else if (key == "fullscreen") {
        if (auto b = parse_bool(value)) c.fullscreen = *b;
    } else if (key == "sound_off") {
        set_bool(c.sound_off, value);
    } else if (key == "music_off") {
        set_bool(c.music_off, value);
    } else if (key == "mallo_off") {
        set_bool(c.mallo_off, value);
    } else if (key == "resizable_park_view") {
        set_bool(c.resizable_park_view, value);
    } else if (key == "wasd_scroll") {
        set_bool(c.wasd_scroll, value);
    } else if (key == "touch_place_on_release") {
        set_bool(c.touch_place_on_release, value);
    } else if (key == "effects_volume" || key == "music_volume") {
        auto& field = key == "effects_volume" ? c.effects_volume : c.music_volume;
        if (auto n = parse_limited_u8(value, MAX_VOLUME)) field = *n;
    } else if (key == "ui_scale") {
        if (auto n = parse_limited_u8(value, MAX_UI_SCALE)) c.ui_scale = *n;
    }
}

const char* bool_text(bool b) { return b ? "true" : "false"; }

}  // namespace

// Letter case does not matter. Other text, such as "2" or an empty value, is neither true nor
// false and gives nothing.
std::optional<bool> parse_bool(std::string_view value) {
    std::string v = vale_base::ascii_lower(value);
    if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
    if (v == "false" || v == "no" || v == "off" || v == "0") return false;
    return std::nullopt;
}

// Lines are applied from top to bottom, so the last valid one for a key wins. Section headings are
// skipped, which means a key has the same meaning under each of them.
Config Config::parse(std::string_view text) {
    Config c;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline. Then substr has taken the whole rest, and emptying the
        // text ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = vale_base::trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
        // Only the first "=" divides the line, so a value may contain others: "save_dir = a=b"
        // gives "a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key = vale_base::ascii_lower(vale_base::trim(line.substr(0, eq)));
        apply_key(c, key, vale_base::trim(line.substr(eq + 1)));
    }
    return c;
}

// The optional fields are written only when set, so a choice never made is not turned into a fixed
// one by saving. The others are always written, with volumes and interface scale held to their
// limits.
std::string Config::write() const {
    std::string out(HEADING);
    out += '\n';
    auto line = [&out](std::string_view key, std::string_view value) {
        out += fmt::format("{} = {}\n", key, value);
    };
    // Paths go out as the system's bytes, so they read back unchanged.
    if (game_dir) line("game_dir", game_dir->native());
    if (save_dir) line("save_dir", save_dir->native());
    if (scale) line("scale", fmt::format("{}", *scale));
    if (fullscreen) line("fullscreen", bool_text(*fullscreen));
    line("sound_off", bool_text(sound_off));
    line("music_off", bool_text(music_off));
    line("mallo_off", bool_text(mallo_off));
    line("resizable_park_view", bool_text(resizable_park_view));
    line("scaling", scaling_name(scaling));
    line("wasd_scroll", bool_text(wasd_scroll));
    line("effects_volume", fmt::format("{}", std::min(effects_volume, MAX_VOLUME)));
    line("music_volume", fmt::format("{}", std::min(music_volume, MAX_VOLUME)));
    line("touch_place_on_release", bool_text(touch_place_on_release));
    line("ui_scale", fmt::format("{}", std::min(ui_scale, MAX_UI_SCALE)));
    return out;
}

Config Config::load(const Path& path) {
    auto bytes = fs::read_file(path, MAX_CONFIG_BYTES);
    if (!bytes) {
        // A missing file is normal before the first save and gives the defaults without a warning.
        // Other errors are logged and give the defaults too.
        if (bytes.error() != std::errc::no_such_file_or_directory)
            vale_base::log_warn(LOG_TARGET, "reading config {}: {}", vale_base::path_text(path), bytes.error().message());
        return Config{};
    }
    const std::string text(bytes->begin(), bytes->end());
    // One bad sequence rejects the whole file, not just its line, so no half-read settings result.
    if (!vale_base::is_utf8(text)) {
        vale_base::log_warn(LOG_TARGET, "reading config {}: {}", vale_base::path_text(path),
                            "stream did not contain valid UTF-8");
        return Config{};
    }
    return parse(text);
}

std::expected<void, std::error_code> Config::save(const Path& path) const {
    // A bare file name has an empty parent, and then there is no directory to create.
    if (Path parent = path.parent_path(); !parent.empty()) {
        if (auto made = fs::create_dirs(parent); !made) return made;
    }
    std::string text = write();
    // The span only points into `text`, so the string must be a named local that lives through the
    // call.
    return fs::write_file_atomic(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<Path> config_path_in(std::optional<std::string_view> appdata) {
    // An empty variable counts as unset, since joining to it would give a path relative to the
    // current directory.
    if (!appdata || appdata->empty()) return std::nullopt;
    return Path(std::string(*appdata)) / CONFIG_FOLDER / CONFIG_FILE;
}

std::optional<Path> config_path() {
    auto appdata = fs::get_env(std::string(APPDATA_VARIABLE).c_str());
    // The view refers to the local string, which lives until the call has returned.
    return config_path_in(appdata ? std::optional<std::string_view>(*appdata) : std::nullopt);
}

// For the directories, scale and scaling, a value on the command line wins over the file's.
// Fullscreen is on if either asks for it, so the command line cannot turn it off.
MergedConfig merge_config(const Config& config, const CommandLineValues& cli) {
    MergedConfig m;
    m.game_dir = cli.game_dir ? cli.game_dir : config.game_dir;
    m.save_dir = cli.save_dir ? cli.save_dir : config.save_dir;
    auto scale = cli.scale ? cli.scale : config.scale;
    // A scale of 0 from the command line is raised to 1; the default applies only when neither
    // side gives one.
    m.scale = scale ? std::max<std::uint32_t>(*scale, 1) : DEFAULT_SCALE;
    m.fullscreen = cli.fullscreen || config.fullscreen.value_or(false);
    m.scaling = cli.scaling.value_or(config.scaling);
    m.sound_off = config.sound_off;
    m.music_off = config.music_off;
    m.mallo_off = config.mallo_off;
    m.resizable_park_view = config.resizable_park_view;
    m.wasd_scroll = config.wasd_scroll;
    // Capped again, because a Config need not have come from parse.
    m.effects_volume = std::min(config.effects_volume, MAX_VOLUME);
    m.music_volume = std::min(config.music_volume, MAX_VOLUME);
    return m;
}

}  // namespace vale_game::config
