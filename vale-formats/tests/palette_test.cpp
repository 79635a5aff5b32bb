/*
 * Checks that Palette::parse turns a 768-byte table of 256 blue-green-red triples into
 * red-green-blue order, and that it refuses four other lengths with an exact error. The accepted
 * result also goes back through the writer helper, which must give the stored bytes again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "vale_formats/palette.hpp"
#include "vale_test/sprite_writer.hpp"

using namespace vale_formats;

TEST(Palette, TurnsStoredBlueGreenRedIntoRedGreenBlue) {
    std::vector<std::uint8_t> stored(768);
    // Neighbouring filler bytes differ by 7 modulo 256, so a swapped channel or a shifted triple
    // shows up in the loop over the colours.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i * 7 + 1);
    stored[0] = 10, stored[1] = 20, stored[2] = 30;
    stored[765] = 0xB1, stored[766] = 0xB2, stored[767] = 0xB3;

    auto p = Palette::parse(stored);
    ASSERT_TRUE(p.has_value()) << p.error().message();
    EXPECT_EQ(p->rgb[0], 30);  // red
    EXPECT_EQ(p->rgb[1], 20);  // green
    EXPECT_EQ(p->rgb[2], 10);  // blue
    EXPECT_EQ(p->rgb[765], 0xB3);
    EXPECT_EQ(p->rgb[766], 0xB2);
    EXPECT_EQ(p->rgb[767], 0xB1);
    for (std::size_t c = 0; c < 256; ++c) {
        EXPECT_EQ(p->rgb[3 * c], stored[3 * c + 2]);
        EXPECT_EQ(p->rgb[3 * c + 1], stored[3 * c + 1]);
        EXPECT_EQ(p->rgb[3 * c + 2], stored[3 * c]);
    }
    EXPECT_EQ(vale_test::write_palette(p->rgb), stored);
}

TEST(Palette, RefusesAnyOtherLength) {
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "palette: 0 bytes, expected 768"},
        {767, "palette: 767 bytes, expected 768"},
        {769, "palette: 769 bytes, expected 768"},
        {1536, "palette: 1536 bytes, expected 768"},
    };
    for (const auto& [length, message] : cases) {
        auto p = Palette::parse(std::vector<std::uint8_t>(length, 0));
        ASSERT_FALSE(p.has_value()) << length;
        // Skips the nine characters of "palette: ", because the error takes its context apart from
        // the reason and message() joins the two.
        EXPECT_EQ(p.error(), FormatError::invalid("palette", message + 9)) << p.error().message();
        EXPECT_EQ(p.error().message(), message);
    }
}
