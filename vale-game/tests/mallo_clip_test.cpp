// The advisor's clips: decoding into the game palette, frame pacing, failed
// frames, the memory cap, and drawing with the transparent index and the
// left-out rectangles.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vale_game/mallo/clip.hpp"
#include "vale_test/smacker_writer.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_game::mallo {
namespace {

using vale_test::SmackerFrameSpec;
using vale_test::SmackerOptions;
using vale_test::SmackerPalette;

void put(auto& palette, std::size_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    palette[3 * index] = r, palette[3 * index + 1] = g, palette[3 * index + 2] = b;
}

// Greys, magenta at 253 and one red twice (a tie goes to the lower index).
vale_render::Palette game_palette() {
    vale_render::Palette p{};
    for (std::size_t i = 0; i < 256; ++i)
        put(p, i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i));
    put(p, 253, 255, 0, 255);
    put(p, 10, 250, 10, 10);
    put(p, 11, 250, 10, 10);
    return p;
}

// 0 magenta, 1 red, 2 grey 100, 3 black.
SmackerPalette clip_palette() {
    SmackerPalette p{};
    put(p, 0, 255, 0, 255);
    put(p, 1, 252, 8, 8);
    put(p, 2, 100, 100, 100);
    return p;
}

constexpr std::uint32_t W = 8, H = 4;

std::vector<std::uint8_t> pattern(std::uint8_t shift) {
    std::vector<std::uint8_t> pixels(W * H);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i / 4 + shift) % 4);
    return pixels;
}

std::vector<SmackerFrameSpec> frames(std::size_t n) {
    std::vector<SmackerFrameSpec> out;
    for (std::size_t k = 0; k < n; ++k)
        out.push_back({.pixels = pattern(static_cast<std::uint8_t>(k)),
                       .palette = k == 0 ? std::optional(clip_palette()) : std::nullopt,
                       .key_frame = k == 0});
    return out;
}

std::vector<std::uint8_t> file(const std::vector<SmackerFrameSpec>& specs, std::int32_t rate = 100,
                               std::map<std::size_t, vale_test::SmackerFrameDamage> damage = {}) {
    return vale_test::write_smacker({.width = W, .height = H, .frame_rate = rate, .damage = std::move(damage)}, specs)
        .bytes;
}

// What the pattern of `shift` becomes in the game palette: magenta → 253,
// red → 10, grey → 101 (the 6-bit stored 100), black → 0.
std::vector<std::uint8_t> remapped(std::uint8_t shift) {
    constexpr std::uint8_t TO_GAME[] = {253, 10, 101, 0};
    auto pixels = pattern(shift);
    for (auto& p : pixels) p = TO_GAME[p];
    return pixels;
}

TEST(MalloClip, FramesAreMappedOntoTheGamePalette) {
    const SharedClip clip = decode_clip(file(frames(3)), game_palette());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width, W);
    EXPECT_EQ(clip->height, H);
    EXPECT_EQ(clip->frame_ms, 100u);
    ASSERT_EQ(clip->frames.size(), 3u);
    for (std::uint8_t k = 0; k < 3; ++k) EXPECT_EQ(clip->frames[k], remapped(k)) << int(k);
    EXPECT_EQ(clip->last_shown_frame(), 1u);
}

TEST(MalloClip, ANewPaletteRebuildsTheMapping) {
    auto specs = frames(2);
    SmackerPalette second = clip_palette();
    put(second, 1, 0, 0, 0);  // the red becomes black
    specs[1].palette = second;
    const SharedClip clip = decode_clip(file(specs), game_palette());
    ASSERT_TRUE(clip);
    auto expected = remapped(1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (pattern(1)[i] == 1) expected[i] = 0;
    EXPECT_EQ(clip->frames[1], expected);
}

TEST(MalloClip, FrameTimeFromTheRateField) {
    struct Case {
        std::int32_t rate;
        std::uint64_t ms;
    };
    for (const Case c : {Case{100, 100}, Case{40, 40}, Case{-5000, 50}, Case{-99, 1}, Case{0, 100}, Case{-250, 2}}) {
        const SharedClip clip = decode_clip(file(frames(2), c.rate), game_palette());
        ASSERT_TRUE(clip) << c.rate;
        EXPECT_EQ(clip->frame_ms, c.ms) << c.rate;
    }
}

TEST(MalloClip, AFailedFrameRepeatsTheOneBefore) {
    const SharedClip clip = decode_clip(file(frames(3), 100, {{1, {.video_bytes = 0}}}), game_palette());
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frames.size(), 3u);
    EXPECT_EQ(clip->frames[1], clip->frames[0]);
    // The next frame decodes on top of the picture the decoder kept.
    EXPECT_EQ(clip->frames[0], remapped(0));

    const SharedClip first_failed = decode_clip(file(frames(2), 100, {{0, {.video_bytes = 0}}}), game_palette());
    ASSERT_TRUE(first_failed);
    EXPECT_EQ(first_failed->frames[0], std::vector<std::uint8_t>(W * H, TRANSPARENT_INDEX));
}

TEST(MalloClip, FilesThatGiveNoClip) {
    EXPECT_FALSE(decode_clip({'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}, game_palette()));
    EXPECT_FALSE(decode_clip({}, game_palette()));
    vale_test::TempDir dir;
    EXPECT_FALSE(open_clip(dir.path() / "ABSENT.SMK", game_palette()));
    const auto bytes = file(frames(2));
    EXPECT_TRUE(open_clip(dir.write("CLIP.SMK", bytes), game_palette()));
}

TEST(MalloClip, AClipOverTheMemoryCapIsLeftOut) {
    // Three frames of 8 × 4: 96 bytes decoded.
    const auto bytes = file(frames(3));
    EXPECT_TRUE(decode_clip(bytes, game_palette(), 96));
    EXPECT_FALSE(decode_clip(bytes, game_palette(), 95));
    // The cap's own size: 4096 × 4096 frames (the largest a header may
    // declare) of which four fit and five do not.
    EXPECT_EQ(MAX_CLIP_BYTES, 4ull * 4096 * 4096);
}

TEST(MalloClip, BlitLeavesOutTransparencyTheEdgesAndTheRectangles) {
    MalloClip clip{.frames = {std::vector<std::uint8_t>(16, 1), std::vector<std::uint8_t>(16, 2)},
                   .width = 4,
                   .height = 4,
                   .frame_ms = 100};
    clip.frames[1][5] = TRANSPARENT_INDEX;  // (1, 1)
    vale_render::FrameBuffer frame(6, 5);
    // Frame 3 is frame 1; the clip hangs over the left and the bottom edge.
    blit_clip_frame(clip, frame, 3, -1, 2);
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0,  //
        2, 2, 2, 0, 0, 0,  //
        0, 2, 2, 0, 0, 0,  //
        2, 2, 2, 0, 0, 0,  //
    };
    EXPECT_EQ(frame.pixels, expected);

    vale_render::FrameBuffer cut(6, 5);
    blit_clip_frame(clip, cut, 0, 1, 0, vale_render::Rect{1, 0, 2, 2}, vale_render::Rect{4, 3, 5, 5});
    const std::vector<std::uint8_t> expected_cut = {
        0, 0, 0, 1, 1, 0,  //
        0, 0, 0, 1, 1, 0,  //
        0, 1, 1, 1, 1, 0,  //
        0, 1, 1, 1, 0, 0,  //
        0, 0, 0, 0, 0, 0,  //
    };
    EXPECT_EQ(cut.pixels, expected_cut);
}

}  // namespace
}  // namespace vale_game::mallo
