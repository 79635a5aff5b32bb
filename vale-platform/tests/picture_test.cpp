/*
 * Checks the path from a palette-indexed frame to a PNG file on disk, and the errors reported
 * along the way. frame_to_rgba expands the indices to four bytes a pixel, write_png stores them,
 * and read_png decodes the file again so that the bytes can be compared with what went in. The
 * failure tests also look at the directory afterwards: an earlier picture must keep its bytes and
 * no extra file may be left behind. The last test fixes the message and cause texts that
 * PlatformError hands to the general error type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "vale_base/error.hpp"
#include "vale_base/fs.hpp"
#include "vale_platform/picture.hpp"
#include "vale_test/png_read.hpp"
#include "vale_test/temp_dir.hpp"

using vale_platform::PlatformError;
using vale_platform::frame_to_rgba;
using vale_platform::write_png;
using vale_render::FrameBuffer;

namespace {

struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::string> chunks;
};

// Decodes with libpng as any viewer would, and lists the chunk types in file order.
Decoded read_png(const std::filesystem::path& path) {
    Decoded d;
    auto bytes = vale_base::fs::read_file(path);
    EXPECT_TRUE(bytes.has_value());
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
    // an unreadable file needs this explicit return.
    if (!bytes) return d;
    // Chunks start after the 8-byte PNG signature. The bound keeps the four length bytes and four
    // type bytes inside the file before they are read.
    for (std::size_t at = 8; at + 8 <= bytes->size();) {
        const std::uint32_t length = (std::uint32_t{(*bytes)[at]} << 24) | ((*bytes)[at + 1] << 16) |
                                     ((*bytes)[at + 2] << 8) | (*bytes)[at + 3];
        d.chunks.emplace_back(reinterpret_cast<const char*>(bytes->data() + at + 4), 4);
        // The length field counts only the data, so the step adds 12 for length, type and
        // checksum. Widening first keeps a huge length from wrapping in 32 bits and sending the
        // loop backwards.
        at += std::size_t{length} + 12;
    }
    auto image = vale_test::decode_png(*bytes);
    if (!image) {
        ADD_FAILURE() << image.error();
        return d;
    }
    d.width = image->width;
    d.height = image->height;
    d.rgba = std::move(image->rgba);
    return d;
}

// Compares raw bytes without decoding, which lets a test use a file that is not a PNG at all.
std::vector<std::uint8_t> contents(const std::filesystem::path& p) { return vale_base::fs::read_file(p).value(); }

}  // namespace

TEST(FrameToRgba, LooksEveryPixelUpInThePalette) {
    FrameBuffer grey(640, 480);
    grey.set_pixel(3, 2, 7);
    const auto rgba = frame_to_rgba(grey, vale_render::grey_palette());
    ASSERT_EQ(rgba.size(), 1228800u);
    // Rows are stored one after another, so pixel (3, 2) starts at byte 5132. The eight bytes
    // compared also cover its right neighbour, which still has index 0 and must be opaque black.
    const std::size_t at = (2 * 640 + 3) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + at, rgba.begin() + at + 8),
              (std::vector<std::uint8_t>{7, 7, 7, 255, 0, 0, 0, 255}));

    // Every index, through a palette whose three channels all differ.
    FrameBuffer all(16, 16);
    vale_render::Palette palette{};
    // Indices run backwards, so position p holds index 255 - p; code that used the position in
    // place of the stored index would fail. The casts wrap i * 7 and ~i to one byte.
    for (std::size_t i = 0; i < 256; ++i) {
        all.pixels[i] = static_cast<std::uint8_t>(255 - i);
        palette[3 * i] = static_cast<std::uint8_t>(i);
        palette[3 * i + 1] = static_cast<std::uint8_t>(i * 7);
        palette[3 * i + 2] = static_cast<std::uint8_t>(~i);
    }
    // Entry 200 starts at 3 * 200 = 600. It gets fixed values after the loop, so the literal
    // checks below do not depend on the formulae above.
    palette[600] = 255, palette[601] = 0, palette[602] = 128;
    const auto out = frame_to_rgba(all, palette);
    ASSERT_EQ(out.size(), 1024u);
    for (std::size_t p = 0; p < 256; ++p) {
        const std::size_t i = all.pixels[p];
        ASSERT_EQ((std::vector<std::uint8_t>(out.begin() + 4 * p, out.begin() + 4 * p + 4)),
                  (std::vector<std::uint8_t>{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255}))
            << p;
    }
    EXPECT_EQ(out[4 * 55], 255);  // pixel 55 holds index 200
    EXPECT_EQ(out[4 * 55 + 2], 128);
    EXPECT_TRUE(frame_to_rgba(FrameBuffer(0, 9), palette).empty());
}

TEST(WritePng, WrittenPicturesDecodeToTheSameBytes) {
    vale_test::TempDir dir;
    // The second pixel has alpha 17, so alpha must pass through as given and the colours must not
    // be multiplied by it.
    const std::vector<std::uint8_t> two = {1, 2, 3, 255, 250, 128, 0, 17};
    ASSERT_TRUE(write_png(dir.path() / "two.png", 2, 1, two).has_value());
    const Decoded small = read_png(dir.path() / "two.png");
    EXPECT_EQ(small.width, 2u);
    EXPECT_EQ(small.height, 1u);
    EXPECT_EQ(small.rgba, two);
    // The exact list also rules out extra chunks, such as text or gamma, that would make the file
    // differ from a bare picture.
    EXPECT_EQ(small.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    FrameBuffer frame(37, 23);
    // The fixed seed and the generator's standard sequence give the same bytes on each run, so a
    // failure can be repeated.
    std::mt19937 rng(5);
    for (auto& p : frame.pixels) p = static_cast<std::uint8_t>(rng());
    vale_render::Palette palette{};
    for (auto& c : palette) c = static_cast<std::uint8_t>(rng());
    const auto rgba = frame_to_rgba(frame, palette);
    ASSERT_TRUE(write_png(dir.path() / "frame.png", 37, 23, rgba).has_value());
    const Decoded big = read_png(dir.path() / "frame.png");
    EXPECT_EQ(big.width, 37u);
    EXPECT_EQ(big.height, 23u);
    EXPECT_EQ(big.rgba, rgba);
}

TEST(WritePng, ReplacesAnEarlierPicture) {
    vale_test::TempDir dir;
    const auto path = dir.path() / "shot.png";
    ASSERT_TRUE(write_png(path, 1, 1, std::vector<std::uint8_t>{9, 9, 9, 255}).has_value());
    ASSERT_TRUE(write_png(path, 2, 1, std::vector<std::uint8_t>(8, 200)).has_value());
    EXPECT_EQ(read_png(path).rgba, std::vector<std::uint8_t>(8, 200));
    // Listing the directory shows that replacing the file leaves nothing else beside it.
    EXPECT_EQ(*vale_base::fs::list_dir(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(WritePng, EncodingFailuresLeaveAnEarlierPictureAlone) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::size_t bytes;
        const char* cause;  // null: the encoder's own text
    };
    // 65536 × 65536 × 4 is 17179869184, or 2 to the 34th, which would wrap to 0 in 32 bits. The
    // zero-sized rows expect 0 bytes and get 0, so they pass the length check and are refused by
    // the encoder itself.
    const Case cases[] = {
        {"one byte short", 2, 1, 7, "7 bytes, expected 8"},
        {"one byte over", 2, 1, 9, "9 bytes, expected 8"},
        {"size too large for the bytes", 65536, 65536, 16, "16 bytes, expected 17179869184"},
        {"zero width", 0, 5, 0, nullptr},
        {"zero height", 5, 0, 0, nullptr},
    };
    vale_test::TempDir dir;
    const auto path = dir.path() / "keep.png";
    // These three bytes are no PNG, so any write to the path would show up in the comparison.
    const std::vector<std::uint8_t> earlier = {1, 2, 3};
    dir.write("keep.png", earlier);
    for (const Case& c : cases) {
        const auto r = write_png(path, c.width, c.height, std::vector<std::uint8_t>(c.bytes, 0));
        // This must be an ASSERT: the lines below read the error, which exists only when the write
        // failed.
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_NE(r.error().get<PlatformError::Png>(), nullptr) << c.name;
        EXPECT_EQ(r.error().message(), "PNG encoding failed") << c.name;
        const auto error = vale_base::to_error(r.error());
        ASSERT_EQ(error.cause_messages().size(), 1u) << c.name;
        if (c.cause) {
            EXPECT_EQ(error.cause_messages()[0], c.cause) << c.name;
        }
        EXPECT_FALSE(error.cause_messages()[0].empty()) << c.name;
        EXPECT_EQ(contents(path), earlier) << c.name;
    }
    EXPECT_EQ(*vale_base::fs::list_dir(dir.path()), std::vector<std::string>{"keep.png"});
}

TEST(WritePng, MissingDirectoryIsAnIoErrorNamingThePath) {
    vale_test::TempDir dir;
    const auto path = dir.path() / "no such dir" / "shot.png";
    const auto r = write_png(path, 1, 1, std::vector<std::uint8_t>{0, 0, 0, 255});
    ASSERT_FALSE(r.has_value());
    // The pointer refers to the error held inside r, so r has to stay alive while io is used.
    const auto* io = r.error().get<PlatformError::Io>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, path);
    EXPECT_EQ(io->source, std::errc::no_such_file_or_directory);
    EXPECT_EQ(r.error().message(), path.string());
    EXPECT_EQ(vale_base::to_error(r.error()).cause_messages().size(), 1u);
    // A failed write must not create the missing parent directory as a side effect.
    EXPECT_FALSE(vale_base::fs::exists(dir.path() / "no such dir"));
}

TEST(PlatformError, TextsAndCauses) {
    struct Case {
        PlatformError error;
        const char* text;
        std::vector<std::string> causes;
    };
    // Variants that carry a text report it as their only cause and keep it out of the message.
    // SurfaceUnsupported and TooLarge carry none, so their cause lists are empty.
    const Case cases[] = {
        {PlatformError::NoAdapter{"none found"}, "no suitable GPU adapter", {"none found"}},
        {PlatformError::RequestDevice{"lost"}, "could not open the GPU device", {"lost"}},
        {PlatformError::CreateSurface{"bad"}, "could not create the window surface", {"bad"}},
        {PlatformError::SurfaceUnsupported{}, "the window surface supports no usable format on this adapter", {}},
        {PlatformError::EventLoop{"x"}, "window system error", {"x"}},
        {PlatformError::Window{"y"}, "could not create the window", {"y"}},
        {PlatformError::TooLarge{1920, 1200, 1024}, "1920\u00d71200 exceeds the GPU's texture size limit of 1024", {}},
        {PlatformError::Png{"z"}, "PNG encoding failed", {"z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.message(), c.text);
        EXPECT_EQ(vale_base::to_error(c.error).cause_messages(), c.causes) << c.text;
    }
}
