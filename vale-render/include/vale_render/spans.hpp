#pragma once
// Drawing sprites by their runs of opaque pixels (vale_formats/sprite_spans.hpp):
// whole runs are copied instead of testing the mask pixel by pixel. The park
// view keeps the runs of its sprites in a cache of its own; every other
// picture uses the runs the store keeps beside each sprite.

#include <cstdint>
#include <map>
#include <vector>

#include "game_data/store.hpp"
#include "vale_formats/sprite.hpp"
#include "vale_formats/sprite_spans.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_render {

using vale_formats::build_spans;
using vale_formats::Span;
using vale_formats::SpriteSpans;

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

// Draws sprite `id` of the store as blit_sprite would, by the runs the store
// found for it on its first request; nothing when the store has no such
// sprite.
void blit_stored(FrameBuffer& frame, const game_data::GameData& data, std::uint32_t id, std::int32_t x, std::int32_t y,
                 const BlitOptions& options = {});

}  // namespace vale_render
