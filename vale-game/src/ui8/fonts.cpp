// Rasterising the interface fonts with FreeType.
//
// Metrics come from the font units with our own 32-bit float arithmetic, not
// from FreeType's size metrics, which round differently for several sizes.
// Glyph shapes come from FreeType's hinted rendering; the TrueType interpreter
// version is pinned so that a library default changing under us does not
// reshape them.

#include "vale_game/ui8/fonts.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace vale_game::ui8 {

const Glyph* BitmapFont::find(char32_t c) const {
    if (c >= glyphs.size()) return nullptr;
    const auto& g = glyphs[c];
    return g ? &*g : nullptr;
}

const Glyph* BitmapFont::glyph(char32_t c) const {
    if (const Glyph* own = find(c)) return own;
    return find(FALLBACK_CHARACTER);
}

const BitmapFont* BitmapFonts::get(std::uint8_t id) const {
    const auto it = fonts_.find(id);
    return it == fonts_.end() ? nullptr : &it->second;
}

std::int32_t BitmapFonts::line_height(std::uint8_t id) const {
    const BitmapFont* font = get(id);
    return font ? font->line_height() : 0;
}

const Glyph* BitmapFonts::glyph(std::uint8_t id, char32_t c) const {
    const BitmapFont* font = get(id);
    return font ? font->glyph(c) : nullptr;
}

namespace {

// A float to i32 as the metrics need it: not-a-number is 0 and the ends
// saturate.
std::int32_t saturate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
// Nearest, halves away from zero.
std::int32_t round_i32(float v) { return saturate(std::round(v)); }
std::int32_t ceil_i32(float v) { return saturate(std::ceil(v)); }

struct LibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// The character codes the fonts hold, in build order.
constexpr std::pair<char32_t, char32_t> CHARACTER_RANGES[] = {{0x20, 0x7E}, {0xA0, 0xFF}};

FacePtr open_face(FT_Library lib, std::span<const std::uint8_t> bytes) {
    if (!lib || bytes.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return nullptr;
    return FacePtr(face);
}

// The face's ascender and descender in font units (descender negative): the
// horizontal header's, or the OS/2 typographic ones when the face asks for them.
std::pair<float, float> line_metrics(FT_Face face) {
    constexpr FT_UShort USE_TYPO_METRICS = 1u << 7;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFFu && (os2->fsSelection & USE_TYPO_METRICS)) {
        return {static_cast<float>(os2->sTypoAscender), static_cast<float>(os2->sTypoDescender)};
    }
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        return {static_cast<float>(hhea->Ascender), static_cast<float>(hhea->Descender)};
    }
    return {static_cast<float>(face->ascender), static_cast<float>(face->descender)};
}

Glyph render_glyph(FT_Face face, FT_UInt index, float scale) {
    Glyph glyph;
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &units) == 0) {
        glyph.advance = round_i32(static_cast<float>(units) * scale);
    }
    // Hinted outlines only: the stored faces carry no bitmaps, and a face that
    // did would otherwise give shapes of another size.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return glyph;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) {
        return glyph;
    }
    glyph.width = static_cast<std::int32_t>(bitmap.width);
    glyph.height = static_cast<std::int32_t>(bitmap.rows);
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.mask.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
    for (std::int32_t r = 0; r < glyph.height; ++r) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        std::uint8_t* out = glyph.mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(glyph.width);
        for (std::int32_t c = 0; c < glyph.width; ++c) out[c] = static_cast<std::uint8_t>(row[c] >> 7);
    }
    return glyph;
}

BitmapFont build_font(FT_Face face, std::uint32_t size) {
    BitmapFont font;
    if (!face) return font;
    const float scale = face->units_per_EM == 0 ? 1.0f : static_cast<float>(size) / static_cast<float>(face->units_per_EM);
    const auto [ascender, descender] = line_metrics(face);
    font.ascent = ceil_i32(ascender * scale);
    font.descent = round_i32(-descender * scale);
    if (FT_Set_Pixel_Sizes(face, size, size) != 0) return font;
    for (const auto& [first, last] : CHARACTER_RANGES) {
        for (char32_t c = first; c <= last; ++c) {
            const FT_UInt index = FT_Get_Char_Index(face, c);
            if (index == 0 && c != U' ') continue;
            font.glyphs[c] = render_glyph(face, index, scale);
        }
    }
    return font;
}

}  // namespace

BitmapFonts build_bitmap_fonts(std::span<const std::uint8_t> regular, std::span<const std::uint8_t> bold) {
    FT_Library raw = nullptr;
    LibraryPtr lib(FT_Init_FreeType(&raw) == 0 ? raw : nullptr);
    if (lib) {
        FT_UInt version = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(lib.get(), "truetype", "interpreter-version", &version);
    }
    const std::array<FacePtr, 2> faces = {open_face(lib.get(), regular), open_face(lib.get(), bold)};

    BitmapFonts fonts;
    // Fonts alike in face and size are rasterised once and copied.
    for (std::size_t id = 0; id < FONT_SPECS.size(); ++id) {
        const FontSpec spec = FONT_SPECS[id];
        std::optional<std::size_t> same;
        for (std::size_t earlier = 0; earlier < id; ++earlier) {
            if (FONT_SPECS[earlier].face == spec.face && FONT_SPECS[earlier].size == spec.size) same = earlier;
        }
        const auto key = static_cast<std::uint8_t>(id);
        if (same) {
            fonts.insert(key, *fonts.get(static_cast<std::uint8_t>(*same)));
        } else {
            fonts.insert(key, build_font(faces[spec.face == FontFace::Bold ? 1 : 0].get(), spec.size));
        }
    }
    return fonts;
}

BitmapFonts build_bitmap_fonts() { return build_bitmap_fonts(LIBERATION_SANS_REGULAR, LIBERATION_SANS_BOLD); }

}  // namespace vale_game::ui8
