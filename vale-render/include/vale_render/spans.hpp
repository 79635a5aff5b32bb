#pragma once
// Runs of opaque pixels per sprite row, computed once per sprite id, so that
// the park view copies whole runs instead of testing the mask pixel by pixel.

#include <cstdint>
#include <map>
#include <vector>

#include "vale_formats/sprite.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_render {

struct Span {
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

struct SpriteSpans {
    std::vector<Span> spans;
    // The runs of row r are spans[row_starts[r] .. row_starts[r + 1]]; one entry
    // more than the rows built, starting with 0.
    std::vector<std::uint32_t> row_starts{0};
};

// The runs of the sprite's mask: at most `height` rows, fewer when the mask
// ends early.
SpriteSpans build_spans(const vale_formats::Sprite& sprite);

class SpanCache {
public:
    // Built on the first request for an id and then kept unchanged: the
    // sprites of the store never change.
    const SpriteSpans& spans_for(std::uint32_t sprite_id, const vale_formats::Sprite& sprite);
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::uint32_t, SpriteSpans> entries_;
};

// Draws exactly the pixels that blit_sprite draws with the same arguments.
void blit_spans(FrameBuffer& frame, const vale_formats::Sprite& sprite, const SpriteSpans& spans, std::int32_t x,
                std::int32_t y, const BlitOptions& options);

}  // namespace vale_render
