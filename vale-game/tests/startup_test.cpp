/*
 * Checks how the command line and the configuration file together decide the way the game starts.
 * Arguments go through the real parser, and the result is put first to the small decisions (which
 * file, scaling, seed, audio) and then to the whole plan, made with a file written to a temporary
 * directory. A last step turns merged settings into those of the window. Throughout, an explicit
 * option beats the file, and a scripted run leaves out the default file, the random seed and the
 * audio.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vale_game/startup.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;

namespace {

// Takes the arguments without the program name and puts one in front, as in a real argument list.
// If parsing fails, the test is marked failed but goes on with a default Cli, since std::get on
// the other alternative would throw.
Cli cli_of(std::vector<std::string> args) {
    args.insert(args.begin(), "vale-game");
    auto parsed = parse_cli(args);
    EXPECT_TRUE(std::holds_alternative<Cli>(parsed));
    return std::holds_alternative<Cli>(parsed) ? std::get<Cli>(parsed) : Cli{};
}

}  // namespace

TEST(Startup, WhichConfigurationFileIsUsed) {
    const std::optional<Path> home = Path("/appdata/Verdale/config.ini");
    struct Case {
        std::vector<std::string> args;
        std::optional<Path> default_path;
        std::optional<Path> want;
    };
    // --no-config wins even over an explicit --config. --script drops only the default path, so a
    // file named on the command line is still used.
    const std::vector<Case> cases = {
        {{}, home, home},
        {{}, std::nullopt, std::nullopt},
        {{"--config", "/c.ini"}, home, Path("/c.ini")},
        {{"--config", "/c.ini"}, std::nullopt, Path("/c.ini")},
        {{"--no-config"}, home, std::nullopt},
        {{"--no-config", "--config", "/c.ini"}, home, std::nullopt},
        {{"--script", "s.txt"}, home, std::nullopt},
        {{"--script", "s.txt", "--config", "/c.ini"}, home, Path("/c.ini")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_config_path(cli_of(c.args), c.default_path), c.want) << testing::PrintToString(c.args);
    }
}

TEST(Startup, ScalingWishSeedAndAudio) {
    config::Config integer;
    config::Config fit;
    fit.scaling = Scaling::Fit;
    // No value means that the command line asks for nothing beyond the configuration. --touch asks
    // for Fit only where the configuration has something else, and an explicit --scaling beats
    // what --touch implies.
    EXPECT_EQ(scaling_wish(cli_of({}), integer), std::nullopt);
    EXPECT_EQ(scaling_wish(cli_of({"--touch"}), integer), Scaling::Fit);
    EXPECT_EQ(scaling_wish(cli_of({"--touch"}), fit), std::nullopt);
    EXPECT_EQ(scaling_wish(cli_of({"--touch", "--scaling", "integer"}), integer), Scaling::Integer);
    EXPECT_EQ(scaling_wish(cli_of({"--scaling", "fit"}), integer), Scaling::Fit);

    EXPECT_EQ(settings_seed(cli_of({})), std::nullopt);
    // A scripted run gets the fixed seed 1, so that it can be repeated, unless --seed names
    // another.
    EXPECT_EQ(settings_seed(cli_of({"--script", "s"})), 1u);
    EXPECT_EQ(settings_seed(cli_of({"--script", "s", "--seed", "7"})), 7u);
    EXPECT_EQ(settings_seed(cli_of({"--seed", "7"})), 7u);

    EXPECT_TRUE(starts_audio(cli_of({})));
    EXPECT_FALSE(starts_audio(cli_of({"--mute"})));
    EXPECT_FALSE(starts_audio(cli_of({"--script", "s"})));
}

TEST(Startup, SettingsFromTheCommandLineAndTheFile) {
    vale_test::TempDir t;
    const Path file = t.write("config.ini",
                              "save_dir = /file/saves\nscale = 3\nscaling = integer\nmallo_off = yes\n"
                              "resizable_park_view = no\nmusic_off = on\n");
    // The park's name stands between options on purpose: it is found by not belonging to one.
    StartupPlan plan =
        plan_startup(cli_of({"--touch", "--scale", "0", "PARK.vpk", "--seed", "5", "--fullscreen"}), file);
    EXPECT_EQ(plan.config_path, file);
    EXPECT_EQ(plan.merged.scaling, Scaling::Fit);
    EXPECT_EQ(plan.merged.save_dir, Path("/file/saves"));
    const Settings& s = plan.settings;
    EXPECT_EQ(s.save_dir, Path("/file/saves"));
    EXPECT_EQ(s.park, Path("PARK.vpk"));
    EXPECT_EQ(s.config_path, file);
    // The file's scale of 3 is kept here, while the run's own scale below comes from --scale 0,
    // raised to 1.
    EXPECT_EQ(s.config.scale, 3u);
    EXPECT_EQ(s.seed, 5u);
    EXPECT_EQ(s.scale, 1u);
    // The run follows the command line; the file's own choices stay for saving.
    EXPECT_EQ(s.scaling, Scaling::Fit);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.config.scaling, Scaling::Integer);
    // The file does not mention fullscreen, so its copy stays unset although the run is
    // fullscreen. Otherwise saving would turn a one-time option into a lasting choice.
    EXPECT_EQ(s.config.fullscreen, std::nullopt);
    EXPECT_FALSE(s.headless);
    EXPECT_FALSE(s.resizable_park_view);
    // The file switches off only the music; sound effects are a separate setting.
    EXPECT_FALSE(s.sound_off);
    EXPECT_TRUE(s.music_off);
    EXPECT_TRUE(s.mallo_off);
    EXPECT_TRUE(s.touch);
    EXPECT_TRUE(plan.audio);

    // --no-config: the file is not read and nothing will be written.
    StartupPlan bare = plan_startup(cli_of({"--no-config", "--save-dir", "/cli"}), file);
    EXPECT_EQ(bare.settings.config_path, std::nullopt);
    EXPECT_EQ(bare.settings.config, config::Config{});
    EXPECT_EQ(bare.settings.save_dir, Path("/cli"));
    // With neither file nor option the scale is 2, not the file's 3.
    EXPECT_EQ(bare.settings.scale, 2u);
    EXPECT_FALSE(bare.settings.mallo_off);

    StartupPlan headless = plan_startup(cli_of({"--script", "s.txt"}), file);
    EXPECT_TRUE(headless.settings.headless);
    EXPECT_EQ(headless.settings.seed, 1u);
    // The file was offered as the default path, but a scripted run does not take it up.
    EXPECT_EQ(headless.settings.config_path, std::nullopt);
    EXPECT_FALSE(headless.audio);
}

TEST(Startup, GameWindowSettings) {
    config::MergedConfig merged;
    merged.scale = 3;
    merged.scaling = Scaling::Fit;
    merged.fullscreen = true;
    // The second argument tells whether the game runs for touch; here it is the desktop.
    const vale_platform::WindowConfig wc = game_window_config(merged, false);
    EXPECT_FALSE(wc.unpaced);
    EXPECT_EQ(wc.frame_rate, 40.0);
    EXPECT_EQ(wc.title, "Verdale");
    // The size stays at the unscaled 640 × 480. The factor of 3 is handed over separately and not
    // multiplied in.
    EXPECT_EQ(wc.width, 640u);
    EXPECT_EQ(wc.height, 480u);
    EXPECT_EQ(wc.scale, 3u);
    EXPECT_TRUE(wc.fit);
    EXPECT_TRUE(wc.fullscreen);
    // The game asks before closing in the park.
    EXPECT_FALSE(wc.close_exits);
    EXPECT_EQ(wc.max_steps, 8u);
    EXPECT_TRUE(wc.resizable);
    EXPECT_TRUE(wc.vsync);
    EXPECT_FALSE(wc.overlay_fonts.regular.empty());
    EXPECT_FALSE(game_window_config(config::MergedConfig{}, false).fit);
    // The mouse on the desktop keeps its press through a resize; a finger's
    // ends, as touch platforms end it.
    EXPECT_FALSE(wc.resize_ends_presses);
    EXPECT_TRUE(game_window_config(merged, true).resize_ends_presses);
}
