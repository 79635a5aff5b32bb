#pragma once
// Reading a written PNG back as any viewer would: decoded with libpng to
// 8-bit RGBA, so that the encoder's settings do not matter. Header only, so
// that this library needs no libpng of its own: a test program that includes
// it links libpng itself.

#include <png.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vale_base/fs.hpp"

namespace vale_test {

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const DecodedPng&, const DecodedPng&) = default;
};

// libpng's message where the bytes are no PNG it can read.
inline std::expected<DecodedPng, std::string> decode_png(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::unexpected(std::string(image.message));
    image.format = PNG_FORMAT_RGBA;
    DecodedPng out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::unexpected(std::string(image.message));
    return out;
}

inline std::expected<DecodedPng, std::string> read_png(const std::filesystem::path& path) {
    const auto bytes = vale_base::fs::read_file(path);
    if (!bytes) return std::unexpected("cannot read " + path.string() + ": " + bytes.error().message());
    return decode_png(*bytes);
}

}  // namespace vale_test
