/*
 * Checks that drawing a sprite run by run leaves the same frame as drawing it pixel by pixel.
 * build_spans turns a mask into runs of {first column, length} plus an index of rows, blit_spans
 * draws from both, and blit_sprite is the reference on an equal frame. Small text sprites pin the
 * run lists and the data that ends early; random scenes then compare the two over offsets, clips,
 * flips and remaps. The last test repeats the comparison with a sprite found by id in a store.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game_data/store.hpp"
#include "sprite_art.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/spans.hpp"
#include "vale_test/archive_writer.hpp"
#include "vale_test/object_table_writer.hpp"
#include "vale_test/sprite_writer.hpp"

using vale_render::BlitOptions;
using vale_render::FrameBuffer;
using vale_render::Rect;
using vale_render::Span;
using vale_render::SpanCache;
using vale_render::SpriteSpans;
using vale_render::blit_spans;
using vale_render::blit_sprite;
using vale_render::build_spans;

// The runs of row r start at spans[row_starts[r]] and end before spans[row_starts[r + 1]]. In
// "mixed rows" the starts 0, 2, 2, 5, 6 give the rows two, no, three and one run. At zero width
// even three rows leave only the single start 0.
TEST(BuildSpans, OneRunPerStretchOfOpaquePixels) {
    struct Case {
        const char* name;
        vale_formats::Sprite sprite;
        std::vector<Span> spans;
        std::vector<std::uint32_t> row_starts;
    };
    const Case cases[] = {
        {"mixed rows", art::sprite({"..aa.a", "......", "a.a.a.", "aaaaaa"}),
         {{2, 2}, {5, 1}, {0, 1}, {2, 1}, {4, 1}, {0, 6}}, {0, 2, 2, 5, 6}},
        {"alternating", art::sprite({".a.a.a.a"}), {{1, 1}, {3, 1}, {5, 1}, {7, 1}}, {0, 4}},
        {"transparent", art::sprite({"...", "..."}), {}, {0, 0, 0}},
        {"zero width", art::sprite({"", "", ""}), {}, {0}},
        {"zero height", art::sprite({}), {}, {0}},
    };
    for (const Case& c : cases) {
        const SpriteSpans s = build_spans(c.sprite);
        EXPECT_EQ(s.spans, c.spans) << c.name;
        EXPECT_EQ(s.row_starts, c.row_starts) << c.name;
    }
}

// Five mask bytes cover row 0 and two columns of row 1, so the run at column 1 is kept. Row 2 gets
// no entry: row_starts holds three values instead of four, so its length cannot be taken from the
// sprite's height.
TEST(BuildSpans, StopsWhereTheMaskEnds) {
    auto s = art::sprite({"aaa", ".a.", "a.a"});
    s.mask.resize(5);
    const SpriteSpans spans = build_spans(s);
    EXPECT_EQ(spans.spans, (std::vector<Span>{{0, 3}, {1, 1}}));
    EXPECT_EQ(spans.row_starts, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(BuildSpans, OnlyMaskBytesOfOneAreOpaque) {
    auto s = art::sprite({"abcd"});
    // Column 1 turns transparent, which splits the run of four into {0, 1} and {2, 2}.
    s.mask[1] = 2;
    EXPECT_EQ(build_spans(s).spans, (std::vector<Span>{{0, 1}, {2, 2}}));
    FrameBuffer by_pixel(4, 1);
    FrameBuffer by_span(4, 1);
    blit_sprite(by_pixel, s, 0, 0, {});
    blit_spans(by_span, s, build_spans(s), 0, 0, {});
    EXPECT_EQ(by_span, by_pixel);
}

TEST(SpanCache, KeepsTheFirstSpansOfAnIdForGood) {
    SpanCache cache;
    const auto wide = art::sprite({"aaaa"});
    const auto dotted = art::sprite({"a.a."});
    const SpriteSpans& first = cache.spans_for(7, wide);
    EXPECT_EQ(first.spans, (std::vector<Span>{{0, 4}}));
    // The id alone is the key: on a hit the sprite passed in is ignored, so other art under id 7
    // still gets the first runs.
    EXPECT_EQ(&cache.spans_for(7, dotted), &first);
    EXPECT_EQ(cache.spans_for(7, dotted).spans, (std::vector<Span>{{0, 4}}));
    EXPECT_EQ(cache.spans_for(8, dotted).spans, (std::vector<Span>{{0, 1}, {2, 1}}));
    EXPECT_EQ(cache.size(), 2u);
}

TEST(BlitSpans, RowsWithoutRunsDrawNothing) {
    const auto s = art::sprite({"ab", "cd"});
    FrameBuffer f(2, 2);
    blit_spans(f, s, SpriteSpans{}, 0, 0, {});
    EXPECT_EQ(f, FrameBuffer(2, 2));
    SpriteSpans one_row = build_spans(s);
    // row_starts shrinks from {0, 1, 2} to {0, 1}, so row 1 has no end and is skipped. When
    // flipped, x is the column just past the right edge: 2 puts this sprite in columns 0 and 1.
    one_row.row_starts.pop_back();
    blit_spans(f, s, one_row, 2, 0, {.flip = true});
    EXPECT_EQ(art::row(f, 0), "ba");
    EXPECT_EQ(art::row(f, 1), "..");
}

namespace {

struct Scene {
    vale_formats::Sprite sprite;
    FrameBuffer frame;
    std::int32_t x = 0, y = 0;
    std::optional<Rect> clip;
    bool flip = false;
    bool remap = false;
};

// Sprites, frames, positions and clips of every kind, including positions
// half outside, empty clips and sprites whose vectors end early.
Scene random_scene(std::mt19937& rng) {
    // Every value comes from the caller's generator, so one pick more or less changes the rest of
    // this scene and the scenes after it.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Scene s;
    auto& sp = s.sprite;
    sp.width = static_cast<std::uint16_t>(pick(0, 40));
    sp.height = static_cast<std::uint16_t>(pick(0, 30));
    sp.x_offset = static_cast<std::int16_t>(pick(-40, 40));
    sp.y_offset = static_cast<std::int16_t>(pick(-40, 40));
    const int density = pick(0, 4);  // 0 all transparent .. 4 all opaque
    for (int r = 0; r < sp.height; ++r) {
        const bool blank_row = pick(0, 5) == 0;
        for (int c = 0; c < sp.width; ++c) {
            const bool opaque = !blank_row && pick(1, 4) <= density;
            sp.mask.push_back(opaque ? 1 : 0);
            sp.pixels.push_back(static_cast<std::uint8_t>(pick(0, 255)));
        }
    }
    // Mask and pixels are cut independently, so either can end first.
    if (pick(0, 9) == 0) sp.mask.resize(sp.mask.size() / 2);
    if (pick(0, 9) == 0) sp.pixels.resize(sp.pixels.size() / 3);

    s.frame = FrameBuffer(static_cast<std::uint32_t>(pick(0, 48)), static_cast<std::uint32_t>(pick(0, 40)));
    for (auto& p : s.frame.pixels) p = static_cast<std::uint8_t>(pick(0, 255));
    const int fw = static_cast<int>(s.frame.width);
    const int fh = static_cast<int>(s.frame.height);
    s.flip = pick(0, 1);
    s.remap = pick(0, 1);
    // Mostly a sprite that reaches into the frame, sometimes anywhere.
    const int left = pick(-sp.width, fw);
    const int top = pick(-sp.height, fh);
    // Solves for the x that puts the sprite's leftmost column at `left`. With left 5, width 10 and
    // x_offset 3, x is 18 when flipped and 2 when not.
    s.x = s.flip ? left + sp.x_offset + sp.width : left - sp.x_offset;
    s.y = top - sp.y_offset;
    if (pick(0, 7) == 0) {
        s.x = pick(-100, 100);
        s.y = pick(-100, 100);
    }
    if (pick(0, 1)) s.clip = Rect{pick(-10, fw), pick(-10, fh), pick(-2, fw + 10), pick(-2, fh + 10)};
    return s;
}

}  // namespace

TEST(BlitSpans, DrawsExactlyWhatBlitSpriteDraws) {
    // The fixed seed lets a failing case number be found again with the same standard library.
    std::mt19937 rng(20240611);
    vale_render::RemapTable remap{};
    for (auto& r : remap) r = static_cast<std::uint8_t>(rng());
    int drawn = 0;
    for (int i = 0; i < 5000; ++i) {
        const Scene s = random_scene(rng);
        const BlitOptions options{.remap = s.remap ? &remap : nullptr, .clip = s.clip, .flip = s.flip};
        FrameBuffer by_pixel = s.frame;
        blit_sprite(by_pixel, s.sprite, s.x, s.y, options);
        FrameBuffer by_span = s.frame;
        blit_spans(by_span, s.sprite, build_spans(s.sprite), s.x, s.y, options);
        ASSERT_EQ(by_span, by_pixel) << "case " << i << ": sprite " << s.sprite.width << "x" << s.sprite.height
                                     << " at " << s.x << "," << s.y << " flip " << s.flip << " remap " << s.remap;
        drawn += by_pixel != s.frame;
    }
    // The scenes must draw often enough for the comparison to mean something.
    EXPECT_GT(drawn, 1000) << drawn;
}

namespace {

// A store whose only sprite is the sample sprite of that size at `id`.
game_data::SharedGameData store_with_sprite(std::uint32_t id, std::uint16_t width, std::uint16_t height) {
    vale_test::ArchiveWriter w;
    w.group(vale_formats::ResourceType::Palette, 0, {vale_test::write_palette({})});
    w.group(vale_formats::ResourceType::ObjectTable, 1,
            vale_test::write_object_table_entries(
                {vale_test::object_record(1, vale_formats::ObjectCategory::Tree, "Oak")}));
    w.group(vale_formats::ResourceType::Sprite, id,
            {vale_test::encode_sprite(vale_test::sample_sprite(width, height))});
    const auto archive = [](const vale_test::ArchiveWriter& a) {
        return vale_formats::Archive::parse(a.bytes()).value();
    };
    auto store = game_data::GameData::from_archives({archive(w), archive({}), archive({}), archive({})});
    // ASSERT_TRUE would not compile here, since it returns without a value; the null pointer makes
    // the caller's ASSERT_TRUE stop the test instead.
    EXPECT_TRUE(store.has_value());
    return store ? *store : nullptr;
}

}  // namespace

TEST(BlitStored, DrawsTheStoresSpriteAsBlitSpriteDoes) {
    const auto store = store_with_sprite(5000, 37, 23);
    ASSERT_TRUE(store);
    const vale_formats::Sprite* sprite = store->sprite(5000);
    ASSERT_NE(sprite, nullptr);
    vale_render::RemapTable remap{};
    // No index maps to itself under 255 - i, so a pixel drawn without the remap shows up.
    for (int i = 0; i < 256; ++i) remap[i] = static_cast<std::uint8_t>(255 - i);
    const BlitOptions cases[] = {
        {},
        {.remap = &remap},
        {.flip = true},
        {.clip = Rect{12, 3, 20, 30}},
        {.remap = &remap, .clip = Rect{0, 0, 25, 40}, .flip = true},
    };
    // A sprite 37 wide fits whole in 48 columns only with its left edge at 0 to 11. These
    // positions lie 25 apart, so at least two of the three are cut, whatever the sprite's offset.
    for (const std::int32_t x : {-5, 20, 45}) {
        for (std::size_t c = 0; c < std::size(cases); ++c) {
            FrameBuffer by_pixel(48, 32);
            for (std::size_t i = 0; i < by_pixel.pixels.size(); ++i)
                by_pixel.pixels[i] = static_cast<std::uint8_t>(i * 7);
            FrameBuffer stored = by_pixel;
            blit_sprite(by_pixel, *sprite, x, 24, cases[c]);
            vale_render::blit_stored(stored, *store, 5000, x, 24, cases[c]);
            EXPECT_EQ(stored, by_pixel) << "x " << x << ", case " << c;
        }
    }
    // An id the store lacks draws nothing.
    FrameBuffer untouched(48, 32);
    vale_render::blit_stored(untouched, *store, 5001, 20, 24);
    EXPECT_EQ(untouched, FrameBuffer(48, 32));
}
