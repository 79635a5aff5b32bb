// The busy park of the sample game drawn at the smallest and the largest view,
// written as PNG pictures into the build folder so that people can look at them.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vale_test/render/busy_view.hpp"
#include "game_data/store.hpp"
#include "vale_platform/picture.hpp"
#include "vale_render/draw.hpp"
#include "vale_render/minimap.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/temp_dir.hpp"

using vale_render::DrawItem;
using vale_render::FrameBuffer;
using vale_render::Renderer;
using vale_render::Viewport;

namespace {

class SamplePicture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new vale_test::TempDir;
        auto written = vale_test::write_sample_game(dir_->path());
        ASSERT_TRUE(written.has_value()) << written.error().message();
        auto opened = game_data::GameData::open(dir_->path());
        ASSERT_TRUE(opened.has_value()) << opened.error().message();
        store_ = new game_data::SharedGameData(*opened);
        park_ = new vale_sim::Park(busy::busy_park(**store_));
    }
    static void TearDownTestSuite() {
        delete park_;
        delete store_;
        delete dir_;
    }

    static void write(const FrameBuffer& frame, const std::string& name) {
        vale_render::Palette palette;
        std::copy((*store_)->palette.rgb.begin(), (*store_)->palette.rgb.end(), palette.begin());
        const auto path = vale_test::test_output_dir() / name;
        const auto written = vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette));
        ASSERT_TRUE(written.has_value()) << path;
    }

    static vale_test::TempDir* dir_;
    static game_data::SharedGameData* store_;
    static vale_sim::Park* park_;
};

vale_test::TempDir* SamplePicture::dir_ = nullptr;
game_data::SharedGameData* SamplePicture::store_ = nullptr;
vale_sim::Park* SamplePicture::park_ = nullptr;

std::size_t count_layer(std::span<const DrawItem> items, std::uint8_t layer) {
    return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const DrawItem& i) { return i.layer == layer; }));
}

}  // namespace

TEST_F(SamplePicture, DrawsTheWholeViewAtBothSizes) {
    struct Size {
        std::int32_t width, height;
    };
    // With only its trails left standing (the sample's plants and small
    // objects have no ground of their own, and a covered cell gets none), the
    // park covers every pixel: drawn over two different backgrounds it leaves
    // no pixel of either.
    vale_sim::Park bare = *park_;
    std::vector<vale_sim::ObjectId> standing;
    for (const auto& [id, object] : bare.objects()) {
        if (object.object_type != vale_test::sample::PATH && object.object_type != vale_test::sample::BRIDGE)
            standing.push_back(id);
    }
    for (const auto id : standing) bare.remove_object(id);

    for (const Size size : {Size{640, 480}, Size{1920, 1200}}) {
        Renderer renderer = Renderer::new_(*store_);
        const Viewport view = busy::centred_view(size.width, size.height);
        FrameBuffer frame(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height));
        FrameBuffer white = frame;
        white.fill_rect(0, 0, white.width, white.height, 255);
        renderer.draw_view(frame, bare, view);
        renderer.draw_view(white, bare, view);
        const std::string name = fmt::format("sample-park-{}x{}.png", size.width, size.height);
        EXPECT_EQ(frame, white) << name;

        frame.fill_rect(0, 0, frame.width, frame.height, 0);
        renderer.draw_view(frame, *park_, view);
        write(frame, name);
        std::set<std::uint8_t> colours(frame.pixels.begin(), frame.pixels.end());
        EXPECT_GT(colours.size(), 60u) << name;
        EXPECT_GT(count_layer(renderer.items(), vale_render::LAYER_OBJECT), 50u) << name;
        EXPECT_GT(count_layer(renderer.items(), vale_render::LAYER_CREATURE), 20u) << name;
    }
}

TEST_F(SamplePicture, APartOfTheViewDrawsExactlyThatPartOfThePicture) {
    // The second view's origin is 640 pixels right and 378 down, its cells
    // shifted so that every cell keeps its screen position: whatever reaches
    // into it from cells outside it must still be drawn.
    const Viewport whole = busy::centred_view(1920, 1200);
    const Viewport part{640, 378, 640, 480, whole.cell_x + 17, whole.cell_y + 1};
    Renderer renderer(*store_);
    FrameBuffer full(1920, 1200);
    renderer.draw_view(full, *park_, whole);
    FrameBuffer cut(1920, 1200);
    renderer.draw_view(cut, *park_, part);
    for (std::uint32_t y = 0; y < 1200; ++y) {
        for (std::uint32_t x = 0; x < 1920; ++x) {
            const bool inside = x >= 640 && x < 1280 && y >= 378 && y < 858;
            const std::uint8_t want = inside ? full.pixels[y * 1920 + x] : 0;
            ASSERT_EQ(cut.pixels[y * 1920 + x], want) << x << "," << y;
        }
    }
}

TEST_F(SamplePicture, TheMapCornerAndTheMinimap) {
    Renderer renderer(*store_);
    // Cell (0, 0) near the top middle, so that the map's edge shows.
    const Viewport corner{0, 0, 1920, 1200, -15, 9};
    FrameBuffer frame(1920, 1200);
    renderer.draw_view(frame, *park_, corner);
    write(frame, "sample-park-corner-1920x1200.png");
    EXPECT_GT(std::count_if(renderer.items().begin(), renderer.items().end(),
                            [](const DrawItem& i) { return i.sprite >= vale_render::EDGE_CORNER && i.sprite <= vale_render::EDGE_FRONT; }),
              100);

    const auto image = vale_render::render_minimap(renderer, *park_, 0x7F, 93);
    FrameBuffer minimap(256, 256);
    minimap.pixels = image;
    write(minimap, "sample-park-minimap.png");
    EXPECT_GT(std::count(image.begin(), image.end(), 255), 100);  // visitors
}
