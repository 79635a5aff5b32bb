// The start-up sequence: the stage timings with and without the videos,
// skipping by press or key, damaged videos, frame pacing and late updates,
// and how a decoded picture lands in the frame with its palette.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/frame_probe.hpp"
#include "vale_game/screens/video.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/smacker_writer.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::screens;
using vale_render::FrameBuffer;
using vale_test_ui::pixel;

namespace {

// Frame k is filled with index k + 1, drawn in a colour of its own.
vale_test::SmackerPalette frame_palette(std::size_t k) {
    vale_test::SmackerPalette p{};
    for (std::size_t i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i);
        p[3 * i + 1] = static_cast<std::uint8_t>(40 * k);
        p[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    return p;
}

std::vector<std::uint8_t> solid_video(std::size_t frames, std::int32_t frame_rate, std::uint32_t w = 64,
                                      std::uint32_t h = 48) {
    vale_test::SmackerOptions options;
    options.width = w;
    options.height = h;
    options.frame_rate = frame_rate;
    std::vector<vale_test::SmackerFrameSpec> specs;
    for (std::size_t k = 0; k < frames; ++k) {
        specs.push_back({std::vector<std::uint8_t>(std::size_t{w} * h, static_cast<std::uint8_t>(k + 1)), frame_palette(k),
                         {}, true});
    }
    return vale_test::write_smacker(options, specs).bytes;
}

std::string upper(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A copy of the sample game without any start-up video, to which a test adds
// its own below the INI's video folder.
struct GameDir {
    vale_test::TempDir temp;
    std::filesystem::path dir = temp.path() / "game";

    GameDir() {
        std::filesystem::copy(vale_test::shared_sample_game().dir, dir, std::filesystem::copy_options::recursive);
        std::vector<std::filesystem::path> videos;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const auto name = upper(entry.path().filename().string());
            if (name == "INTRO.SMK" || name == "BOSS.SMK") videos.push_back(entry.path());
        }
        for (const auto& v : videos) std::filesystem::remove(v);
    }
    void add(std::string_view name, std::span<const std::uint8_t> bytes) const {
        std::filesystem::create_directories(dir / "SMK");
        temp.write("game/SMK/" + std::string(name), bytes);
    }
    common::GameContext context() const {
        auto data = game_data::GameData::load(dir);
        EXPECT_TRUE(data.has_value());
        Settings settings;
        settings.seed = 1;
        settings.headless = true;
        return common::GameContext(std::move(*data), std::move(settings));
    }
};

using Trace = std::vector<std::pair<std::uint64_t, std::string>>;

// Steps the shell until the main menu (or the step limit), noting each change
// of screen with the shell time.
Trace run_to_menu(shell::Shell& shell, std::size_t max_steps = 400) {
    Trace trace;
    std::string last(screen_name(shell.screen));
    for (std::size_t i = 0; i < max_steps && last != "main-menu"; ++i) {
        shell.update();
        const std::string now(screen_name(shell.screen));
        if (now != last) trace.emplace_back(shell.context.time_ms, now);
        last = now;
    }
    return trace;
}

void step_to(shell::Shell& shell, std::uint64_t time_ms) {
    while (shell.context.time_ms < time_ms) shell.update();
}

}  // namespace

TEST(VideoStages, FramePeriodFromTheHeader) {
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {0, 100}, {-1, 1}, {-6667, 66}, {40, 40}, {1, 1}, {-100, 1}, {-250, 2}, {-2147483647, 21474836},
    };
    for (const auto& [field, ms] : cases) EXPECT_EQ(video_period_ms(field), ms) << field;
}

TEST(VideoStages, WithoutVideosTheTitleFollowsTheLogo) {
    GameDir game;
    shell::Shell shell(game.context());
    EXPECT_EQ(screen_name(shell.screen), "logo");
    const Trace expected{{2000, "intro"}, {2025, "title"}, {2225, "boss"}, {2250, "main-menu"}};
    EXPECT_EQ(run_to_menu(shell), expected);
}

TEST(VideoStages, BothVideosPlayToTheirEnds) {
    GameDir game;
    game.add("INTRO.SMK", solid_video(3, 100));
    game.add("boss.smk", solid_video(2, 50));
    shell::Shell shell(game.context());
    const Trace expected{{2000, "intro"}, {2300, "title"}, {2500, "boss"}, {2600, "main-menu"}};
    EXPECT_EQ(run_to_menu(shell), expected);
}

