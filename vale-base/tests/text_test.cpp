/*
 * Checks the text helpers on valid, cut-off and overlong UTF-8, on escapes, and on trimming and
 * case folding.
 */
#include <gtest/gtest.h>

#include "vale_base/text.hpp"

using namespace vale_base;

TEST(Text, LossyUtf8ReplacesInvalidBytes) {
    EXPECT_EQ(lossy_utf8("abc"), "abc");
    // The literal is split because "b" would otherwise be read as a further hex digit of the
    // escape.
    EXPECT_EQ(lossy_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(lossy_utf8("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(lossy_utf8("\xC3"), "\xEF\xBF\xBD");
    // A cut-off character is one replacement, not one per byte.
    EXPECT_EQ(lossy_utf8("a\xE2\x82" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(lossy_utf8("\xF0\x9F\x98"), "\xEF\xBF\xBD");
    EXPECT_EQ(lossy_utf8("\xE0\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong: every byte
    EXPECT_EQ(lossy_utf8("\xFF\xFE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_FALSE(is_utf8("\xED\xA0\x80"));  // surrogate
}

TEST(Text, QuotedEscapesLikeADebugString) {
    EXPECT_EQ(quoted(""), "\"\"");
    EXPECT_EQ(quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(quoted("x\ny\tz\r"), "\"x\\ny\\tz\\r\"");
    // The length is given explicitly, so the view holds exactly the one control byte.
    EXPECT_EQ(quoted(std::string_view("\x01", 1)), "\"\\u{1}\"");
    EXPECT_EQ(quoted("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

TEST(Text, TrimAndCaseFolding) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    // A no-break space takes two bytes, so trimming has to remove whole characters.
    EXPECT_EQ(trim("\xC2\xA0x\xC2\xA0"), "x");
    EXPECT_EQ(trim("   "), "");
    EXPECT_TRUE(eq_ignore_ascii_case("DATA", "data"));
    // Upper and lower case é differ in their second byte, which is not an ASCII letter.
    EXPECT_FALSE(eq_ignore_ascii_case("\xC3\x89", "\xC3\xA9"));  // only ASCII letters fold
    EXPECT_EQ(ascii_lower("VerDale.VDT"), "verdale.vdt");
}
