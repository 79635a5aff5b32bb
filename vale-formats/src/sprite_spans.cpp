/*
 * Turns a sprite's mask into horizontal runs of drawn pixels, listed row by row.
 */
#include "vale_formats/sprite_spans.hpp"

#include <algorithm>
#include <cstddef>

namespace vale_formats {

namespace {

// Caps at 65535 instead of letting the cast wrap.
std::uint16_t clamp_u16(std::size_t v) { return static_cast<std::uint16_t>(std::min<std::size_t>(v, 0xFFFF)); }

}  // namespace

SpriteSpans build_spans(const Sprite& sprite) {
    SpriteSpans out;
    const std::size_t stride = std::max<std::size_t>(sprite.width, 1);
    const std::size_t size = sprite.mask.size();
    for (std::size_t r = 0; r < sprite.height && r * stride < size; ++r) {
        const std::uint8_t* row = sprite.mask.data() + r * stride;
        // If the mask ends in the middle of a row, only the part that exists is scanned.
        const std::size_t n = std::min(stride, size - r * stride);
        std::size_t i = 0;
        while (i < n) {
            if (row[i] != 1) {
                ++i;
                continue;
            }
            const std::size_t start = i++;
            while (i < n && row[i] == 1) ++i;
            out.spans.push_back(Span{clamp_u16(start), clamp_u16(i - start)});
        }
        // Pushed after the row's spans, so the value is the end of this row and the start of the
        // next. Rows with 2, 0 and 1 spans push 2, 2, 3.
        out.row_starts.push_back(static_cast<std::uint32_t>(out.spans.size()));
    }
    return out;
}

}  // namespace vale_formats
