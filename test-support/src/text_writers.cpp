/*
 * Turns parsed game data back into the bytes of its text files. The write functions lay a value
 * out as a list of lines, and text_file ends each line and converts the whole from UTF-8 to
 * Windows-1252. TreeWriter and IniWriter instead collect lines call by call, and their text()
 * returns them joined but not converted.
 */
#include "vale_test/text_writers.hpp"

#include <fmt/format.h>

namespace vale_test {

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page assigns none.
constexpr char32_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and 0xA0..0xFF have the same number in the code page; other characters are looked up, so
// U+20AC at index 0 becomes 0x80. A character without a byte becomes '?'.
std::uint8_t encode_char(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < 32; ++i)
        if (CP1252_HIGH[i] != 0 && CP1252_HIGH[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return '?';
}

// Puts line breaks between lines only, so unlike text_file it leaves none after the last.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

// Empty text still gives one empty line before the closing "*", and "a\n" gives "a", an empty line
// and "*".
void add_section(std::vector<std::string>& lines, std::string_view text) {
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        // Without a further newline nl is npos, and substr cuts the oversized count down to the
        // rest of the text.
        lines.emplace_back(text.substr(start, nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    lines.emplace_back("*");
}

std::string statement_text(const std::vector<vale_formats::StatementPart>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (const auto* t = part.get<vale_formats::StatementPart::Text>()) {
            out += t->text;
        } else if (const auto* m = part.get<vale_formats::StatementPart::Mark>()) {
            out += tree_mark(m->text, m->upper, m->number);
        }
    }
    return out;
}

}  // namespace

Bytes encode_windows1252(std::string_view utf8) {
    Bytes out;
    // A character gives one byte and takes at least one, so the output never outgrows this.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<std::uint8_t>(utf8[i]);
        // Length 0 marks a continuation byte where a lead byte was due. That, or a sequence cut
        // off by the end, costs one '?' and moves on a single byte.
        std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > utf8.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
        // AC starts as 2, grows to 0x82, then to 0x20AC.
        char32_t c = len == 1 ? b : b & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
        out.push_back(encode_char(c));
        i += len;
    }
    return out;
}

Bytes text_file(const std::vector<std::string>& lines, LineEnd end) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += end == LineEnd::CrLf ? "\r\n" : "\n";
    }
    return encode_windows1252(text);
}

// For example, "cat", true and 3 give <cat/X/3>.
std::string tree_mark(std::string_view text, bool upper, std::uint32_t number) {
    return fmt::format("<{}/{}/{}>", text, upper ? 'X' : 'x', number);
}

Bytes write_tree(const vale_formats::IdentifierTree& tree, LineEnd end) {
    std::vector<std::string> lines{"FindoTree"};
    for (const auto& node : tree.nodes) {
        lines.push_back("@" + node.path);
        lines.push_back(statement_text(node.statement));
        // A node whose body is neither kind ends after its statement line.
        if (const auto* s = node.body.get<vale_formats::NodeBody::Species>()) {
            lines.push_back(fmt::format("!{}/{}", s->name, s->object_type));
        } else if (const auto* q = node.body.get<vale_formats::NodeBody::Question>()) {
            lines.push_back(q->text);
            for (const auto& a : q->answers) lines.push_back(fmt::format("{}/{}", a.picture, a.text));
        }
    }
    return text_file(lines, end);
}

Bytes write_email(const vale_formats::Email& email, LineEnd end) {
    std::vector<std::string> lines{email.question ? "?" : "*", email.sender, email.subject, email.body};
    lines.insert(lines.end(), email.rest.begin(), email.rest.end());
    return text_file(lines, end);
}

Bytes write_encyclopedia_page(const vale_formats::EncyclopediaPage& page, LineEnd end) {
    std::vector<std::string> lines;
    add_section(lines, page.name);
    add_section(lines, page.scientific_name);
    add_section(lines, page.description);
    add_section(lines, page.notes);
    // The list is already split into lines, so it bypasses add_section and needs its own closing
    // "*".
    lines.push_back(page.list.first);
    lines.insert(lines.end(), page.list.rest.begin(), page.list.rest.end());
    lines.emplace_back("*");
    return text_file(lines, end);
}

Bytes write_credits(const vale_formats::Credits& credits, LineEnd end) { return text_file(credits.lines, end); }

Bytes write_call_text(const vale_formats::CallText& call, LineEnd end) { return text_file({call.text}, end); }

std::string mallo_script_text(const vale_formats::MalloScript& script) {
    std::string out;
    for (const auto& step : script.steps) {
        constexpr char LETTERS[] = {'R', 'W', 'S'};
        // The letter's numeric value is the index, so it must stay within 0..2 in the order R, W,
        // S. Values 0 and 2 with n 5 and 1 give "R5,S1,E"; no steps give just "E".
        out += fmt::format("{}{},", LETTERS[static_cast<std::size_t>(step.letter)], step.n);
    }
    return out + "E";
}

// The path comes without its "@", and the statement is ready text, with any marks already spelled
// as tree_mark does.
TreeWriter& TreeWriter::species(std::string path, std::string statement, std::string name,
                                std::uint32_t object_type) {
    lines_.push_back("@" + path);
    lines_.push_back(std::move(statement));
    lines_.push_back(fmt::format("!{}/{}", name, object_type));
    return *this;
}

TreeWriter& TreeWriter::question(std::string path, std::string statement, std::string question,
                                 vale_formats::Answer first, vale_formats::Answer second) {
    lines_.push_back("@" + path);
    lines_.push_back(std::move(statement));
    lines_.push_back(std::move(question));
    lines_.push_back(fmt::format("{}/{}", first.picture, first.text));
    lines_.push_back(fmt::format("{}/{}", second.picture, second.text));
    return *this;
}

// Adds the line as given, which allows content the other methods would not produce.
TreeWriter& TreeWriter::line(std::string line) {
    lines_.push_back(std::move(line));
    return *this;
}

std::string TreeWriter::text() const { return join(lines_); }

IniWriter& IniWriter::section(std::string_view name) {
    lines_.push_back(fmt::format("[{}]", name));
    return *this;
}

// Lines keep the order of the calls, so a pair falls under the section added last before it.
IniWriter& IniWriter::pair(std::string_view key, std::string_view value) {
    lines_.push_back(fmt::format("{}={}", key, value));
    return *this;
}

IniWriter& IniWriter::line(std::string line) {
    lines_.push_back(std::move(line));
    return *this;
}

std::string IniWriter::text() const { return join(lines_); }

}  // namespace vale_test
