#pragma once
// Animation definitions: the short texts that say how the sprites of one kind
// of object are animated.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// Frames first..last, both included; first <= last.
struct FrameRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    friend bool operator==(const FrameRange&, const FrameRange&) = default;
};

using FrameList = std::vector<FrameRange>;

struct XyPair {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const XyPair&, const XyPair&) = default;
};

// A line whose keyword is none of the known ones.
struct UnknownKey {
    std::string keyword;  // as written
    std::string value;
    std::size_t line = 0;
    friend bool operator==(const UnknownKey&, const UnknownKey&) = default;
};

// A line whose keyword was recognised but is written differently from its
// canonical form.
struct KeywordVariant {
    std::string written;
    std::string canonical;
    std::size_t line = 0;
    friend bool operator==(const KeywordVariant&, const KeywordVariant&) = default;
};

struct AnimationDef {
    // The first line was "Building" rather than "Animal".
    bool building = false;
    std::uint32_t base_id = 0;
    std::optional<std::uint32_t> alt_base;
    std::optional<std::uint32_t> simple;
    std::optional<std::uint32_t> speed;
    std::optional<std::uint32_t> llinger;
    // A list that is present holds at least one range.
    std::optional<FrameList> toward_frames;
    std::optional<FrameList> away_frames;
    std::optional<FrameList> loop_frames;
    std::optional<FrameList> turn_frames;
    std::optional<XyPair> entry_tile;
    std::optional<XyPair> exit_tile;
    std::vector<UnknownKey> unknown_keys;
    std::vector<KeywordVariant> keyword_variants;

    // Decodes the Windows-1252 resource and parses it; errors carry the
    // context "animation definition".
    static Result<AnimationDef> parse_bytes(std::span<const std::uint8_t> bytes);

    friend bool operator==(const AnimationDef&, const AnimationDef&) = default;
};

// The number of frames the ranges cover together.
std::size_t frame_count(std::span<const FrameRange> frames);

}  // namespace vale_formats
