#pragma once
// The ranger certificate: a PNG picture made from the certificate background
// of the game data ("VERDALE.SMK", an 8-bit bitmap despite its name) with one
// line stamped near its bottom edge: the ranger's name, the date and a
// ten-character certificate code. Rangers of the Elk class export it from the
// park's menus; the park screen reports the path written or the error text.
// The export reads the current state and changes nothing but the file.
//
// Everything but the reading and writing is a pure function, so the file
// name, the code and the layout are tested without a clock.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/cli.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/ui8/fonts.hpp"

namespace vale_game::overlay {

inline constexpr std::string_view CERTIFICATE_BACKGROUND = "VERDALE.SMK";
inline constexpr std::uint8_t CERTIFICATE_FONT = 11;
inline constexpr std::size_t CERTIFICATE_CODE_LENGTH = 10;
// Far above any background picture; a stray large file is refused unread.
inline constexpr std::size_t MAX_CERTIFICATE_BACKGROUND_BYTES = std::size_t{64} << 20;

// Writes the certificate into the save directory (else the current one) and
// answers its path, or the error text; writes nothing on failure.
std::expected<Path, std::string> export_certificate(const common::GameContext& ctx);

// "MM/DD/YY" of today by the system clock (UTC).
std::string certificate_date();
// The same for a count of whole days since 1 January 1970.
std::string certificate_date_for_day(std::int64_t days);
// The name's ASCII letters, digits, spaces, '-' and '_', trimmed, "Ranger"
// when nothing is left, then " - Certificate.png".
std::string certificate_file_name(std::string_view ranger_name);
// The code's seed from the system clock's nanoseconds since 1970 (negative
// before it) and the shell clock in milliseconds.
std::uint32_t certificate_seed(std::int64_t unix_ns, std::uint64_t shell_ms);
// Ten digits and capital letters drawn from the seed, with the name's last
// character at place 5 and the date's second character at place 6.
std::string certificate_code(std::uint32_t seed, std::string_view ranger_name, std::string_view date);
// "{name} {date}    {code}".
std::string certificate_text(std::string_view ranger_name, std::string_view date, std::string_view code);

struct TextOrigin {
    std::int32_t x = 0, y = 0;
};
// The top-left corner of the text on a picture of the given height.
TextOrigin certificate_text_origin(std::uint32_t height);

// Stamps the text into RGBA pixels: black on a white box, font 11.
void stamp_certificate_text(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                            const ui8::BitmapFonts& fonts, std::string_view text);

}  // namespace vale_game::overlay
