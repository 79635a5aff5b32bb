/*
 * Decodes an 8-bit palettised BMP held in memory into a palette and one index byte per pixel, top
 * row first. The parser reads the headers in sequence, checks dimensions, palette and pixel offset
 * against the input, and only then allocates the pixels and hands the rest of the file to the
 * plain or the RLE8 decoder. Both decoders write rows in file order into a buffer that is already
 * sized and zeroed, so flipping bottom-up pictures is left to the parser. Expansion to RGBA is a
 * separate step that looks each index up in the stored palette.
 */
#include "vale_formats/bmp.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

namespace vale_formats {

namespace {

constexpr const char* WHAT = "BMP";
constexpr const char* RLE_WHAT = "BMP RLE8 data";

constexpr std::uint64_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t MIN_INFO_SIZE = 40;

FormatError invalid(std::string reason) { return FormatError::invalid(WHAT, std::move(reason)); }

// Rows are decoded in file order; the caller flips them afterwards.
Result<void> decode_plain(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                          std::vector<std::uint8_t>& out) {
    // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, and a width
    // of 8 stays 8.
    const std::uint64_t stride = (std::uint64_t{width} + 3) / 4 * 4;
    // The last row carries no padding, so a file that stops right after it is whole.
    const std::uint64_t need = width + stride * (height - 1);
    // For 5 by 3 pixels need is 5 + 8 * 2 = 21 bytes, not 24. The height must be at least 1,
    // because height - 1 would wrap at zero; the parser refuses such a size beforehand.
    if (data.size() < need) return std::unexpected(FormatError::truncated(WHAT, data.size(), need - data.size()));
    for (std::uint64_t r = 0; r < height; ++r) {
        auto src = data.subspan(r * stride, width);
        std::copy(src.begin(), src.end(), out.begin() + static_cast<std::ptrdiff_t>(r * width));
    }
    return {};
}

// Reads byte pairs. A nonzero count repeats the value; after a zero count the second byte is a
// command: 0 ends the row, 1 ends the picture, 2 moves the position, and 3 or more announces that
// many literal pixels. Input that runs out before an end is reached is an error.
Result<void> decode_rle8(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::vector<std::uint8_t>& out) {
    ByteReader r(data, RLE_WHAT);
    // 64-bit counters: deltas and long runs can push them far past the picture
    // without ever wrapping back into it.
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    // Pixels past the right edge are dropped instead of wrapping to the next row, yet col still
    // advances. This test is what keeps writes inside the buffer, since neither runs nor deltas
    // are limited elsewhere.
    auto put = [&](std::uint8_t v) {
        if (col < width && row < height) out[row * width + col] = v;
        ++col;
    };
    for (;;) {
        auto count = r.u8();
        if (!count) return std::unexpected(count.error());
        auto value = r.u8();
        if (!value) return std::unexpected(value.error());
        if (*count != 0) {
            for (unsigned i = 0; i < *count; ++i) put(*value);
        } else if (*value == 0) {
            ++row;
            col = 0;
        } else if (*value == 1) {
            return {};
        } else if (*value == 2) {
            auto dx = r.u8();
            if (!dx) return std::unexpected(dx.error());
            auto dy = r.u8();
            if (!dy) return std::unexpected(dy.error());
            // A delta is added to the position and does not reset the column: 2, 1 at column 3 of
            // row 0 leads to column 5 of row 1. The pixels jumped over keep the zero they were
            // filled with.
            col += *dx;
            row += *dy;
        } else {
            auto run = r.bytes(*value);
            if (!run) return std::unexpected(run.error());
            for (std::uint8_t v : *run) put(v);
            // Literal runs take an even number of bytes: a run of 3 is followed by one pad byte,
            // which must be present although its value is ignored.
            if (*value % 2 != 0) {
                auto pad = r.u8();
                if (!pad) return std::unexpected(pad.error());
            }
        }
        // Tested after each command, so a stream that ends its last row but lacks the
        // end-of-picture command still counts as complete.
        if (row >= height) return {};
    }
}

}  // namespace

// The header fields must be read in exactly this order, since each read moves the reader on to the
// next one. Unused fields are read too, to reach those behind them. Palette and pixels are then
// located by absolute offsets, not by the reader.
Result<BmpImage> BmpImage::parse(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes, WHAT);
    auto sig = r.bytes(2);
    if (!sig) return std::unexpected(sig.error());
    if ((*sig)[0] != 'B' || (*sig)[1] != 'M') return std::unexpected(invalid("missing BM signature"));
    if (auto v = r.u32(); !v) return std::unexpected(v.error());  // file size
    if (auto v = r.u32(); !v) return std::unexpected(v.error());  // reserved
    auto pixel_offset = r.u32();
    if (!pixel_offset) return std::unexpected(pixel_offset.error());
    auto info_size = r.u32();
    if (!info_size) return std::unexpected(info_size.error());
    if (*info_size < MIN_INFO_SIZE)
        return std::unexpected(invalid(fmt::format("info header of {} bytes (OS/2 bitmaps unsupported)", *info_size)));
    auto width = r.i32();
    if (!width) return std::unexpected(width.error());
    auto height = r.i32();
    if (!height) return std::unexpected(height.error());
    auto planes = r.u16();
    if (!planes) return std::unexpected(planes.error());
    auto bits = r.u16();
    if (!bits) return std::unexpected(bits.error());
    auto compression = r.u32();
    if (!compression) return std::unexpected(compression.error());
    for (int i = 0; i < 3; ++i)  // image size, horizontal and vertical resolution
        if (auto v = r.u32(); !v) return std::unexpected(v.error());
    auto colours_used = r.u32();
    if (!colours_used) return std::unexpected(colours_used.error());
    if (auto v = r.u32(); !v) return std::unexpected(v.error());  // important colours

