/*
 * Tests the INI reader, which turns every line into one item and never refuses a text. Items keep
 * the line itself beside the values taken from it, and lookups then work on the section and pair
 * items. Only Ini::load can fail, when the file cannot be read. Literal texts cover the odd lines,
 * IniWriter the ordinary ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vale_formats/ini.hpp"
#include "vale_test/temp_dir.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_test::IniWriter;

namespace {

using Section = IniItem::Section;
using Pair = IniItem::Pair;
using Other = IniItem::Other;

}  // namespace

TEST(Ini, SortsEveryLineIntoAnItem) {
    const std::string text =
        "path=before any section\n"
        "[ smacker ] trailing words\n"
        "; a comment\n"
        "\n"
        "#path = \"C:\\VIDEO\"\r\n"
        "=empty key\n"
        "just a word\n"
        "  key  =  a = b  \r\r\n"
        "[TUTORIAL\n"
        "q=\"\n"
        "r=\"open\n"
        "s=\"\"\n"
        // Every Unicode white space is trimmed, not only the ASCII blanks.
        "\u00A0u\u3000=\u2003v\u00A0\n"
        "t=\" x \"";
    // A pair needs a section above it, so the first line is kept as Other despite its "=". The
    // first "=" splits a line, which leaves "a = b" whole. Quotes are removed only as a pair
    // around the value: a lone quote or an unclosed one stays, and blanks inside the quotes are
    // kept. The last string of an item is the line without its line end, here including two
    // carriage returns, but with its blanks.
    const std::vector<IniItem> expected = {
        {Other{"path=before any section"}},
        {Section{"smacker", "[ smacker ] trailing words"}},
        {Other{"; a comment"}},
        {Other{""}},
        {Pair{"#path", "C:\\VIDEO", "#path = \"C:\\VIDEO\""}},
        {Pair{"", "empty key", "=empty key"}},
        {Other{"just a word"}},
        {Pair{"key", "a = b", "  key  =  a = b  "}},
        {Section{"TUTORIAL", "[TUTORIAL"}},
        {Pair{"q", "\"", "q=\""}},
        {Pair{"r", "\"open", "r=\"open"}},
        {Pair{"s", "", "s=\"\""}},
        {Pair{"u", "v", "\u00A0u\u3000=\u2003v\u00A0"}},
        {Pair{"t", " x ", "t=\" x \""}},
    };
    EXPECT_EQ(Ini::parse(text).items, expected);
    EXPECT_TRUE(Ini::parse("").items.empty());
    // The last line feed adds no item, so this text has two lines and not three.
    EXPECT_EQ(Ini::parse("[a]\n\n").items, (std::vector<IniItem>{{Section{"a", "[a]"}}, {Other{""}}}));
}

TEST(Ini, LooksUpSectionAndKeyIgnoringAsciiCase) {
    auto ini = Ini::parse(IniWriter()
                              .pair("path", "outside")
                              .section("  SMACKER ")
                              .pair("Path", "\"VIDEOS\\SMK\"")
                              .pair("path", "second")
                              .section("Tutorial")
                              .pair("only_first", "1")
                              .section("\u00C9t\u00E9")
                              .pair("Cl\u00E9", "accent")
                              .section("tutorial")
                              .pair("only_first", "2")
                              .pair("only_second", "3")
                              .text());
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string_view> value;
    };
    // The first match wins where a key is repeated, but the search goes on through later sections
    // of the same name, which is how only_second is found. Case is ignored for ASCII letters only,
    // so É and é differ. Pairs above the first section cannot be reached through an empty section
    // name, and a section has to match in full.
    const Case cases[] = {
        {"smacker", "path", "VIDEOS\\SMK"},
        {"SmAcKeR", "PATH", "VIDEOS\\SMK"},
        {"TUTORIAL", "only_first", "1"},
        {"tutorial", "only_second", "3"},
        {"\u00C9t\u00E9", "cl\u00E9", "accent"},
        {"\u00E9t\u00E9", "cl\u00E9", std::nullopt},
        {"\u00C9t\u00E9", "CL\u00C9", std::nullopt},
        {"", "path", std::nullopt},
        {"smacker", "missing", std::nullopt},
        {"smack", "path", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.get(c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(ini.smacker_path(), "VIDEOS\\SMK");
    EXPECT_EQ(Ini::parse("path=x\n[other]\npath=y\n").smacker_path(), std::nullopt);
    // A section line without its closing bracket still opens the section.
    EXPECT_EQ(Ini::parse("[smacker\npath = v").smacker_path(), "v");
}

TEST(Ini, LoadsAFileOrReportsWhyItCannot) {
    vale_test::TempDir dir;
    auto path = dir.write("VERDALE.INI",
                          IniWriter().line("; set-up").section("Smacker").pair("Path", "\"M\xC3\xBAsica\"").bytes());
    // The file holds Windows-1252 bytes, and loading turns them into UTF-8.
    auto ini = Ini::load(path);
    ASSERT_TRUE(ini.has_value()) << ini.error().message();
    EXPECT_EQ(ini->smacker_path(), "M\u00FAsica");
    EXPECT_EQ(ini->items.front(), (IniItem{Other{"; set-up"}}));

    // An empty file is a valid INI without items, unlike a missing one.
    auto empty = Ini::load(dir.write("EMPTY.INI", ""));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->items.empty());
    EXPECT_EQ(empty->smacker_path(), std::nullopt);

    auto missing = Ini::load(dir.path() / "MISSING.INI");
    ASSERT_FALSE(missing.has_value());
    const auto* io = missing.error().get<FormatError::Io>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, dir.path() / "MISSING.INI");
    // Error codes are equal only if their categories agree as well as their numbers, so the stored
    // code must use the generic category.
    EXPECT_EQ(io->source, std::make_error_code(std::errc::no_such_file_or_directory));
}
