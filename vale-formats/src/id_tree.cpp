/*
 * Parses a text describing a two-way identification tree into nodes, each holding a statement and
 * either a species or a question with two answers. Lines are classified as they are read and
 * gathered under the latest node heading; the node is judged when the next heading or the end of
 * the text arrives. A last pass checks the paths for duplicates, for the root and for the children
 * that nodes must or must not have. Errors travel as strings that gain node and line prefixes on
 * the way up, and become a FormatError only at the public entry point.
 */
#include "vale_formats/id_tree.hpp"

#include <fmt/format.h>

#include <map>

#include "vale_base/text.hpp"
#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

constexpr const char* WHAT = "identifier tree";
constexpr std::string_view HEADER = "FindoTree";

using Error = std::unexpected<std::string>;
template <class T>
using Parsed = std::expected<T, std::string>;

// Takes digits only, so an empty text, a sign or a space is refused before any conversion.
Parsed<std::uint32_t> parse_number(std::string_view text) {
    bool digits = !text.empty();
    for (char c : text)
        if (c < '0' || c > '9') digits = false;
    if (!digits) return Error(fmt::format("expected a number, found {}", text));
    auto value = parse_decimal<std::uint32_t>(text);
    // Only digits get this far, which is why a failure is reported as a number too large for 32
    // bits.
    if (!value) return Error(fmt::format("{}: {}", text, "number too large to fit in target type"));
    return *value;
}

enum class LineKind { Text, Species, Answer };

// A non-blank line inside a node, classified when it is read.
struct NodeLine {
    LineKind kind;
    // A view into the text being parsed, which must outlive this line; complete() makes strings of
    // what the tree keeps.
    std::string_view text;  // the statement or question; the species name; the answer text
    // Follows the last slash in a species line and precedes the first slash in an answer; it stays
    // 0 for text.
    std::uint32_t number = 0;
};

// A heading with the lines gathered under it so far. The path leaves out the @, and line_no is
// that of the heading, so errors about the node as a whole point there.
struct OpenNode {
    std::string_view path;
    std::size_t line_no = 0;
    std::vector<NodeLine> lines;
};

// The line must not be empty, since front() is called on it; parse_text skips blank lines. A
// species name may itself contain slashes because the last one separates the number: "!Wolf / grey
// / 12" gives "Wolf / grey" and 12.
Parsed<NodeLine> classify(std::string_view line) {
    if (line.front() == '!') {
        std::string_view rest = line.substr(1);
        std::size_t slash = rest.rfind('/');
        if (slash == std::string_view::npos) return Error(fmt::format("species line without /: {}", line));
        auto number = parse_number(vale_base::trim(rest.substr(slash + 1)));
        if (!number) return Error(number.error());
        return NodeLine{LineKind::Species, vale_base::trim(rest.substr(0, slash)), *number};
    }
    // An answer needs nothing but digits before its first slash: "3/It has wings" is answer 3,
    // while "and/or" and "3 /wings" remain text. Digits too large for the number type are an error
    // and do not fall back to text.
    std::size_t slash = line.find('/');
    if (slash != std::string_view::npos && slash > 0) {
        std::string_view digits = line.substr(0, slash);
        bool all_digits = true;
        for (char c : digits)
            if (c < '0' || c > '9') all_digits = false;
        if (all_digits) {
            auto number = parse_number(digits);
            if (!number) return Error(number.error());
            return NodeLine{LineKind::Answer, vale_base::trim(line.substr(slash + 1)), *number};
        }
    }
    return NodeLine{LineKind::Text, line, 0};
}

// The content of a mark as written, between "<" and ">".
Parsed<StatementPart::Mark> parse_mark(std::string_view written) {
    // Taken apart from the right, so the text may contain slashes. For "red cap/X/12/" the closing
    // slash is dropped, 12 is the number, X the letter and "red cap" the text.
    std::string_view content = written;
    if (!content.empty() && content.back() == '/') content.remove_suffix(1);
    auto malformed = [&] { return Error(fmt::format("malformed mark <{}>", written)); };
    std::size_t last = content.rfind('/');
    // Ruling out position 0 keeps last - 1 from wrapping round, which would turn the next search
    // into one over the whole content.
    if (last == std::string_view::npos || last == 0) return malformed();
    std::size_t before = content.rfind('/', last - 1);
    if (before == std::string_view::npos) return malformed();
    std::string_view letter = content.substr(before + 1, last - before - 1);
    std::string_view text = content.substr(0, before);
    // A < in the text means that a second mark was opened before the first was closed.
    if ((letter != "x" && letter != "X") || text.empty() || text.find('<') != std::string_view::npos)
        return malformed();
    auto number = parse_number(content.substr(last + 1));
    if (!number) return Error(fmt::format("malformed mark <{}>: {}", written, number.error()));
    return StatementPart::Mark{std::string(text), letter == "X", *number};
}

// Alternates between plain text and marks: "A <cap/x/3> here" becomes the text "A ", a mark and
// the text " here". Between two adjacent marks no empty text part is added.
Parsed<std::vector<StatementPart>> cut_statement(std::string_view statement) {
    std::vector<StatementPart> parts;
    auto plain = [&](std::string_view text) -> Parsed<bool> {
        // Each stretch passed in lies outside the marks, so a > found here has no opening partner.
        if (text.find('>') != std::string_view::npos) return Error(fmt::format("unmatched > in {}", statement));
        if (!text.empty()) parts.push_back({StatementPart::Text{std::string(text)}});
        return true;
    };
    std::size_t pos = 0;
    while (true) {
        std::size_t open = statement.find('<', pos);
        if (open == std::string_view::npos) {
            if (auto ok = plain(statement.substr(pos)); !ok) return Error(ok.error());
            return parts;
        }
        if (auto ok = plain(statement.substr(pos, open - pos)); !ok) return Error(ok.error());
        std::size_t close = statement.find('>', open + 1);
        if (close == std::string_view::npos) return Error(fmt::format("unclosed < in {}", statement));
        auto mark = parse_mark(statement.substr(open + 1, close - open - 1));
        if (!mark) return Error(mark.error());
        parts.push_back({std::move(*mark)});
        pos = close + 1;
    }
}