TEST(VideoStages, EachFrameIsShownWithItsOwnPalette) {
    GameDir game;
    game.add("INTRO.SMK", solid_video(3, 100));
    shell::Shell shell(game.context());
    FrameBuffer frame;
    vale_render::Palette palette{};
    // The logo keeps the game's palette.
    shell.render(frame, palette);
    EXPECT_EQ(palette, shell.context.palette);
    const std::pair<std::uint64_t, std::size_t> shown[] = {{2000, 0}, {2075, 0}, {2100, 1}, {2275, 2}};
    for (const auto& [time, k] : shown) {
        step_to(shell, time);
        ASSERT_EQ(screen_name(shell.screen), "intro") << time;
        shell.render(frame, palette);
        const auto wanted = vale_test::smacker_palette(frame_palette(k));
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), wanted.begin())) << time;
        // 64 × 48 centred in 640 × 480, the rest cleared.
        EXPECT_EQ(vale_test_ui::ink_box(frame, static_cast<std::uint8_t>(k + 1)), (vale_render::Rect{288, 216, 64, 48}));
        EXPECT_EQ(vale_test_ui::count_colour(frame, 0), 640u * 480u - 64u * 48u);
    }
}

TEST(VideoStages, PressesAndKeysSkip) {
    GameDir game;
    game.add("INTRO.SMK", solid_video(40, 100));
    game.add("BOSS.SMK", solid_video(40, 100));
    {
        // A press during the logo goes to the title picture; a press during
        // the title picture changes nothing; a key in the boss video ends it.
        shell::Shell shell(game.context());
        step_to(shell, 1000);
        shell.dispatch_input(GameInput::press(10, 10));
        EXPECT_EQ(screen_name(shell.screen), "title");
        step_to(shell, 1100);
        shell.dispatch_input(GameInput::press(10, 10));
        shell.dispatch_input(GameInput::release(10, 10));
        step_to(shell, 1175);
        EXPECT_EQ(screen_name(shell.screen), "title");
        step_to(shell, 1200);
        EXPECT_EQ(screen_name(shell.screen), "boss");
        shell.dispatch_input(GameInput::move(30, 30));
        shell.update();
        EXPECT_EQ(screen_name(shell.screen), "boss");
        shell.dispatch_input(GameInput::key('x'));
        EXPECT_EQ(screen_name(shell.screen), "main-menu");
    }
    {
        // A key during the intro shows the title picture for 200 ms, then the
        // boss video starts from its first frame; a press ends it.
        shell::Shell shell(game.context());
        step_to(shell, 2500);
        ASSERT_EQ(screen_name(shell.screen), "intro");
        shell.dispatch_input(GameInput::key(KEY_ENTER));
        EXPECT_EQ(screen_name(shell.screen), "title");
        const Trace expected{{2700, "boss"}};
        Trace trace;
        for (int i = 0; i < 8; ++i) {
            shell.update();
            if (screen_name(shell.screen) != "title" && trace.empty()) trace.emplace_back(shell.context.time_ms, "boss");
        }
        EXPECT_EQ(trace, expected);
        const auto* video = std::get<std::unique_ptr<VideoScreen>>(shell.screen).get();
        ASSERT_TRUE(video->video.has_value());
        EXPECT_EQ(video->video->pixels.front(), 1);
        shell.dispatch_input(GameInput::press(320, 240));
        EXPECT_EQ(screen_name(shell.screen), "main-menu");
    }
}

