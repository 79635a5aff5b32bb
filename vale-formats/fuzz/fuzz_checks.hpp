#pragma once
// Checks shared by the reader harnesses. A violated invariant traps, so the
// fuzzer keeps the input that broke it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "vale_base/text.hpp"
#include "vale_formats/format_error.hpp"

namespace vale_fuzz {

inline void require(bool ok) {
    if (!ok) __builtin_trap();
}

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Whether `part` lies wholly inside `whole`: views that readers hand out must
// point into the input they were given.
inline bool inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    if (part.empty()) return true;
    auto begin = reinterpret_cast<std::uintptr_t>(whole.data());
    auto at = reinterpret_cast<std::uintptr_t>(part.data());
    return at >= begin && at - begin <= whole.size() && part.size() <= whole.size() - (at - begin);
}

// Every refusal of a pure reader names its context and says what is wrong; a
// short value always lacks at least one byte; only readers of files report Io.
inline void check_error(const vale_formats::FormatError& error) {
    require(!error.message().empty());
    if (const auto* t = error.get<vale_formats::FormatError::Truncated>()) {
        require(t->what != nullptr && *t->what != '\0');
        require(t->needed > 0);
    } else if (const auto* i = error.get<vale_formats::FormatError::Invalid>()) {
        require(i->what != nullptr && *i->what != '\0');
        require(!i->reason.empty());
    } else {
        require(false);
    }
}

// A Truncated error whose offset counts from the start of an input of `size`
// bytes: the value began at or before the end and would have reached past it.
inline void check_truncated_in(const vale_formats::FormatError& error, std::size_t size) {
    if (const auto* t = error.get<vale_formats::FormatError::Truncated>()) require(t->offset <= size);
}

// One line of text: no line feed and, after the readers' trimming, no white
// space at its end.
inline void check_line_trimmed_end(std::string_view line) {
    require(line.find('\n') == std::string_view::npos);
    if (line.empty()) return;
    std::string_view t = vale_base::trim(line);
    require(!t.empty() && t.data() + t.size() == line.data() + line.size());
}

inline bool blank(std::string_view text) { return vale_base::trim(text).empty(); }

}  // namespace vale_fuzz
