/*
 * Turns an error and its chain of causes into a multi-line text report, with every cause passing
 * through one helper that indents it.
 */
#include "vale_game/report.hpp"

#include <fmt/format.h>

namespace vale_game {

namespace {

// Continuation lines of a cause are indented like its first line's text.
void append_indented(std::string& out, const std::string& first_prefix, std::size_t indent, const std::string& text) {
    std::size_t start = 0;
    bool first = true;
    // The body runs at least once, so an empty text still yields one line holding just the prefix.
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        out += first ? first_prefix : std::string(indent, ' ');
        out += line;
        out += '\n';
        first = false;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

}  // namespace

std::string format_error_report(const vale_base::Error& error) {
    std::string out = "Error: " + error.message() + "\n";
    auto causes = error.cause_messages();
    if (causes.empty()) return out;
    out += "\nCaused by:\n";
    if (causes.size() == 1) {
        append_indented(out, "    ", 4, causes[0]);
    } else {
        // The index is padded to five columns and ": " adds two, which gives the 7 used as indent.
        for (std::size_t i = 0; i < causes.size(); ++i) append_indented(out, fmt::format("{:>5}: ", i), 7, causes[i]);
    }
    return out;
}

}  // namespace vale_game
