/*
 * Turns the text of an animation definition into an AnimationDef. parse_bytes decodes the text,
 * cuts each line at its first semicolon, takes the first line with content as the kind and each
 * later one as a keyword with a value. recognise finds the keyword's row in KEYWORDS, whose
 * position tells apply which field to fill from the parsed value. The value parsers fail with bare
 * reasons, to which parse_bytes adds the line number and the keyword. frame_count works apart from
 * this, on finished ranges.
 */
#include "vale_formats/animation.hpp"

#include <array>
#include <charconv>
#include <expected>
#include <string_view>

#include <fmt/format.h>

#include "vale_base/text.hpp"
#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

constexpr const char* WHAT = "animation definition";

using Failure = std::string;
template <class T>
using Parsed = std::expected<T, Failure>;

// A keyword is matched by its first `prefix` characters, so a longer ending is accepted: "Looping"
// counts as Loop, while "BaseI" is one short of the six that BaseID needs.
struct Keyword {
    std::string_view canonical;
    // How many leading characters recognise it (ignoring ASCII case).
    std::size_t prefix;
};

// In the order of the fields of AnimationDef; `apply` relies on it.
constexpr std::array<Keyword, 11> KEYWORDS = {{
    {"BaseID", 6},
    {"AltBase", 7},
    {"Simple", 6},
    {"Speed", 5},
    {"LLinger", 7},
    {"Toward", 6},
    {"Away", 4},
    {"Loop", 4},
    {"Turn", 4},
    {"EntryTile", 8},
    {"ExitTile", 8},
}};

// Returns a pointer into KEYWORDS itself, not to a copy, because apply derives the field from the
// address. No row's prefix begins with another's, so at most one row can match.
const Keyword* recognise(std::string_view written) {
    for (const auto& k : KEYWORDS) {
        // A non-ASCII character never equals an ASCII letter, so comparing the
        // first bytes is the same as comparing the first characters.
        if (written.size() >= k.prefix &&
            vale_base::eq_ignore_ascii_case(written.substr(0, k.prefix), k.canonical.substr(0, k.prefix)))
            return &k;
    }
    return nullptr;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Splits a trimmed line at its first white-space character. The text is
// decoder output, so it is valid UTF-8.
std::pair<std::string_view, std::string_view> split_keyword(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        auto lead = static_cast<std::uint8_t>(line[i]);
        std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        len = std::min(len, line.size() - i);
        char32_t c = lead;
        if (len > 1) {
            // Keeps the payload bits of the lead byte; each following byte adds six more. A
            // no-break space is C2 A0: C2 & 1F gives 2, then (2 << 6) | 20 gives A0.
            c = lead & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<std::uint8_t>(line[i + k]) & 0x3F);
        }
        if (is_white_space(c)) return {line.substr(0, i), vale_base::trim(line.substr(i + len))};
        i += len;
    }
    return {line, {}};
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string expected_number(std::string_view text) {
    return fmt::format("expected a number, found {}", vale_base::quoted(text));
}

// With only digits left, from_chars can fail by overflow alone: 4294967295 passes, 4294967296 is
// too large.
Parsed<std::uint32_t> parse_number(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        return std::unexpected(fmt::format("{}: invalid digit found in string", vale_base::quoted(text)));
    if (!all_digits(text)) return std::unexpected(expected_number(text));
    std::uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::unexpected(fmt::format("{}: number too large to fit in target type", vale_base::quoted(text)));
    return v;
}

// The sign is skipped for the digit check but still handed to from_chars, so -2147483648 fits. A
// lone "-" leaves no digits and is refused.
Parsed<std::int32_t> parse_pair_half(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (!all_digits(negative ? text.substr(1) : text)) return std::unexpected(expected_number(text));
    std::int32_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::unexpected(fmt::format("{}: number too {} to fit in target type", vale_base::quoted(text),
                                           negative ? "small" : "large"));
    return v;
}

