#pragma once
// A Smacker encoder for the tests of the video decoder and for the sample
// game's videos: versions 2 and 4, the four Huffman trees built from the
// values a clip uses (with escapes that stand for the three-value cache),
// every block kind (mono, full, void, solid) and version 4's full-block modes,
// palette chunks that skip, copy and set entries, raw audio chunks, and knobs
// that break one thing at a time.
//
// The encoder picks each 4 × 4 block's kind from its pixels: unchanged since
// the previous frame (not in key frames) → void, one colour → solid, two →
// mono, more → full; in version 4 a full block whose pixels come in 2 × 2
// squares is written in the double mode, one whose rows come in equal pairs in
// the half mode. Pixels of the right and bottom margins (when a size is not a
// multiple of 4) are not written; the decoder keeps them 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vale_test {

using SmackerPalette = std::array<std::uint8_t, 768>;

struct SmackerFrameSpec {
    // width × height palette indexes, row-major.
    std::vector<std::uint8_t> pixels;
    // The palette from this frame on, written as a palette chunk. Colours are
    // stored as 6-bit values: use `smacker_palette` for what the decoder shows.
    std::optional<SmackerPalette> palette{};
    // Raw audio chunk payloads by track 0..6.
    std::array<std::optional<std::vector<std::uint8_t>>, 7> audio{};
    bool key_frame = false;
};

// One frame broken on purpose.
struct SmackerFrameDamage {
    // The palette chunk's first byte (its length in 4-byte units).
    std::optional<std::uint8_t> palette_count{};
    // Replaces the palette chunk's bytes after the length byte (then padded).
    std::optional<std::vector<std::uint8_t>> palette_data{};
    // The first audio chunk's size word.
    std::optional<std::uint32_t> audio_size{};
    // The picture data cut to this many bytes (then zero-padded to a whole
    // frame length of a multiple of 4).
    std::optional<std::size_t> video_bytes{};
    // The frame table's size word.
    std::optional<std::uint32_t> size_word{};
};

struct SmackerOptions {
    char version = '2';
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t frame_rate = 100;
    // Bit 0: the last frame is the extra frame (the count field says one less);
    // bit 1 interlaced, bit 2 doubled.
    std::uint32_t flags = 0;
    std::array<std::uint32_t, 7> audio_tracks{};
    // Write values found in the cache as escape leaves.
    bool use_cache = true;
    // Version 4: use the double and half modes where the pixels allow.
    bool full_modes = true;
    // Damage knobs.
    std::optional<std::array<std::uint32_t, 4>> tree_sizes{};
    std::optional<std::uint32_t> frame_count{};
    std::map<std::size_t, SmackerFrameDamage> damage{};
    std::optional<std::size_t> truncate_to{};
};

struct SmackerFileLayout {
    std::size_t trees_offset = 0;
    std::size_t trees_size = 0;
    struct Frame {
        std::size_t offset = 0;  // the palette chunk or what comes first
        std::size_t size = 0;
        std::size_t video_offset = 0;
        std::size_t video_size = 0;
    };
    std::vector<Frame> frames;
};

struct SmackerFile {
    std::vector<std::uint8_t> bytes;
    SmackerFileLayout layout;
};

SmackerFile write_smacker(const SmackerOptions& options, const std::vector<SmackerFrameSpec>& frames);

// The 6-bit value nearest to an 8-bit colour component, and the palette as the
// decoder shows it after the encoder stored it.
std::uint8_t smacker_six_bit(std::uint8_t value);
SmackerPalette smacker_palette(const SmackerPalette& palette);

// A little-endian bit string, for hand-assembled tree blocks and picture data.
class SmackerBits {
public:
    SmackerBits& bit(unsigned b);
    // n bits of the value, lowest first; bits from 32 on are zeros.
    SmackerBits& bits(std::uint32_t value, unsigned n);
    // Pads to whole bytes (and then to a multiple of `align` bytes) with zeros.
    std::vector<std::uint8_t> bytes(std::size_t align = 1) const;
    std::size_t size() const { return count_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t count_ = 0;
};

}  // namespace vale_test
