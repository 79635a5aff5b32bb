// The Smacker container: header checks, the frame table and the frame loop.

#include "vale_smacker/smacker.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "vale_base/bytes.hpp"

namespace vale_smacker {

namespace {

using vale_base::load_le;

// A byte of the file, 0 past its end.
inline std::uint8_t byte_at(std::span<const std::uint8_t> file, std::uint64_t at) {
    // The bound is checked on the 64-bit offset before the cast, so an offset too large for
    // std::size_t cannot be cut down to a valid index.
    return at < file.size() ? file[static_cast<std::size_t>(at)] : 0;
}

// A little-endian u32 of the file, bytes past its end as 0.
std::uint32_t u32_at(std::span<const std::uint8_t> file, std::uint64_t at) {
    std::uint32_t v = 0;
    // Each byte is widened before the shift, as a promoted signed int could not hold a high byte
    // shifted by 24.
    for (unsigned i = 0; i < 4; ++i) v |= std::uint32_t{byte_at(file, at + i)} << (8 * i);
    return v;
}

SmackerError header_error(std::string text) { return SmackerError::Header{std::move(text)}; }

}  // namespace

std::string SmackerError::message() const {
    // One overload per kind of error: a kind added to the variant without an overload here does
    // not compile.
    struct Visitor {
        std::string operator()(const NotSmacker&) const { return "not a Smacker file"; }
        std::string operator()(const Header& e) const { return fmt::format("Smacker header: {}", e.text); }
        std::string operator()(const Trees& e) const { return fmt::format("Smacker Huffman trees: {}", e.text); }
        std::string operator()(const Frame& e) const { return fmt::format("Smacker frame {}: {}", e.index, e.text); }
    };
    return std::visit(Visitor{}, value_);
}

std::expected<SmackerHeader, SmackerError> parse_header(std::span<const std::uint8_t> bytes) {
    const std::size_t length = bytes.size();
    // The length test comes first and short-circuits, so a file under 4 bytes never has its
    // signature indexed.
    if (length < 4 || bytes[0] != 'S' || bytes[1] != 'M' || bytes[2] != 'K' || (bytes[3] != '2' && bytes[3] != '4'))
        return std::unexpected(SmackerError::NotSmacker{});
    if (length < HEADER_SIZE)
        return std::unexpected(header_error(fmt::format("{} bytes, shorter than the header", length)));
    const std::uint8_t* p = bytes.data();
    SmackerHeader h;
    h.smk4 = bytes[3] == '4';
    h.width = load_le<std::uint32_t>(p + 4);
    h.height = load_le<std::uint32_t>(p + 8);
    const std::uint32_t count = load_le<std::uint32_t>(p + 12);
    h.frame_rate = load_le<std::int32_t>(p + 16);
    h.flags = load_le<std::uint32_t>(p + 20);
    h.trees_size = load_le<std::uint32_t>(p + 52);
    for (std::size_t k = 0; k < 4; ++k) h.tree_sizes[k] = load_le<std::uint32_t>(p + 56 + 4 * k);

    if (h.frame_rate < MIN_FRAME_RATE || h.frame_rate > MAX_FRAME_RATE)
        return std::unexpected(header_error(fmt::format("frame rate field {}", h.frame_rate)));
    // The sum is made in 64 bits: a count of 0xFFFFFFFF plus an extra frame is capped, where 32
    // bits would wrap to 0 and pass the limit below. The masked flag is added as a number, so its
    // bit value is the number of frames added.
    const std::uint64_t frames =
        std::min<std::uint64_t>(std::uint64_t{count} + (h.flags & FLAG_EXTRA_FRAME), 0xFFFFFFFFu);
    if (frames > MAX_FRAMES) return std::unexpected(header_error(fmt::format("{} frames", frames)));
    h.frames = static_cast<std::uint32_t>(frames);
    // The product needs 64 bits: 65536 x 65536 is 0 in 32 bits and would pass as a small picture.
    if (h.width == 0 || h.height == 0 || std::uint64_t{h.width} * h.height > MAX_PIXELS)
        return std::unexpected(header_error(fmt::format("picture size {} x {}", h.width, h.height)));
    if (h.trees_size > MAX_TREES_SIZE) return std::unexpected(header_error(fmt::format("tree size {}", h.trees_size)));
    // A frame takes 5 bytes of table, a 4-byte size word and a type byte. The trees follow the
    // table and the frame data follows the trees.
    const std::uint64_t end = HEADER_SIZE + 5 * frames + h.trees_size;
    if (end > length)
        return std::unexpected(header_error(
            fmt::format("frame table and trees end at {}, past the end of the file ({} bytes)", end, length)));

    // The table fits in the file (checked just above), so it is no larger than
    // the bytes already held.
    h.frame_table.resize(h.frames);
    // The table is two arrays, not records: all size words, then all type bytes. With 3 frames,
    // the type of frame 1 is at HEADER_SIZE + 12 + 1.
    for (std::uint32_t i = 0; i < h.frames; ++i) {
        h.frame_table[i].size_word = load_le<std::uint32_t>(p + HEADER_SIZE + 4 * std::size_t{i});
        h.frame_table[i].type = p[HEADER_SIZE + 4 * std::size_t{h.frames} + i];
    }
    for (std::size_t k = 0; k < AUDIO_TRACKS; ++k) {
        // The low 24 bits and the top byte are separate fields: 0x20001F40 gives 8000 and flags
        // 0x20. A word with only flag bits set counts as an absent track.
        const std::uint32_t word = load_le<std::uint32_t>(p + 72 + 4 * k);
        h.audio[k] = {(word & 0xFFFFFFu) != 0, word & 0xFFFFFFu, static_cast<std::uint8_t>(word >> 24)};
    }
    h.trees_offset = HEADER_SIZE + 5 * frames;
    h.data_start = end;
    return h;
}

std::expected<SmackerVideo, SmackerError> SmackerVideo::open(std::vector<std::uint8_t> bytes) {
    auto header = parse_header(bytes);
    if (!header) return std::unexpected(header.error());
    // parse_header has checked that the trees end inside the file, so this range needs no test of
    // its own.
    const std::span<const std::uint8_t> block(bytes.data() + header->trees_offset, header->trees_size);
    auto trees = read_trees(block, header->tree_sizes);
    if (!trees) return std::unexpected(SmackerError::Trees{trees.error()});

    SmackerVideo video;
    video.bytes_ = std::move(bytes);
    video.header_ = std::move(*header);
    video.trees_ = std::move(*trees);
    const SmackerHeader& h = video.header_;
    video.picture_.pixels.assign(std::size_t{h.width} * h.height, 0);
    video.picture_.width = h.width;
    // Only whole 4 x 4 blocks count: a 10 x 10 picture has 2 per row and 4 in all. The rows and
    // columns left over belong to no block and keep the 0 assigned above.
    video.picture_.blocks_per_row = h.width / 4;
    video.picture_.blocks = (h.width / 4) * (h.height / 4);
    video.data_start_ = h.data_start;
    video.position_ = h.data_start;
    return video;
}

// Moves the position to the declared end of the failed frame, so the next call starts at the
// following frame. `length` is the frame's size, not the file's.
SmackerError SmackerVideo::fail(std::uint32_t index, std::uint64_t start, std::uint64_t length, std::string text) {
    // A 64-bit position cannot overflow from a 32-bit length added to an
    // offset inside a file held in memory.
    position_ = start + length;
    return SmackerError::Frame{index, std::move(text)};
}

std::expected<std::optional<SmackerFrame>, SmackerError> SmackerVideo::next_frame() {
    // `failed_` ends the video early, even with frames left in the table.
    if (next_frame_ >= header_.frames || failed_) return std::nullopt;
    const FrameEntry entry = header_.frame_table[next_frame_];
    // The index advances before anything can fail, so a damaged frame is reported once and not
    // tried again.
    const std::uint32_t index = next_frame_++;
    audio_ = {};
    const std::span<const std::uint8_t> file(bytes_);
    const std::uint64_t length = file.size();
    // The low two bits are not part of the size: a word of 13 means 12 bytes, with bit 0 marking a
    // key frame.
    const std::uint64_t size = entry.size_word & ~3u;
    const std::uint64_t start = position_;

    // From here on cursor + left stays equal to start + size; each chunk taken must move both by
    // the same amount.
    std::uint64_t cursor = start;
    std::uint64_t left = size;
    if (entry.type & 1u) {
        std::uint64_t chunk = 0;
        if (start < length) {
            // The first byte gives the chunk's size in units of 4 bytes and counts itself: 2 means
            // 8 bytes, 7 of them palette data.
            chunk = 4 * std::uint64_t{file[static_cast<std::size_t>(start)]};
            if (chunk > size) return std::unexpected(fail(index, start, size, "palette chunk larger than the frame"));
        }
        // The entries change in place as the chunk is read, so even a chunk
        // that fails half-way has changed the palette: the change is reported
        // with the next good frame.
        palette_changed_ = true;
        if (auto r = decode_palette(palette_, file, start + 1); !r)
            return std::unexpected(fail(index, start, size, r.error()));
        // The next chunk is found from the declared size, not from where decode_palette stopped
        // reading.
        cursor = start + chunk;
        left = size - chunk;
    }
    for (std::size_t k = 0; k < AUDIO_TRACKS; ++k) {
        // Bit 0 of the type is the palette, so track k has bit k + 1: type 2 is audio for track 0
        // alone.
        if ((entry.type & (2u << k)) == 0) continue;
        const std::uint32_t chunk = u32_at(file, cursor);
        const AudioTrackInfo& track = header_.audio[k];
        // For example, flags 0xA0 keep 0xA0 under the mask and need 8 bytes, while 0x20 needs only
        // the 4 of the size field.
        const std::int32_t minimum = track.present && (track.flags & 0xACu) != 0x20u ? 8 : 4;
        // The signed comparison also refuses sizes from 0x80000000 up, which turn negative.
        if (static_cast<std::int32_t>(chunk) < minimum || chunk > left)
            return std::unexpected(fail(index, start, size, "invalid audio chunk size"));
        // The size counts its own 4 bytes, so the payload starts after them. Only offsets are kept
        // here, as the end of the frame is not yet checked against the file.
        audio_[k] = {cursor + 4, cursor + chunk};
        cursor += chunk;
        left -= chunk;
    }
    // The limit applies to the video data left after the other chunks. This error lets the video
    // go on, unlike the one below.
    if (left > MAX_FRAME_DATA) return std::unexpected(fail(index, start, size, "frame too large"));
    if (cursor + left > length) {
        // Later frames would start even further on, so the video ends here.
        failed_ = true;
        return std::unexpected(fail(index, start, size, "frame data runs past the end of the file"));
    }
    // Set before decoding, so a frame whose blocks fail still leaves the position at the next
    // frame without calling fail.
    position_ = cursor + left;

    const std::span<const std::uint8_t> video = file.subspan(static_cast<std::size_t>(cursor), static_cast<std::size_t>(left));
    if (auto r = decode_video(picture_, header_.smk4, video, trees_); !r)
        return std::unexpected(SmackerError::Frame{index, r.error()});

    SmackerFrame frame;
    for (std::size_t k = 0; k < AUDIO_TRACKS; ++k) {
        const auto [from, to] = audio_[k];
        // A chunk of only its size field has from equal to to and leaves the track's span empty,
        // as for a track without a chunk.
        if (to > from && to <= length) frame.audio[k] = file.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }
    frame.pixels = picture_.pixels;
    // The palette is a view of the video's own array, which a later palette chunk changes in
    // place; copy it to keep it.
    frame.palette = palette_;
    frame.index = index;
    frame.width = header_.width;
    frame.height = header_.height;
    frame.palette_changed = palette_changed_;
    frame.key_frame = index == 0 || (entry.size_word & 1u) != 0;
    // Cleared only once a frame is handed out, so failed frames pass the change on.
    palette_changed_ = false;
    return frame;
}

std::expected<void, std::string> decode_palette(std::array<std::uint8_t, PALETTE_BYTES>& palette,
                                                std::span<const std::uint8_t> file, std::uint64_t at) {
    // Copies read from this snapshot, so entries already rewritten by the same chunk do not affect
    // them.
    const std::array<std::uint8_t, PALETTE_BYTES> before = palette;
    std::size_t i = 0;
    // Every command advances i by at least 1, and bytes past the end read as 0, which sets a
    // colour, so the loop ends even on a cut file.
    while (i < 256) {
        const std::uint8_t b = byte_at(file, at++);
        if (b & 0x80u) {
            // Skips 1 to 128 entries, leaving their colours: 0x84 skips 5. A skip beyond entry 255
            // just ends the loop.
            i += (b & 0x7Fu) + 1;
        } else if (b & 0x40u) {
            const std::size_t source = byte_at(file, at++);
            // The low six bits are the count less one: 0x45 with source 250 copies the six entries
            // 250-255, while source 251 would reach 256 and is refused.
            if ((b & 0x3Fu) + source > 255) return std::unexpected("palette copy runs past entry 255");
            // Only the source range is an error; a copy too long for the entries left to fill is
            // shortened.
            const std::size_t m = std::min<std::size_t>((b & 0x3Fu) + 1, 256 - i);
            std::copy_n(before.begin() + 3 * source, 3 * m, palette.begin() + 3 * i);
            i += m;
        } else {
            // Both top bits of b are clear here, so it needs no mask, unlike the two bytes after
            // it.
            palette[3 * i] = palette_colour(b);
            palette[3 * i + 1] = palette_colour(byte_at(file, at++) & 0x3Fu);
            palette[3 * i + 2] = palette_colour(byte_at(file, at++) & 0x3Fu);
            ++i;
        }
    }
    return {};
}

}  // namespace vale_smacker
