#include "vale_formats/animation.hpp"

#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

constexpr const char* WHAT = "animation definition";

}  // namespace

Result<AnimationDef> AnimationDef::parse_bytes(std::span<const std::uint8_t>) {
    return std::unexpected(FormatError::invalid(WHAT, "not read yet"));
}

std::size_t frame_count(std::span<const FrameRange> frames) {
    std::uint64_t total = 0;
    for (const auto& r : frames) total += std::uint64_t{r.last} - r.first + 1;
    return static_cast<std::size_t>(total);
}

}  // namespace vale_formats
