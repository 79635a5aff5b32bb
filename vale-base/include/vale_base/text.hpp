#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vale_base {

// Bytes as UTF-8 text; every sequence that is not valid UTF-8 becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path shown as text (characters that cannot be shown become U+FFFD).
std::string path_text(const std::filesystem::path& p);

// Whether the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// ASCII-only case folding and comparison; other bytes must be identical.
char ascii_lower(char c);
std::string ascii_lower(std::string_view s);
bool eq_ignore_ascii_case(std::string_view a, std::string_view b);

// Text between double quotes, with backslash escapes for quotes, backslashes and
// control characters (\n, \t, \r, \0 and \u{..} for the others).
std::string quoted(std::string_view text);

// Trims ASCII and Unicode white space at both ends.
std::string_view trim(std::string_view s);

}  // namespace vale_base
