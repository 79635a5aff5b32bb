// The sample game's videos open and decode to their last frame, and the
// advisor's clips keep their background on the game's transparent index.

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "fixtures.hpp"
#include "vale_formats/archive.hpp"
#include "vale_formats/palette.hpp"
#include "vale_test/sample_game.hpp"

namespace {

using namespace smacker_test;

// Built on the first call and kept in a function-local static, so the tests in this program share
// one sample game and pay for building it once.
const vale_test::SampleGame& game() {
    static const vale_test::SampleGame g = vale_test::build_sample_game();
    return g;
}

const std::array<const char*, 11> CLIP_NAMES = {"WAVESI01.SMK", "WAVBOT1.SMK", "MALHEAD.SMK", "HEDAPS01.SMK",
                                                "BHEAVE01.SMK", "JUMPDIS1.SMK", "JIN.SMK",     "JOUT.SMK",
                                                "MALBOD.SMK",   "PICTEE.SMK",   "CATFLY01.SMK"};

// A missing name records a test failure and yields empty Bytes, so the iterator is never
// dereferenced at end() and the caller carries on with no data.
Bytes video_file(const std::string& name) {
    auto it = game().files.find(std::string(vale_test::sample::VIDEO_DIR) + "/" + name);
    if (it == game().files.end()) ADD_FAILURE() << name << " missing";
    return it == game().files.end() ? Bytes{} : it->second;
}

// Decodes every frame; each must succeed.
std::vector<Bytes> decode_all(SmackerVideo& video) {
    std::vector<Bytes> frames;
    while (true) {
        auto f = video.next_frame();
        if (!f) {
            ADD_FAILURE() << f.error().message();
            continue;
        }
        // The result has two layers: the outer one tells an error from success, and an empty inner
        // one marks the end of the video.
        if (!*f) break;
        frames.push_back(copy((*f)->pixels));
    }
    return frames;
}

TEST(SampleVideos, StartUpVideosFillTheScreenWithDoubledRows) {
    for (const char* name : {"INTRO.SMK", "BOSS.SMK"}) {
        SCOPED_TRACE(name);
        SmackerVideo video = open_ok(video_file(name));
        EXPECT_EQ(video.width(), 640u);
        EXPECT_EQ(video.height(), 240u);
        EXPECT_NE(video.flags() & vale_smacker::FLAG_DOUBLED, 0u);
        EXPECT_GT(video.frame_rate(), 0);
        const auto frames = decode_all(video);
        // This has to be an ASSERT, since front() and back() below are undefined on an empty
        // vector.
        ASSERT_GE(frames.size(), 8u);
        // Something moves.
        EXPECT_NE(frames.front(), frames.back());
    }
}

TEST(SampleVideos, AdvisorClipsStandOnTheTransparentMagenta) {
    auto archive = vale_formats::Archive::parse(game().archives[0]);
    ASSERT_TRUE(archive);
    auto entry = archive->entry(vale_formats::ResourceType::Palette, 0, 0);
    ASSERT_TRUE(entry);
    auto game_palette = vale_formats::Palette::parse(*entry);
    ASSERT_TRUE(game_palette);
    // The index of the nearest game colour, the lowest on ties.
    auto nearest = [&](const std::uint8_t* rgb) {
        int best = 0;
        // Squared distances are never negative, so -1 can stand for "no candidate yet".
        long best_d = -1;
        for (int i = 0; i < 256; ++i) {
            long d = 0;
            for (int c = 0; c < 3; ++c) {
                // Widening to long keeps the difference signed: 10 against 13 gives -3, which adds
                // 9 to d.
                const long e = long{rgb[c]} - game_palette->rgb[static_cast<std::size_t>(3 * i + c)];
                d += e * e;
            }
            // The strict comparison is what keeps the lowest index: if entries 5 and 9 are equally
            // near, 9 does not replace 5.
            if (best_d < 0 || d < best_d) best = i, best_d = d;
        }
        return best;
    };
    for (const char* name : CLIP_NAMES) {
        SCOPED_TRACE(name);
        SmackerVideo video = open_ok(video_file(name));
        std::size_t frames = 0;
        std::size_t background = 0, figure = 0;
        while (true) {
            auto f = video.next_frame();
            // A decoding error ends the whole test here, so the clips after this one in CLIP_NAMES
            // are not checked.
            ASSERT_TRUE(f) << f.error().message();
            if (!*f) break;
            ++frames;
            std::array<int, 256> map{};
            // The map is rebuilt for each frame from that frame's own palette, so a palette change
            // within a clip is followed.
            for (int i = 0; i < 256; ++i) map[static_cast<std::size_t>(i)] = nearest((*f)->palette.data() + 3 * i);
            for (auto p : (*f)->pixels) {
                // A pixel is an index into RGB triples, so p = 2 reads bytes 6, 7 and 8.
                const bool magenta = (*f)->palette[3 * p] == 255 && (*f)->palette[3 * p + 1] == 0 &&
                                     (*f)->palette[3 * p + 2] == 255;
                // This checks both ways: magenta must land on 253, and no other colour a pixel
                // uses may land there. Palette entries that no pixel uses are not tested.
                EXPECT_EQ(map[p] == 253, magenta);
                (magenta ? background : figure) += 1;
            }
        }
        EXPECT_GE(frames, 6u);
        // Without both counts, a clip that was all figure or all background could pass the check
        // above while exercising only one side of it.
        EXPECT_GT(background, 0u);
        EXPECT_GT(figure, 0u);
    }
}

}  // namespace
