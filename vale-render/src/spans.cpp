/*
 * Draws sprites from lists of horizontal runs, which take the place of a mask test on each pixel.
 * SpanCache builds the runs of a sprite on first use and keeps them; blit_spans cuts each run to
 * the visible area and copies it, mirrored or recoloured if asked. The spans passed in must belong
 * to the same sprite.
 */
#include "vale_render/spans.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vale_render {

// The id alone is the key, so it must go on naming the same sprite. Changed pixels under a known
// id would still get the old runs.
const SpriteSpans& SpanCache::spans_for(std::uint32_t sprite_id, const vale_formats::Sprite& sprite) {
    auto it = entries_.find(sprite_id);
    if (it == entries_.end()) it = entries_.emplace(sprite_id, build_spans(sprite)).first;
    return it->second;
}

void blit_spans(FrameBuffer& frame, const vale_formats::Sprite& sprite, const SpriteSpans& spans, std::int32_t x,
                std::int32_t y, const BlitOptions& options) {
    const auto area = blit_area(frame, sprite, x, y, options);
    if (!area) return;
    const std::int64_t width = sprite.width;
    // Visible source columns [s_begin, s_end); with flip frame column px shows
    // source column left + width - 1 - px.
    const std::int64_t s_begin = options.flip ? area->left + width - area->col_end : area->col_begin - area->left;
    // For a flipped sprite with left 10 and width 8, visible frame columns 12 to 15 show source
    // columns 2 to 5, so the range is [2, 6).
    const std::int64_t s_end = options.flip ? area->left + width - area->col_begin : area->col_end - area->left;
    const std::size_t stored = std::min(sprite.mask.size(), sprite.pixels.size());
    const RemapTable* remap = options.remap;

    for (std::int32_t py = area->row_begin; py < area->row_end; ++py) {
        const std::size_t sy = static_cast<std::size_t>(py - area->top);
        // The runs of row sy lie between entries sy and sy + 1, so a row without a following entry
        // has no known end.
        if (sy + 1 >= spans.row_starts.size()) break;
        const std::size_t first = spans.row_starts[sy];
        const std::size_t last = std::min<std::size_t>(spans.row_starts[sy + 1], spans.spans.size());
        const std::size_t row = sy * static_cast<std::size_t>(width);
        // Later rows start even further on, so none of them has stored pixels either.
        if (row >= stored) break;
        // Columns of this row that the colour vector really holds.
        const std::int64_t row_end = std::min<std::int64_t>(s_end, static_cast<std::int64_t>(stored - row));
        const std::uint8_t* src = sprite.pixels.data() + row;
        std::uint8_t* out = frame.pixels.data() + static_cast<std::size_t>(py) * frame.width;

        for (std::size_t k = first; k < last; ++k) {
            const std::int64_t a = std::max<std::int64_t>(spans.spans[k].start, s_begin);
            const std::int64_t b = std::min<std::int64_t>(std::int64_t{spans.spans[k].start} + spans.spans[k].length, row_end);
            // A run wholly outside the visible columns comes out empty or negative here, and has
            // to be dropped before its length becomes unsigned.
            if (b <= a) continue;
            const std::size_t n = static_cast<std::size_t>(b - a);
            if (!options.flip) {
                std::uint8_t* dst = out + (area->left + a);
                if (remap) {
                    for (std::size_t i = 0; i < n; ++i) dst[i] = (*remap)[src[a + i]];
                } else {
                    std::memcpy(dst, src + a, n);
                }
            } else {
                // Source column a lands on the rightmost frame column of the run.
                std::uint8_t* dst = out + (area->left + width - 1 - a);
                if (remap) {
                    // The source runs forwards while the target runs backwards. With left 10,
                    // width 8 and a 2, a run of three pixels fills columns 15, 14 and 13.
                    for (std::size_t i = 0; i < n; ++i) *(dst - i) = (*remap)[src[a + i]];
                } else {
                    for (std::size_t i = 0; i < n; ++i) *(dst - i) = src[a + i];
                }
            }
        }
    }
}

// Uses the runs held by the store instead of a SpanCache, and relies on the store having them for
// each sprite it returns. An unknown id draws nothing.
void blit_stored(FrameBuffer& frame, const game_data::GameData& data, std::uint32_t id, std::int32_t x, std::int32_t y,
                 const BlitOptions& options) {
    const auto* sprite = data.sprite(id);
    if (!sprite) return;
    blit_spans(frame, *sprite, *data.sprite_spans(id), x, y, options);
}

}  // namespace vale_render
