/*
 * Makes a ranger's certificate by stamping one line of text on a background bitmap and writing the
 * result as a PNG. export_certificate drives the rest: it takes the seed and date first, then
 * finds, reads and decodes the picture, builds the text and saves the file. The seed, code, text
 * and file name are worked out from arguments alone, so the same input gives the same result. A
 * step that fails ends the export with a message, and the output folder is not touched until the
 * picture has been decoded.
 */
#include "vale_game/overlay/certificate.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/bmp.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_platform/picture.hpp"

namespace vale_game::overlay {

namespace {

constexpr std::uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr std::uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

bool is_ascii_alnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::int64_t system_unix_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Days count from 1 January 1970, and negative ones are treated as day 0. Day 0 gives z = 719468,
// era 4, doe 135080, yoe 369, doy 306 and mp 10, which comes out as "01/01/70".
std::string certificate_date_for_day(std::int64_t days) {
    // Days to the civil calendar, counted from 1 March of year 0 so that the
    // leap day falls at the end of each year.
    const std::int64_t z = std::max<std::int64_t>(days, 0) + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. The last term matters only on
    // the final day of an era: doe 146096 would otherwise give year 400 instead of 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return fmt::format("{:02}/{:02}/{:02}", month, day, year % 100);
}

std::string certificate_date() {
    const std::int64_t ns = system_unix_ns();
    return certificate_date_for_day(ns < 0 ? 0 : ns / (std::int64_t{86400} * 1'000'000'000));
}

std::string certificate_file_name(std::string_view ranger_name) {
    std::string kept;
    for (const char c : ranger_name) {
        const auto u = static_cast<unsigned char>(c);
        // Path separators, dots and the bytes of non-ASCII characters are dropped, so "A. Lee/2"
        // becomes "A Lee2 - Certificate.png".
        if (is_ascii_alnum(u) || c == ' ' || c == '-' || c == '_') kept.push_back(c);
    }
    std::string_view name = vale_base::trim(kept);
    if (name.empty()) name = "Ranger";
    return fmt::format("{} - Certificate.png", name);
}

std::uint32_t certificate_seed(std::int64_t unix_ns, std::uint64_t shell_ms) {
    const std::uint32_t n = unix_ns < 0 ? 1u : static_cast<std::uint32_t>(static_cast<std::uint64_t>(unix_ns));
    const std::uint32_t t = shell_ms > 0xFFFFFFFFu ? 0u : static_cast<std::uint32_t>(shell_ms);
    // The sum wraps at 32 bits, and setting the low bit keeps the seed odd and so never zero.
    return (n + t) | 1u;
}

std::string certificate_code(std::uint32_t seed, std::string_view ranger_name, std::string_view date) {
    std::string code(CERTIFICATE_CODE_LENGTH, 'A');
    std::size_t j = 0;
    std::uint32_t s = seed;
    // Each round draws a value from 0 to 126 and keeps it only if it is a letter or digit. Seed 1
    // first yields 16838, and 16838 % 127 = 74, which is 'J'. The round limit guarantees an end,
    // and places left unfilled stay 'A'.
    for (std::uint32_t round = 0; round < 100001 && j < CERTIFICATE_CODE_LENGTH; ++round) {
        s = s * 1103515245u + 12345u;
        const auto v = static_cast<unsigned char>((s >> 16) % 127);
        if (is_ascii_alnum(v)) code[j++] = ascii_upper(static_cast<char>(v));
    }
    // Two places are overwritten after the loop, which ties the code to the name and date: "Lee"
    // puts 'E' at index 4, and "01/01/70" puts '1' at index 5. An empty name or a non-ASCII ending
    // gives a space.
    const auto last = ranger_name.empty() ? 0x80 : static_cast<unsigned char>(ranger_name.back());
    code[4] = last < 0x80 ? ascii_upper(static_cast<char>(last)) : ' ';
    code[5] = date.size() >= 2 && static_cast<unsigned char>(date[1]) < 0x80 ? date[1] : '0';
    return code;
}

std::string certificate_text(std::string_view ranger_name, std::string_view date, std::string_view code) {
    return fmt::format("{} {}    {}", ranger_name, date, code);
}

TextOrigin certificate_text_origin(std::uint32_t height) {
    // The cap keeps the cast from overflowing. A height of 480 gives y = 455.
    return {45, static_cast<std::int32_t>(std::min<std::uint32_t>(height, 0x7FFFFFFF)) - 25};
}

void stamp_certificate_text(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                            const ui8::BitmapFonts& fonts, std::string_view text) {
    const TextOrigin at = certificate_text_origin(height);
    ui8::draw_text_rgba(rgba, width, height, fonts, CERTIFICATE_FONT, at.x, at.y, text, OPAQUE_BLACK, OPAQUE_WHITE);
}

std::expected<Path, std::string> export_certificate(const common::GameContext& ctx) {
    const std::uint32_t seed = certificate_seed(system_unix_ns(), ctx.time_ms);
    const std::string date = certificate_date();

    const std::optional<Path> source = ctx.find_video_file(CERTIFICATE_BACKGROUND);
    if (!source) return std::unexpected(fmt::format("{} was not found", CERTIFICATE_BACKGROUND));
    auto bytes = vale_base::fs::read_file(*source, MAX_CERTIFICATE_BACKGROUND_BYTES);
    if (!bytes)
        return std::unexpected(fmt::format("reading {}: {}", vale_base::path_text(*source), bytes.error().message()));
    auto picture = vale_formats::BmpImage::parse(*bytes);
    if (!picture)
        return std::unexpected(
            fmt::format("decoding {}: {}", vale_base::path_text(*source), picture.error().message()));

    const std::string& ranger = ctx.park_ranger_name();
    const std::string text = certificate_text(ranger, date, certificate_code(seed, ranger, date));
    std::vector<std::uint8_t> pixels = picture->to_rgba();
    stamp_certificate_text(pixels, picture->width, picture->height, ctx.fonts, text);

    const Path folder = ctx.save_dir_or_current();
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(fmt::format("creating {}: {}", vale_base::path_text(folder), ec.message()));
    Path path = folder / certificate_file_name(ranger);
    if (auto written = vale_platform::write_png(path, picture->width, picture->height, pixels); !written)
        return std::unexpected(written.error().message());
    return path;
}

}  // namespace vale_game::overlay
