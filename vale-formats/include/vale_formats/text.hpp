#pragma once
// Text helpers shared by the readers of the edition's text formats.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vale_formats {

// Windows-1252 bytes as UTF-8 text; every carriage return is dropped.
std::string decode_windows1252(std::span<const std::uint8_t> bytes);
std::string decode_windows1252(std::string_view bytes);

// Splits text at line feeds; the text after the last line feed is a line too
// when it is not empty.
std::vector<std::string_view> split_lines(std::string_view text);

// A decimal unsigned number: digits only, with an optional leading "+" when
// `allow_plus`; nothing on overflow or any other character.
template <std::unsigned_integral T>
std::optional<T> parse_decimal(std::string_view s, bool allow_plus = false) {
    if (allow_plus && !s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    T v{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace vale_formats
