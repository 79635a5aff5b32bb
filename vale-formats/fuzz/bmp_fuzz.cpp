// 8-bit bitmaps from any bytes, uncompressed or RLE8: an accepted picture has
// exactly width × height indexes within the size bound, a palette that is black
// past the entries read, and converts to four bytes a pixel.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/bmp.hpp"
#include "vale_test/bmp_writer.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"

using vale_formats::BmpImage;
using vale_fuzz::require;

namespace {

vale_test::BmpPicture picture(std::uint32_t width, std::uint32_t height, std::size_t colours) {
    vale_test::BmpPicture p{width, height, {}, {}};
    for (std::size_t i = 0; i < colours; ++i)
        p.palette.push_back({static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i)});
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            // Runs and mixed stretches both, so the RLE8 writer uses every command.
            p.pixels.push_back(static_cast<std::uint8_t>(x < width / 2 ? y % colours : (x * 7 + y) % colours));
    return p;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    // Delta and a run past the row's end, then the end of the bitmap.
    BmpFile delta{.width = 4, .height = 3, .compression = 1, .palette = {{1, 2, 3}, {4, 5, 6}},
                  .pixel_data = {0, 2, 1, 1, 6, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}};
    // A top-down picture behind a larger info header, with the whole palette.
    BmpFile big_header{.width = -3, .height = -2, .info_size = 124, .colours_used = 0,
                       .palette = std::vector<Rgb>(256, Rgb{9, 8, 7}), .pixel_data = {1, 2, 3, 0, 4, 5, 6}};
    return {
        // The certificate picture.
        vale_fuzz::sample_file(std::string(sample::CERTIFICATE_FILE)),
        write_plain_bmp(picture(5, 3, 16)),
        write_plain_bmp(picture(3, 2, 4), true),
        write_rle8_bmp(picture(9, 4, 8)),
        write_bmp(delta),
        write_bmp(big_header),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = BmpImage::parse(vale_fuzz::bytes(data, size));
    if (!image) {
        vale_fuzz::check_error(image.error());
        vale_fuzz::check_truncated_in(image.error(), size);
        return 0;
    }
    const BmpImage& b = *image;
    require(b.width >= 1 && b.height >= 1);
    const std::uint64_t area = std::uint64_t{b.width} * b.height;
    require(area <= vale_formats::BMP_MAX_PIXELS && b.pixels.size() == area);
    require(b.palette_len >= 1 && b.palette_len <= 256);
    for (std::size_t i = std::size_t{b.palette_len} * 3; i < b.palette.size(); ++i) require(b.palette[i] == 0);
    // The header, the palette and the pixel data offset all lie in the file.
    require(size >= 54 + 4 * std::size_t{b.palette_len});

    // A few RLE8 bytes can claim the largest picture; converting every such one
    // would slow the fuzzer to a crawl without reaching any new code.
    if (area > 65536) return 0;
    auto rgba = b.to_rgba();
    require(rgba.size() == area * 4);
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
        const std::size_t c = std::size_t{b.pixels[i]} * 3;
        require(rgba[4 * i] == b.palette[c] && rgba[4 * i + 1] == b.palette[c + 1] && rgba[4 * i + 2] == b.palette[c + 2]);
        require(rgba[4 * i + 3] == 255);
    }
    return 0;
}
