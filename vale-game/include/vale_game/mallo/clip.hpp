#pragma once
// The advisor's clips: small Smacker videos decoded once, whole, into frames
// of the game palette, and drawn over the park with palette index 253 (the
// clips' magenta background) left out.
//
// A clip's own palette is mapped onto the game palette colour by colour (the
// nearest colour, the lowest index on ties). A frame that does not decode
// repeats the one before; a file that is missing, is no video, yields no
// frame or would decode to more than MAX_CLIP_BYTES is treated as missing,
// with a warning: the advisor then simply does not show that clip.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vale_base/fs.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::mallo {

inline constexpr std::string_view CLIP_LOG_TARGET = "vale_game::mallo::clip";
inline constexpr std::uint8_t TRANSPARENT_INDEX = 253;
// Decoded frames of one clip are held in memory for the whole park; a forged
// header could otherwise ask for gigabytes.
inline constexpr std::uint64_t MAX_CLIP_BYTES = 64ull << 20;

// The clip files by index.
inline constexpr std::array<std::string_view, 11> CLIP_NAMES = {
    "WAVESI01.SMK", "WAVBOT1.SMK", "MALHEAD.SMK", "HEDAPS01.SMK", "BHEAVE01.SMK", "JUMPDIS1.SMK",
    "JIN.SMK",      "JOUT.SMK",    "MALBOD.SMK",  "PICTEE.SMK",   "CATFLY01.SMK",
};
namespace clip_index {
inline constexpr std::uint8_t PEEK_LEFT = 0, PEEK_BOTTOM = 1, HEAD = 2, PEEK_HEAD = 3, ENTER_BOTTOM = 4,
                              EXIT_BOTTOM = 5, ENTER_LEFT = 6, EXIT_LEFT = 7, BODY = 8, SNACK_PICTEE = 9,
                              SNACK_CATCH_FLY = 10;
}

struct MalloClip {
    // Each width × height palette indexes of the game palette, rows from the top.
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // At least 1.
    std::uint64_t frame_ms = 1;

    // The last frame the clip is ever shown at: the one before its last.
    std::uint64_t last_shown_frame() const { return frames.size() < 2 ? 0 : frames.size() - 2; }
};
// Shared between the player's cache, the peek and the running scene; null
// stands for a clip that could not be had.
using SharedClip = std::shared_ptr<const MalloClip>;

// Decodes a whole clip; warnings "video: {}" for a file that is no video and
// for each frame that fails. A clip whose frames would take more than
// `max_bytes` is refused before any frame is decoded.
SharedClip decode_clip(std::vector<std::uint8_t> bytes, const vale_render::Palette& game_palette,
                       std::uint64_t max_bytes = MAX_CLIP_BYTES);
// Reads and decodes a clip file; warning "video {}: {}" when it cannot be read.
SharedClip open_clip(const vale_base::fs::Path& path, const vale_render::Palette& game_palette);

// Draws frame (index mod frame count) with its top left at (x, y), leaving out
// the transparent index, pixels outside the frame buffer and pixels inside
// the excluded rectangles.
void blit_clip_frame(const MalloClip& clip, vale_render::FrameBuffer& frame, std::uint64_t index, std::int32_t x,
                     std::int32_t y, const std::optional<vale_render::Rect>& excluded = std::nullopt,
                     const std::optional<vale_render::Rect>& second = std::nullopt);

}  // namespace vale_game::mallo
