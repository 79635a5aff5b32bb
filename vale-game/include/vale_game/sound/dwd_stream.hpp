#pragma once
// The background music streamed from a digitized sound file on disk and
// looped without end, its end joined to its start with no gap. The header is
// checked here, with its own messages, before the first sample is read; its
// sizes are worked out in 64 bits, since frames × bytes per frame and offset
// + length can pass 32 bits in a damaged file.

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "vale_audio/mixer.hpp"
#include "vale_base/error.hpp"

namespace vale_game::sound {

inline constexpr std::size_t MUSIC_READ_BUFFER = 8192;

class DwdStream : public vale_audio::StreamSource {
public:
    // Opens the file and checks its header. Problems in the file come back as
    // "DWD: " and the problem; the file system's errors as they are.
    static std::expected<std::unique_ptr<DwdStream>, vale_base::Error> open(const std::filesystem::path& path);

    ~DwdStream() override;
    DwdStream(const DwdStream&) = delete;
    DwdStream& operator=(const DwdStream&) = delete;

    std::uint32_t rate() const override { return rate_; }
    std::expected<std::size_t, vale_base::Error> fill(std::span<std::int16_t> buffer) override;

    std::uint64_t data_offset() const { return data_offset_; }
    std::uint64_t data_length() const { return data_length_; }
    std::uint8_t channels() const { return channels_; }
    std::uint8_t bits() const { return bits_; }

private:
    DwdStream() = default;

    std::vector<std::uint8_t> raw_;
    std::vector<std::int16_t> decoded_;
    std::FILE* file_ = nullptr;
    std::vector<char> file_buffer_;
    std::uint64_t data_offset_ = 0;
    std::uint64_t data_length_ = 0;
    // Bytes of the data read since the last rewind.
    std::uint64_t read_ = 0;
    std::uint32_t rate_ = 0;
    bool looping_ = true;
    std::uint8_t channels_ = 0;
    std::uint8_t bits_ = 0;
};

}  // namespace vale_game::sound