    if (*planes != 1 || *bits != 8)
        return std::unexpected(invalid(fmt::format("{} planes of {} bits; only 8-bit is supported", *planes, *bits)));
    // Widened before taking the magnitude, because -2147483648 has no positive counterpart in 32
    // bits.
    const std::uint64_t w = static_cast<std::uint64_t>(std::abs(std::int64_t{*width}));
    const std::uint64_t h = static_cast<std::uint64_t>(std::abs(std::int64_t{*height}));
    // Only the width has an upper bound here; the height is judged by the pixel limit. Both are at
    // most 2147483648, so w * h cannot overflow 64 bits.
    if (w == 0 || w > 2147483647 || h == 0) return std::unexpected(invalid(fmt::format("size {} × {}", w, h)));
    if (w * h > BMP_MAX_PIXELS) return std::unexpected(invalid(fmt::format("implausible size {} × {}", w, h)));
    const bool top_down = *height < 0;

    // A stated count of zero means the full 256 colours.
    const std::uint64_t entries = *colours_used == 0 ? 256 : *colours_used;
    if (entries > 256) return std::unexpected(invalid(fmt::format("{} palette entries", *colours_used)));
    // The info header size counts from its own start, right after the 14-byte file header. With
    // the minimum 40 bytes the palette begins at 54, and 256 entries of 4 bytes end at 1078, the
    // earliest offset then accepted for pixel data.
    const std::uint64_t palette_at = FILE_HEADER_SIZE + *info_size;
    if (!vale_base::range_fits(bytes.size(), palette_at, 4 * entries))
        return std::unexpected(invalid("palette runs past the end of the file"));
    // An offset equal to the file size passes and gives the decoder an empty span, which it
    // reports as an error. Anything larger has to be refused here, as subspan requires an offset
    // within the data.
    if (*pixel_offset < palette_at + 4 * entries || *pixel_offset > bytes.size())
        return std::unexpected(invalid(fmt::format("pixel data offset {}", *pixel_offset)));

    BmpImage image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.palette_len = static_cast<std::uint16_t>(entries);
    // Entries are stored as blue, green, red and a fourth byte that is ignored; the palette keeps
    // three bytes each, red first.
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint8_t* bgr = bytes.data() + palette_at + 4 * i;
        image.palette[3 * i] = bgr[2];
        image.palette[3 * i + 1] = bgr[1];
        image.palette[3 * i + 2] = bgr[0];
    }

    if (*compression == 1 && top_down) return std::unexpected(invalid("top-down RLE8 bitmap"));
    if (*compression > 1) return std::unexpected(invalid(fmt::format("compression {}", *compression)));

    // The zero fill matters for RLE8, where deltas and early row ends leave pixels unwritten.
    image.pixels.assign(w * h, 0);
    auto data = bytes.subspan(*pixel_offset);
    auto decoded = *compression == 0 ? decode_plain(data, image.width, image.height, image.pixels)
                                     : decode_rle8(data, image.width, image.height, image.pixels);
    if (!decoded) return std::unexpected(decoded.error());
    // Files store the bottom row first unless a negative height says otherwise.
    if (!top_down) {
        // Swaps rows from both ends towards the middle: with 5 rows, 0 and 4, then 1 and 3, while
        // row 2 stays. h - 1 cannot wrap because a zero height was refused.
        for (std::uint64_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(top * w),
                             image.pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                             image.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * w));
    }
    return image;
}

// Every pixel becomes opaque. An index of 255 reads palette bytes 765 to 767, so the palette must
// hold 768 bytes whatever number of entries the file supplied.
std::vector<std::uint8_t> BmpImage::to_rgba() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size() * 4);
    for (std::uint8_t index : pixels) {
        const std::size_t at = std::size_t{index} * 3;
        out.push_back(palette[at]);
        out.push_back(palette[at + 1]);
        out.push_back(palette[at + 2]);
        out.push_back(255);
    }
    return out;
}

}  // namespace vale_formats
