/*
 * Writes palette bitmaps, either plain or RLE8-compressed. The whole-file writers build a file
 * description from a picture, fill in its pixel data with the matching row encoder and hand it to
 * the function that lays out headers, palette and pixels. That function also takes descriptions
 * with odd header values and writes those as given, while keeping the real layout free of
 * overlaps.
 */
#include "vale_test/bmp_writer.hpp"

#include <algorithm>

#include "vale_base/bytes.hpp"

namespace vale_test {

using vale_base::append_le;

std::vector<std::uint8_t> write_bmp(const BmpFile& file) {
    // The info header fields written below take 40 bytes, so a smaller declared size goes into the
    // header but does not move the palette forward.
    const std::uint32_t palette_at = 14 + std::max<std::uint32_t>(file.info_size, 40);
    const auto palette_end = static_cast<std::uint32_t>(palette_at + 4 * file.palette.size());
    const std::uint32_t pixel_offset = file.pixel_offset.value_or(palette_end);
    // A declared offset that falls inside the palette is stored unchanged while the pixels still
    // start after the palette; a larger one leaves a gap of zeros. With 256 colours and a 40-byte
    // info header the palette ends at 14 + 40 + 1024 = 1078.
    const std::uint32_t pixel_at = std::max(pixel_offset, palette_end);

    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    append_le<std::uint32_t>(out, static_cast<std::uint32_t>(pixel_at + file.pixel_data.size()));
    append_le<std::uint32_t>(out, 0);
    append_le<std::uint32_t>(out, pixel_offset);
    append_le<std::uint32_t>(out, file.info_size);
    append_le<std::int32_t>(out, file.width);
    append_le<std::int32_t>(out, file.height);
    append_le<std::uint16_t>(out, file.planes);
    append_le<std::uint16_t>(out, file.bits);
    append_le<std::uint32_t>(out, file.compression);
    append_le<std::uint32_t>(out, static_cast<std::uint32_t>(file.pixel_data.size()));
    append_le<std::uint32_t>(out, 2835);  // 72 dots per inch
    append_le<std::uint32_t>(out, 2835);
    append_le<std::uint32_t>(out, file.colours_used.value_or(static_cast<std::uint32_t>(file.palette.size())));
    append_le<std::uint32_t>(out, 0);
    // 54 bytes are written by now, so this adds zeros only when the declared info header is longer
    // than 40 bytes.
    out.resize(palette_at, 0);
    for (const Rgb& c : file.palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    out.resize(pixel_at, 0);
    out.insert(out.end(), file.pixel_data.begin(), file.pixel_data.end());
    return out;
}

std::vector<std::uint8_t> bmp_rows(const BmpPicture& picture, bool top_down) {
    // Rows are padded with zeros to a multiple of 4 bytes: a width of 5 takes 8.
    const std::size_t stride = (std::size_t{picture.width} + 3) / 4 * 4;
    std::vector<std::uint8_t> out(stride * picture.height, 0);
    for (std::size_t y = 0; y < picture.height; ++y) {
        const std::size_t row = top_down ? y : picture.height - 1 - y;
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * picture.width), picture.width,
                    out.begin() + static_cast<std::ptrdiff_t>(row * stride));
    }
    return out;
}

namespace {

// How many equal bytes start at `at`, at most 255.
std::size_t run_length(const std::uint8_t* row, std::size_t at, std::size_t width) {
    // Starts at 1, so `at` must lie inside the row. The cap keeps the count in one byte: 257 equal
    // bytes give a run of 255, and the 2 left over are encoded separately.
    std::size_t n = 1;
    while (at + n < width && n < 255 && row[at + n] == row[at]) ++n;
    return n;
}

// Greedy: a run of three or more becomes a count and a colour, anything else a literal stretch.
// The row 7 7 7 7 1 2 3 becomes 4 7, then 0 3 1 2 3 and a padding 0.
void encode_row(const std::uint8_t* row, std::size_t width, std::vector<std::uint8_t>& out) {
    std::size_t x = 0;
    while (x < width) {
        const std::size_t run = run_length(row, x, width);
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // A mixed stretch lasts until the next run of three.
        std::size_t end = x;
        while (end < width && end - x < 255 && run_length(row, end, width) < 3) ++end;
        const std::size_t len = end - x;
        // After a zero byte, the values 0, 1 and 2 mean end of line, end of picture and a position
        // jump, so they cannot serve as literal counts.
        if (len < 3) {
            // Absolute runs need at least three bytes; shorter ones go as single runs.
            for (; x < end; ++x) {
                out.push_back(1);
                out.push_back(row[x]);
            }
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(len));
        out.insert(out.end(), row + x, row + end);
        // Literal stretches are padded to an even number of bytes; the stored count leaves the
        // padding out.
        if (len % 2 != 0) out.push_back(0);
        x = end;
    }
}

}  // namespace

std::vector<std::uint8_t> bmp_rle8(const BmpPicture& picture) {
    std::vector<std::uint8_t> out;
    for (std::size_t r = 0; r < picture.height; ++r) {
        // The end-of-line mark goes between rows only; the last row is closed by the
        // end-of-picture mark 0 1.
        if (r != 0) {
            out.push_back(0);
            out.push_back(0);
        }
        const std::size_t y = picture.height - 1 - r;
        encode_row(picture.pixels.data() + y * picture.width, picture.width, out);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

namespace {

BmpFile file_for(const BmpPicture& picture, bool top_down) {
    BmpFile file;
    file.width = static_cast<std::int32_t>(picture.width);
    // A negative height marks the rows as stored from the top down.
    file.height = static_cast<std::int32_t>(picture.height) * (top_down ? -1 : 1);
    file.palette = picture.palette;
    return file;
}

}  // namespace

std::vector<std::uint8_t> write_plain_bmp(const BmpPicture& picture, bool top_down) {
    BmpFile file = file_for(picture, top_down);
    file.pixel_data = bmp_rows(picture, top_down);
    return write_bmp(file);
}

std::vector<std::uint8_t> write_rle8_bmp(const BmpPicture& picture) {
    // Compressed bitmaps are stored bottom-up, so the height stays positive, matching the row
    // order of the encoder.
    BmpFile file = file_for(picture, false);
    file.compression = 1;
    file.pixel_data = bmp_rle8(picture);
    return write_bmp(file);
}

}  // namespace vale_test
