#pragma once
// The overlay's fonts, for the application's overlay functions. The window loop
// builds them from the application's TrueType data (`OverlayFonts`) at the
// window's scale factor, so text stays sharp, and builds them again when the
// factor changes; sizes are in the toolkit's logical points.

#include <array>
#include <cstdint>

struct ImFont;

namespace vale_platform {

enum class OverlayFont : std::uint8_t { Body, Small, Heading, BodyBold, HeadingBold, HudBold };

struct OverlayFontFace {
    bool bold;
    float size;
};

// In the order of `OverlayFont`; Body is the toolkit's default font.
inline constexpr std::array<OverlayFontFace, 6> OVERLAY_FONT_FACES{{
    {false, 16.0f},
    {false, 13.0f},
    {false, 21.0f},
    {true, 16.0f},
    {true, 21.0f},
    {true, 14.0f},
}};

// The font of the current overlay pass; null outside a pass or when the
// application gave no font data (the toolkit's default font is used then).
ImFont* overlay_font(OverlayFont font);

}  // namespace vale_platform
