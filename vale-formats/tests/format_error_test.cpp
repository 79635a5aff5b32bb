/*
 * Pins the helpers that the format parsers share: the wording of errors, the bounds checks of
 * ByteReader, the decoding of Windows-1252 and the small text functions. The expected strings are
 * written as UTF-8 bytes. Failures come back as values, either an error or an empty optional, so
 * the tests compare them directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vale_formats/format_error.hpp"
#include "vale_formats/reader.hpp"
#include "vale_formats/text.hpp"

using namespace vale_formats;

TEST(FormatError, Messages) {
    EXPECT_EQ(FormatError::truncated("sprite", 8, 3).message(),
              "sprite: unexpected end of data at offset 8 (3 more bytes needed)");
    EXPECT_EQ(FormatError::invalid("palette", "700 bytes, expected 768").message(), "palette: 700 bytes, expected 768");
    // The byte FF cannot occur in UTF-8, so the message shows U+FFFD in its place. The system's
    // error code stays available through cause(), which is empty for the other kind of error
    // checked below.
    FormatError io = FormatError::io("/x/\xFFy", std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(io.message(), "/x/\xEF\xBF\xBDy: No such file or directory");
    ASSERT_TRUE(io.cause().has_value());
    EXPECT_EQ(io.cause()->message(), "No such file or directory");
    EXPECT_FALSE(FormatError::invalid("x", "y").cause().has_value());
}

TEST(FormatError, ShortDataNamesTheValueThatDidNotFit) {
    std::vector<std::uint8_t> data(12, 0);
    ByteReader r(data, "test");
    // Two of the four bytes are left at offset 10, so the error asks for 2 more.
    r.seek(10);
    EXPECT_EQ(r.u32().error(), FormatError::truncated("test", 10, 2));
    r.seek(12);
    EXPECT_EQ(r.u32().error(), FormatError::truncated("test", 12, 4));
    // Seeking past the end is allowed and fails only on reading. The error then asks for the 4
    // bytes of the value and does not add the distance from the end of the data.
    r.seek(99);
    EXPECT_EQ(r.u32().error(), FormatError::truncated("test", 99, 4));
    r.seek(8);
    EXPECT_EQ(r.u32().value(), 0u);
    EXPECT_EQ(r.pos(), 12u);
}

TEST(Windows1252, DecodesToUtf8AndDropsCarriageReturns) {
    // A carriage return is dropped even without a line feed after it, and the five bytes that
    // Windows-1252 leaves undefined become U+FFFD. The row with a NUL gives its length of 6, since
    // a plain literal would end at the NUL.
    struct Case { std::vector<std::uint8_t> in; std::string out; };
    const Case cases[] = {
        {{}, ""},
        {{0x41, 0x0D, 0x0A, 0x42, 0x0D, 0x43}, "A\nBC"},
        {{0x80}, "\xE2\x82\xAC"},
        {{0xE9}, "\xC3\xA9"},
        {{0x81, 0x8D, 0x8F, 0x90, 0x9D}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{0x85, 0x91, 0x94, 0x96, 0x97, 0x9F}, "\xE2\x80\xA6\xE2\x80\x98\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94\xC5\xB8"},
        {{0x00, 0x7F, 0xA0, 0xFF}, std::string("\0\x7F\xC2\xA0\xC3\xBF", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_windows1252(c.in), c.out);
    }
}

TEST(TextHelpers, DecimalNumbersAndLines) {
    EXPECT_EQ(parse_decimal<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(parse_decimal<std::uint32_t>("4294967296"), std::nullopt);
    // The flag permits a leading plus but neither a minus nor an empty number.
    EXPECT_EQ(parse_decimal<std::uint8_t>("+7", true), 7);
    EXPECT_EQ(parse_decimal<std::uint8_t>("+7"), std::nullopt);
    EXPECT_EQ(parse_decimal<std::uint8_t>("-1", true), std::nullopt);
    EXPECT_EQ(parse_decimal<std::uint8_t>("", true), std::nullopt);
    // A line feed ends a line and does not start another, so the last one adds no empty entry,
    // while the blank line in the middle is kept.
    EXPECT_EQ(split_lines("a\n\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_TRUE(split_lines("").empty());
}
