/*
 * Checks how settings travel between text, memory, disk and the command line. Parsing is tested on
 * small texts compared with an edited default `Config`, then writing is tested both literally and
 * by parsing its own output back. Loading and saving work on real files in a temporary folder,
 * where an unusable file must give the defaults. The last test merges a config with command-line
 * values into the settings that apply.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vale_base/fs.hpp"
#include "vale_game/config.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::config;

namespace {

// Pairs a text with an edit to a default `Config`, so a case states only what its text changes and
// every other field is held to its default.
struct ParseCase {
    const char* text;
    std::function<void(Config&)> expect;  // the defaults changed as the text should change them
};

}  // namespace

TEST(Config, ParsesEveryKeyAndIgnoresWhatDoesNotParse) {
    // Keys and words match in any case, and a later line wins only if its value parses: after
    // `scale = 3`, the values 0, -2, 4294967296 (one past 32 bits), 3x and a bare + all leave 3.
    // An empty path is different, as it clears the one set before. Volumes and `ui_scale` are
    // limited when they are merely too high (250 becomes 100, 9 becomes 4), but 300 and 256, which
    // do not fit eight bits, are dropped and the earlier 40 and 2 stay.
    const std::vector<ParseCase> cases = {
        {"", [](Config&) {}},
        {"# only comments\n; and more\n[section]\n\n   \n", [](Config&) {}},
        {"game_dir = /g\nsave_dir=/s d", [](Config& c) { c.game_dir = "/g", c.save_dir = "/s d"; }},
        {"game_dir = /g\ngame_dir =", [](Config&) {}},
        {"SCALE = 3", [](Config& c) { c.scale = 3; }},
        {"Scale = +4", [](Config& c) { c.scale = 4; }},
        {"scale = 3\nscale = 0\nscale = -2\nscale = 4294967296\nscale = 3x\nscale = +", [](Config& c) { c.scale = 3; }},
        {"scale = 4294967295", [](Config& c) { c.scale = 4294967295u; }},
        {"fullscreen = Yes", [](Config& c) { c.fullscreen = true; }},
        {"fullscreen = OFF", [](Config& c) { c.fullscreen = false; }},
        {"fullscreen = maybe\nfullscreen =", [](Config&) {}},
        {"sound_off = on\nmusic_off = 1\nmallo_off = TRUE",
         [](Config& c) { c.sound_off = c.music_off = c.mallo_off = true; }},
        {"resizable_park_view = no\nwasd_scroll = 0\ntouch_place_on_release = false",
         [](Config& c) { c.resizable_park_view = c.wasd_scroll = c.touch_place_on_release = false; }},
        {"scaling = FIT", [](Config& c) { c.scaling = Scaling::Fit; }},
        {"scaling = fit\nscaling = stretch", [](Config& c) { c.scaling = Scaling::Fit; }},
        {"effects_volume = 250\nmusic_volume = +7", [](Config& c) { c.effects_volume = 100, c.music_volume = 7; }},
        {"effects_volume = 40\neffects_volume = 300\nmusic_volume = -1\nmusic_volume = +",
         [](Config& c) { c.effects_volume = 40; }},
        {"ui_scale = 9", [](Config& c) { c.ui_scale = 4; }},
        {"ui_scale = 2\nui_scale = 256", [](Config& c) { c.ui_scale = 2; }},
        {"music_off\n= true\nunknown = 1", [](Config&) {}},
        {"  Mallo_Off  =  yes  \r\nsound_off=true\r\n", [](Config& c) { c.mallo_off = c.sound_off = true; }},
        {"save_dir = a = b", [](Config& c) { c.save_dir = "a = b"; }},
        {"#scale = 3\n[scale = 3]\n;scale = 3", [](Config&) {}},
    };
    for (const auto& tc : cases) {
        Config want;
        tc.expect(want);
        EXPECT_EQ(Config::parse(tc.text), want) << tc.text;
    }
}

// The whole word must match, with no trimming here: " true" gives nothing, though a value with
// spaces around it in a config text is accepted.
TEST(Config, ParseBool) {
    for (const char* t : {"true", "YES", "On", "1"}) EXPECT_EQ(parse_bool(t), true) << t;
    for (const char* f : {"false", "No", "OFF", "0"}) EXPECT_EQ(parse_bool(f), false) << f;
    for (const char* x : {"", "2", "y", "truee", " true"}) EXPECT_EQ(parse_bool(x), std::nullopt) << x;
}

TEST(Config, WrittenFormAndRoundTrip) {
    Config c;
    c.save_dir = "/home/p/parks";
    // The heading, save_dir and the ten lines from sound_off to ui_scale.
    EXPECT_EQ(c.write(),
              "# Verdale configuration\n"
              "save_dir = /home/p/parks\n"
              "sound_off = false\n"
              "music_off = false\n"
              "mallo_off = false\n"
              "resizable_park_view = true\n"
              "scaling = integer\n"
              "wasd_scroll = true\n"
              "effects_volume = 100\n"
              "music_volume = 100\n"
              "touch_place_on_release = true\n"
              "ui_scale = 0\n");

    // Fields are set away from their defaults, so a line lost in writing or parsing shows up as a
    // difference. The backslashes must survive unescaped, and a volume of 0 is a valid value,
    // unlike a scale of 0.
    Config full;
    full.game_dir = "C:\\Games\\Verdale";
    full.save_dir = "/s";
    full.scale = 3;
    full.fullscreen = false;
    full.sound_off = full.music_off = full.mallo_off = true;
    full.resizable_park_view = full.wasd_scroll = full.touch_place_on_release = false;
    full.scaling = Scaling::Fit;
    full.effects_volume = 5;
    full.music_volume = 0;
    full.ui_scale = 3;
    EXPECT_EQ(Config::parse(full.write()), full);

    // Out-of-range values held in memory come back limited.
    Config loud;
    loud.effects_volume = 200;
    loud.music_volume = 101;
    loud.ui_scale = 7;
    Config back = Config::parse(loud.write());
    EXPECT_EQ(back.effects_volume, 100);
    EXPECT_EQ(back.music_volume, 100);
    EXPECT_EQ(back.ui_scale, 4);
}

TEST(Config, LoadAndSave) {
    vale_test::TempDir t;
    // Missing file: defaults. A folder in the file's place: defaults too (with a warning).
    EXPECT_EQ(Config::load(t.path() / "none.ini"), Config{});
    EXPECT_EQ(Config::load(t.mkdir("dir.ini")), Config{});
    // The byte 0xFF never occurs in UTF-8, and it costs the whole file: the valid scale line
    // before it is not kept either.
    EXPECT_EQ(Config::load(t.write("bad.ini", "scale = 3\n\xFF\n")), Config{});
    // The scale line takes 10 bytes, so this file is 10 over the limit, while the next one is
    // exactly at it and still loads. The padding is a comment, so size alone decides.
    EXPECT_EQ(Config::load(t.write("huge.ini", "scale = 3\n" + std::string(MAX_CONFIG_BYTES, '#'))), Config{});
    EXPECT_EQ(Config::load(t.write("fits.ini", "scale = 3\n" + std::string(MAX_CONFIG_BYTES - 10, '#'))).scale, 3u);

    Config c;
    c.scale = 5;
    const Path nested = t.path() / "a" / "b" / "config.ini";
    // Neither "a" nor "b" exists yet, so saving has to create the parent folders. The checks below
    // need the file, hence the assertion that stops the test.
    ASSERT_TRUE(c.save(nested).has_value());
    EXPECT_EQ(Config::load(nested), c);
    EXPECT_FALSE(vale_base::fs::exists(vale_base::fs::atomic_temp_path(nested)));

    // A save that cannot replace the target keeps it and reports the failure.
    EXPECT_FALSE(c.save(t.path() / "dir.ini").has_value());
    // The folder is the one made near the top of this test.
    EXPECT_TRUE(vale_base::fs::is_directory(t.path() / "dir.ini"));
}

TEST(Config, DefaultPathNeedsAppData) {
    EXPECT_EQ(config_path_in(std::nullopt), std::nullopt);
    EXPECT_EQ(config_path_in(""), std::nullopt);
    EXPECT_EQ(config_path_in("/home/p/appdata"), Path("/home/p/appdata/Verdale/config.ini"));
}

TEST(Config, MergePrefersTheCommandLine) {
    Config file;
    file.game_dir = "/file/game";
    file.save_dir = "/file/saves";
    file.scale = 3;
    file.fullscreen = true;
    file.scaling = Scaling::Fit;
    file.sound_off = true;
    file.mallo_off = true;
    file.wasd_scroll = false;
    file.effects_volume = 150;  // only reachable by code, not by the parser
    file.music_volume = 30;

    // With no command-line values the file's settings pass through, except that merging limits the
    // volume itself: 150 becomes 100.
    MergedConfig from_file = merge_config(file, {});
    EXPECT_EQ(from_file.game_dir, Path("/file/game"));
    EXPECT_EQ(from_file.save_dir, Path("/file/saves"));
    EXPECT_EQ(from_file.scale, 3u);
    EXPECT_TRUE(from_file.fullscreen);
    EXPECT_EQ(from_file.scaling, Scaling::Fit);
    EXPECT_TRUE(from_file.sound_off);
    EXPECT_FALSE(from_file.music_off);
    EXPECT_TRUE(from_file.mallo_off);
    EXPECT_TRUE(from_file.resizable_park_view);
    EXPECT_FALSE(from_file.wasd_scroll);
    EXPECT_EQ(from_file.effects_volume, 100);
    EXPECT_EQ(from_file.music_volume, 30);

    // The 0 counts as a given scale, so it is raised to 1 and does not fall back to the file's 3.
    // Integer scaling is the default, yet given here it still overrides the file's Fit.
    CommandLineValues cli{Path("/cli/game"), Path("/cli/saves"), 0u, true, Scaling::Integer};
    MergedConfig from_cli = merge_config(file, cli);
    EXPECT_EQ(from_cli.game_dir, Path("/cli/game"));
    EXPECT_EQ(from_cli.save_dir, Path("/cli/saves"));
    EXPECT_EQ(from_cli.scale, 1u);  // never 0
    EXPECT_EQ(from_cli.scaling, Scaling::Integer);

    // With neither source giving a scale, merging supplies 2.
    MergedConfig defaults = merge_config(Config{}, {});
    EXPECT_EQ(defaults.scale, 2u);
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_EQ(defaults.game_dir, std::nullopt);
    EXPECT_EQ(defaults.scaling, Scaling::Integer);

    Config windowed;
    windowed.fullscreen = false;
    CommandLineValues fullscreen_flag;
    fullscreen_flag.fullscreen = true;
    EXPECT_TRUE(merge_config(windowed, fullscreen_flag).fullscreen);
}
