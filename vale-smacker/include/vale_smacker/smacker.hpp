#pragma once
// Smacker videos, versions 2 and 4 (signatures SMK2 and SMK4), held whole in
// memory: the start-up videos and the advisor's clips.
//
// `SmackerVideo::open` checks the header, the frame table and the Huffman
// trees; `next_frame` then decodes the frames strictly in file order into one
// persistent 8-bit picture and palette, and hands out each frame's audio
// chunks as raw byte ranges, undecoded. A frame that fails is reported with
// its index and the next call goes on with the following frame; only a frame
// whose data runs past the end of the file ends the video. Callers read the
// picture size and the frame-rate field and pace the frames themselves.
//
// Typical use:
//
//     auto video = SmackerVideo::open(std::move(bytes));
//     if (!video) return log_warn(target, "video: {}", video.error().message());
//     while (true) {
//         auto frame = video->next_frame();
//         if (!frame) { log_warn(target, "video: {}", frame.error().message()); continue; }
//         if (!*frame) break;                 // the end of the video
//         show((*frame)->pixels, (*frame)->palette);
//     }

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vale_smacker/huffman.hpp"

namespace vale_smacker {

inline constexpr std::size_t HEADER_SIZE = 104;
inline constexpr std::size_t AUDIO_TRACKS = 7;
inline constexpr std::size_t PALETTE_BYTES = 768;
// Bounds that keep a forged header from asking for more than a file can hold.
inline constexpr std::uint32_t MAX_FRAMES = 16777215;
inline constexpr std::uint64_t MAX_PIXELS = 16777216;
inline constexpr std::int32_t MIN_FRAME_RATE = -2147483647;
inline constexpr std::int32_t MAX_FRAME_RATE = 21474836;
inline constexpr std::uint32_t MAX_TREES_SIZE = 0x3FFFFFFE;
inline constexpr std::uint64_t MAX_FRAME_DATA = 0x3FFFFFFE;
// Header flags.
inline constexpr std::uint32_t FLAG_EXTRA_FRAME = 1, FLAG_INTERLACED = 2, FLAG_DOUBLED = 4;

class SmackerError {
public:
    struct NotSmacker {};
    struct Header {
        std::string text;
    };
    struct Trees {
        std::string text;
    };
    struct Frame {
        std::uint32_t index;
        std::string text;
    };
    using Variant = std::variant<NotSmacker, Header, Trees, Frame>;

    template <class T>
        requires std::is_constructible_v<Variant, T>
    SmackerError(T value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }
    // "not a Smacker file", "Smacker header: {}", "Smacker Huffman trees: {}",
    // "Smacker frame {}: {}".
    std::string message() const;

private:
    Variant value_;
};

// One audio track word of the header.
struct AudioTrackInfo {
    bool present = false;      // the low 24 bits are not 0
    std::uint32_t rate = 0;    // the low 24 bits
    std::uint8_t flags = 0;    // the top 8 bits
};

struct FrameEntry {
    // Bit 0: key frame; bit 1 unused; the rest the frame's byte length.
    std::uint32_t size_word = 0;
    // Bit 0: a palette chunk; bit k (1..7): an audio chunk of track k − 1.
    std::uint8_t type = 0;
};

struct SmackerHeader {
    bool smk4 = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Including the extra frame of flags bit 0.
    std::uint32_t frames = 0;
    // Positive: ms per frame; negative: units of 10 µs per frame; 0: 100 ms.
    std::int32_t frame_rate = 0;
    std::uint32_t flags = 0;
    std::array<AudioTrackInfo, AUDIO_TRACKS> audio{};
    std::uint64_t trees_offset = 0;
    std::uint32_t trees_size = 0;
    // MMAP, MCLR, FULL, TYPE.
    std::array<std::uint32_t, 4> tree_sizes{};
    std::uint64_t data_start = 0;
    std::vector<FrameEntry> frame_table;
};

// Checks the header and reads the frame table; the file must hold the table
// and the tree block.
std::expected<SmackerHeader, SmackerError> parse_header(std::span<const std::uint8_t> bytes);

// The picture the blocks are decoded into, kept from frame to frame.
struct FramePixels {
    std::vector<std::uint8_t> pixels;  // width × height, row-major
    std::uint32_t width = 0;
    std::uint32_t blocks_per_row = 0;  // width / 4
    std::uint32_t blocks = 0;          // width / 4 × height / 4
};

// A decoded frame; it borrows the decoder's buffers until the next call.
struct SmackerFrame {
    // One range per track 0..6, empty when the frame has no chunk for it.
    std::array<std::span<const std::uint8_t>, AUDIO_TRACKS> audio{};
    std::span<const std::uint8_t> pixels;
    // 256 entries of red, green, blue.
    std::span<const std::uint8_t> palette;
    std::uint32_t index = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The palette changed since the last frame returned without error.
    bool palette_changed = false;
    bool key_frame = false;
};

// The 8-bit value of a 6-bit palette component: the format's 64-entry table.
constexpr std::uint8_t palette_colour(std::uint8_t six) {
    return static_cast<std::uint8_t>(4 * six + six / 16);
}

// Applies one palette chunk read from `at` on: skips, copies from the palette
// as it was before the chunk, and set entries. Bytes past the end of the file
// read as 0. Fails with "palette copy runs past entry 255".
std::expected<void, std::string> decode_palette(std::array<std::uint8_t, PALETTE_BYTES>& palette,
                                                std::span<const std::uint8_t> file, std::uint64_t at);

// Decodes one frame's picture data into the picture. Error texts: "no video
// data", "block data truncated".
std::expected<void, std::string> decode_video(FramePixels& picture, bool smk4, std::span<const std::uint8_t> data,
                                              Trees& trees);

class SmackerVideo {
public:
    static std::expected<SmackerVideo, SmackerError> open(std::vector<std::uint8_t> bytes);

    const SmackerHeader& header() const { return header_; }
    std::uint32_t width() const { return header_.width; }
    std::uint32_t height() const { return header_.height; }
    std::uint32_t frames() const { return header_.frames; }
    std::int32_t frame_rate() const { return header_.frame_rate; }
    std::uint32_t flags() const { return header_.flags; }

    // The next frame; nothing after the last one or after a frame ran past the
    // end of the file; or a `Frame` error, after which the next call goes on.
    std::expected<std::optional<SmackerFrame>, SmackerError> next_frame();

private:
    SmackerVideo() = default;
    SmackerError fail(std::uint32_t index, std::uint64_t start, std::uint64_t length, std::string text);

    std::vector<std::uint8_t> bytes_;
    SmackerHeader header_;
    Trees trees_;
    FramePixels picture_;
    std::uint64_t data_start_ = 0;
    std::uint32_t next_frame_ = 0;
    std::uint64_t position_ = 0;
    std::array<std::uint8_t, PALETTE_BYTES> palette_{};
    std::array<std::pair<std::uint64_t, std::uint64_t>, AUDIO_TRACKS> audio_{};
    // A palette change not yet reported with a good frame.
    bool palette_changed_ = false;
    bool failed_ = false;
};

}  // namespace vale_smacker
