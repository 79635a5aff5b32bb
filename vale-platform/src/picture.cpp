/*
 * Expands a palette-indexed frame to RGBA bytes, and saves RGBA bytes as a PNG. Saving checks the
 * buffer size, has encode_png build the whole PNG in memory, and only then writes the file, so an
 * encoder error leaves the path untouched. The libpng callbacks reach the output vector and the
 * error text through one shared PngSink.
 */
#include "vale_platform/picture.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/int.hpp"

namespace vale_platform {

// The table has an entry for each value a byte can take, so no pixel can index past it. The
// palette is read up to byte 767.
std::vector<std::uint8_t> frame_to_rgba(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette) {
    std::array<std::array<std::uint8_t, 4>, 256> table{};
    for (std::size_t i = 0; i < 256; ++i) {
        table[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255};
    }
    std::vector<std::uint8_t> out(frame.pixels.size() * 4);
    std::uint8_t* o = out.data();
    for (std::uint8_t index : frame.pixels) {
        std::memcpy(o, table[index].data(), 4);
        o += 4;
    }
    return out;
}

namespace {

// Where the encoder's output and its error text go. Plain data only: the
// encoder leaves its frames by longjmp.
struct PngSink {
    std::vector<std::uint8_t>* out;
    char error[200];
};

void on_write(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + size);
}

void on_flush(png_structp) {}

// libpng requires that its error handler not return, so this jumps back to the setjmp in
// encode_png. The text is copied first, cut to 199 characters.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->error, sizeof sink->error, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

// Warnings do not spoil the picture.
void on_warning(png_structp, png_const_charp) {}

// No object with a destructor may live in this frame, since the encoder
// leaves it by longjmp on an error.
bool encode_png(PngSink& sink, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (png == nullptr) {
        std::snprintf(sink.error, sizeof sink.error, "%s", "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink.error, sizeof sink.error, "%s", "out of memory");
        return false;
    }
    png_set_write_fn(png, &sink, on_write, on_flush);
    // A libpng error after this point lands in this branch, with its text already in the sink. A
    // zero width or height ends here too, since png_set_IHDR rejects it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Widened before multiplying: in 32 bits a width of 2^30 would give a stride of 0.
    const std::size_t stride = std::size_t{width} * 4;
    for (std::uint32_t row = 0; row < height; ++row) png_write_row(png, rgba + row * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::expected<void, PlatformError> write_png(const std::filesystem::path& path, std::uint32_t width,
                                             std::uint32_t height, std::span<const std::uint8_t> rgba) {
    // Checked before anything is written, so a bad call never touches the file.
    const std::uint64_t expected =
        vale_base::sat_mul<std::uint64_t>(vale_base::sat_mul<std::uint64_t>(width, height), 4);
    // encode_png walks a bare pointer for height rows, so the count must match exactly.
    if (rgba.size() != expected) {
        return std::unexpected(PlatformError::Png{fmt::format("{} bytes, expected {}", rgba.size(), expected)});
    }
    // Owned here and not in encode_png, so the longjmp skips no destructor.
    std::vector<std::uint8_t> encoded;
    PngSink sink{&encoded, {}};
    if (!encode_png(sink, width, height, rgba.data())) return std::unexpected(PlatformError::Png{sink.error});
    if (auto written = vale_base::fs::write_file_atomic(path, encoded); !written) {
        return std::unexpected(PlatformError::Io{path, written.error()});
    }
    return {};
}

}  // namespace vale_platform
