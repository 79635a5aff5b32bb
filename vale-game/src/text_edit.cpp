/*
 * Edits UTF-8 text by whole characters, so that typing, deleting and counting do not split a
 * multi-byte sequence.
 */
#include "vale_game/text_edit.hpp"

#include "ui8/utf8.hpp"

namespace vale_game {

void append_char(std::string& text, char32_t c) {
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = ui8::REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Three bytes, for example: U+20AC becomes E2 82 AC.
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void pop_char(std::string& text) {
    if (text.empty()) return;
    // Step back over continuation bytes to the character's lead byte; a
    // stray continuation byte with no lead before it goes alone.
    std::size_t i = text.size() - 1;
    // At most three steps back, since a UTF-8 character has no more than three continuation bytes.
    std::size_t steps = 0;
    while (i > 0 && steps < 3 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i, ++steps;
    // No lead byte was found within reach, so only the last byte is removed.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) i = text.size() - 1;
    text.erase(i);
}

// Counts decoded characters, not bytes: a two-byte letter counts once.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    ui8::for_each_char(text, [&](char32_t) { ++n; });
    return n;
}

}  // namespace vale_game
