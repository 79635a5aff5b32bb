/*
 * Checks the reader for 8-bit BMP pictures: plain rows in both directions, RLE8, header variants,
 * size limits, and the exact error for many kinds of broken file. Most tests fill in a BmpFile,
 * let write_bmp lay it out and, where needed, patch or cut the finished bytes. A decoded picture
 * has one palette index per pixel, top row first, beside room for 256 RGB triples of which
 * palette_len come from the file. Failures go through error_of and are compared as whole
 * FormatError values, so several tests also fix the order in which the parser judges the fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "format_error_print.hpp"
#include "vale_base/bytes.hpp"
#include "vale_formats/bmp.hpp"
#include "vale_test/bmp_writer.hpp"

using namespace vale_formats;
using vale_test::BmpFile;
using vale_test::BmpPicture;
using vale_test::Rgb;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The error of a parse that must fail; a success fails the test instead of
// reading an error that is not there.
FormatError error_of(const Result<BmpImage>& r) {
    if (r) {
        // ADD_FAILURE records the failure and carries on. A fatal assertion cannot be used here,
        // because it returns without a value and this function must return one.
        ADD_FAILURE() << "parsed without an error";
        return FormatError::invalid("", "parsed without an error");
    }
    return r.error();
}

// Despite the name, the three channels differ: entry i is (i, 255 - i, 7i modulo 256), so a
// swapped channel or a shifted entry shows up. It is meant for n up to 256, beyond which the
// values repeat.
std::vector<Rgb> grey_palette(std::size_t n) {
    std::vector<Rgb> p;
    for (std::size_t i = 0; i < n; ++i)
        p.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    return p;
}

// Rows mixing long runs, short runs and stretches of distinct values, so that
// every kind of RLE8 command is written; no row equals another.
BmpPicture pattern(std::uint32_t width, std::uint32_t height) {
    BmpPicture p{width, height, {}, grey_palette(256)};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t v;
            // In the 600-pixel picture this half is 300 equal pixels, more than the 255 that one
            // run command can count, so a run has to be split. At width 1 the half is empty and
            // the pixel comes from the next branch.
            if (x < width / 2)
                v = static_cast<std::uint8_t>(y + 1);
            else if (x % 8 < 3)
                v = static_cast<std::uint8_t>(200 + x % 8);
            else
                v = static_cast<std::uint8_t>(x * 31 + y * 17);
            // Appended with y = 0 as the top row, the order in which the parser returns pixels, so
            // the two vectors compare directly.
            p.pixels.push_back(v);
        }
    return p;
}

// A picture with only the given RLE8 commands as pixel data.
Bytes rle8_file(std::int32_t width, std::int32_t height, Bytes commands) {
    BmpFile f;
    f.width = width;
    f.height = height;
    f.compression = 1;
    f.palette = grey_palette(4);
    f.pixel_data = std::move(commands);
    return vale_test::write_bmp(f);
}

// Patches a little-endian word in a finished file. The four bytes starting at the given position
// must already exist, as nothing is appended.
void set_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(Bmp, WrittenPicturesReadBackInEveryStorage) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
    };
    // Stored rows are padded to four bytes, and these widths need 3, 1, 0, 3 and 0 bytes of
    // padding. The width of 600 is there for the long runs.
    const Case sizes[] = {{"1x1", 1, 1}, {"3x2", 3, 2}, {"4x3", 4, 3}, {"5x4", 5, 4}, {"600x3", 600, 3}};
    for (const Case& c : sizes) {
        const BmpPicture pic = pattern(c.width, c.height);
        const struct {
            const char* storage;
            Bytes file;
        } files[] = {
            {"bottom-up", vale_test::write_plain_bmp(pic)},
            {"top-down", vale_test::write_plain_bmp(pic, true)},
            {"RLE8", vale_test::write_rle8_bmp(pic)},
        };
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(c.name) + " " + f.storage);
            auto image = BmpImage::parse(f.file);
            ASSERT_TRUE(image.has_value()) << image.error().message();
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            EXPECT_EQ(image->palette_len, 256);
            EXPECT_EQ(image->pixels, pic.pixels);
            // Entry 9 is (9, 246, 63), since 255 - 9 = 246 and 9 * 7 = 63. The file stores blue,
            // green, red and a reserved byte, so these three checks show that the order was turned
            // round and the fourth byte dropped.
            EXPECT_EQ(image->palette[3 * 9], 9);
            EXPECT_EQ(image->palette[3 * 9 + 1], 246);
            EXPECT_EQ(image->palette[3 * 9 + 2], 63);
        }
    }
}

TEST(Bmp, HeaderSizeMovesThePaletteAndColoursUsedCountsIt) {
    // The palette begins at 14 + info_size, so at 54, 122 and 138. A parser that assumed 40 bytes
    // would read header bytes as colours in the last two rounds.
    for (std::uint32_t info_size : {40u, 108u, 124u}) {
        SCOPED_TRACE(info_size);
        BmpFile f;
        f.info_size = info_size;
        f.width = -3;  // the magnitude is the width
        f.palette = grey_palette(16);
        f.pixel_data = {5, 15, 0};
        auto image = BmpImage::parse(vale_test::write_bmp(f));
        ASSERT_TRUE(image.has_value()) << image.error().message();
        EXPECT_EQ(image->width, 3u);
        EXPECT_EQ(image->pixels, (Bytes{5, 15, 0}));
        EXPECT_EQ(image->palette_len, 16);
        EXPECT_EQ(image->palette[3 * 15], 15);
        EXPECT_EQ(image->palette[3 * 15 + 1], 240);
        // The 240 entries the file does not define must be zero, because pixels may still refer to
        // them and to_rgba then shows black. ASSERT stops at the first wrong byte instead of
        // listing up to 720.
        for (std::size_t i = 3 * 16; i < 768; ++i) ASSERT_EQ(image->palette[i], 0) << i;
    }

    BmpFile f;
    f.colours_used = 0;  // means all 256
    f.palette = grey_palette(256);
    f.pixel_data = {255};
    auto image = BmpImage::parse(vale_test::write_bmp(f));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->palette_len, 256);
    // Entry 255 starts at 3 * 255 = 765, and its green is 255 - 255 = 0.
    EXPECT_EQ(image->palette[765], 255);
    EXPECT_EQ(image->palette[766], 0);
}

TEST(Bmp, SizeLimits) {
    // An empty RLE8 picture allocates the pixels without needing the data.
    auto largest = BmpImage::parse(rle8_file(4096, 4096, {0, 1}));
    ASSERT_TRUE(largest.has_value()) << largest.error().message();
    EXPECT_EQ(largest->pixels.size(), 4096u * 4096u);

    // One column more than the size just accepted, which is 4096 pixels above 16777216.
    EXPECT_EQ(error_of(BmpImage::parse(rle8_file(4097, 4096, {0, 1}))),
              FormatError::invalid("BMP", "implausible size 4097 × 4096"));
    // The lowest 32-bit value is written as a subtraction because 2147483648 alone does not fit a
    // 32-bit int. Its magnitude only fits unsigned, so the sign must be removed without overflow.
    // The file is also a top-down RLE8 bitmap, so the size is evidently judged first.
    EXPECT_EQ(error_of(BmpImage::parse(rle8_file(1, -2147483647 - 1, {0, 1}))),
              FormatError::invalid("BMP", "implausible size 1 × 2147483648"));
}

TEST(Bmp, ShortHeadersNameTheFieldThatDidNotFit) {
    BmpFile f;
    f.palette = grey_palette(1);
    f.pixel_data = {0};
    const Bytes whole = vale_test::write_bmp(f);
    struct Case {
        std::size_t length;
        std::size_t offset, needed;
    };
    // In each row, offset plus field size equals length plus needed. At 16 bytes the info header
    // size, which starts at 14, has two of its four bytes, so two are missing. The two headers end
    // at 54, so a 53-byte file lacks one byte of the last field.
    for (Case c : {Case{1, 0, 1}, Case{2, 2, 4}, Case{16, 14, 2}, Case{18, 18, 4}, Case{28, 28, 2}, Case{50, 50, 4},
                   Case{53, 50, 1}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(error_of(BmpImage::parse(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length)))),
                  FormatError::truncated("BMP", c.offset, c.needed));
    }
    // The signature and the info header size are judged as soon as they are read.
    EXPECT_EQ(error_of(BmpImage::parse(Bytes{'B', 'X'})), FormatError::invalid("BMP", "missing BM signature"));
    // The copy ends right after the info header size, so a parser that read on before judging that
    // size would report a truncation at 18 instead.
    Bytes os2(whole.begin(), whole.begin() + 18);
    set_u32(os2, 14, 12);
    EXPECT_EQ(error_of(BmpImage::parse(os2)),
              FormatError::invalid("BMP", "info header of 12 bytes (OS/2 bitmaps unsupported)"));
}

TEST(Bmp, RefusedHeaders) {
    // A valid 2 × 2 picture: the palette ends at 54 + 4 * 4 = 70, and two rows padded to four
    // bytes bring the file to 78. Each call builds a new one, so no change carries over to the
    // next case.
    auto base = [] {
        BmpFile f;
        f.width = 2;
        f.height = 2;
        f.palette = grey_palette(4);
        f.pixel_data = Bytes(8, 1);
        return f;
    };
    // The change step edits the description before it is written; the corrupt step edits the
    // finished bytes, which lets a header contradict the file around it. A null pointer skips the
    // step. The lambdas convert to plain function pointers because they capture nothing.
    struct Case {
        const char* reason;
        void (*change)(BmpFile&);
        void (*corrupt)(Bytes&);
    };
    // Offset 69 is one byte inside the palette and 79 one byte past the end of the file. 65536 ×
    // 257 is one row above 16777216 pixels. 200 colours would need 800 bytes from 54 on, where
    // only 16 follow. 257 entries would not fit either, but the count is judged before the room.
    const Case cases[] = {
        {"missing BM signature", nullptr, [](Bytes& b) { b[1] = 'A'; }},
        {"info header of 12 bytes (OS/2 bitmaps unsupported)", [](BmpFile& f) { f.info_size = 12; }, nullptr},
        {"2 planes of 8 bits; only 8-bit is supported", [](BmpFile& f) { f.planes = 2; }, nullptr},
        {"1 planes of 24 bits; only 8-bit is supported", [](BmpFile& f) { f.bits = 24; }, nullptr},
        {"size 0 × 2", [](BmpFile& f) { f.width = 0; }, nullptr},
        {"size 2147483648 × 2", [](BmpFile& f) { f.width = -2147483647 - 1; }, nullptr},
        {"size 2 × 0", [](BmpFile& f) { f.height = 0; }, nullptr},
        {"implausible size 65536 × 257", [](BmpFile& f) {
             f.width = 65536;
             f.height = -257;
         }, nullptr},
        {"257 palette entries", [](BmpFile& f) { f.colours_used = 257; }, nullptr},
        {"palette runs past the end of the file",
         [](BmpFile& f) {
             f.colours_used = 200;
             f.pixel_data.clear();
         },
         nullptr},
        {"palette runs past the end of the file", nullptr, [](Bytes& b) { set_u32(b, 14, 4000); }},
        {"pixel data offset 69", [](BmpFile& f) { f.pixel_offset = 69; }, nullptr},
        {"pixel data offset 79", nullptr, [](Bytes& b) { set_u32(b, 10, 79); }},
        {"top-down RLE8 bitmap",
         [](BmpFile& f) {
             f.compression = 1;
             f.height = -2;
             f.pixel_data.clear();
         },
         nullptr},
        {"compression 2", [](BmpFile& f) { f.compression = 2; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        BmpFile f = base();
        if (c.change) c.change(f);
        Bytes bytes = vale_test::write_bmp(f);
        if (c.corrupt) c.corrupt(bytes);
        EXPECT_EQ(error_of(BmpImage::parse(bytes)), FormatError::invalid("BMP", c.reason));
    }
}

TEST(Bmp, UncompressedRowsMayOmitTheLastRowsPadding) {
    BmpFile f;
    f.width = 3;
    f.height = 2;
    f.palette = grey_palette(4);
    f.pixel_data = {1, 2, 3, 9, 4, 5, 6};  // stride 4; the top row has no padding
    auto image = BmpImage::parse(vale_test::write_bmp(f));
    ASSERT_TRUE(image.has_value()) << image.error().message();
    // Rows are stored bottom first, so the first stored row comes out last, and the padding byte 9
    // appears nowhere.
    EXPECT_EQ(image->pixels, (Bytes{4, 5, 6, 1, 2, 3}));

    // The data needs 4 * (2 - 1) + 3 = 7 bytes. The offset in these errors counts from the start
    // of the pixel data and equals the bytes present: 6 with 1 missing, then 0 with 7 missing.
    f.pixel_data.pop_back();
    EXPECT_EQ(error_of(BmpImage::parse(vale_test::write_bmp(f))), FormatError::truncated("BMP", 6, 1));
    f.pixel_data.clear();
    EXPECT_EQ(error_of(BmpImage::parse(vale_test::write_bmp(f))), FormatError::truncated("BMP", 0, 7));
}

TEST(Bmp, Rle8Commands) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        Bytes commands;
        Bytes pixels;  // top row first
    };
    // A non-zero byte repeats the next one that often. After a zero, 0 ends the line, 1 ends the
    // bitmap, 2 moves by dx and dy, and a larger number copies that many bytes. Decoding starts at
    // the bottom: in the delta case 5 lands bottom left, the position goes from (1, 0) to (2, 1),
    // and 6 lands at the right of the middle row.
    const Case cases[] = {
        {"runs longer than the row are cut at its end", 3, 2, {5, 7, 0, 0, 2, 8, 0, 1}, {8, 8, 0, 7, 7, 7}},
        {"an odd absolute run skips its padding byte", 4, 1, {0, 3, 1, 2, 3, 99, 1, 4, 0, 1}, {1, 2, 3, 4}},
        {"an even absolute run has no padding", 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {1, 2, 3, 4}},
        {"a delta moves right and up", 3, 3, {1, 5, 0, 2, 1, 1, 1, 6, 0, 1}, {0, 0, 0, 0, 0, 6, 5, 0, 0}},
        {"pixels beyond the row are dropped, not wrapped", 2, 2, {3, 9, 1, 5, 0, 1}, {0, 0, 9, 9}},
        {"an end of line on the last row ends the picture", 2, 2, {2, 1, 0, 0, 2, 2, 0, 0}, {2, 2, 1, 1}},
        {"a delta past the last row ends the picture", 2, 2, {2, 1, 0, 2, 0, 5}, {0, 0, 1, 1}},
        {"the end of bitmap leaves the rest at index 0", 2, 2, {1, 3, 0, 1, 77, 77}, {0, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = BmpImage::parse(rle8_file(c.width, c.height, c.commands));
        ASSERT_TRUE(image.has_value()) << image.error().message();
        EXPECT_EQ(image->pixels, c.pixels);
    }
}

TEST(Bmp, Rle8DataThatEndsInsideACommand) {
    struct Case {
        const char* name;
        Bytes commands;
        std::size_t offset, needed;
    };
    // An offset points at the start of the part that fell short. The absolute run of 5 has its
    // values from offset 2 on, finds two of them and lacks 3, so the error is (2, 3) and not (4,
    // 3).
    const Case cases[] = {
        {"no commands at all", {}, 0, 1},
        {"count byte without its value", {2, 1, 4}, 3, 1},
        {"delta without dx", {0, 2}, 2, 1},
        {"delta without dy", {0, 2, 1}, 3, 1},
        {"absolute run short of data", {0, 5, 1, 2}, 2, 3},
        {"absolute run without its padding", {0, 3, 1, 2, 3}, 5, 1},
        {"stops before the last row", {2, 1, 0, 0}, 4, 1},
        // Filling the last row is not enough: its end of line (or the end of
        // bitmap) must still follow.
        {"fills the last row without ending it", {2, 1, 0, 0, 2, 1}, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context names the RLE8 data rather than just BMP, because these offsets count from
        // the first command byte and not from the start of the file.
        EXPECT_EQ(error_of(BmpImage::parse(rle8_file(2, 2, c.commands))),
                  FormatError::truncated("BMP RLE8 data", c.offset, c.needed));
    }
}

TEST(Bmp, ToRgbaMapsEveryIndexThroughTheWholePalette) {
    BmpFile f;
    f.width = 3;
    f.palette = {{10, 20, 30}, {40, 50, 60}};
    f.pixel_data = {0, 1, 2, 0};  // index 2 lies beyond the two entries
    auto image = BmpImage::parse(vale_test::write_bmp(f));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->palette_len, 2);
    // Alpha is 255 for every pixel. Index 2 turns black through the zeroed rest of the palette,
    // not through an error, and the fourth data byte is padding and yields no pixel.
    EXPECT_EQ(image->to_rgba(), (Bytes{10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 255}));
}
