#pragma once
// Editing typed names held as UTF-8: appending one character, removing the
// last whole character (never one byte of it) and counting characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace vale_game {

void append_char(std::string& text, char32_t c);
// Removes the last character; nothing on an empty text.
void pop_char(std::string& text);
std::size_t char_count(std::string_view text);

}  // namespace vale_game
