#pragma once
// The twelve one-bit bitmap fonts of the 8-bit interface, addressed by a
// one-byte id. They are rasterised once at start-up from the two Liberation
// Sans faces that the program carries, and never change afterwards: drawing
// only copies the stored masks.
//
// Only the characters U+0020 to U+007E and U+00A0 to U+00FF are ever held;
// every other character is drawn and measured as "?".

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vale_game::ui8 {

// One rasterised character.
struct Glyph {
    // width × height bytes, rows from the top, each 1 (ink) or 0.
    std::vector<std::uint8_t> mask;
    // Offset of the mask's first column from the pen.
    std::int32_t left = 0;
    // From the baseline up to the mask's first row.
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // How far the pen moves after the glyph.
    std::int32_t advance = 0;

    friend bool operator==(const Glyph&, const Glyph&) = default;
};

inline constexpr char32_t FALLBACK_CHARACTER = U'?';

struct BitmapFont {
    // By character code; characters above U+00FF are never held.
    std::array<std::optional<Glyph>, 256> glyphs;
    // From the top of a line down to the baseline.
    std::int32_t ascent = 0;
    // From the baseline down to the bottom of a line (positive).
    std::int32_t descent = 0;

    std::int32_t line_height() const { return ascent + descent; }
    // The character's own glyph, null when the font lacks it.
    const Glyph* find(char32_t c) const;
    // What to draw for a character: its own glyph, else the glyph of "?", else
    // null (the character is skipped: nothing drawn, no advance).
    const Glyph* glyph(char32_t c) const;

    friend bool operator==(const BitmapFont&, const BitmapFont&) = default;
};

// Font ids with a fixed use.
inline constexpr std::uint8_t FONT_DATE_PANEL = 0;
inline constexpr std::uint8_t FONT_TOOLTIP = 1;
inline constexpr std::uint8_t FONT_ABOUT_OK = 3;
inline constexpr std::uint8_t FONT_DIALOG = 6;
inline constexpr std::uint8_t FONT_CERTIFICATE = 11;

enum class FontFace : std::uint8_t { Regular, Bold };

struct FontSpec {
    FontFace face;
    // Pixels per em.
    std::uint32_t size;
};

// The twelve fonts by id. Ids 3 and 5, and ids 1 and 7, are alike but stay
// separate entries: callers choose by id.
inline constexpr std::array<FontSpec, 12> FONT_SPECS = {{
    {FontFace::Bold, 12},
    {FontFace::Regular, 12},
    {FontFace::Regular, 24},
    {FontFace::Bold, 24},
    {FontFace::Bold, 16},
    {FontFace::Bold, 24},
    {FontFace::Regular, 13},
    {FontFace::Regular, 12},
    {FontFace::Regular, 16},
    {FontFace::Bold, 14},
    {FontFace::Bold, 22},
    {FontFace::Regular, 11},
}};

class BitmapFonts {
public:
    // The font of that id, or null.
    const BitmapFont* get(std::uint8_t id) const;
    // 0 for an id that holds no font.
    std::int32_t line_height(std::uint8_t id) const;
    // BitmapFont::glyph of the font; null for an unknown id.
    const Glyph* glyph(std::uint8_t id, char32_t c) const;

    void insert(std::uint8_t id, BitmapFont font) { fonts_.insert_or_assign(id, std::move(font)); }

private:
    std::map<std::uint8_t, BitmapFont> fonts_;
};

// Liberation Sans 2.1.5, carried inside the program.
extern const std::span<const std::uint8_t> LIBERATION_SANS_REGULAR;
extern const std::span<const std::uint8_t> LIBERATION_SANS_BOLD;

// The twelve fonts from the carried faces. Never fails.
BitmapFonts build_bitmap_fonts();
// The twelve fonts from the given face files. A face that is not a font gives
// fonts with no glyphs and zero metrics, reported nowhere.
BitmapFonts build_bitmap_fonts(std::span<const std::uint8_t> regular, std::span<const std::uint8_t> bold);

}  // namespace vale_game::ui8
