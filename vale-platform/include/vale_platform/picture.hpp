#pragma once
// Turning a frame into a picture file: colours through the palette, then PNG.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "vale_platform/error.hpp"
#include "vale_render/frame.hpp"

namespace vale_platform {

// Four bytes (red, green, blue, 255) per frame pixel, rows from the top.
std::vector<std::uint8_t> frame_to_rgba(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette);

// Writes 8-bit RGBA pixels as a PNG file. The picture is encoded in memory and
// then written through a temporary file renamed over the target, so a failed
// export leaves an earlier file at the path as it was. The directory must exist.
// Errors: `Png` when the byte count does not match the size or the encoder
// fails, `Io` naming the path when the file cannot be written.
std::expected<void, PlatformError> write_png(const std::filesystem::path& path, std::uint32_t width,
                                             std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace vale_platform
