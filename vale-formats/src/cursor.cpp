/*
 * Decodes a cursor made of a hot spot, a DIB header, a palette, colour rows and a one-bit mask
 * into an RGBA picture with its hot spot. Header values are checked before any stride or buffer
 * size is computed from them, and the blocks are then read in the order they are stored. The
 * colour rows give each pixel its colour and the mask decides what is transparent, unless a 32-bit
 * picture brings its own alpha. Short or unsupported input yields an error and no picture.
 */
#include "vale_formats/cursor.hpp"

#include <array>

#include <fmt/format.h>

#include "le_fields.hpp"

namespace vale_formats {

namespace {

constexpr const char* WHAT = "PE cursor DIB";
constexpr std::uint32_t MIN_HEADER = 40;
// Where the palette would start with the smallest header: hot spot (4) + header (40).
constexpr std::size_t HEADER_END = 4 + MIN_HEADER;

std::unexpected<FormatError> invalid(std::string reason) {
    return std::unexpected(FormatError::invalid(WHAT, std::move(reason)));
}

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb WHITE{255, 255, 255};

// Palette length for a depth and "colours used", or the refusal.
std::expected<std::size_t, FormatError> palette_length(std::uint16_t bits, std::uint32_t used) {
    // A stated count of zero is replaced by the full table before it gets here, so n can exceed
    // max only when it equals used, the number the message shows. At 4 bits, 0 gives 16 entries
    // and 17 is refused.
    auto limited = [&](std::uint32_t n, std::uint32_t max) -> std::expected<std::size_t, FormatError> {
        if (n > max) return invalid(fmt::format("palette size {} exceeds {} for {}-bpp cursor", used, max, bits));
        return n;
    };
    switch (bits) {
        case 1: return limited(used == 0 ? 2 : used, 2);
        case 4: return limited(used == 0 ? 16 : used, 16);
        case 8: return limited(used == 0 ? 256 : used, 256);
        // These depths hold colours directly, so zero really means no palette. One that is present
        // must still be counted, because the colour rows start after it.
        case 24:
        case 32:
            if (used > 256) return invalid(fmt::format("implausible palette size {}", used));
            return used;
        default: return invalid(fmt::format("unsupported bit depth {}", bits));
    }
}

// Rounds a row up to whole 32-bit units: at one bit per pixel, 32 pixels take 4 bytes and 33 take
// 8.
std::size_t row_stride(std::uint64_t width, std::uint64_t bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

// The leftmost pixel sits in the highest bit: x = 10 looks at byte 1 and shifts it right by 5.
bool bit_at(const std::uint8_t* row, std::size_t x) { return ((row[x / 8] >> (7 - x % 8)) & 1) != 0; }

}  // namespace

Result<Cursor> decode_cursor(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes, WHAT);
    std::uint16_t hotspot_x = 0, hotspot_y = 0;
    std::uint32_t header_size = 0;
    if (auto e = detail::read_fields(r, hotspot_x, hotspot_y, header_size)) return std::unexpected(*e);
    // The size counts its own 4 bytes, and the fields read next add 36, which together make the
    // minimum of 40.
    if (header_size < MIN_HEADER) return invalid(fmt::format("DIB header of {} bytes (minimum {})", header_size, MIN_HEADER));

    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0, bits = 0;
    std::uint32_t compression = 0, image_size = 0, x_resolution = 0, y_resolution = 0, used = 0, important = 0;
    if (auto e = detail::read_fields(r, width, height, planes, bits, compression, image_size, x_resolution, y_resolution,
                                     used, important))
        return std::unexpected(*e);
    if (planes != 1) return invalid(fmt::format("unsupported plane count {}", planes));
    if (compression != 0) return invalid(fmt::format("unsupported DIB compression {}", compression));
    // The stated height covers colour rows and mask rows together, so it must be even and the
    // picture has half of it: a cursor 32 pixels high states 64. Negative heights are refused,
    // which is why the row flip below needs no condition.
    if (width <= 0 || height <= 0 || height % 2 != 0)
        return invalid(fmt::format("invalid cursor DIB dimensions {}\u00D7{}", width, height));
    if (width > MAX_CURSOR_SIDE) return invalid(fmt::format("cursor width {} exceeds {}", width, MAX_CURSOR_SIDE));
    if (height / 2 > MAX_CURSOR_SIDE)
        return invalid(fmt::format("cursor height {} exceeds {}", height / 2, MAX_CURSOR_SIDE));

