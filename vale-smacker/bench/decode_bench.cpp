// Decoding a 640 × 480 clip frame by frame: a frame must take a small part of
// its 66 ms. One iteration decodes the whole clip; items are frames.
//
// Opening the sample game's videos alone: the advisor's clips are short, so
// reading the header and the trees is much of their cost and must stay near
// 20 µs for the 72 × 88 head. One iteration copies the file's bytes in and
// opens it.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "vale_base/fs.hpp"
#include "vale_smacker/smacker.hpp"
#include "vale_test/bench_smoke.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/smacker_writer.hpp"

namespace {

// A smoke run decodes two frames of a quarter of the picture: drawing and
// encoding the whole clip takes the sanitized build seconds.
const bool SMOKE = vale_test::bench_smoke();
const std::uint32_t W = SMOKE ? 320 : 640, H = SMOKE ? 240 : 480, FRAMES = SMOKE ? 2 : 12;

// A scene of still sky (void after the first frame), a moving two-colour
// pattern (mono), a drifting gradient (full blocks) and a flat ground (solid).
std::vector<std::uint8_t> scene(std::uint32_t t) {
    std::vector<std::uint8_t> p(std::size_t{W} * H);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            std::uint32_t c;
            if (y < H / 4)
                c = 1 + y / 8;
            else if (y < H / 2)
                c = ((x + 3 * t) / 5 + y / 7) % 2 ? 40 : 41;
            else if (y < H * 5 / 6)
                c = 64 + (x + y + 4 * t) / 3 % 96;
            else
                c = 200;
            p[std::size_t{y} * W + x] = static_cast<std::uint8_t>(c);
        }
    return p;
}

// Every block a full block of 128 colours at random: the FULL tree holds
// nearly every pair of them.
std::vector<std::uint8_t> noise(std::uint32_t t) {
    std::vector<std::uint8_t> p(std::size_t{W} * H);
    std::uint32_t s = 12345 + t;
    for (auto& v : p) {
        s = s * 1103515245 + 12345;
        v = static_cast<std::uint8_t>((s >> 16) & 0x7F);
    }
    return p;
}

std::vector<std::uint8_t> clip(char version, std::vector<std::uint8_t> (*picture)(std::uint32_t)) {
    std::vector<vale_test::SmackerFrameSpec> frames;
    vale_test::SmackerPalette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
    for (std::uint32_t t = 0; t < FRAMES; ++t) frames.push_back({.pixels = picture(t), .key_frame = t == 0});
    frames[0].palette = palette;
    return vale_test::write_smacker({.version = version, .width = W, .height = H, .frame_rate = 66}, frames).bytes;
}

// Opens the clip and decodes its first `frames` frames, once an iteration.
void decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes, std::uint32_t frames) {
    for (auto _ : state) {
        auto video = vale_smacker::SmackerVideo::open(bytes);
        if (!video) {
            state.SkipWithError(video.error().message().c_str());
            return;
        }
        for (std::uint32_t i = 0; i < frames; ++i) {
            auto frame = video->next_frame();
            if (!frame || !*frame) {
                state.SkipWithError("frame failed");
                return;
            }
            benchmark::DoNotOptimize((*frame)->pixels.data());
        }
        benchmark::DoNotOptimize(video);
    }
    if (frames > 0) state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * frames);
}

void BM_DecodeScene(benchmark::State& state) {
    static const auto bytes = clip('4', scene);
    decode(state, bytes, FRAMES);
}
BENCHMARK(BM_DecodeScene)->Unit(benchmark::kMillisecond);

void BM_DecodeNoiseWorstCase(benchmark::State& state) {
    static const auto bytes = clip('2', noise);
    decode(state, bytes, FRAMES);
}
BENCHMARK(BM_DecodeNoiseWorstCase)->Unit(benchmark::kMillisecond);

// One case per video of the sample game, named with its file and size. The
// sample is read once `main` runs: drawing it (where the test build has not
// written it already) reads tables that other files set up while statics are
// initialised, in an order between files that is not fixed.
void register_sample_videos() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(vale_test::bench_sample_game().dir / vale_test::sample::VIDEO_DIR))
        paths.push_back(entry.path());
    std::ranges::sort(paths);
    for (const auto& path : paths) {
        auto bytes = vale_base::fs::read_file(path);
        if (!bytes) std::abort();
        auto header = vale_smacker::parse_header(*bytes);
        if (!header) continue;
        const std::string name =
            fmt::format("BM_Open/{}/{}x{}", path.filename().string(), header->width, header->height);
        benchmark::RegisterBenchmark(name.c_str(), decode, std::move(*bytes), 0)->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_sample_videos();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
