/*
 * Renders a format error as text, extracts its underlying cause and compares two errors. An error
 * holds exactly one of three kinds, truncated data, invalid content or a failed file access, and
 * each function branches on which one it is.
 */
#include "vale_formats/format_error.hpp"

#include <fmt/format.h>

#include "vale_base/text.hpp"

namespace vale_formats {

std::string FormatError::message() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Truncated>) {
                return fmt::format("{}: unexpected end of data at offset {} ({} more bytes needed)", v.what, v.offset,
                                   v.needed);
            } else if constexpr (std::is_same_v<T, Invalid>) {
                return fmt::format("{}: {}", v.what, v.reason);
            } else {
                // Io is the remaining kind; a new one without a path and a source would fail to
                // compile here.
                return fmt::format("{}: {}", vale_base::path_text(v.path), v.source.message());
            }
        },
        value_);
}

std::optional<vale_base::Error> FormatError::cause() const {
    // The cause carries only the source's text; the path appears in message() alone.
    if (const Io* io = get<Io>()) return vale_base::Error(io->source.message());
    return std::nullopt;
}

bool operator==(const FormatError& a, const FormatError& b) {
    // With equal indexes both sides hold the same kind, so u needs no null check below.
    if (a.value_.index() != b.value_.index()) return false;
    if (auto* t = a.get<FormatError::Truncated>()) {
        auto* u = b.get<FormatError::Truncated>();
        // The string_view makes this a comparison of characters, even where what is a plain
        // pointer.
        return std::string_view(t->what) == u->what && t->offset == u->offset && t->needed == u->needed;
    }
    if (auto* t = a.get<FormatError::Invalid>()) {
        auto* u = b.get<FormatError::Invalid>();
        return std::string_view(t->what) == u->what && t->reason == u->reason;
    }
    auto* t = a.get<FormatError::Io>();
    auto* u = b.get<FormatError::Io>();
    return t->path == u->path && t->source == u->source;
}

}  // namespace vale_formats
