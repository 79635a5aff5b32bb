/*
 * Decodes one sprite entry into a palette-index buffer and a parallel mask in which 1 marks a
 * drawn pixel and 0 a see-through one. The entry's size field and header are checked first, then
 * both buffers are allocated, then the rows are decoded one after another. The row loop finds each
 * row through its length field and hands the operation bytes to a helper that writes straight into
 * that row's slice of the buffers. The first failure ends the parse with an error, so a partly
 * decoded sprite is not returned.
 */
#include "vale_formats/sprite.hpp"

#include <algorithm>
#include <cstring>
#include <expected>
#include <string>

#include <fmt/format.h>

namespace vale_formats {

namespace {

constexpr const char* WHAT = "sprite";
// Size field 4, width 2, height 2, two offsets of 2 each and the transparent index 1 make 13.
constexpr std::size_t HEADER_BYTES = 13;

enum Opcode : std::uint8_t { LITERAL = 1, FILL = 2, SKIP = 3, LITERAL_TRANSPARENT = 4 };

// Runs one row's operations into its `width` pixels and mask bytes. A failure
// leaves whatever was already written; the caller drops the whole sprite then.
std::expected<void, std::string> decode_row(std::span<const std::uint8_t> ops, std::uint8_t transparent_index,
                                            std::uint8_t* pixels, std::uint8_t* mask, std::size_t width) {
    std::size_t x = 0;
    std::size_t at = 0;
    while (at < ops.size()) {
        if (ops.size() - at == 1) return std::unexpected("operation without a count");
        const std::uint8_t opcode = ops[at];
        // The count byte stores one less than the run length, so a run covers 1 to 256 pixels. The
        // operation bytes 2, 3, 9 fill four pixels with colour 9.
        const std::size_t n = std::size_t{ops[at + 1]} + 1;
        // The width is checked before the opcode, whatever the opcode.
        if (x + n > width) return std::unexpected(fmt::format("operation reaches x = {}, past the width {}", x + n, width));
        switch (opcode) {
            case FILL:
                if (ops.size() - at < 3) return std::unexpected("run without a colour");
                std::memset(pixels + x, ops[at + 2], n);
                std::memset(mask + x, 1, n);
                at += 3;
                break;
            case SKIP:
                at += 2;
                break;
            case LITERAL:
            case LITERAL_TRANSPARENT: {
                // Cannot wrap, because the check at the top of the loop has made sure that the
                // opcode and count bytes are both there.
                const std::size_t left = ops.size() - at - 2;
                const std::size_t copied = std::min(n, left);
                const std::uint8_t* src = ops.data() + at + 2;
                std::memcpy(pixels + x, src, copied);
                if (opcode == LITERAL) {
                    std::memset(mask + x, 1, copied);
                } else {
                    // The colour index is stored even for a see-through pixel; only the mask tells
                    // the two apart.
                    for (std::size_t i = 0; i < copied; ++i) mask[x + i] = src[i] != transparent_index ? 1 : 0;
                }
                if (copied < n) return std::unexpected("literal run cut short");
                at += 2 + n;
                break;
            }
            default:
                return std::unexpected(fmt::format("unknown opcode {}", opcode));
        }
        // A skip moves x as well, leaving its pixels and mask at the zeros the caller put there.
        // The same holds for pixels past the last operation, as a row may stop short of the width.
        x += n;
    }
    return {};
}

}  // namespace

Result<Sprite> Sprite::parse(std::span<const std::uint8_t> bytes) {
    const std::size_t length = bytes.size();
    ByteReader r(bytes, WHAT);
    auto size = r.u32();
    if (!size) return std::unexpected(size.error());
    // The sum is taken in 64 bits, since a size field near the 32-bit maximum would otherwise wrap
    // to a small number.
    if (std::uint64_t{*size} + 4 != length)
        return std::unexpected(
            FormatError::invalid(WHAT, fmt::format("size field {} does not match entry size {}", *size, length)));

    Sprite s;
    auto width = r.u16();
    if (!width) return std::unexpected(width.error());
    auto height = r.u16();
    if (!height) return std::unexpected(height.error());
    // Must come before the buffers are allocated, because it bounds their size.
    if (*height > MAX_SPRITE_SIDE || *width > MAX_SPRITE_SIDE)
        return std::unexpected(FormatError::invalid(WHAT, fmt::format("implausible size {}\u00d7{}", *width, *height)));
    auto x_offset = r.i16();
    if (!x_offset) return std::unexpected(x_offset.error());
    auto y_offset = r.i16();
    if (!y_offset) return std::unexpected(y_offset.error());
    auto transparent_index = r.u8();
    if (!transparent_index) return std::unexpected(transparent_index.error());

    s.width = *width;
    s.height = *height;
    s.x_offset = *x_offset;
    s.y_offset = *y_offset;
    s.transparent_index = *transparent_index;
    const std::size_t w = s.width;
    s.pixels.assign(w * s.height, 0);
    s.mask.assign(w * s.height, 0);

    std::size_t p = HEADER_BYTES;
    for (std::size_t row = 0; row < s.height; ++row) {
        const std::size_t start = p;
        r.seek(start);
        auto row_length = r.u16();
        if (!row_length) return std::unexpected(row_length.error());
        if (*row_length < 2)
            return std::unexpected(FormatError::invalid(WHAT, fmt::format("row {} has length {}", row, *row_length)));
        // The row length counts its own two bytes, so a length of 2 is a row without operations,
        // fully see-through.
        const std::size_t op_bytes = *row_length - 2u;
        const std::size_t available = length - start - 2;
        if (op_bytes > available) return std::unexpected(FormatError::truncated(WHAT, start + 2, op_bytes - available));
        auto done = decode_row(bytes.subspan(start + 2, op_bytes), s.transparent_index, s.pixels.data() + row * w,
                               s.mask.data() + row * w, w);
        if (!done)
            return std::unexpected(
                FormatError::invalid(WHAT, fmt::format("row {} at offset {}: {}", row, start, done.error())));
        p = start + *row_length;
    }
    // Up to three bytes of padding after the last row are normal.
    if (length - p >= 4)
        return std::unexpected(FormatError::invalid(WHAT, fmt::format("{} bytes after the last row", length - p)));
    return s;
}

}  // namespace vale_formats
