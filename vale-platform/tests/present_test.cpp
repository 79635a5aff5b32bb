/*
 * Draws small frames through the real OpenGL pipeline and compares the pixels read back with a
 * reference computed on the CPU. A test opens a window for its context, makes a PresentPipeline,
 * uploads frame, palette, placement and border, and then draws; the upload has to come first
 * because draw takes only the target's dimensions. Two further tests cover reuse of the index
 * texture and the warning about an unmatched adapter name. Without a usable context the tests are
 * skipped, not failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_window.hpp"
#include "vale_base/log.hpp"
#include "gpu.hpp"
#include "vale_platform/placement.hpp"
#include "vale_render/frame.hpp"

using vale_platform::Placement;
using vale_platform::PresentPipeline;
using vale_render::FrameBuffer;
using vale_render::Palette;

namespace {

// Every pixel a different neighbour of the next, so a lookup off by one shows.
FrameBuffer pattern(std::uint32_t w, std::uint32_t h) {
    FrameBuffer f(w, h);
    // A step right adds 7 and a step down adds 13, both modulo 256, so direct neighbours never
    // share an index. A frame of size 0×0 simply leaves the loops unused.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) f.pixels[std::size_t{y} * w + x] = static_cast<std::uint8_t>(x * 7 + y * 13);
    return f;
}

Palette colourful() {
    Palette p{};
    // Red rises while green falls, so swapped channels show. Index 200 gives 200, 55 and 7400
    // modulo 256 = 232.
    for (std::size_t i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i);
        p[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<std::uint8_t>(i * 37);
    }
    return p;
}

class Present : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp also keeps the test body from running, so the bodies can rely on the
        // earlier check.
        if (!vale_test::gl_available(&why)) GTEST_SKIP() << "no OpenGL 3.3 core context can be made here: " << why;
    }
};

struct Case {
    std::uint32_t fb_w, fb_h, target_w, target_h;
    bool fit;
    std::array<std::uint8_t, 3> border;
};

TEST_F(Present, MatchesTheShadersCpuReference) {
    // The first row gives a 128×96 picture at (36, 12). The second keeps scale 1 and starts at
    // (-12, -9), so its edges are cut off on all sides.
    const Case cases[] = {
        {64, 48, 200, 120, false, {0, 0, 0}},      // integer ×2 with a border on every side
        {64, 48, 40, 30, false, {9, 8, 7}},        // picture larger than the window: negative origin
        {53, 30, 211, 97, false, {200, 10, 90}},   // odd sizes
        {64, 48, 213, 101, true, {30, 60, 90}},    // fit, letterboxed left and right
        {53, 30, 97, 211, true, {1, 2, 3}},        // fit, letterboxed above and below
        {0, 0, 50, 40, true, {12, 34, 56}},        // nothing to draw: only the border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fb_w << "x" << c.fb_h << " in " << c.target_w << "x" << c.target_h
                                        << (c.fit ? " fit" : " integer"));
        // The window comes before the pipeline because making GL objects needs a context. Locals
        // are destroyed in reverse order, so the pipeline also goes first while the context still
        // exists.
        vale_test::GlWindow gl(static_cast<int>(c.target_w), static_cast<int>(c.target_h));
        ASSERT_TRUE(gl.ok()) << gl.error;
        auto pipeline = PresentPipeline::make();
        ASSERT_TRUE(pipeline) << pipeline.error();
        const FrameBuffer frame = pattern(c.fb_w, c.fb_h);
        const Palette palette = colourful();
        const Placement placement = Placement::compute(c.fb_w, c.fb_h, c.target_w, c.target_h, c.fit);
        pipeline->upload(frame, palette, placement, c.border);
        pipeline->draw({c.target_w, c.target_h, c.target_h});
        const auto got = vale_test::read_back(c.target_w, c.target_h);
        const auto want = vale_test::reference_present(frame, palette, placement, c.border);
        // The loop below indexes both buffers by the size of got, so a mismatch has to stop the
        // test here.
        ASSERT_EQ(got.size(), want.size());
        // Mismatches are counted and reported once per case, not once per byte. Dividing the first
        // wrong byte offset by 4 gives its pixel, and the target width splits that into column and
        // row.
        std::size_t wrong = 0, first = got.size();
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i]) {
                ++wrong;
                first = std::min(first, i);
            }
        EXPECT_EQ(wrong, 0u) << "first wrong pixel at (" << (first / 4) % c.target_w << ", "
                             << (first / 4) / c.target_w << ")";
    }
}

TEST_F(Present, PaletteColoursAreShownUnconverted) {
    vale_test::GlWindow gl(4, 4);
    ASSERT_TRUE(gl.ok()) << gl.error;
    auto pipeline = PresentPipeline::make();
    ASSERT_TRUE(pipeline) << pipeline.error();
    FrameBuffer frame(1, 1);
    // Index 200 reads palette bytes 600 to 602. A 1×1 frame in a 4×4 window gets scale 4 and
    // covers it fully, so none of the 16 pixels is border. An sRGB conversion on the way would
    // change 10, 20 and 30.
    frame.pixels[0] = 200;
    Palette palette{};
    palette[600] = 10;
    palette[601] = 20;
    palette[602] = 30;
    pipeline->upload(frame, palette, Placement::compute(1, 1, 4, 4, false), {0, 0, 0});
    pipeline->draw({4, 4, 4});
    const auto got = vale_test::read_back(4, 4);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(got[4 * i], 10);
        EXPECT_EQ(got[4 * i + 1], 20);
        EXPECT_EQ(got[4 * i + 2], 30);
        EXPECT_EQ(got[4 * i + 3], 255);
    }
}

TEST_F(Present, IndexTextureIsMadeAgainOnlyWhenTheFrameSizeChanges) {
    vale_test::GlWindow gl(8, 8);
    ASSERT_TRUE(gl.ok()) << gl.error;
    auto pipeline = PresentPipeline::make();
    ASSERT_TRUE(pipeline) << pipeline.error();
    const Palette palette = vale_render::grey_palette();
    FrameBuffer frame(640, 480);
    // Three uploads of one size must share a single texture; the counter rises only when the size
    // changes.
    for (int i = 0; i < 3; ++i) pipeline->upload(frame, palette, Placement::compute(640, 480, 8, 8, true), {});
    EXPECT_EQ(pipeline->indices_made(), 1u);
    frame.resize(800, 600);
    for (int i = 0; i < 3; ++i) pipeline->upload(frame, palette, Placement::compute(800, 600, 8, 8, true), {});
    EXPECT_EQ(pipeline->indices_made(), 2u);
    // A frame without width has no pixels to store, so the pipeline must hold no index texture,
    // not keep the 800×600 one.
    frame.resize(0, 600);
    pipeline->upload(frame, palette, Placement::compute(0, 600, 8, 8, true), {});
    EXPECT_FALSE(pipeline->has_indices());
}

TEST_F(Present, AnAdapterNameTheDriverDoesNotHaveIsWarnedAbout) {
    vale_base::install_logger({vale_base::Level::Warn, true});
    vale_test::GlWindow gl(4, 4);
    ASSERT_TRUE(gl.ok()) << gl.error;
    setenv("GPU_ADAPTER_NAME", "No Such GPU", 1);
    testing::internal::CaptureStderr();
    vale_platform::check_adapter_name();
    // The driver's own name must match and stay silent. setenv copies the string, so the temporary
    // may end with this statement.
    setenv("GPU_ADAPTER_NAME", vale_platform::adapter_name().c_str(), 1);
    vale_platform::check_adapter_name();
    // An unset variable means no preference and gives no warning. Removing it also keeps the
    // setting from reaching later tests in the same process.
    unsetenv("GPU_ADAPTER_NAME");
    vale_platform::check_adapter_name();
    const std::string log = testing::internal::GetCapturedStderr();
    // Comparing the whole log proves that only the first of the three checks wrote anything. The
    // name appears in lower case, although it was set with capitals.
    EXPECT_EQ(log, "[WARN vale_platform::gpu] no adapter matches GPU_ADAPTER_NAME=no such gpu; using the default\n");
}

}  // namespace
