// A frame's picture: runs of 4 × 4 blocks, each mono, full, void or solid.

#include <algorithm>
#include <cstring>

#include "vale_smacker/smacker.hpp"

namespace vale_smacker {

namespace {

// Decodes one frame's data over the picture left by the frame before. A value from the TYPE tree
// starts each run, giving a kind, a run code and, for solid blocks, a colour; the run then fills
// blocks left to right and top to bottom, taking colours and masks from the other trees. All
// lookups share one bit reader and move it on, so their order is part of the format. They also
// update the caches inside the trees, which is why the trees are passed as mutable.
enum BlockKind : unsigned { MONO = 0, FULL_BLOCK = 1, VOID = 2, SOLID = 3 };
enum class FullMode { Normal, Double, Half };

// Blocks covered by a run code: one to 59, then 128 doubling up to 2048.
constexpr std::uint32_t run_length(std::uint32_t code) { return code < 59 ? code + 1 : 128u << (code - 59); }

// The picture data of the MMAP, MCLR and FULL trees keeps going when a lookup
// fails; it then stands for this fixed pair of colours.
inline std::uint32_t lookup_or_fixed(HuffmanTree& tree, BitReader& in) {
    const std::int32_t v = tree.lookup(in);
    return v < 0 ? LOOKUP_FAILED_VALUE : static_cast<std::uint32_t>(v);
}

inline void put_row(std::uint8_t* row, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    row[0] = a;
    row[1] = b;
    row[2] = c;
    row[3] = d;
}

}  // namespace

std::expected<void, std::string> decode_video(FramePixels& picture, bool smk4, std::span<const std::uint8_t> data,
                                              Trees& trees) {
    if (data.empty()) return std::unexpected("no video data");
    // The trees outlive the frame and each lookup changes their caches, so without this a frame
    // would decode differently depending on what was decoded before it.
    for (auto& tree : trees) tree.reset_cache();
    BitReader in(data);
    const std::size_t width = picture.width;
    std::uint8_t* const pixels = picture.pixels.data();
    std::uint32_t b = 0;
    while (b < picture.blocks) {
        const std::int32_t type = trees[TYPE].lookup(in);
        // Blocks written so far stay in the picture, and later frames build on them.
        if (type < 0) return std::unexpected("block data truncated");
        const auto t = static_cast<std::uint32_t>(type);
        // The low two bits are the kind and the next six the run code. The run is cut to the
        // blocks left, so code 63 (2048 blocks) in a picture of 1200 cannot write past its end.
        const std::uint32_t n = std::min(run_length((t >> 2) & 0x3Fu), picture.blocks - b);
        const unsigned kind = t & 3u;
        FullMode mode = FullMode::Normal;
        // The mode is read once for the whole run, before its first block: 1 is Double, 01 Half,
        // 00 Normal. Version 2 data has no such bits, so none may be taken there.
        if (kind == FULL_BLOCK && smk4) {
            if (in.at_end()) return std::unexpected("block data truncated");
            if (in.bit()) mode = FullMode::Double;
            else if (in.bit()) mode = FullMode::Half;
        }
        if (kind == VOID) {
            b += n;
            continue;
        }
        for (std::uint32_t end = b + n; b < end; ++b) {
            // Rows are a full width apart even when it is no multiple of 4: at width 13, with 3
            // blocks a row, block 4 starts at x 4, y 4, offset 56.
            const std::size_t x = 4 * std::size_t{b % picture.blocks_per_row};
            const std::size_t y = 4 * std::size_t{b / picture.blocks_per_row};
            std::uint8_t* const r0 = pixels + y * width + x;
            std::uint8_t* const r1 = r0 + width;
            std::uint8_t* const r2 = r1 + width;
            std::uint8_t* const r3 = r2 + width;
            std::uint8_t* const rows[4] = {r0, r1, r2, r3};
            switch (kind) {
                case MONO: {
                    const std::uint32_t colours = lookup_or_fixed(trees[MCLR], in);
                    const std::uint32_t mask = lookup_or_fixed(trees[MMAP], in);
                    const auto one = static_cast<std::uint8_t>(colours >> 8), zero = static_cast<std::uint8_t>(colours);
                    for (unsigned r = 0; r < 4; ++r)
                        for (unsigned k = 0; k < 4; ++k) rows[r][k] = (mask >> (4 * r + k)) & 1u ? one : zero;
                    break;
                }
                case FULL_BLOCK:
                    if (mode == FullMode::Normal) {
                        for (unsigned r = 0; r < 4; ++r) {
                            // The right pair of the row comes first in the data: 0x0403 then
                            // 0x0201 gives 1 2 3 4.
                            const std::uint32_t a = lookup_or_fixed(trees[FULL], in);
                            const std::uint32_t e = lookup_or_fixed(trees[FULL], in);
                            put_row(rows[r], static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8),
                                    static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8));
                        }
                    } else if (mode == FullMode::Double) {
                        for (unsigned half = 0; half < 2; ++half) {
                            const std::uint32_t v = lookup_or_fixed(trees[FULL], in);
                            const auto lo = static_cast<std::uint8_t>(v), hi = static_cast<std::uint8_t>(v >> 8);
                            put_row(rows[2 * half], lo, lo, hi, hi);
                            put_row(rows[2 * half + 1], lo, lo, hi, hi);
                        }
                    } else {
                        for (unsigned half = 0; half < 2; ++half) {
                            const std::uint32_t a = lookup_or_fixed(trees[FULL], in);
                            const std::uint32_t e = lookup_or_fixed(trees[FULL], in);
                            put_row(rows[2 * half], static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8),
                                    static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8));
                            std::memcpy(rows[2 * half + 1], rows[2 * half], 4);
                        }
                    }
                    break;
                default: {
                    // The colour is the type value's high byte, so no further bits are read:
                    // 0x0507 is two blocks of colour 5.
                    const auto colour = static_cast<std::uint8_t>(t >> 8);
                    for (auto* row : rows) std::memset(row, colour, 4);
                    break;
                }
            }
        }
    }
    return {};
}

}  // namespace vale_smacker
