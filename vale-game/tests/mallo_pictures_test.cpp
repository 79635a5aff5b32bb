// The advisor drawn from the sample game's own clips over a plain frame, with
// pictures written for people to look at (build/t/test-output/mallo-*.png).

#include <gtest/gtest.h>

#include <string>

#include "vale_game/common/context.hpp"
#include "vale_game/mallo/player.hpp"
#include "vale_platform/picture.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_game::mallo {
namespace {

namespace ev = vale_sim::ev;
// A grass green of the sample palette.
constexpr std::uint8_t PLAIN = 138;

class MalloPictures : public ::testing::Test {
protected:
    MalloPictures() { ctx.time_ms = 1000; }

    void steps(int n) {
        for (int k = 0; k < n; ++k) {
            ctx.time_ms += 25;
            (void)player.update(ctx);
        }
    }

    vale_render::FrameBuffer draw() const {
        vale_render::FrameBuffer frame(640, 480);
        frame.fill_rect(0, 0, 640, 480, PLAIN);
        player.draw(frame, ctx);
        return frame;
    }

    void write(const vale_render::FrameBuffer& frame, const std::string& name) const {
        const auto path = vale_test::test_output_dir() / name;
        const auto written =
            vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, ctx.palette));
        ASSERT_TRUE(written.has_value()) << path;
    }

    common::GameContext ctx{vale_test::shared_sample_game().store, Settings{}};
    MalloPlayer player;
};

std::size_t changed(const vale_render::FrameBuffer& frame) {
    return static_cast<std::size_t>(std::ranges::count_if(frame.pixels, [](std::uint8_t p) { return p != PLAIN; }));
}

TEST_F(MalloPictures, EveryClipOfTheSampleGameDecodesWithItsBackgroundLeftOut) {
    for (std::uint8_t i = 0; i < CLIP_NAMES.size(); ++i) {
        const SharedClip clip = player.clip_by_index(i, ctx);
        ASSERT_TRUE(clip) << CLIP_NAMES[i];
        EXPECT_GE(clip->frames.size(), 2u) << CLIP_NAMES[i];
        // The clips' corners are their magenta background.
        EXPECT_EQ(clip->frames[0][0], TRANSPARENT_INDEX) << CLIP_NAMES[i];
        EXPECT_TRUE(std::ranges::any_of(clip->frames, [](const auto& frame) {
            return std::ranges::any_of(frame, [](std::uint8_t p) { return p != TRANSPARENT_INDEX; });
        })) << CLIP_NAMES[i];
    }
    // Looked up once: a second ask is the same clip.
    EXPECT_EQ(player.clip_by_index(clip_index::BODY, ctx), player.clip_cache[clip_index::BODY]);
    EXPECT_EQ(player.clip_cache.size(), CLIP_NAMES.size());
}

TEST_F(MalloPictures, Peeks) {
    (void)player.update(ctx);
    player.play_events(std::vector<vale_sim::GameEvent>{ev::MalloPeek{0, 1000}}, ctx);
    steps(12);  // frame 3: the head well in
    const auto left = draw();
    write(left, "mallo-peek-left.png");
    EXPECT_GT(changed(left), 1000u);
    // Outside the clip nothing changed.
    EXPECT_EQ(left.pixels[240 * 640 + 300], PLAIN);

    player.play_events(std::vector<vale_sim::GameEvent>{ev::MalloPeek{1, 1001}}, ctx);
    steps(12);
    const auto bottom = draw();
    write(bottom, "mallo-peek-bottom.png");
    EXPECT_GT(changed(bottom), 1000u);
    EXPECT_EQ(bottom.pixels[200 * 640 + 320], PLAIN);
}

TEST_F(MalloPictures, AppearanceTalking) {
    const vale_sim::Appearance visit{.side = vale_sim::Side::Bottom,
                                     .greeting = 1100,
                                     .lines = {1400},
                                     .farewell = 2200,
                                     .exit_sound = 1800,
                                     .snack = std::nullopt,
                                     .fillers = {}};
    player.play_events(std::vector<vale_sim::GameEvent>{ev::MalloAppearance{visit}}, ctx);
    // Half-way up out of the bottom edge.
    steps(14);
    const auto entrance = draw();
    write(entrance, "mallo-entrance.png");
    EXPECT_GT(changed(entrance), 5000u);
    for (int k = 0; k < 400 && !std::holds_alternative<Talking>(player.scene->display); ++k) steps(1);
    ASSERT_TRUE(std::holds_alternative<Talking>(player.scene->display));
    // A step with the mouth open.
    for (int k = 0; k < 80 && player.scene->mouth_frame != 4 && player.scene->mouth_frame != 2; ++k) steps(1);
    const auto talking = draw();
    write(talking, "mallo-talking.png");
    // The figure stands in the middle at the bottom; the clip's background
    // around it shows the park.
    EXPECT_EQ(talking.pixels[168 * 640 + 222], PLAIN);
    EXPECT_EQ(talking.pixels[479 * 640 + 100], PLAIN);
    EXPECT_NE(talking.pixels[(168 + 42 + 52) * 640 + 222 + 62 + 36], PLAIN);
    EXPECT_GT(changed(talking), 10000u);
}

}  // namespace
}  // namespace vale_game::mallo
