// Frame decoding: hand-assembled files read straight from the format's
// layout, files of the test encoder in every configuration, and each kind of
// damaged frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "fixtures.hpp"

namespace {

using namespace smacker_test;
using vale_test::SmackerBits;
using vale_test::SmackerFrameSpec;
using vale_test::SmackerOptions;
using vale_test::SmackerPalette;

void single_byte_tree(SmackerBits& b, std::uint8_t value) { b.bit(1).bit(0).bits(value, 8).bit(0); }
void escapes(SmackerBits& b) { b.bits(0x1111, 16).bits(0x2222, 16).bits(0x3333, 16); }
// A code tree of one leaf: a value spelled by two single-value byte trees.
void single_value_tree(SmackerBits& b, std::uint16_t value) {
    b.bit(1);
    single_byte_tree(b, static_cast<std::uint8_t>(value));
    single_byte_tree(b, static_cast<std::uint8_t>(value >> 8));
    escapes(b);
    b.bit(0).bit(0);
}
// A code tree of two leaves with low bytes `zero` and `one` and high bytes 0.
void two_leaf_tree(SmackerBits& b, std::uint8_t zero, std::uint8_t one) {
    b.bit(1);
    b.bit(1).bit(1).bit(0).bits(zero, 8).bit(0).bits(one, 8).bit(0);
    b.bit(0);
    escapes(b);
    b.bit(1).bit(0).bit(0).bit(0).bit(1).bit(0);
}

Bytes assemble(const HeaderFields& fields, const std::vector<std::uint32_t>& sizes, const Bytes& types,
               const Bytes& trees, const Bytes& data) {
    HeaderFields h = fields;
    h.frames = static_cast<std::uint32_t>(sizes.size());
    h.trees_size = static_cast<std::uint32_t>(trees.size());
    Bytes out = header_bytes(h);
    for (auto s : sizes) put_u32(out, s);
    out.insert(out.end(), types.begin(), types.end());
    out.insert(out.end(), trees.begin(), trees.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(SmackerFrames, HandAssembledMonoVoidPaletteAndAudio) {
    // 4 × 4: frame 0 sets palette entry 5 and draws one mono block (colours
    // 0x3A on the diagonal mask 0x8421, 0x05 elsewhere); frame 1 carries an
    // audio chunk and leaves the block void.
    SmackerBits trees;
    single_value_tree(trees, 0x8421);  // MMAP
    single_value_tree(trees, 0x3A05);  // MCLR
    trees.bit(0);                      // FULL absent
    two_leaf_tree(trees, 0x00, 0x02);  // TYPE: 0 → mono run 1, 1 → void run 1
    const Bytes frame0 = {2, 0x84, 0x3F, 0x00, 0x20, 0xFF, 0xF9, 0, /* video: bit 0 */ 0x00, 0, 0, 0};
    const Bytes frame1 = {8, 0, 0, 0, 'a', 'b', 'c', 'd', /* video: bit 1 */ 0x01, 0, 0, 0};
    Bytes data = frame0;
    data.insert(data.end(), frame1.begin(), frame1.end());
    HeaderFields h;
    h.tree_sizes = {4, 4, 0, 12};
    SmackerVideo video = open_ok(assemble(h, {13, 12}, {1, 2}, trees.bytes(), data));

    SmackerFrame f0 = frame_ok(video);
    Bytes expected(16, 0x05);
    for (int i = 0; i < 4; ++i) expected[5 * i] = 0x3A;
    EXPECT_EQ(copy(f0.pixels), expected);
    EXPECT_EQ(f0.palette[15], 255);
    EXPECT_EQ(f0.palette[16], 0);
    EXPECT_EQ(f0.palette[17], 130);
    EXPECT_EQ(std::count(f0.palette.begin(), f0.palette.end(), 0), 766);
    EXPECT_TRUE(f0.palette_changed);
    EXPECT_TRUE(f0.key_frame);
    EXPECT_EQ(f0.index, 0u);
    EXPECT_TRUE(std::all_of(f0.audio.begin(), f0.audio.end(), [](auto s) { return s.empty(); }));

    SmackerFrame f1 = frame_ok(video);
    EXPECT_EQ(copy(f1.pixels), expected);
    EXPECT_FALSE(f1.palette_changed);
    EXPECT_FALSE(f1.key_frame);
    EXPECT_EQ(f1.index, 1u);
    EXPECT_EQ(copy(f1.audio[0]), (Bytes{'a', 'b', 'c', 'd'}));
    EXPECT_TRUE(at_end(video));
    EXPECT_TRUE(at_end(video));
}

TEST(SmackerFrames, ExhaustedMaskTreeGivesTheFixedMask) {
    // 256 × 4: one mono run of 64 blocks (run code 59: 128, cut to 64). The
    // mask tree takes one bit per block; the 32 bits of data serve blocks 0-31
    // and the rest get mask 0xB1B7, and the frame still succeeds.
    SmackerBits trees;
    two_leaf_tree(trees, 0x01, 0x02);  // MMAP
    single_value_tree(trees, 0x0B0A);  // MCLR: one 0x0B, zero 0x0A
    trees.bit(0);                      // FULL
    single_value_tree(trees, 59 << 2);  // TYPE
    const Bytes data = {0xA5, 0x0F, 0xFF, 0x00};
    HeaderFields h;
    h.width = 256;
    h.tree_sizes = {12, 4, 0, 4};
    SmackerVideo video = open_ok(assemble(h, {4}, {0}, trees.bytes(), data));
    SmackerFrame f = frame_ok(video);
    for (std::uint32_t b = 0; b < 64; ++b) {
        const std::uint32_t mask = b < 32 ? ((data[b / 8] >> (b % 8)) & 1u ? 2u : 1u) : 0xB1B7u;
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t k = 0; k < 4; ++k)
                ASSERT_EQ(f.pixels[r * 256 + 4 * b + k], (mask >> (4 * r + k)) & 1u ? 0x0B : 0x0A) << b;
    }
}

TEST(SmackerFrames, SolidRunsAndMargins) {
    // TYPE alone: solid colour 7 with run code 62 (1024 blocks, cut to what is
    // left). A 10 × 10 picture has 4 blocks; rows and columns 8 and 9 stay 0.
    for (auto [w, hgt] : {std::pair{10u, 10u}, std::pair{128u, 128u}, std::pair{3u, 3u}, std::pair{130u, 131u}}) {
        SmackerBits trees;
        trees.bits(0, 3);
        single_value_tree(trees, 0x0700 | 62 << 2 | 3);
        HeaderFields h;
        h.width = w;
        h.height = hgt;
        h.tree_sizes = {0, 0, 0, 4};
        SmackerVideo video = open_ok(assemble(h, {4}, {0}, trees.bytes(), {0, 0, 0, 0}));
        SmackerFrame f = frame_ok(video);
        for (std::uint32_t y = 0; y < hgt; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(f.pixels[y * w + x], x < w / 4 * 4 && y < hgt / 4 * 4 ? 7 : 0) << w << " " << x << "," << y;
    }
}

TEST(SmackerFrames, FullBlockModesOfVersion4) {
    // One full block; FULL is a single value 0x2010; mode bits: "1" double,
    // "0 1" half, "0 0" normal. In version 2 no mode bit is read.
    struct Case {
        char version;
        std::uint8_t bits;
        Bytes expected;
    };
    const Bytes dbl = {0x10, 0x10, 0x20, 0x20, 0x10, 0x10, 0x20, 0x20, 0x10, 0x10, 0x20, 0x20, 0x10, 0x10, 0x20, 0x20};
    const Bytes row = {0x10, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10, 0x20};
    const Case cases[] = {{'4', 0b01, dbl}, {'4', 0b10, row}, {'4', 0b00, row}, {'2', 0b11, row}};
    for (const auto& c : cases) {
        SmackerBits trees;
        trees.bits(0, 2);
        single_value_tree(trees, 0x2010);
        single_value_tree(trees, 1);  // full, run 1
        HeaderFields h;
        h.version = c.version;
        h.tree_sizes = {0, 0, 4, 4};
        SmackerVideo video = open_ok(assemble(h, {4}, {0}, trees.bytes(), {c.bits, 0, 0, 0}));
        EXPECT_EQ(copy(frame_ok(video).pixels), c.expected) << c.version << int(c.bits);
    }
    // Half mode pairs the rows: a FULL tree of two values shows it.
    SmackerBits trees;
    trees.bits(0, 2);
    two_leaf_tree(trees, 0x31, 0x32);
    single_value_tree(trees, 1);
    HeaderFields h;
    h.version = '4';
    h.tree_sizes = {0, 0, 12, 4};
    // Mode "0 1", then values 0x31 (bit 0), 0x32 (bit 1), 0x32, 0x31.
    SmackerVideo video = open_ok(assemble(h, {4}, {0}, trees.bytes(), {0b011010, 0, 0, 0}));
    const Bytes half = {0x32, 0, 0x31, 0, 0x32, 0, 0x31, 0, 0x31, 0, 0x32, 0, 0x31, 0, 0x32, 0};
    EXPECT_EQ(copy(frame_ok(video).pixels), half);
    // A version 4 full block with no bit left for its mode.
    // TYPE reads no bits, each block takes one mode bit: the 33rd of 64
    // blocks finds none.
    SmackerBits cut;
    cut.bits(0, 2);
    single_value_tree(cut, 0x2010);
    single_value_tree(cut, 1);
    h.tree_sizes = {0, 0, 4, 4};
    h.width = 256;
    video = open_ok(assemble(h, {4}, {0}, cut.bytes(), {0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(frame_error(video), "Smacker frame 0: block data truncated");
}

// Pictures that use every block kind: a still band (solid, then void), a
// two-colour band (mono), 2 × 2 squares (double), paired rows (half) and a
// free gradient (normal full blocks).
Bytes picture(std::uint32_t w, std::uint32_t h, std::uint32_t t) {
    Bytes p(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t c;
            if (y < h / 4) c = 7;
            else if (y < h / 2) c = ((x + t) / 3 + y / 2) % 2 ? 20 : 21;
            else if (x < w / 4) c = x * 3 + y * 7 + t * 5;
            else if (y < 3 * h / 4) c = (x / 2) * 7 + (y / 2) * 3 + t;
            else c = x * 5 + (y / 2) * 11 + t * 3;
            p[std::size_t{y} * w + x] = static_cast<std::uint8_t>(c);
        }
    return p;
}

SmackerPalette ramp_palette(int shift) {
    SmackerPalette p{};
    for (std::size_t i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i);
        p[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<std::uint8_t>((i * 3 + static_cast<std::size_t>(shift)) % 256);
    }
    return p;
}

std::vector<SmackerFrameSpec> clip(std::uint32_t w, std::uint32_t h, std::uint32_t frames) {
    std::vector<SmackerFrameSpec> out;
    for (std::uint32_t t = 0; t < frames; ++t) out.push_back({.pixels = picture(w, h, t)});
    out[0].key_frame = true;
    out[0].palette = ramp_palette(0);
    if (frames > 2) {
        // Entries 10-19 take the colours of 100-109 (a copy), 200 a new colour,
        // the rest stay (skips).
        SmackerPalette p = ramp_palette(0);
        std::copy_n(p.begin() + 300, 30, p.begin() + 30);
        p[600] = 17;
        out[2].palette = p;
        out[2].audio[0] = Bytes{1, 2, 3, 4, 5};
        out[2].audio[3] = Bytes{9, 9, 9, 9};
    }
    if (frames > 3) out[3].palette = out[2].palette;  // nothing changes: all skips
    return out;
}

Bytes visible(Bytes pixels, std::uint32_t w, std::uint32_t h) {
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (x >= w / 4 * 4 || y >= h / 4 * 4) pixels[std::size_t{y} * w + x] = 0;
    return pixels;
}

TEST(SmackerFrames, EncodedClipsDecodeToTheirPictures) {
    struct Config {
        const char* name;
        SmackerOptions options;
        std::uint32_t frames;
    };
    const Config configs[] = {
        {"v2", {.version = '2', .width = 32, .height = 16}, 5},
        {"v4", {.version = '4', .width = 32, .height = 24}, 5},
        {"v4 plain full blocks", {.version = '4', .width = 16, .height = 16, .full_modes = false}, 4},
        {"no cache", {.version = '4', .width = 16, .height = 16, .use_cache = false}, 4},
        {"odd size", {.version = '4', .width = 13, .height = 10}, 4},
        {"no blocks", {.version = '2', .width = 3, .height = 3}, 2},
        {"flags", {.version = '2', .width = 8, .height = 8, .flags = 1 | 2 | 4}, 3},
        {"audio tracks", {.version = '2', .width = 8, .height = 8, .audio_tracks = {0x20001F40, 0, 0, 0x00002B11}}, 4},
    };
    for (const auto& c : configs) {
        SCOPED_TRACE(c.name);
        const std::uint32_t w = c.options.width, h = c.options.height;
        const auto specs = clip(w, h, c.frames);
        SmackerVideo video = open_ok(vale_test::write_smacker(c.options, specs).bytes);
        ASSERT_EQ(video.frames(), c.frames);
        SmackerPalette palette{};
        for (std::uint32_t t = 0; t < c.frames; ++t) {
            SCOPED_TRACE(t);
            SmackerFrame f = frame_ok(video);
            EXPECT_EQ(f.index, t);
            EXPECT_EQ(copy(f.pixels), visible(specs[t].pixels, w, h));
            const bool changed = specs[t].palette.has_value();
            if (changed) palette = vale_test::smacker_palette(*specs[t].palette);
            EXPECT_EQ(copy(f.palette), Bytes(palette.begin(), palette.end()));
            EXPECT_EQ(f.palette_changed, changed);
            EXPECT_EQ(f.key_frame, t == 0);
            for (std::size_t k = 0; k < 7; ++k)
                EXPECT_EQ(copy(f.audio[k]), specs[t].audio[k].value_or(Bytes{})) << k;
        }
        EXPECT_TRUE(at_end(video));
    }
}

TEST(SmackerFrames, CodesLongerThanATreeTableDecode) {
    // Mono blocks whose colour pairs come as often as the Fibonacci numbers
    // 1, 1, 2, 3, ..., 610: their code tree is a comb 14 deep, deeper than a
    // lookup's table, and the picture still decodes as drawn.
    constexpr std::uint32_t W = 4 * 42, H = 4 * 38;  // 1596 blocks, the sum of the counts
    std::vector<std::uint32_t> pairs;
    for (std::uint32_t k = 0, a = 1, b = 1; pairs.size() < W / 4 * (H / 4); ++k, a = std::exchange(b, a + b))
        pairs.insert(pairs.end(), a, k);
    ASSERT_EQ(pairs.size(), W / 4 * (H / 4));
    std::shuffle(pairs.begin(), pairs.end(), std::mt19937(3));
    Bytes pixels(std::size_t{W} * H);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x)
            pixels[std::size_t{y} * W + x] =
                static_cast<std::uint8_t>(10 + 2 * pairs[y / 4 * (W / 4) + x / 4] + (x % 4 < 2 ? 0 : 1));
    const Bytes bytes =
        vale_test::write_smacker({.width = W, .height = H, .use_cache = false}, {{.pixels = pixels, .key_frame = true}})
            .bytes;

    auto header = vale_smacker::parse_header(bytes);
    ASSERT_TRUE(header);
    auto trees = vale_smacker::read_trees(std::span(bytes).subspan(header->trees_offset, header->trees_size),
                                          header->tree_sizes);
    ASSERT_TRUE(trees) << trees.error();
    const auto table = (*trees)[vale_smacker::MCLR].table();
    ASSERT_EQ(table.size(), std::size_t{1} << vale_smacker::TABLE_BITS);
    EXPECT_TRUE(std::ranges::any_of(
        table, [&](auto j) { return ((*trees)[vale_smacker::MCLR].nodes()[j.node] & vale_smacker::BRANCH) != 0; }));

    SmackerVideo video = open_ok(bytes);
    EXPECT_EQ(copy(frame_ok(video).pixels), pixels);
}

SmackerOptions small(char version = '2') { return {.version = version, .width = 16, .height = 16}; }
// Big enough that its picture data needs far more than the 32 bits a cut frame keeps.
SmackerOptions larger() { return {.version = '4', .width = 64, .height = 64}; }

TEST(SmackerFrames, DamagedFramesAreReportedAndTheVideoGoesOn) {
    struct Case {
        const char* name;
        std::size_t frame;
        vale_test::SmackerFrameDamage damage;
        const char* error;
    };
    const Case cases[] = {
        {"palette chunk", 0, {.palette_count = 255, .video_bytes = 8}, "Smacker frame 0: palette chunk larger than the frame"},
        {"palette copy", 2, {.palette_data = Bytes{0x45, 251}}, "Smacker frame 2: palette copy runs past entry 255"},
        {"audio below the minimum", 2, {.audio_size = 3}, "Smacker frame 2: invalid audio chunk size"},
        {"audio negative", 2, {.audio_size = 0x80000000u}, "Smacker frame 2: invalid audio chunk size"},
        {"audio past the frame", 2, {.audio_size = 100000}, "Smacker frame 2: invalid audio chunk size"},
        {"no video data", 1, {.video_bytes = 0}, "Smacker frame 1: no video data"},
        {"cut blocks", 1, {.video_bytes = 4}, "Smacker frame 1: block data truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmackerOptions o = larger();
        o.damage[c.frame] = c.damage;
        SmackerVideo video = open_ok(vale_test::write_smacker(o, clip(64, 64, 4)).bytes);
        for (std::size_t t = 0; t < 4; ++t) EXPECT_EQ(frame_error(video), t == c.frame ? c.error : "") << t;
        EXPECT_TRUE(at_end(video));
    }
}

TEST(SmackerFrames, AudioChunkMinimumFollowsTheTrack) {
    // A 4-byte chunk (no payload) is short for a present track unless its
    // flags, masked with 0xAC, are 0x20.
    for (auto [word, ok] : {std::pair{0x00001F40u, false}, std::pair{0x20001F40u, true}, std::pair{0x00000000u, true},
                            std::pair{0xA0001F40u, false}}) {
        SmackerOptions o = small();
        o.audio_tracks[0] = word;
        auto specs = clip(16, 16, 1);
        specs[0].audio[0] = Bytes{};
        SmackerVideo video = open_ok(vale_test::write_smacker(o, specs).bytes);
        EXPECT_EQ(frame_error(video), ok ? "" : "Smacker frame 0: invalid audio chunk size") << std::hex << word;
    }
}

TEST(SmackerFrames, PaletteCopyTakesTheEntriesBeforeTheChunk) {
    SmackerOptions o = small();
    // Six entries from 250 into 0-5, then skip the other 250.
    o.damage[2] = {.palette_data = Bytes{0x45, 250, 0xFF, 0xF9}};
    const auto specs = clip(16, 16, 3);
    SmackerVideo video = open_ok(vale_test::write_smacker(o, specs).bytes);
    frame_ok(video);
    frame_ok(video);
    SmackerFrame f = frame_ok(video);
    const SmackerPalette before = vale_test::smacker_palette(*specs[0].palette);
    EXPECT_TRUE(std::equal(f.palette.begin(), f.palette.begin() + 18, before.begin() + 750));
    EXPECT_TRUE(std::equal(f.palette.begin() + 18, f.palette.end(), before.begin() + 18));
}

TEST(SmackerFrames, FrameTooLargeOrPastTheEndStopsAtTheRightPlace) {
    {
        // The last frame has neither palette nor audio chunk, so nothing is
        // read before its length is checked.
        SmackerOptions o = small();
        o.damage[1] = {.size_word = 0xFFFFFFFC};
        auto specs = clip(16, 16, 2);
        specs.push_back({.pixels = picture(16, 16, 2)});
        SmackerVideo video = open_ok(vale_test::write_smacker(o, specs).bytes);
        EXPECT_EQ(frame_error(video), "");
        EXPECT_EQ(frame_error(video), "Smacker frame 1: frame too large");
        // The next frame starts where the large one would end.
        EXPECT_EQ(frame_error(video), "Smacker frame 2: frame data runs past the end of the file");
        EXPECT_TRUE(at_end(video));
    }
    {
        SmackerOptions o = small();
        const auto whole = vale_test::write_smacker(o, clip(16, 16, 3));
        o.truncate_to = whole.bytes.size() - 1;
        SmackerVideo video = open_ok(vale_test::write_smacker(o, clip(16, 16, 3)).bytes);
        EXPECT_EQ(frame_error(video), "");
        EXPECT_EQ(frame_error(video), "");
        EXPECT_EQ(frame_error(video), "Smacker frame 2: frame data runs past the end of the file");
        EXPECT_TRUE(at_end(video));
    }
}

TEST(SmackerFrames, PaletteChangeOfAFailedFrameIsReportedWithTheNextGoodOne) {
    SmackerOptions o = larger();
    o.damage[2] = {.video_bytes = 4};
    auto specs = clip(64, 64, 4);
    specs[3].palette.reset();
    SmackerVideo video = open_ok(vale_test::write_smacker(o, specs).bytes);
    frame_ok(video);
    EXPECT_FALSE(frame_ok(video).palette_changed);
    EXPECT_EQ(frame_error(video), "Smacker frame 2: block data truncated");
    SmackerFrame f = frame_ok(video);
    EXPECT_TRUE(f.palette_changed);
    EXPECT_EQ(f.index, 3u);
}

TEST(SmackerFrames, PaletteChunkFailingHalfWayStillReportsItsChanges) {
    // Entry 0 is set to white, then a copy runs past entry 255: the entries
    // changed so far stay changed, and the next good frame says so.
    SmackerOptions o = small();
    o.damage[2] = {.palette_data = Bytes{0x3F, 0x3F, 0x3F, 0x45, 251}};
    auto specs = clip(16, 16, 4);
    specs[3].palette.reset();
    SmackerVideo video = open_ok(vale_test::write_smacker(o, specs).bytes);
    frame_ok(video);
    frame_ok(video);
    EXPECT_EQ(frame_error(video), "Smacker frame 2: palette copy runs past entry 255");
    SmackerFrame f = frame_ok(video);
    EXPECT_TRUE(f.palette_changed);
    EXPECT_EQ(copy(f.palette.first(3)), (Bytes{255, 255, 255}));
}

TEST(SmackerFrames, KeyFrames) {
    auto specs = clip(16, 16, 3);
    specs[0].key_frame = false;
    specs[2].key_frame = true;
    SmackerVideo video = open_ok(vale_test::write_smacker(small('4'), specs).bytes);
    EXPECT_TRUE(frame_ok(video).key_frame);  // frame 0 always
    EXPECT_FALSE(frame_ok(video).key_frame);
    EXPECT_TRUE(frame_ok(video).key_frame);
}

TEST(SmackerFrames, BrokenTreesAreRefusedWhenOpening) {
    SmackerOptions o = small();
    const auto whole = vale_test::write_smacker(o, clip(16, 16, 2));
    auto header = vale_smacker::parse_header(whole.bytes);
    ASSERT_TRUE(header);
    std::array<std::uint32_t, 4> sizes = header->tree_sizes;
    sizes[vale_smacker::TYPE] -= 4;
    o.tree_sizes = sizes;
    EXPECT_EQ(open_error(vale_test::write_smacker(o, clip(16, 16, 2)).bytes),
              "Smacker Huffman trees: code tree larger than its declared size");
}

}  // namespace

namespace {

TEST(SmackerEncoder, UsesTheCacheAndTheFullBlockModes) {
    // The escapes are written as leaves: a cache slot points inside the
    // structure (whose node count the encoder declares exactly) rather than
    // at a leaf appended after it.
    const auto specs = clip(32, 32, 4);
    const auto file = vale_test::write_smacker({.version = '4', .width = 32, .height = 32}, specs);
    SmackerVideo video = open_ok(file.bytes);
    auto header = vale_smacker::parse_header(file.bytes);
    ASSERT_TRUE(header);
    const std::span<const std::uint8_t> block(file.bytes.data() + header->trees_offset, header->trees_size);
    auto trees = vale_smacker::read_trees(block, header->tree_sizes);
    ASSERT_TRUE(trees);
    bool escaped = false;
    for (std::size_t k = 0; k < 4; ++k)
        for (auto slot : (*trees)[k].cache()) escaped = escaped || slot < header->tree_sizes[k] / 4;
    EXPECT_TRUE(escaped);
    // The double and half modes take fewer values than plain full blocks.
    const auto plain = vale_test::write_smacker({.version = '4', .width = 32, .height = 32, .full_modes = false}, specs);
    EXPECT_LT(file.bytes.size(), plain.bytes.size());
}

}  // namespace
