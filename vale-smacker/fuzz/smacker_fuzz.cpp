// Smacker videos from any bytes: opening either refuses with one of the
// decoder's messages or gives a picture within the size bound; every frame is
// then taken in order, each either a whole picture with a whole palette or a
// frame error naming its own index, until the video ends.
#include <string>
#include <vector>

#include "vale_smacker/smacker.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/smacker_writer.hpp"

namespace {

inline void require(bool ok) {
    if (!ok) __builtin_trap();
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A small clip with every block kind, a palette change and an audio chunk.
std::vector<vale_test::SmackerFrameSpec> clip(std::uint32_t w, std::uint32_t h) {
    std::vector<vale_test::SmackerFrameSpec> frames;
    for (std::uint32_t t = 0; t < 3; ++t) {
        std::vector<std::uint8_t> p(std::size_t{w} * h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                p[std::size_t{y} * w + x] = static_cast<std::uint8_t>(
                    y < h / 3 ? 5 : (y < 2 * h / 3 ? ((x + t) / 2) % 2 : (x / 2) * 3 + (y / 2) * 5 + t));
        frames.push_back({.pixels = std::move(p), .key_frame = t == 0});
    }
    vale_test::SmackerPalette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
    frames[0].palette = palette;
    palette[30] = 1;
    frames[2].palette = palette;
    frames[1].audio[0] = std::vector<std::uint8_t>{1, 2, 3, 4};
    return frames;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    seeds.push_back(write_smacker({.version = '2', .width = 16, .height = 12}, clip(16, 12)).bytes);
    seeds.push_back(write_smacker({.version = '4', .width = 13, .height = 9, .flags = 7}, clip(13, 9)).bytes);
    seeds.push_back(write_smacker({.version = '4', .width = 8, .height = 8, .use_cache = false}, clip(8, 8)).bytes);
    // Damaged: a cut picture, an empty picture, a bad audio chunk, a short file.
    SmackerOptions damaged{.version = '4', .width = 16, .height = 16};
    damaged.damage[1] = {.video_bytes = 4};
    damaged.damage[2] = {.audio_size = 3};
    seeds.push_back(write_smacker(damaged, clip(16, 16)).bytes);
    damaged.damage = {{0, {.video_bytes = 0}}};
    damaged.truncate_to = 400;
    seeds.push_back(write_smacker(damaged, clip(16, 16)).bytes);
    // The sample game's advisor clips, the smallest of its videos.
    for (const auto& [path, bytes] : build_sample_game().files)
        if (path.find("MAL") != std::string::npos || path.find("HEDAPS") != std::string::npos) seeds.push_back(bytes);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto video = vale_smacker::SmackerVideo::open(std::vector<std::uint8_t>(data, data + size));
    if (!video) {
        const std::string m = video.error().message();
        require(m == "not a Smacker file" || starts_with(m, "Smacker header: ") ||
                starts_with(m, "Smacker Huffman trees: "));
        return 0;
    }
    const std::uint64_t area = std::uint64_t{video->width()} * video->height();
    require(area >= 1 && area <= vale_smacker::MAX_PIXELS);
    require(video->frames() <= size / 5);
    // A few header bytes can claim the largest picture: decoding many frames
    // of it would slow the fuzzer without reaching new code.
    std::uint64_t budget = std::uint64_t{1} << 24;
    bool ended = false;
    for (std::uint32_t index = 0;; ++index) {
        auto frame = video->next_frame();
        if (frame && !*frame) {
            ended = true;
            break;
        }
        require(index < video->frames());
        if (!frame) {
            const auto* e = frame.error().get<vale_smacker::SmackerError::Frame>();
            require(e != nullptr && e->index == index && !e->text.empty());
        } else {
            const vale_smacker::SmackerFrame& f = **frame;
            require(f.index == index && f.width == video->width() && f.height == video->height());
            require(f.pixels.size() == area && f.palette.size() == vale_smacker::PALETTE_BYTES);
            require(!(index == 0 && !f.key_frame));
            std::size_t audio = 0;
            for (const auto& a : f.audio) audio += a.size();
            require(audio <= size);
        }
        if (budget < area) break;
        budget -= area;
    }
    if (ended) {
        // The end stays the end.
        auto after = video->next_frame();
        require(after && !*after);
    }
    return 0;
}
