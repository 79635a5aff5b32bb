/*
 * Turns Smacker video bytes into a clip of palette-index pictures and draws single frames of it.
 * open_clip reads the file and hands the bytes to decode_clip, which maps each video palette onto
 * the game palette while decoding, so that blit_clip_frame can copy indices straight into the
 * frame buffer. Failures are logged and give a null clip, so callers must test the pointer before
 * use.
 */
#include "vale_game/mallo/clip.hpp"

#include <limits>
#include <utility>

#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_smacker/smacker.hpp"

namespace vale_game::mallo {

namespace {

constexpr std::uint64_t DEFAULT_FRAME_MS = 100;

// A rate of 0 keeps the default, a positive rate is taken as milliseconds, and -6667 gives 6667 /
// 100 = 66 ms. The result is at least 1, even for -50, because players divide by it.
std::uint64_t frame_ms_of(std::int32_t rate) {
    std::uint64_t ms = DEFAULT_FRAME_MS;
    // Negative rates count units of 10 µs.
    if (rate > 0) ms = static_cast<std::uint64_t>(rate);
    // Widened before the sign is turned, since the lowest 32-bit value has no positive
    // counterpart.
    if (rate < 0) ms = static_cast<std::uint64_t>(-static_cast<std::int64_t>(rate)) / 100;
    return ms == 0 ? 1 : ms;
}

// For each colour of a clip palette, the nearest colour of the game palette.
std::array<std::uint8_t, 256> remap_table(std::span<const std::uint8_t> clip, const vale_render::Palette& game) {
    // The clip palette must hold at least 768 bytes, three for each colour.
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c) {
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t g = 0; g < 256; ++g) {
            std::int64_t d = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::int64_t e = std::int64_t{clip[3 * c + k]} - std::int64_t{game[3 * g + k]};
                d += e * e;
            }
            // The strict comparison lets the lowest game index win among equally near colours.
            if (d < best) best = d, table[c] = static_cast<std::uint8_t>(g);
        }
    }
    return table;
}

// The right and bottom edges lie outside: x = 10 with width 5 covers 10 to 14. The sums are made
// in 64 bits so that they can't overflow, and an empty rectangle option contains nothing.
bool inside(const std::optional<vale_render::Rect>& r, std::int64_t x, std::int64_t y) {
    return r && x >= r->x && y >= r->y && x < std::int64_t{r->x} + r->width && y < std::int64_t{r->y} + r->height;
}

}  // namespace

SharedClip decode_clip(std::vector<std::uint8_t> bytes, const vale_render::Palette& game_palette,
                       std::uint64_t max_bytes) {
    auto video = vale_smacker::SmackerVideo::open(std::move(bytes));
    if (!video) {
        vale_base::log_warn(CLIP_LOG_TARGET, "video: {}", video.error().message());
        return nullptr;
    }
    auto clip = std::make_shared<MalloClip>();
    clip->width = video->width();
    clip->height = video->height();
    clip->frame_ms = frame_ms_of(video->frame_rate());
    const std::uint64_t frame_bytes = clip->width * clip->height;
    // The header's count bounds the frames the decoder can hand out.
    if (std::uint64_t{video->frames()} * frame_bytes > max_bytes) {
        vale_base::log_warn(CLIP_LOG_TARGET, "video: {} frames of {} × {} take more than {} bytes; clip left out",
                            video->frames(), clip->width, clip->height, max_bytes);
        return nullptr;
    }

    std::array<std::uint8_t, 256> table{};
    std::vector<std::uint8_t> table_palette;
    while (true) {
        auto frame = video->next_frame();
        // A success without a frame marks the end of the video, while an error concerns one frame
        // and decoding goes on.
        if (frame && !*frame) break;
        if (!frame) {
            vale_base::log_warn(CLIP_LOG_TARGET, "video: {}", frame.error().message());
            // A frame that fails still takes its place, as a copy of the one before or as a
            // transparent picture at the start. Without it the later frames would be shown too
            // early.
            if (clip->frames.empty())
                clip->frames.emplace_back(frame_bytes, TRANSPARENT_INDEX);
            else
                clip->frames.push_back(clip->frames.back());
            continue;
        }
        const vale_smacker::SmackerFrame& f = **frame;
        // The table costs 256 × 256 comparisons, so it is rebuilt only when the palette differs
        // from the last one used.
        if (!std::ranges::equal(f.palette, table_palette)) {
            table = remap_table(f.palette, game_palette);
            table_palette.assign(f.palette.begin(), f.palette.end());
        }
        std::vector<std::uint8_t> pixels(frame_bytes);
        // Bounded by both sizes: a short decoded frame leaves the rest at index 0.
        for (std::size_t i = 0; i < pixels.size() && i < f.pixels.size(); ++i) pixels[i] = table[f.pixels[i]];
        clip->frames.push_back(std::move(pixels));
    }
    if (clip->frames.empty()) return nullptr;
    return clip;
}

SharedClip open_clip(const vale_base::fs::Path& path, const vale_render::Palette& game_palette) {
    auto bytes = vale_base::fs::read_file(path);
    if (!bytes) {
        vale_base::log_warn(CLIP_LOG_TARGET, "video {}: {}", vale_base::path_text(path), bytes.error().message());
        return nullptr;
    }
    return decode_clip(std::move(*bytes), game_palette);
}

void blit_clip_frame(const MalloClip& clip, vale_render::FrameBuffer& frame, std::uint64_t index, std::int32_t x,
                     std::int32_t y, const std::optional<vale_render::Rect>& excluded,
                     const std::optional<vale_render::Rect>& second) {
    if (clip.frames.empty()) return;
    // The index wraps round: 12 in a clip of 10 frames shows frame 2.
    const auto& pixels = clip.frames[index % clip.frames.size()];
    for (std::uint64_t row = 0; row < clip.height; ++row) {
        const std::int64_t py = std::int64_t{y} + static_cast<std::int64_t>(row);
        // Rows and columns before the frame's edge are skipped one by one, but the first one past
        // the far edge ends its loop, since the later ones lie outside too.
        if (py < 0) continue;
        if (py >= frame.height) break;
        for (std::uint64_t col = 0; col < clip.width; ++col) {
            const std::int64_t px = std::int64_t{x} + static_cast<std::int64_t>(col);
            if (px < 0) continue;
            if (px >= frame.width) break;
            const std::uint8_t value = pixels[row * clip.width + col];
            if (value == TRANSPARENT_INDEX || inside(excluded, px, py) || inside(second, px, py)) continue;
            frame.pixels[static_cast<std::size_t>(py) * frame.width + static_cast<std::size_t>(px)] = value;
        }
    }
}

}  // namespace vale_game::mallo
