#pragma once
// Writers of the edition's text resources: each turns a value (or a few calls of
// a builder) into the Windows-1252 bytes the readers take, so tests and the
// sample game directory make their own data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vale_formats/id_tree.hpp"
#include "vale_formats/text_resources.hpp"

namespace vale_test {

using Bytes = std::vector<std::uint8_t>;

// The edition's files end their lines with CR LF.
enum class LineEnd { CrLf, Lf };

// UTF-8 text as Windows-1252 bytes; a character the code page lacks becomes "?".
Bytes encode_windows1252(std::string_view utf8);

// The lines, each followed by the line end, encoded.
Bytes text_file(const std::vector<std::string>& lines, LineEnd end = LineEnd::CrLf);

// A mark of a tree statement: "<text/x/number>", or "/X/" when `upper`.
std::string tree_mark(std::string_view text, bool upper, std::uint32_t number);

// Each value written so that its reader gives it back.
Bytes write_tree(const vale_formats::IdentifierTree& tree, LineEnd end = LineEnd::CrLf);
Bytes write_email(const vale_formats::Email& email, LineEnd end = LineEnd::CrLf);
Bytes write_encyclopedia_page(const vale_formats::EncyclopediaPage& page, LineEnd end = LineEnd::CrLf);
Bytes write_credits(const vale_formats::Credits& credits, LineEnd end = LineEnd::CrLf);
Bytes write_call_text(const vale_formats::CallText& call, LineEnd end = LineEnd::CrLf);
// The token line of an advisor script, ending in "E" (the first line of its resource).
std::string mallo_script_text(const vale_formats::MalloScript& script);

// Builds a tree node by node.
class TreeWriter {
public:
    TreeWriter& species(std::string path, std::string statement, std::string name, std::uint32_t object_type);
    TreeWriter& question(std::string path, std::string statement, std::string question,
                         vale_formats::Answer first, vale_formats::Answer second);
    // Any line as written, for malformed trees.
    TreeWriter& line(std::string line);

    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const;  // lines joined with line feeds
    Bytes bytes(LineEnd end = LineEnd::CrLf) const { return text_file(lines_, end); }

private:
    std::vector<std::string> lines_{"FindoTree"};
};

// Builds an INI document line by line.
class IniWriter {
public:
    IniWriter& section(std::string_view name);
    IniWriter& pair(std::string_view key, std::string_view value);
    // Any line as written (comments, blank lines, malformed lines).
    IniWriter& line(std::string line);

    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const;
    Bytes bytes(LineEnd end = LineEnd::CrLf) const { return text_file(lines_, end); }

private:
    std::vector<std::string> lines_;
};

}  // namespace vale_test