// Judges a node once all its lines are known; the message excludes the line prefix.
Parsed<IdentifierNode> complete(const OpenNode& open) {
    const auto& lines = open.lines;
    auto shape_error = [&] {
        return Error(fmt::format("node @{}: expected a statement, then a species line or a question and two answers",
                                 open.path));
    };
    if (lines.empty() || lines[0].kind != LineKind::Text) return shape_error();
    // The statement is cut before the remaining lines are judged, so a malformed mark is reported
    // even if the node's shape is wrong too.
    auto statement = cut_statement(lines[0].text);
    if (!statement) return Error(fmt::format("node @{}: {}", open.path, statement.error()));
    IdentifierNode node{std::string(open.path), std::move(*statement), {}};
    // A node has one of two shapes: statement and species, or statement, question and two answers
    // in text order. Any other number or order of lines is refused.
    if (lines.size() == 2 && lines[1].kind == LineKind::Species) {
        node.body.value = NodeBody::Species{std::string(lines[1].text), lines[1].number};
        return node;
    }
    if (lines.size() == 4 && lines[1].kind == LineKind::Text && lines[2].kind == LineKind::Answer &&
        lines[3].kind == LineKind::Answer) {
        node.body.value = NodeBody::Question{
            std::string(lines[1].text),
            {Answer{std::string(lines[2].text), lines[2].number}, Answer{std::string(lines[3].text), lines[3].number}}};
        return node;
    }
    return shape_error();
}

Parsed<IdentifierTree> parse_text(std::string_view text) {
    auto at_line = [](std::size_t line_no, const std::string& message) {
        return Error(fmt::format("line {}: {}", line_no, message));
    };
    IdentifierTree tree;
    bool header_seen = false;
    std::optional<OpenNode> open;
    auto close_open = [&]() -> Parsed<bool> {
        // Succeeds when no node is open, so the first heading needs no special case. The open node
        // is not cleared; the caller replaces it or has reached the end of the text.
        if (!open) return true;
        auto node = complete(*open);
        if (!node) return at_line(open->line_no, node.error());
        tree.nodes.push_back(std::move(*node));
        return true;
    };

    auto lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t line_no = i + 1;
        std::string_view line = vale_base::trim(lines[i]);
        if (line.empty()) continue;
        if (!header_seen) {
            // The header must be the first line that is not blank, and match exactly once trimmed.
            if (line != HEADER) return at_line(line_no, fmt::format("expected {}, found {}", HEADER, line));
            header_seen = true;
            continue;
        }
        if (line.front() == '@') {
            std::string_view path = line.substr(1);
            // An empty path passes, so a lone @ names the root.
            if (path.find_first_not_of("01") != std::string_view::npos)
                return at_line(line_no, fmt::format("malformed node path {}", line));
            // The previous node is finished first. An error in it already carries the line of its
            // own heading, so the current line number is not added.
            if (auto ok = close_open(); !ok) return Error(ok.error());
            open = OpenNode{path, line_no, {}};
            continue;
        }
        if (!open) return at_line(line_no, fmt::format("text before the first node: {}", line));
        auto classified = classify(line);
        if (!classified) return at_line(line_no, classified.error());
        open->lines.push_back(*classified);
    }
    // Without a header at this point the text held nothing but blank lines.
    if (!header_seen) return Error("empty");
    if (auto ok = close_open(); !ok) return Error(ok.error());

    // The map only checks paths; the result keeps the nodes in text order.
    std::map<std::string_view, const IdentifierNode*> by_path;
    // The keys are views of the nodes' own paths, so no node may be added or moved while the map
    // is in use.
    for (const auto& node : tree.nodes)
        if (!by_path.emplace(node.path, &node).second) return Error(fmt::format("node @{} given twice", node.path));
    if (!by_path.contains("")) return Error("no root node @");
    // The children of node 0 are 00 and 01. A question needs both, a species may have neither.
    for (const auto& node : tree.nodes) {
        bool species = node.body.get<NodeBody::Species>() != nullptr;
        for (char digit : {'0', '1'}) {
            std::string child = node.path + digit;
            bool exists = by_path.contains(child);
            if (species && exists) return Error(fmt::format("species @{} has a child @{}", node.path, child));
            if (!species && !exists) return Error(fmt::format("question @{} has no @{}", node.path, child));
        }
    }
    return tree;
}

}  // namespace

// The decoded text is needed only until parse returns, because the nodes are built from strings
// made out of its views.
Result<IdentifierTree> IdentifierTree::parse_bytes(std::span<const std::uint8_t> bytes) {
    return parse(decode_windows1252(bytes));
}

Result<IdentifierTree> IdentifierTree::parse(std::string_view text) {
    auto tree = parse_text(text);
    if (!tree) return std::unexpected(FormatError::invalid(WHAT, std::move(tree.error())));
    return std::move(*tree);
}

// Searches the nodes one by one; an empty path finds the root. The pointer refers into nodes and
// is null if no path matches, so it must not be kept across changes to that list.
const IdentifierNode* IdentifierTree::find_node(std::string_view path) const {
    for (const auto& node : nodes)
        if (node.path == path) return &node;
    return nullptr;
}

}  // namespace vale_formats