    // A longer header carries fields this reader has no use for.
    const std::uint64_t palette_at = 4 + std::uint64_t{header_size};
    // Added in 64 bits, since a header size near the 32-bit limit would wrap. With a header of 124
    // bytes the palette starts at 128, so 100 bytes of input are 28 short.
    if (palette_at > bytes.size())
        return std::unexpected(FormatError::truncated(WHAT, HEADER_END, static_cast<std::size_t>(palette_at - bytes.size())));
    r.seek(static_cast<std::size_t>(palette_at));

    auto n = palette_length(bits, used);
    if (!n) return std::unexpected(n.error());
    auto palette_bytes = r.bytes(*n * 4);
    if (!palette_bytes) return std::unexpected(palette_bytes.error());
    std::vector<Rgb> palette(*n);
    for (std::size_t i = 0; i < *n; ++i) {
        const std::uint8_t* p = palette_bytes->data() + 4 * i;
        palette[i] = Rgb{p[2], p[1], p[0]};
    }

    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height / 2);
    const std::size_t colour_stride = row_stride(w, bits);
    const std::size_t mask_stride = row_stride(w, 1);
    // Colour rows come first, then the mask, each with its own stride. The mask has to be complete
    // even when a 32-bit picture ends up not using it.
    auto colour = r.bytes(colour_stride * h);
    if (!colour) return std::unexpected(colour.error());
    auto mask = r.bytes(mask_stride * h);
    if (!mask) return std::unexpected(mask.error());

    // A palette may be shorter than the depth allows, so an index past its end becomes black
    // instead of reading outside the vector.
    auto indexed = [&](std::size_t i) { return i < palette.size() ? palette[i] : BLACK; };

    // A 32-bit picture with any alpha at all carries its own transparency.
    bool own_alpha = false;
    // If every fourth byte is zero, taking it as alpha would hide the entire cursor, so the mask
    // is used instead. The break leaves only the inner loop; the outer condition ends the search.
    if (bits == 32) {
        for (std::size_t y = 0; y < h && !own_alpha; ++y)
            for (std::size_t x = 0; x < w; ++x)
                if (colour->data()[y * colour_stride + 4 * x + 3] != 0) {
                    own_alpha = true;
                    break;
                }
    }

    Cursor out;
    out.width = static_cast<std::uint16_t>(w);
    out.height = static_cast<std::uint16_t>(h);
    out.hotspot_x = hotspot_x;
    out.hotspot_y = hotspot_y;
    out.rgba.resize(w * h * 4);
    for (std::size_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* crow = colour->data() + (h - 1 - y) * colour_stride;
        // Flipped like the colour row, so that both pointers refer to the same picture row.
        const std::uint8_t* mrow = mask->data() + (h - 1 - y) * mask_stride;
        for (std::size_t x = 0; x < w; ++x) {
            const bool transparent = bit_at(mrow, x);
            Rgb c;
            std::uint8_t alpha = 255;
            switch (bits) {
                case 1:
                    // One-bit pictures settle transparency here: a clear bit over a set mask is
                    // invisible, any other pair is opaque. A header stating one colour leaves no
                    // entry 1, hence the fallback to white; entry 0 exists because a stated zero
                    // became 2.
                    if (bit_at(crow, x)) {
                        // Set colour bits over a set mask invert the screen; white is what shows.
                        c = transparent || palette.size() < 2 ? WHITE : palette[1];
                    } else if (transparent) {
                        alpha = 0;
                    } else {
                        c = palette[0];
                    }
                    break;
                case 4: {
                    std::uint8_t byte = crow[x / 2];
                    // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
                    c = indexed(x % 2 == 0 ? byte >> 4 : byte & 0x0F);
                    break;
                }
                case 8: c = indexed(crow[x]); break;
                case 24: c = Rgb{crow[3 * x + 2], crow[3 * x + 1], crow[3 * x]}; break;
                // Only 32 bits arrive here, as palette_length refused the other depths.
                default:
                    c = Rgb{crow[4 * x + 2], crow[4 * x + 1], crow[4 * x]};
                    if (own_alpha) alpha = crow[4 * x + 3];
                    break;
            }
            // One-bit pictures are left out because their set bits over a set mask must stay
            // visible.
            if (bits != 1 && transparent && !own_alpha) {
                c = BLACK;
                alpha = 0;
            }
            std::uint8_t* px = out.rgba.data() + (y * w + x) * 4;
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            px[3] = alpha;
        }
    }
    return out;
}

}  // namespace vale_formats
