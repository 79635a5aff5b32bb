#pragma once
// Runs of opaque pixels per sprite row, so that a drawer copies whole runs
// instead of testing the mask pixel by pixel. Found once per sprite and kept
// beside it: a sprite never changes once decoded.

#include <cstdint>
#include <vector>

#include "vale_formats/sprite.hpp"

namespace vale_formats {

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

// The runs of the sprite's mask (only bytes of 1 are opaque): at most
// `height` rows, fewer when the mask ends early.
SpriteSpans build_spans(const Sprite& sprite);

}  // namespace vale_formats
