/*
 * Handles text that may hold broken UTF-8. Checking, lossy conversion, quoting and trimming walk
 * the bytes with utf8_len, which measures one valid sequence or returns 0; decode_at is called
 * only after a nonzero length, and broken_len says how far to skip otherwise. Case folding works
 * on single bytes and leaves everything outside A to Z alone.
 */
#include "vale_base/text.hpp"

#include <cstdint>
#include <fmt/format.h>

namespace vale_base {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid.
std::size_t utf8_len(std::string_view s, std::size_t i) {
    // The unsigned cast matters: a plain char may be negative, and the range checks below would
    // then fail.
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t c = b(i);
    std::size_t n = s.size() - i;
    if (c < 0x80) return 1;
    auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    // Lead bytes 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes.
    if (c >= 0xC2 && c <= 0xDF) return n >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
        std::uint8_t c1 = b(i + 1);
        // After 0xE0 a smaller second byte would be an overlong form; after 0xED a larger one
        // would encode a surrogate.
        if (c == 0xE0 && c1 < 0xA0) return 0;
        if (c == 0xED && c1 > 0x9F) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        std::uint8_t c1 = b(i + 1);
        // The same for four bytes: below 0x90 after 0xF0 is overlong, and above 0x8F after 0xF4
        // lies beyond U+10FFFF.
        if (c == 0xF0 && c1 < 0x90) return 0;
        if (c == 0xF4 && c1 > 0x8F) return 0;
        return 4;
    }
    return 0;
}

// Needs the nonzero length that utf8_len returned for the same position; nothing is checked here.
// For C3 A9 it computes (0x03 << 6) | 0x29 = 0xE9.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(s[i + k])); };
    switch (len) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

// How many bytes of the broken sequence at s[i] belong together: the lead
// byte and the continuation bytes that could still have completed it. One
// replacement character stands for all of them.
std::size_t broken_len(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t c = b(i);
    // Bytes that cannot lead a sequence get 1 and are replaced singly.
    std::size_t want = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
    // Starts at 1, so callers always move forward. E2 82 followed by "b" gives 2; E0 80 80 gives
    // 1, because 80 is below A0, and each remaining 80 is then broken on its own.
    std::size_t k = 1;
    while (k < want && i + k < s.size()) {
        std::uint8_t d = b(i + k);
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (k == 1 && c == 0xE0) lo = 0xA0;
        if (k == 1 && c == 0xED) hi = 0x9F;
        if (k == 1 && c == 0xF0) lo = 0x90;
        if (k == 1 && c == 0xF4) hi = 0x8F;
        if (d < lo || d > hi) break;
        ++k;
    }
    return k;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = utf8_len(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    // Only a first guess: a single bad byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = utf8_len(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += broken_len(bytes, i);
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string path_text(const std::filesystem::path& p) { return lossy_utf8(p.native()); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Folding keeps the length, so texts of different lengths cannot match.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8_len(text, i);
        // Broken bytes are replaced as in lossy_utf8, so the result is valid UTF-8.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += broken_len(text, i);
            continue;
        }
        char32_t c = decode_at(text, i, n);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                } else {
                    // Other characters, non-ASCII ones included, are copied as they stand.
                    out.append(text.substr(i, n));
                }
        }
        i += n;
    }
    out += '"';
    return out;
}

// Returns a view into s, so it lives no longer than the text behind s. Broken bytes are not white
// space and stop the trimming at either end.
std::string_view trim(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t n = utf8_len(s, start);
        if (n == 0 || !is_white_space(decode_at(s, start, n))) break;
        start += n;
    }
    std::size_t end = s.size();
    while (end > start) {
        // Step back to the start of the last character.
        std::size_t k = end - 1;
        while (k > start && (static_cast<std::uint8_t>(s[k]) & 0xC0) == 0x80) --k;
        // The sequence must end exactly at end. In "x", space, 0x80 the step back lands on the
        // space, whose length 1 does not reach the end, so the stray byte stays.
        std::size_t n = utf8_len(s, k);
        if (n == 0 || k + n != end || !is_white_space(decode_at(s, k, n))) break;
        end = k;
    }
    return s.substr(start, end - start);
}

}  // namespace vale_base