TEST(VideoStages, DamagedVideosAndFramesAreSkipped) {
    GameDir game;
    const std::vector<std::uint8_t> junk(300, 0x5A);
    game.add("INTRO.SMK", junk);
    // The boss video's second frame lost most of its picture data.
    vale_test::SmackerOptions options;
    options.width = 64;
    options.height = 48;
    options.frame_rate = 100;
    options.damage[1].video_bytes = 0;
    std::vector<vale_test::SmackerFrameSpec> specs;
    for (std::size_t k = 0; k < 3; ++k) {
        specs.push_back({std::vector<std::uint8_t>(64 * 48, static_cast<std::uint8_t>(k + 1)), frame_palette(k), {}, true});
    }
    game.add("BOSS.SMK", vale_test::write_smacker(options, specs).bytes);
    shell::Shell shell(game.context());
    // An intro that does not open is skipped like a missing one.
    EXPECT_EQ(run_to_menu(shell, 82), (Trace{{2000, "intro"}, {2025, "title"}}));
    step_to(shell, 2225);
    ASSERT_EQ(screen_name(shell.screen), "boss");
    const auto& boss = *std::get<std::unique_ptr<VideoScreen>>(shell.screen)->video;
    EXPECT_EQ(boss.pixels.front(), 1);
    step_to(shell, 2325);
    EXPECT_EQ(boss.pixels.front(), 1);  // the broken frame is skipped with its warning
    EXPECT_EQ(boss.next_due, 2425u);
    step_to(shell, 2425);
    EXPECT_EQ(boss.pixels.front(), 3);
    EXPECT_EQ(run_to_menu(shell), (Trace{{2525, "main-menu"}}));
}

TEST(VideoStages, LateUpdatesDecodeEveryOverdueFrameInTurn) {
    GameDir game;
    game.add("INTRO.SMK", solid_video(6, 100));
    const auto ctx = game.context();
    auto video = VideoScreen::open(ctx, INTRO_VIDEO, 1000);
    ASSERT_TRUE(video.has_value());
    EXPECT_TRUE(video->has_frame);
    EXPECT_EQ(video->pixels.front(), 1);
    EXPECT_EQ(video->next_due, 1100u);
    // 350 ms late: frames 1, 2 and 3 were due and are decoded one by one.
    VideoScreen::next_frame(*video, 1350);
    EXPECT_EQ(video->pixels.front(), 4);
    EXPECT_EQ(video->next_due, 1400u);
    auto following = video->video.next_frame();
    ASSERT_TRUE(following.has_value() && following->has_value());
    EXPECT_EQ((*following)->index, 4u);
    VideoScreen::next_frame(*video, 5000);
    EXPECT_TRUE(video->finished);
    EXPECT_EQ(video->pixels.front(), 6);
    // Missing: nothing, and no warning needed.
    EXPECT_FALSE(VideoScreen::open(ctx, BOSS_VIDEO, 0).has_value());
}

TEST(VideoPicture, DoubledRowsAreCentredAndLargePicturesClipped) {
    // 320 × 240 doubled: shown 320 × 480 from (160, 0), stored row i / 2 on row i.
    std::vector<std::uint8_t> pixels(320 * 240);
    for (std::size_t r = 0; r < 240; ++r) std::fill_n(pixels.begin() + r * 320, 320, static_cast<std::uint8_t>(r + 1));
    FrameBuffer frame(640, 480);
    draw_video_picture(frame, pixels, 320, 240, true);
    EXPECT_EQ(pixel(frame, 159, 0), 0);
    EXPECT_EQ(pixel(frame, 160, 0), 1);
    EXPECT_EQ(pixel(frame, 479, 1), 1);
    EXPECT_EQ(pixel(frame, 480, 1), 0);
    EXPECT_EQ(pixel(frame, 300, 2), 2);
    EXPECT_EQ(pixel(frame, 300, 479), 240);

    // 800 × 600 in 640 × 480: the middle shows, from stored (80, 60).
    std::vector<std::uint8_t> big(800 * 600);
    for (std::size_t y = 0; y < 600; ++y) {
        for (std::size_t x = 0; x < 800; ++x) big[y * 800 + x] = static_cast<std::uint8_t>((x + 3 * y) % 251);
    }
    FrameBuffer small(640, 480);
    draw_video_picture(small, big, 800, 600, false);
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 479}, {17, 300}}) {
        EXPECT_EQ(pixel(small, x, y), big[static_cast<std::size_t>(y + 60) * 800 + static_cast<std::size_t>(x + 80)]);
    }
    // Doubled and taller than the frame.
    FrameBuffer doubled(640, 480);
    draw_video_picture(doubled, big, 800, 600, true);
    EXPECT_EQ(pixel(doubled, 0, 0), big[static_cast<std::size_t>(360 / 2) * 800 + 80]);
}
