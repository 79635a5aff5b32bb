#pragma once
// Walking UTF-8 text character by character; any byte that does not start a
// valid sequence reads as U+FFFD, which the fonts draw as "?".

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vale_game::ui8 {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes the character at `pos` and moves `pos` past it.
inline char32_t next_utf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    if (pos + len > text.size()) {
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const std::uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return REPLACEMENT_CHARACTER;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    pos += len;
    return c;
}

// Calls f(c) for every character of the text.
template <class F>
void for_each_char(std::string_view text, F&& f) {
    std::size_t pos = 0;
    while (pos < text.size()) f(next_utf8(text, pos));
}

}  // namespace vale_game::ui8
