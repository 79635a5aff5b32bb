/*
 * Checks the readers of the text resources (emails, advisor scripts, encyclopedia pages, credits
 * and call texts) against small literal inputs. Good input is compared with the expected value,
 * then in most tests written out by a vale_test writer and read again, so reader and writer must
 * agree. Bad input must fail with an exact message, which also pins down which problem is reported
 * when a text has several. The last test covers the byte-level entry, where text is decoded before
 * it is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vale_formats/text_resources.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;

namespace {

// The reason leaves out the leading resource name, which expect_errors puts in front as "what:
// reason".
struct ErrorCase {
    std::string text;
    std::string reason;
};

// Runs a reader over each case and checks it fails with exactly that reason.
template <class Parse>
void expect_errors(const char* what, const std::vector<ErrorCase>& cases, Parse parse) {
    for (const auto& c : cases) {
        auto result = parse(c.text);
        // A fatal check here ends this helper and skips its remaining cases, but the calling test
        // goes on. It must come first, as error() is meaningful only on a failed result.
        ASSERT_FALSE(result.has_value()) << c.text;
        // get gives a pointer that is null when the error is of another kind, so the right message
        // on the wrong kind of error still fails.
        EXPECT_NE(result.error().template get<FormatError::Invalid>(), nullptr) << c.text;
        EXPECT_EQ(result.error().message(), std::string(what) + ": " + c.reason) << c.text;
    }
}

}  // namespace

// ---- Email -----------------------------------------------------------------

TEST(Email, ReadsTheFourLinesAndTheRest) {
    struct Case {
        std::string text;
        Email email;
    };
    // Trailing blanks are cut from a line but leading ones stay: "  Dr. Wren  \t" becomes "  Dr.
    // Wren". Blank lines after the body vanish, so the rest of the second case is just "Line two"
    // and "  Line three". The marker sets the flag: * gives false, ? gives true.
    const Case cases[] = {
        {"*\nRanger HQ\nWelcome\nYour park is open.", {"Ranger HQ", "Welcome", "Your park is open.", {}, false}},
        {"?\n  Dr. Wren  \t\nA question \nWill you help?\n\nLine two  \n \n\n  Line three\n\n",
         {"  Dr. Wren", "A question", "Will you help?", {"Line two", "  Line three"}, true}},
        {"* \t\nS\nT\nB\n", {"S", "T", "B", {}, false}},
    };
    for (const auto& c : cases) {
        auto email = Email::parse(c.text);
        // The streamed message is evaluated only when the check fails, so error() is not called on
        // a good result.
        ASSERT_TRUE(email.has_value()) << c.text << ": " << email.error().message();
        EXPECT_EQ(*email, c.email) << c.text;
        EXPECT_EQ(Email::parse_bytes(vale_test::write_email(c.email)), c.email);
    }
}

// A blank line among the first four counts as missing and is not skipped: "*\n\nSender" lacks its
// sender although text follows. The marker must start its line, so " *" is unknown, while "* "
// with a trailing blank is accepted.
TEST(Email, ReportsTheFirstMissingOrWrongLine) {
    expect_errors("email",
                  {
                      {"", "missing marker line"},
                      {"  \nS\nT\nB", "missing marker line"},
                      {" *\nS\nT\nB", "unknown marker line  *"},
                      {"!\n", "unknown marker line !"},
                      {"**\nS\nT\nB", "unknown marker line **"},
                      {"*", "missing sender line"},
                      {"*\n\nSender\nSubject\nBody", "missing sender line"},
                      {"?\nS\n\t", "missing subject line"},
                      {"*\nS\nT\n", "missing body line"},
                      {"*\nS\nT\n\nB", "missing body line"},
                  },
                  [](const std::string& t) { return Email::parse(t); });
}

// ---- Advisor scripts -------------------------------------------------------

TEST(MalloScript, ReadsStepsUpToTheEndToken) {
    using L = ScriptLetter;
    struct Case {
        const char* text;
        ScriptKind kind;
        std::vector<ScriptStep> steps;
    };
    // Blanks around a token are ignored and leading zeros are allowed, so W0007 reads as 7. 65535
    // is the largest number taken; the next test rejects 65536. A lone E is a valid script with no
    // steps.
    const Case cases[] = {
        {"R1,W99,E", ScriptKind::Mouth, {{L::R, 1}, {L::W, 99}}},
        {"R1,W99,E", ScriptKind::Gesture, {{L::R, 1}, {L::W, 99}}},
        {" R1 ,\tW99, E ", ScriptKind::Mouth, {{L::R, 1}, {L::W, 99}}},
        {"S2,R65535,W0007,E", ScriptKind::Gesture, {{L::S, 2}, {L::R, 65535}, {L::W, 7}}},
        {"E", ScriptKind::Mouth, {}},
    };
    for (const auto& c : cases) {
        auto script = MalloScript::parse(c.text, c.kind);
        ASSERT_TRUE(script.has_value()) << c.text << ": " << script.error().message();
        EXPECT_EQ(*script, (MalloScript{c.steps, c.kind})) << c.text;
        EXPECT_EQ(MalloScript::parse(vale_test::mallo_script_text(*script), c.kind), script);
    }
}

// The cases fix the order of the checks. Anything after E is reported as such, even an empty
// token, as in "R1,E,". Next comes the shape, so X1a is malformed, not unknown. The letter is
// judged last and depends on the kind: S is read in a Gesture script but unknown in a Mouth
// script. Tokens count from 1.
TEST(MalloScript, ReportsTheFirstBadToken) {
    struct Case {
        const char* text;
        ScriptKind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"", ScriptKind::Mouth, "token 1: empty token"},
        {"R1,,E", ScriptKind::Mouth, "token 2: empty token"},
        {"R1, \t,E", ScriptKind::Gesture, "token 2: empty token"},
        {"R1,E,", ScriptKind::Mouth, "token 3:  after the end token E"},
        {"E,W2,R1", ScriptKind::Mouth, "token 2: W2 after the end token E"},
        {"E,E", ScriptKind::Gesture, "token 2: E after the end token E"},
        {"R", ScriptKind::Mouth, "token 1: malformed token R"},
        {"R1,Rx,E", ScriptKind::Mouth, "token 2: malformed token Rx"},
        {"R65536,E", ScriptKind::Mouth, "token 1: malformed token R65536"},
        {"R+1,E", ScriptKind::Mouth, "token 1: malformed token R+1"},
        {"R 1,E", ScriptKind::Mouth, "token 1: malformed token R 1"},
        {"X1a,E", ScriptKind::Mouth, "token 1: malformed token X1a"},
        {"EE,E", ScriptKind::Mouth, "token 1: malformed token EE"},
        {"R1,W2,S5,E", ScriptKind::Mouth, "token 3: unknown token S5 in a Mouth script"},
        {"r1,E", ScriptKind::Gesture, "token 1: unknown token r1 in a Gesture script"},
        {"X12,E", ScriptKind::Gesture, "token 1: unknown token X12 in a Gesture script"},
        {"E1,E", ScriptKind::Mouth, "token 1: unknown token E1 in a Mouth script"},
        // The letter is a whole character, not a byte.
        {"\u00C912,E", ScriptKind::Mouth, "token 1: unknown token \u00C912 in a Mouth script"},
        {"R1,W2", ScriptKind::Mouth, "no end token E"},
        {"R1", ScriptKind::Gesture, "no end token E"},
    };
    // The loop is written out because expect_errors passes its reader the text alone, and here the
    // kind changes from case to case.
    for (const auto& c : cases) {
        auto script = MalloScript::parse(c.text, c.kind);
        ASSERT_FALSE(script.has_value()) << c.text;
        EXPECT_EQ(script.error().message(), std::string("Mallo script: ") + c.reason) << c.text;
    }
}

// ---- Encyclopedia pages ----------------------------------------------------

TEST(EncyclopediaPage, ReadsFiveSections) {
    const std::string text =
        "\n"
        "  Red Fox  \n"
        "\n"
        "of the woods\n"
        "\n"
        "  *  \n"
        "Vulpes vulpes\n"
        "*\n"
        "Hunts at dusk.\n"
        "\t\n"
        "  Eats voles.\n"
        "*\n"
        "Notes.\n"
        "*\n"
        "\n"
        "  Forest  \n"
        "\n"
        "Meadow\n"
        "*\n"
        "\n"
        "   \n";
    auto page = EncyclopediaPage::parse(text);
    ASSERT_TRUE(page.has_value()) << page.error().message();
    // Blank lines around a section are dropped but inner ones stay, so a name may span several
    // lines.
    EXPECT_EQ(page->name, "  Red Fox\n\nof the woods");
    EXPECT_EQ(page->scientific_name, "Vulpes vulpes");
    // The line holding only a tab comes back as an empty line.
    EXPECT_EQ(page->description, "Hunts at dusk.\n\n  Eats voles.");
    EXPECT_EQ(page->notes, "Notes.");
    // In the list, unlike the other sections, inner blank lines go too. The first entry is held
    // apart from the rest.
    EXPECT_EQ(page->list, (NonEmptyLines{"  Forest", {"Meadow"}}));
    EXPECT_EQ(EncyclopediaPage::parse_bytes(vale_test::write_encyclopedia_page(*page)), page);
}

// A section counts only once a * line closes it, so five texts with four separators make 4
// sections. The section count and stray text come before empty sections, and of those the list is
// checked first: the case with both name and list empty reports the list.
TEST(EncyclopediaPage, ReportsTheFirstProblem) {
    expect_errors("encyclopedia page",
                  {
                      {"", "0 sections, expected 5"},
                      {"a\n*\nb\n*\nc\n*\nd\n*\ne\n", "4 sections, expected 5"},
                      {"a\n*\nb\n*\nc\n*\nd\n*\ne\n*\n\n*\n", "line 12: more than 5 sections"},
                      {"a\n*\nb\n*\nc\n*\nd\n*\ne\n*\n\n  more  \n", "line 12: text after the last section:   more"},
                      {"a\n*\nb\n*\nc\n*\nd\n*\n \n\n*", "empty list section"},
                      {"\n*\nb\n*\nc\n*\nd\n*\n*", "empty list section"},
                      {"  \n\n*\nb\n*\nc\n*\nd\n*\ne\n*", "empty name section"},
                      {"a\n*\n*\n\n*\n*\ne\n*", "empty scientific name section"},
                      {"a\n*\nb\n*\n\t\n*\nd\n*\ne\n*", "empty description section"},
                      {"a\n*\nb\n*\nc\n*\n*\ne\n*", "empty notes section"},
                  },
                  [](const std::string& t) { return EncyclopediaPage::parse(t); });
}

// ---- Credits and call texts ------------------------------------------------

TEST(Credits, KeepsInnerBlankLinesAndDropsTrailingOnes) {
    auto credits = Credits::parse("\n  \nVerdale  \n\n  Design\t\n \n\n");
    ASSERT_TRUE(credits.has_value()) << credits.error().message();
    // Leading blank lines are kept as empty strings, and a line of spaces counts as blank.
    EXPECT_EQ(credits->lines, (std::vector<std::string>{"", "", "Verdale", "", "  Design"}));
    EXPECT_EQ(Credits::parse_bytes(vale_test::write_credits(*credits)), credits);
    expect_errors("credits", {{"", "empty"}, {"\n \n\t\n", "empty"}},
                  [](const std::string& t) { return Credits::parse(t); });
}

TEST(CallText, TakesTheOneNonBlankLine) {
    // The text is trimmed at both ends, where the other readers keep leading blanks. With several
    // lines the second non-blank one is named in the error, here "two" and not "three".
    auto call = CallText::parse("\n\n  A clear whistle, rising.  \n\n");
    ASSERT_TRUE(call.has_value()) << call.error().message();
    EXPECT_EQ(call->text, "A clear whistle, rising.");
    EXPECT_EQ(CallText::parse_bytes(vale_test::write_call_text(*call)), call);
    expect_errors("call text",
                  {
                      {"", "empty"},
                      {" \n\t\n", "empty"},
                      {"one\n\n  two  \nthree", "more than one line: two"},
                  },
                  [](const std::string& t) { return CallText::parse(t); });
}

TEST(TextResources, DecodeWindows1252First) {
    // CR LF line ends, an e acute (0xE9) and an em dash (0x97).
    const std::string raw = "*\r\nC\xE9line\r\nHello \x97 there\r\nBody\r\n";
    // The span only points into raw, which has to outlive the call.
    auto email = Email::parse_bytes(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    ASSERT_TRUE(email.has_value()) << email.error().message();
    EXPECT_EQ(email->sender, "C\u00E9line");
    // This tells Windows-1252 from Latin-1, in which 0x97 is a control character and not a dash.
    EXPECT_EQ(email->subject, "Hello \u2014 there");
    EXPECT_EQ(Email::parse_bytes(vale_test::write_email(*email)), email);

    // A lone carriage return is no line end: the text stays one line.
    const std::string call = "one\rtwo\r\n";
    auto text = CallText::parse_bytes(std::span(reinterpret_cast<const std::uint8_t*>(call.data()), call.size()));
    ASSERT_TRUE(text.has_value());
    // The carriage return is removed without leaving a space. Had it split the text, the reader
    // would have failed with "more than one line".
    EXPECT_EQ(text->text, "onetwo");
}
