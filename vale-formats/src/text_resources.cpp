/*
 * Parses five kinds of small text resource into structs: emails, advisor scripts, encyclopedia
 * pages, credits and call texts. Apart from the scripts, which are a comma-separated token list,
 * they are split into lines, and their byte entry points decode Windows-1252 before passing the
 * text on. The parsers work on views into the input and copy what they keep into the result.
 * Malformed input comes back as an error that names the kind of resource and the reason.
 */
#include "vale_formats/text_resources.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "vale_base/text.hpp"
#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

FormatError invalid(const char* what, std::string reason) { return FormatError::invalid(what, std::move(reason)); }

// The line without its trailing white space; leading white space stays.
std::string_view trim_end(std::string_view line) {
    std::string_view trimmed = vale_base::trim(line);
    // Handled apart so that the pointer subtraction below only sees a view that lies inside line.
    if (trimmed.empty()) return line.substr(0, 0);
    // The pointer difference is the length of the leading white space. For "  ab " it is 2, plus 2
    // for "ab", so the first four characters are kept.
    return line.substr(0, static_cast<std::size_t>(trimmed.data() - line.data()) + trimmed.size());
}

bool is_blank(std::string_view line) { return vale_base::trim(line).empty(); }

// Bytes of the UTF-8 character that starts with `lead`; one for a stray byte.
std::size_t char_len(char lead) {
    auto b = static_cast<std::uint8_t>(lead);
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0) return 3;
    // 0xC0 and 0xC1 cannot start a valid UTF-8 character, so they count as one byte, as do
    // continuation bytes.
    if (b >= 0xC2 && b < 0xE0) return 2;
    return 1;
}

}  // namespace

// ---- Email -----------------------------------------------------------------

Result<Email> Email::parse_bytes(std::span<const std::uint8_t> bytes) { return parse(decode_windows1252(bytes)); }

Result<Email> Email::parse(std::string_view text) {
    constexpr const char* WHAT = "email";
    auto lines = split_lines(text);
    // Shared by the lambda and the final loop: each required line moves it on by one, so the calls
    // below must stay in file order of marker, sender, subject, body.
    std::size_t next = 0;
    // Blank lines are not skipped here: a blank line is the missing one.
    auto required = [&](const char* name) -> Result<std::string_view> {
        if (next >= lines.size() || is_blank(lines[next]))
            return std::unexpected(invalid(WHAT, fmt::format("missing {} line", name)));
        return trim_end(lines[next++]);
    };

    Email email;
    auto marker = required("marker");
    if (!marker) return std::unexpected(marker.error());
    // Only trailing white space has been removed, so a marker with a space in front is rejected.
    if (*marker == "?") {
        email.question = true;
    } else if (*marker != "*") {
        return std::unexpected(invalid(WHAT, fmt::format("unknown marker line {}", *marker)));
    }
    auto sender = required("sender");
    if (!sender) return std::unexpected(sender.error());
    auto subject = required("subject");
    if (!subject) return std::unexpected(subject.error());
    auto body = required("body");
    if (!body) return std::unexpected(body.error());
    email.sender = *sender;
    email.subject = *subject;
    email.body = *body;
    // Blank lines are tolerated from here on and dropped; the others keep their indentation.
    for (; next < lines.size(); ++next)
        if (!is_blank(lines[next])) email.rest.emplace_back(trim_end(lines[next]));
    return email;
}

// ---- Advisor scripts -------------------------------------------------------

std::string_view script_kind_name(ScriptKind kind) { return kind == ScriptKind::Gesture ? "Gesture" : "Mouth"; }

