// Pictures of the start-up and new-game screens as a player sees them, drawn
// by the shell on the sample game and written as PNG files into the build
// folder for people to look at: the logo, a frame of the intro video, the
// title picture, the title menu with a hovered button, its tutorial message
// and load dialog, the name screen with a typed name, the location screen
// with a region picked and the map choice with its preview.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "common/shell_clicks.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_platform/picture.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/smacker_writer.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_test_ui;

namespace {

void shoot(shell::Shell& shell, const std::string& name) {
    vale_render::FrameBuffer frame;
    vale_render::Palette palette{};
    shell.render(frame, palette);
    const auto path = vale_test::test_output_dir() / name;
    const auto written =
        vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette));
    ASSERT_TRUE(written.has_value()) << path;
}

// A sunset over hills in a palette of its own, stored 640 × 240 and shown
// with every row doubled, as the start-up videos are; index 0 is black.
std::vector<std::uint8_t> sunset_video() {
    constexpr std::uint32_t w = 640, h = 240;
    vale_test::SmackerPalette palette{};
    for (std::size_t i = 1; i < 128; ++i) {  // sky: deep blue to orange
        palette[3 * i] = static_cast<std::uint8_t>(30 + i * 225 / 127);
        palette[3 * i + 1] = static_cast<std::uint8_t>(20 + i * 130 / 127);
        palette[3 * i + 2] = static_cast<std::uint8_t>(120 - i * 90 / 127);
    }
    for (std::size_t i = 128; i < 192; ++i) {  // hills: dark greens
        palette[3 * i] = static_cast<std::uint8_t>(10 + (i - 128) / 2);
        palette[3 * i + 1] = static_cast<std::uint8_t>(40 + (i - 128));
        palette[3 * i + 2] = 20;
    }
    for (std::size_t i = 192; i < 256; ++i) {  // the sun
        palette[3 * i] = 255;
        palette[3 * i + 1] = static_cast<std::uint8_t>(200 + (i - 192) / 2);
        palette[3 * i + 2] = static_cast<std::uint8_t>(80 + (i - 192));
    }
    std::vector<std::uint8_t> pixels(w * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Shown rows are twice the stored ones.
            const double shown_y = 2.0 * y;
            const double hill = 340 + 36 * std::sin(x / 46.0) + 18 * std::sin(x / 14.0 + 1);
            const double dx = x - 320.0, dy = shown_y - 300.0;
            std::uint8_t v = static_cast<std::uint8_t>(1 + y * 126 / h);
            if (dx * dx + dy * dy < 70 * 70) v = static_cast<std::uint8_t>(192 + (y % 64));
            if (shown_y > hill) v = static_cast<std::uint8_t>(128 + std::min<std::uint32_t>(63, (y - 150) / 2));
            pixels[y * w + x] = v;
        }
    }
    vale_test::SmackerOptions options;
    options.width = w;
    options.height = h;
    options.flags = vale_test::SmackerOptions{}.flags | 4;
    options.frame_rate = 100;
    return vale_test::write_smacker(options, {{pixels, palette, {}, true}}).bytes;
}

}  // namespace

TEST(FrontShots, StartUp) {
    vale_test::TempDir temp;
    const auto dir = temp.path() / "game";
    std::filesystem::copy(vale_test::shared_sample_game().dir, dir, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir / "SMK");
    temp.write("game/SMK/INTRO.SMK", sunset_video());
    auto data = game_data::GameData::load(dir);
    ASSERT_TRUE(data.has_value());
    Settings settings;
    settings.seed = 3;
    settings.headless = true;
    shell::Shell shell(common::GameContext(std::move(*data), std::move(settings)));
    shoot(shell, "front-logo.png");
    while (screen_name(shell.screen) != "intro") shell.update();
    shoot(shell, "front-intro-video.png");
    shell.dispatch_input(GameInput::key(' '));
    shoot(shell, "front-title.png");
}

TEST(FrontShots, TitleMenuAndNewGame) {
    vale_test::TempDir saves;
    Settings settings;
    settings.seed = 3;
    settings.headless = true;
    settings.save_dir = saves.path();
    shell::Shell shell(common::GameContext(vale_test::shared_sample_game().store, std::move(settings)));
    {
        auto& ctx = shell.context;
        (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
        (void)ctx.send_command(vale_sim::cmd::StartPark{"Shot", 0, 3});
        for (const auto* name : {"Meadow.vpk", "Riverside.vpk", "Autumn Hills.vpk"}) {
            (void)saves::save_park_file(ctx, saves.path() / name);
        }
    }
    shell.apply_action(ScreenAction::ToMainMenu);
    shell.dispatch_input(move_onto(NEW_PARK));
    shoot(shell, "front-main-menu-hover.png");
    click_on(shell, TUTORIAL);
    shoot(shell, "front-main-menu-tutorial.png");
    shell.dispatch_input(GameInput::key(KEY_ENTER));
    click_on(shell, SAVED_PARK);
    shoot(shell, "front-main-menu-load.png");
    shell.dispatch_input(GameInput::key(KEY_ESCAPE));

    click_on(shell, NEW_PARK);
    for (const char c : std::string("Bob")) shell.dispatch_input(GameInput::key(c));
    click_on(shell, MEDIUM);
    shell.dispatch_input(move_onto(screens::NEXT_BUTTON));
    shoot(shell, "front-name.png");
    click_on(shell, screens::NEXT_BUTTON);
    const auto maritime = vale_test::sample::CLIMATE_NAME_CENTRES[2];
    click(shell, maritime.x, maritime.y);
    shell.dispatch_input(GameInput::move(maritime.x, maritime.y));
    shoot(shell, "front-location-maritime.png");
    const auto arid = vale_test::sample::CLIMATE_NAME_CENTRES[6];
    click(shell, arid.x, arid.y);
    shoot(shell, "front-location-arid.png");
    click_on(shell, screens::NEXT_BUTTON);
    shell.dispatch_input(move_onto(screens::NEW_MAP_BUTTON));
    shoot(shell, "front-map-choice.png");
}
