#pragma once
// Helpers of the decoder tests: opening written files and taking frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vale_smacker/smacker.hpp"
#include "vale_test/smacker_writer.hpp"

namespace smacker_test {

using vale_smacker::SmackerError;
using vale_smacker::SmackerFrame;
using vale_smacker::SmackerVideo;
using Bytes = std::vector<std::uint8_t>;

inline SmackerVideo open_ok(Bytes bytes) {
    auto video = SmackerVideo::open(std::move(bytes));
    if (!video) ADD_FAILURE() << video.error().message();
    return std::move(video.value());
}

inline std::string open_error(Bytes bytes) {
    auto video = SmackerVideo::open(std::move(bytes));
    return video ? std::string("opened") : video.error().message();
}

// A frame the test expects to decode.
inline SmackerFrame frame_ok(SmackerVideo& video) {
    auto frame = video.next_frame();
    if (!frame) ADD_FAILURE() << frame.error().message();
    else if (!*frame) ADD_FAILURE() << "the video ended";
    return frame && *frame ? **frame : SmackerFrame{};
}

// The message of a frame the test expects to fail ("" when it decoded, "end"
// at the end of the video).
inline std::string frame_error(SmackerVideo& video) {
    auto frame = video.next_frame();
    if (frame) return *frame ? std::string() : std::string("end");
    return frame.error().message();
}

inline bool at_end(SmackerVideo& video) {
    auto frame = video.next_frame();
    return frame && !*frame;
}

inline Bytes copy(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// A 104-byte header; the caller appends the frame table, the trees and the data.
struct HeaderFields {
    char version = '2';
    std::uint32_t width = 4, height = 4, frames = 1;
    std::int32_t frame_rate = 100;
    std::uint32_t flags = 0, trees_size = 0;
    std::array<std::uint32_t, 4> tree_sizes{};
    std::array<std::uint32_t, 7> audio{};
};

inline Bytes header_bytes(const HeaderFields& h) {
    Bytes out = {'S', 'M', 'K', static_cast<std::uint8_t>(h.version)};
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(h.width);
    u32(h.height);
    u32(h.frames);
    u32(static_cast<std::uint32_t>(h.frame_rate));
    u32(h.flags);
    for (int i = 0; i < 7; ++i) u32(0);
    u32(h.trees_size);
    for (auto s : h.tree_sizes) u32(s);
    for (auto a : h.audio) u32(a);
    u32(0);
    return out;
}

inline void put_u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace smacker_test