// Reads comma-separated tokens up to a closing E. "R12, W3, E" gives the steps R 12 and W 3.
// Tokens are counted from 1 for the error messages.
Result<MalloScript> MalloScript::parse(std::string_view text, ScriptKind kind) {
    constexpr const char* WHAT = "Mallo script";
    MalloScript script{{}, kind};
    bool ended = false;
    std::size_t number = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        // For the last token comma is npos, and substr cuts the huge length down to what remains.
        // After a trailing comma start equals the text size, which substr accepts and answers with
        // an empty token.
        std::string_view token = vale_base::trim(text.substr(start, comma - start));
        ++number;
        auto fail = [&](std::string message) {
            return std::unexpected(invalid(WHAT, fmt::format("token {}: {}", number, message)));
        };
        // Tested before the empty-token check, so even a lone comma after E is reported as
        // something following the end token.
        if (ended) return fail(fmt::format("{} after the end token E", token));
        if (token.empty()) return fail("empty token");
        if (token == "E") {
            ended = true;
        } else {
            // Taking the whole UTF-8 character keeps its later bytes out of the digits, so "é5" is
            // reported as an unknown token and not a malformed one. The minimum keeps the length
            // inside a token that ends early.
            std::size_t letter_len = std::min(char_len(token.front()), token.size());
            std::string_view letter = token.substr(0, letter_len);
            // The digits are judged before the letter.
            auto n = parse_decimal<std::uint16_t>(token.substr(letter_len));
            if (!n) return fail(fmt::format("malformed token {}", token));
            std::optional<ScriptLetter> step;
            if (letter == "R") step = ScriptLetter::R;
            if (letter == "W") step = ScriptLetter::W;
            // S exists in gesture scripts only; in a mouth script it ends up as an unknown token.
            if (letter == "S" && kind == ScriptKind::Gesture) step = ScriptLetter::S;
            if (!step) return fail(fmt::format("unknown token {} in a {} script", token, script_kind_name(kind)));
            script.steps.push_back(ScriptStep{*step, *n});
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Reached only when the last token was a step, since empty text has already failed as an empty
    // token.
    if (!ended) return std::unexpected(invalid(WHAT, "no end token E"));
    return script;
}

// ---- Encyclopedia pages ----------------------------------------------------

Result<EncyclopediaPage> EncyclopediaPage::parse_bytes(std::span<const std::uint8_t> bytes) {
    // The decoded string is a temporary that lives until parse has returned, long enough for the
    // views used there.
    return parse(decode_windows1252(bytes));
}

// A line holding just an asterisk closes a section instead of separating two, so the fifth section
// needs one as well. Text after the fourth asterisk without another one is still reported as 4
// sections.
Result<EncyclopediaPage> EncyclopediaPage::parse(std::string_view text) {
    constexpr const char* WHAT = "encyclopedia page";
    constexpr std::size_t SECTIONS = 5;
    std::array<std::vector<std::string_view>, SECTIONS> sections;
    std::vector<std::string_view> current;
    std::size_t closed = 0;
    auto lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t line_no = i + 1;
        std::string_view line = trim_end(lines[i]);
        if (vale_base::trim(line) == "*") {
            if (closed == SECTIONS)
                return std::unexpected(
                    invalid(WHAT, fmt::format("line {}: {}", line_no, fmt::format("more than {} sections", SECTIONS))));
            sections[closed++] = std::move(current);
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // section collects into it.
            current.clear();
        } else if (closed == SECTIONS) {
            if (!is_blank(line))
                return std::unexpected(invalid(
                    WHAT, fmt::format("line {}: {}", line_no, fmt::format("text after the last section: {}", line))));
        } else {
            // Blank lines are kept here, because those between paragraphs belong to the text.
            current.push_back(line);
        }
    }
    if (closed < SECTIONS)
        return std::unexpected(invalid(WHAT, fmt::format("{} sections, expected {}", closed, SECTIONS)));

    EncyclopediaPage page;
    bool have_first = false;
    // The fifth section is the list: its first non-blank line is held apart from the rest. It is
    // judged before the text sections, so an empty list is the error reported when several
    // sections are empty.
    for (std::string_view line : sections[4]) {
        if (is_blank(line)) continue;
        if (!have_first) {
            page.list.first = line;
            have_first = true;
        } else {
            page.list.rest.emplace_back(line);
        }
    }
    if (!have_first) return std::unexpected(invalid(WHAT, "empty list section"));

    constexpr std::array<const char*, 4> NAMES = {"name", "scientific name", "description", "notes"};
    // Names, targets and sections share one index, so the order here must match the order in the
    // page.
    std::array<std::string*, 4> targets = {&page.name, &page.scientific_name, &page.description, &page.notes};
    for (std::size_t s = 0; s < 4; ++s) {
        std::string joined;
        for (std::size_t k = 0; k < sections[s].size(); ++k) {
            if (k > 0) joined += '\n';
            joined += sections[s][k];
        }
        // Strips blank lines at both ends but not the first line's indentation. The lines "", "A",
        // "", "B", "" join to "\nA\n\nB\n", where begin is 1 and end is 5, leaving "A\n\nB".
        std::size_t begin = joined.find_first_not_of('\n');
        if (begin == std::string::npos || is_blank(joined))
            return std::unexpected(invalid(WHAT, fmt::format("empty {} section", NAMES[s])));
        std::size_t end = joined.find_last_not_of('\n') + 1;
        *targets[s] = joined.substr(begin, end - begin);
    }
    return page;
}

// ---- Credits ---------------------------------------------------------------

Result<Credits> Credits::parse_bytes(std::span<const std::uint8_t> bytes) { return parse(decode_windows1252(bytes)); }

Result<Credits> Credits::parse(std::string_view text) {
    Credits credits;
    // Blank lines at the start and in the middle stay as empty entries; only those at the end are
    // removed below.
    for (std::string_view line : split_lines(text)) credits.lines.emplace_back(trim_end(line));
    while (!credits.lines.empty() && credits.lines.back().empty()) credits.lines.pop_back();
    if (credits.lines.empty()) return std::unexpected(invalid("credits", "empty"));
    return credits;
}

// ---- Call texts ------------------------------------------------------------

Result<CallText> CallText::parse_bytes(std::span<const std::uint8_t> bytes) {
    return parse(decode_windows1252(bytes));
}

Result<CallText> CallText::parse(std::string_view text) {
    constexpr const char* WHAT = "call text";
    // Stays empty until a non-blank line turns up, which lets the loop reject a second one and the
    // code after it detect that there was none.
    std::optional<std::string_view> found;
    for (std::string_view line : split_lines(text)) {
        std::string_view trimmed = vale_base::trim(line);
        if (trimmed.empty()) continue;
        if (found) return std::unexpected(invalid(WHAT, fmt::format("more than one line: {}", trimmed)));
        found = trimmed;
    }
    if (!found) return std::unexpected(invalid(WHAT, "empty"));
    return CallText{std::string(*found)};
}

}  // namespace vale_formats
