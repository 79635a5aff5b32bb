/*
 * Streams a DWD file from disk in blocks instead of loading it whole. open checks the header
 * against the real file size and leaves the file positioned at the first sample; fill then reads
 * on from there, with read_ counting the data bytes consumed so far. Each block passes through
 * raw_ and decoded_, which are reused between calls, and comes out as mono 16-bit samples.
 */
#include "vale_game/sound/dwd_stream.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "vale_game/sound/decode.hpp"

namespace vale_game::sound {

namespace {

constexpr std::size_t HEADER_SIZE = 50;
// The length is given because the text holds a NUL, at which a plain C string would end.
constexpr std::string_view SIGNATURE{"DiamondWare Digitized\n\0\x1a", 24};

vale_base::Error invalid(std::string message) { return vale_base::Error(fmt::format("DWD: {}", message)); }

vale_base::Error os_error() { return vale_base::Error(std::error_code(errno, std::generic_category()).message()); }

std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32_at(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Reads exactly `n` bytes; a short read is an error of its own.
std::expected<void, vale_base::Error> read_exact(std::FILE* f, std::uint8_t* out, std::size_t n) {
    if (n == 0) return {};
    if (std::fread(out, 1, n, f) == n) return {};
    // A short count from fread means either a device error or the end of the file; ferror tells
    // them apart.
    if (std::ferror(f)) return std::unexpected(os_error());
    return std::unexpected(vale_base::Error("failed to fill whole buffer"));
}

}  // namespace

DwdStream::~DwdStream() {
    // This runs before the members are destroyed, so file_buffer_ still exists while fclose uses
    // it.
    if (file_) std::fclose(file_);
}

std::expected<std::unique_ptr<DwdStream>, vale_base::Error> DwdStream::open(const std::filesystem::path& path) {
    // The object owns the file from here on, so each early error return below also closes it.
    std::unique_ptr<DwdStream> s(new DwdStream());
    s->file_ = std::fopen(path.c_str(), "rb");
    if (!s->file_) return std::unexpected(os_error());
    s->file_buffer_.resize(MUSIC_READ_BUFFER);
    // setvbuf has to come before the first read or seek on the file.
    std::setvbuf(s->file_, s->file_buffer_.data(), _IOFBF, s->file_buffer_.size());

    std::uint8_t h[HEADER_SIZE];
    if (auto r = read_exact(s->file_, h, HEADER_SIZE); !r) return std::unexpected(r.error());
    if (std::memcmp(h, SIGNATURE.data(), SIGNATURE.size()) != 0) return std::unexpected(invalid("missing signature"));
    if (h[31] != 0) return std::unexpected(invalid(fmt::format("compression {} is not supported", h[31])));
    const std::uint16_t rate = u16_at(h + 32);
    const std::uint8_t channels = h[34];
    const std::uint8_t bits = h[35];
    if (rate == 0 || channels == 0 || (bits != 8 && bits != 16))
        return std::unexpected(invalid(fmt::format("{} Hz, {} channels of {}-bit samples", rate, channels, bits)));
    // The 32-bit fields are widened so that the product and the sum checked below cannot wrap
    // around.
    const std::uint64_t length = u32_at(h + 38);
    const std::uint64_t frames = u32_at(h + 42);
    const std::uint64_t offset = u32_at(h + 46);
    const std::uint64_t frame_bytes = std::uint64_t{bits} / 8 * channels;
    // For example, 1000 frames of 16-bit stereo must come with exactly 4000 data bytes. fill
    // relies on this to end on a whole frame.
    if (frames * frame_bytes != length)
        return std::unexpected(
            invalid(fmt::format("{} data bytes for {} frames of {}", length, frames, frame_bytes)));
    if (::fseeko(s->file_, 0, SEEK_END) != 0) return std::unexpected(os_error());
    const off_t size = ::ftello(s->file_);
    if (size < 0) return std::unexpected(os_error());
    if (offset < HEADER_SIZE || offset + length > static_cast<std::uint64_t>(size))
        return std::unexpected(invalid(fmt::format("data at {} (+{}) lies outside the file", offset, length)));
    if (::fseeko(s->file_, static_cast<off_t>(offset), SEEK_SET) != 0) return std::unexpected(os_error());

    s->data_offset_ = offset;
    s->data_length_ = length;
    s->rate_ = rate;
    s->channels_ = channels;
    s->bits_ = bits;
    return s;
}

std::expected<std::size_t, vale_base::Error> DwdStream::fill(std::span<std::int16_t> buffer) {
    // The rewind waits for the call after the last block, so a looping stream can return a short
    // block just before it starts over.
    if (read_ >= data_length_) {
        if (data_length_ == 0 || !looping_) return 0;
        // fseeko drops the buffered bytes.
        if (::fseeko(file_, static_cast<off_t>(data_offset_), SEEK_SET) != 0) return std::unexpected(os_error());
        read_ = 0;
    }
    const std::uint64_t frame_bytes = std::uint64_t{bits_} / 8 * channels_;
    // The byte count is capped instead of overflowing; the next line cuts it to what is left
    // anyway.
    const std::uint64_t wanted =
        buffer.size() > std::numeric_limits<std::uint64_t>::max() / frame_bytes ? std::numeric_limits<std::uint64_t>::max()
                                                                                : buffer.size() * frame_bytes;
    // With 200 bytes of 16-bit mono left and room for 512 samples, 1024 bytes are wanted, 200 are
    // read and 100 samples are returned.
    const auto n = static_cast<std::size_t>(std::min(wanted, data_length_ - read_));
    raw_.resize(n);
    if (auto r = read_exact(file_, raw_.data(), n); !r) return std::unexpected(r.error());
    // Counted only after a full read, so a failed one leaves read_ as it was.
    read_ += n;
    decoded_.clear();
    if (auto r = append_mono_i16(raw_, channels_, bits_, decoded_); !r)
        return std::unexpected(invalid(r.error().message()));
    const std::size_t count = std::min(decoded_.size(), buffer.size());
    std::copy_n(decoded_.begin(), count, buffer.begin());
    return count;
}

}  // namespace vale_game::sound
