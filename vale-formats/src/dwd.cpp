/*
 * Parses a digitised sound held in memory: a fixed signature, a packed header and a block of
 * samples. The signature is compared first, then one reader walks the header field by field. The
 * stated data length must agree with the frame count and sample format, and its range must lie
 * inside the file; the result is filled in only after those checks.
 */
#include "vale_formats/dwd.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

namespace vale_formats {

namespace {

constexpr const char* WHAT = "DWD";
// The length is given explicitly because the text contains a zero byte, where a view built from
// the pointer alone would stop.
constexpr std::string_view SIGNATURE{"DiamondWare Digitized\n\0\x1A", 24};

FormatError invalid(std::string reason) { return FormatError::invalid(WHAT, std::move(reason)); }

}  // namespace

Result<DwdSound> DwdSound::parse(std::span<const std::uint8_t> bytes) {
    // The comparison below takes 24 bytes from the input without checking for its end, so the
    // length has to be tested first.
    if (bytes.size() < SIGNATURE.size())
        return std::unexpected(FormatError::truncated(WHAT, 0, SIGNATURE.size() - bytes.size()));
    if (!std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
        return std::unexpected(invalid("missing signature"));

    // Reading starts at offset 24, and each field's position depends on the reads before it:
    // compression falls at 31, the rate at 32 and word36 at 36.
    ByteReader r(bytes, WHAT, SIGNATURE.size());
    DwdSound sound;
    auto b24 = r.u8();
    if (!b24) return std::unexpected(b24.error());
    auto b25 = r.u8();
    if (!b25) return std::unexpected(b25.error());
    // These five bytes are unused, but skipping either read would shift all later fields.
    if (auto v = r.u32(); !v) return std::unexpected(v.error());
    if (auto v = r.u8(); !v) return std::unexpected(v.error());
    auto compression = r.u8();
    if (!compression) return std::unexpected(compression.error());
    if (*compression != 0) return std::unexpected(invalid(fmt::format("compression {} is not supported", *compression)));
    auto rate = r.u16();
    if (!rate) return std::unexpected(rate.error());
    auto channels = r.u8();
    if (!channels) return std::unexpected(channels.error());
    auto bits = r.u8();
    if (!bits) return std::unexpected(bits.error());
    if (*channels == 0 || (*bits != 8 && *bits != 16))
        return std::unexpected(invalid(fmt::format("{} channels of {}-bit samples", *channels, *bits)));
    auto word36 = r.u16();
    if (!word36) return std::unexpected(word36.error());
    auto length = r.u32();
    if (!length) return std::unexpected(length.error());
    auto frames = r.u32();
    if (!frames) return std::unexpected(frames.error());
    auto offset = r.u32();
    if (!offset) return std::unexpected(offset.error());

    // For 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes, so 1000 frames must state a length of
    // 4000. The 64-bit product cannot wrap into a false match.
    const std::uint64_t frame_bytes = std::uint64_t{*bits} / 8 * *channels;
    if (std::uint64_t{*length} != std::uint64_t{*frames} * frame_bytes)
        return std::unexpected(
            invalid(fmt::format("{} data bytes for {} frames of {}", *length, *frames, frame_bytes)));
    // The samples may start later than the end of the header, but not inside it.
    if (*offset < DWD_HEADER_SIZE || !vale_base::range_fits(bytes.size(), *offset, *length))
        return std::unexpected(invalid(fmt::format("data at {} (+{}) lies outside the file", *offset, *length)));

    sound.samples = bytes.subspan(*offset, *length);
    sound.frames = *frames;
    sound.byte_at_24 = *b24;
    sound.byte_at_25 = *b25;
    sound.rate = *rate;
    sound.word_at_36 = *word36;
    sound.channels = *channels;
    sound.bits = *bits;
    return sound;
}

}  // namespace vale_formats