// Commas separate single frames and ranges that include both ends: "3, 5..7" gives {3, 3} and {5,
// 7}. An empty item is not a number, so an empty value or a trailing comma is an error.
Parsed<FrameList> parse_frames(std::string_view value) {
    FrameList out;
    for (;;) {
        std::size_t comma = value.find(',');
        std::string_view item = vale_base::trim(value.substr(0, comma));
        FrameRange range;
        std::size_t dots = item.find("..");
        if (dots == std::string_view::npos) {
            auto n = parse_number(item);
            if (!n) return std::unexpected(n.error());
            range = {*n, *n};
        } else {
            auto first = parse_number(vale_base::trim(item.substr(0, dots)));
            if (!first) return std::unexpected(first.error());
            auto last = parse_number(vale_base::trim(item.substr(dots + 2)));
            if (!last) return std::unexpected(last.error());
            // frame_count subtracts first from last and relies on this order; equal ends are
            // allowed.
            if (*last < *first) return std::unexpected(fmt::format("descending frame range {}", vale_base::quoted(item)));
            range = {*first, *last};
        }
        out.push_back(range);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return out;
}

Parsed<XyPair> parse_pair(std::string_view value) {
    std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::unexpected(fmt::format("expected x,y, found {}", vale_base::quoted(value)));
    auto x = parse_pair_half(vale_base::trim(value.substr(0, comma)));
    if (!x) return std::unexpected(x.error());
    auto y = parse_pair_half(vale_base::trim(value.substr(comma + 1)));
    if (!y) return std::unexpected(y.error());
    return XyPair{*x, *y};
}

// The value is looked at before the field, so a malformed repeat reports its own error instead of
// "given twice". On either error the field keeps what it had.
template <class T>
Parsed<void> store_once(std::optional<T>& field, Parsed<T> value) {
    if (!value) return std::unexpected(value.error());
    if (field) return std::unexpected(Failure("given twice"));
    field = std::move(*value);
    return {};
}

// `base_id` is required rather than optional in the definition, so its first
// sighting is tracked apart.
Parsed<void> apply(AnimationDef& def, std::optional<std::uint32_t>& base_id, const Keyword& k, std::string_view value) {
    // `k` must be an element of KEYWORDS, since its distance from the start is the case number.
    // Moving a row means renumbering the cases; the default serves the last row, ExitTile.
    switch (&k - KEYWORDS.data()) {
        case 0: return store_once(base_id, parse_number(value));
        case 1: return store_once(def.alt_base, parse_number(value));
        case 2: return store_once(def.simple, parse_number(value));
        case 3: return store_once(def.speed, parse_number(value));
        case 4: return store_once(def.llinger, parse_number(value));
        case 5: return store_once(def.toward_frames, parse_frames(value));
        case 6: return store_once(def.away_frames, parse_frames(value));
        case 7: return store_once(def.loop_frames, parse_frames(value));
        case 8: return store_once(def.turn_frames, parse_frames(value));
        case 9: return store_once(def.entry_tile, parse_pair(value));
        default: return store_once(def.exit_tile, parse_pair(value));
    }
}

FormatError invalid(std::string reason) { return FormatError::invalid(WHAT, std::move(reason)); }

}  // namespace

Result<AnimationDef> AnimationDef::parse_bytes(std::span<const std::uint8_t> bytes) {
    // The lines, keywords and values below are views into this string, so whatever `def` keeps of
    // them is copied.
    std::string text = decode_windows1252(bytes);
    AnimationDef def;
    std::optional<std::uint32_t> base_id;
    bool have_kind = false;
    std::size_t number = 0;
    for (std::string_view raw : split_lines(text)) {
        ++number;
        std::string_view line = vale_base::trim(raw.substr(0, raw.find(';')));
        if (line.empty()) continue;
        if (!have_kind) {
            // Unlike the keywords, the kind must match exactly, case included: "animal" is
            // refused.
            if (line != "Animal" && line != "Building")
                return std::unexpected(invalid(
                    fmt::format("line {}: expected Animal or Building, found {}", number, vale_base::quoted(line))));
            def.building = line == "Building";
            have_kind = true;
            continue;
        }
        auto [keyword, value] = split_keyword(line);
        const Keyword* k = recognise(keyword);
        // An unknown keyword does not fail the parse; it is only recorded with its value and line.
        if (!k) {
            def.unknown_keys.push_back({std::string(keyword), std::string(value), number});
            continue;
        }
        if (keyword != k->canonical) def.keyword_variants.push_back({std::string(keyword), std::string(k->canonical), number});
        Parsed<void> done = apply(def, base_id, *k, value);
        if (!done) return std::unexpected(invalid(fmt::format("line {}: {}: {}", number, keyword, done.error())));
    }
    if (!have_kind) return std::unexpected(invalid("no content"));
    if (!base_id) return std::unexpected(invalid("no BaseID"));
    def.base_id = *base_id;
    return def;
}

// Both ends count, so 5..7 adds 7 − 5 + 1 = 3, and overlapping ranges count twice. The sum is
// 64-bit because 0..4294967295 alone holds 4294967296 frames.
std::size_t frame_count(std::span<const FrameRange> frames) {
    std::uint64_t total = 0;
    for (const auto& r : frames) total += std::uint64_t{r.last} - r.first + 1;
    return static_cast<std::size_t>(total);
}

}  // namespace vale_formats
