/*
 * Converts Windows-1252 bytes to UTF-8 and cuts text into lines. Decoding drops carriage returns,
 * so the line splitter needs to look for line feeds only.
 */
#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes the code page leaves unassigned.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to three bytes, enough for code points up to 0xFFFF, which covers the table and the
// replacement character. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void push_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string decode_windows1252(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b == 0x0D) continue;
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else if (b >= 0xA0) {
            // From 0xA0 up, the byte value is the Unicode code point itself.
            push_utf8(out, b);
        } else {
            char16_t c = CP1252_HIGH[b - 0x80];
            push_utf8(out, c == 0 ? U'\uFFFD' : c);
        }
    }
    return out;
}

std::string decode_windows1252(std::string_view bytes) {
    return decode_windows1252(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The views point into text, which must outlive them. A final line feed adds no empty line, but
// blank lines inside stay: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace vale_formats
