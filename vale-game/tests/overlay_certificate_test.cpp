// The ranger certificate: file name, date, code and layout as pure functions,
// and whole exports over the sample game, read back as any viewer would.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "vale_test/sim/sim_access.hpp"
#include "vale_base/fs.hpp"
#include "vale_formats/bmp.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/overlay/certificate.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_test/png_read.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::overlay;

namespace {

// Packs four bytes with red lowest and alpha highest, from tightly packed rows. Nothing checks x
// and y, so callers must stay inside the picture. Alpha is widened before its shift because 0xFF
// << 24 would reach the sign bit of an int.
std::uint32_t pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16 | static_cast<std::uint32_t>(rgba[i + 3]) << 24;
}

constexpr std::uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;

// The fixed seed keeps runs alike. The ranger's name goes straight into the simulated park, the
// context already being built, and the exported file is named after it.
common::GameContext context_with(game_data::SharedGameData data, std::optional<Path> save_dir,
                                 std::string_view ranger) {
    Settings s;
    s.seed = 5;
    s.save_dir = std::move(save_dir);
    common::GameContext ctx(std::move(data), std::move(s));
    vale_sim::world_of(ctx.simulation).park.ranger_name = std::string(ranger);
    return ctx;
}

}  // namespace

TEST(OverlayCertificate, FileNames) {
    // Letters, digits, inner spaces, underscores and hyphens stay; outer spaces, punctuation and
    // non-ASCII bytes go, so "Zoë: the/best?" becomes "Zo thebest". When nothing is left, as with
    // "../..", the name falls back to "Ranger", and no path separator gets through.
    const std::pair<const char*, const char*> cases[] = {
        {"Anna Lee", "Anna Lee - Certificate.png"},
        {"  Jo_e-9  ", "Jo_e-9 - Certificate.png"},
        {"Zoë: the/best?", "Zo thebest - Certificate.png"},
        {"\xC3\xA9\xC3\xA8", "Ranger - Certificate.png"},
        {"", "Ranger - Certificate.png"},
        {"../..", "Ranger - Certificate.png"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(certificate_file_name(name), file) << name;
}

TEST(OverlayCertificate, DatesFromDays) {
    // Days count from 1 January 1970, and negative ones are held at day 0. Day 10957 is 1 January
    // 2000, so 59 days later, 11016, is 29 February. The year keeps two digits: 47481 is the last
    // day of 2099 yet reads 99.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "01/01/70"},     {-3, "01/01/70"},    {20638, "07/04/26"}, {20803, "12/16/26"},
        {11016, "02/29/00"}, {11017, "03/01/00"}, {10957, "01/01/00"}, {47481, "12/31/99"},
    };
    for (const auto& [days, text] : cases) EXPECT_EQ(certificate_date_for_day(days), text) << days;
    // Today's date changes from run to run, so only its shape is checked.
    const std::string today = certificate_date();
    EXPECT_EQ(today.size(), 8u);
    EXPECT_EQ(today[2], '/');
}

TEST(OverlayCertificate, CodesCarryTheNameAndDateMarks) {
    const std::uint32_t seed = certificate_seed(1'780'000'000'123'456'789, 4000);
    EXPECT_EQ(seed & 1u, 1u);
    const std::string code = certificate_code(seed, "Annie", "07/04/26");
    ASSERT_EQ(code.size(), CERTIFICATE_CODE_LENGTH);
    for (char c : code)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) << code;
    // Index 4 holds the name's last character in upper case, index 5 the second character of the
    // date: "Annie" gives E and "07/04/26" gives 7.
    EXPECT_EQ(code[4], 'E');
    EXPECT_EQ(code[5], '7');
    // The same clocks give the same code; others a different one.
    EXPECT_EQ(certificate_code(certificate_seed(1'780'000'000'123'456'789, 4000), "Annie", "07/04/26"), code);
    // One millisecond is enough here because the clock value is odd: adding 4000 leaves an odd
    // sum, while 4001 makes an even one that is raised to the next odd number. With an even clock
    // value both would give the same seed.
    EXPECT_NE(certificate_code(certificate_seed(1'780'000'000'123'456'789, 4001), "Annie", "07/04/26"), code);

    // A last character outside ASCII, or an empty name, leaves a space at index 4. A date whose
    // second character is missing or no digit leaves 0 at index 5.
    EXPECT_EQ(certificate_code(seed, "Zoë", "12/16/26")[4], ' ');
    EXPECT_EQ(certificate_code(seed, "", "12/16/26")[4], ' ');
    EXPECT_EQ(certificate_code(seed, "Bo 7", "12/16/26")[4], '7');
    EXPECT_EQ(certificate_code(seed, "Bo", "12/16/26")[5], '2');
    EXPECT_EQ(certificate_code(seed, "Bo", "1")[5], '0');
    EXPECT_EQ(certificate_code(seed, "Bo", "1\xC3\xA9")[5], '0');

    // The seed: the clock's low 32 bits plus the shell's milliseconds, odd.
    EXPECT_EQ(certificate_seed(-5, 0), 1u);
    // A negative clock counts as 0, so 0 + 10 = 10 is made odd as 11.
    EXPECT_EQ(certificate_seed(-5, 10), 11u);
    // The 7 << 32 falls away, leaving 100 + 20 = 120, made odd as 121.
    EXPECT_EQ(certificate_seed((std::int64_t{7} << 32) + 100, 20), 121u);
    EXPECT_EQ(certificate_seed(100, std::uint64_t{1} << 32), 101u);
    // The sum wraps past 32 bits to 0, which becomes 1, so the seed is not zero even then.
    EXPECT_EQ(certificate_seed(0xFFFFFFFF, 1), 1u);
    EXPECT_EQ(certificate_text("Anna Lee", "07/04/26", "AB3DE7XYZ1"), "Anna Lee 07/04/26    AB3DE7XYZ1");
}

TEST(OverlayCertificate, TextSitsOnAWhiteBoxNearTheBottom) {
    const ui8::BitmapFonts fonts = ui8::build_bitmap_fonts();
    // Grey is neither of the stamp's two colours, so any pixel the stamp touches shows.
    constexpr std::uint32_t w = 320, h = 200, grey = 0xFF808080u;
    std::vector<std::uint8_t> rgba(w * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0x80, rgba[i + 3] = 0xFF;
    const std::string text = "Anna 07/04/26    ABCDEFGHIJ";
    EXPECT_EQ(certificate_text_origin(h).x, 45);
    EXPECT_EQ(certificate_text_origin(h).y, 175);
    // The origin is 25 rows above the bottom and signed: a picture 10 high gives 10 - 25 = -15
    // rather than a huge unsigned number.
    EXPECT_EQ(certificate_text_origin(10).y, -15);
    stamp_certificate_text(rgba, w, h, fonts, text);

    const auto tw = static_cast<std::uint32_t>(ui8::text_width(fonts, CERTIFICATE_FONT, text));
    const auto lh = static_cast<std::uint32_t>(fonts.line_height(CERTIFICATE_FONT));
    // A tiny or empty box would make the edge probes and the count of black pixels below
    // meaningless.
    ASSERT_GT(tw, 50u);
    ASSERT_GT(lh, 5u);
    // Exactly as wide as the text, from its top for the font's line height.
    EXPECT_EQ(pixel(rgba, w, 44, 176), grey);
    EXPECT_EQ(pixel(rgba, w, 45, 175), WHITE);
    EXPECT_EQ(pixel(rgba, w, 45, 174), grey);
    EXPECT_EQ(pixel(rgba, w, 45 + tw, 176), grey);
    EXPECT_EQ(pixel(rgba, w, 45, 175 + lh), grey);
    // Only pure white and black may appear, so the glyphs are drawn without blended edges. The
    // count proves that text was drawn and not just an empty box.
    std::size_t black = 0;
    for (std::uint32_t y = 175; y < 175 + lh; ++y)
        for (std::uint32_t x = 45; x < 45 + tw; ++x) {
            const std::uint32_t p = pixel(rgba, w, x, y);
            EXPECT_TRUE(p == WHITE || p == BLACK) << x << "," << y;
            black += p == BLACK;
        }
    EXPECT_GT(black, 100u);
}

TEST(OverlayCertificate, ExportWritesAPictureOfTheBackground) {
    vale_test::TempDir dir;
    const auto& game = vale_test::shared_sample_game();
    // Neither "saves" nor "deep" exists yet, so the export has to create the whole chain of
    // folders.
    const auto ctx = context_with(game.store, dir.path() / "saves" / "deep", "Anna Lee");
    const auto path = export_certificate(ctx);
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, dir.path() / "saves" / "deep" / "Anna Lee - Certificate.png");

    const auto bytes = vale_base::fs::read_file(game.dir / vale_test::sample::CERTIFICATE_FILE);
    ASSERT_TRUE(bytes.has_value());
    const auto background = vale_formats::BmpImage::parse(*bytes);
    ASSERT_TRUE(background.has_value());
    const auto decoded = vale_test::read_png(*path);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    const vale_test::DecodedPng& png = *decoded;
    EXPECT_EQ(png.width, background->width);
    EXPECT_EQ(png.height, background->height);
    // The comparison stops 30 rows from the bottom. The stamp starts 25 rows from it, which leaves
    // five untouched rows between them.
    const std::vector<std::uint8_t> original = background->to_rgba();
    // The background away from the stamp is untouched; the stamp's box is white.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + std::ptrdiff_t{4} * png.width * (png.height - 30),
                           png.rgba.begin()));
    EXPECT_EQ(pixel(png.rgba, png.width, 45, png.height - 25), WHITE);
    // Keeps a copy outside the temporary folder for people to look at. Without overwrite_existing
    // a second run would throw on the file left by the first.
    std::filesystem::copy_file(*path, vale_test::test_output_dir() / "overlay-certificate.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(OverlayCertificate, FailuresWriteNothing) {
    vale_test::TempDir dir;
    // This test damages the background, so it needs its own game folder; the shared sample game
    // serves other tests.
    ASSERT_TRUE(vale_test::write_sample_game(dir.path() / "game").has_value());
    const Path game_dir = dir.path() / "game";
    const Path background = game_dir / vale_test::sample::CERTIFICATE_FILE;
    const Path saves = dir.path() / "saves";

    // Not a bitmap.
    const std::vector<std::uint8_t> junk{'n', 'o', 'p', 'e'};
    ASSERT_TRUE(vale_base::fs::write_file_atomic(background, junk).has_value());
    {
        // Loading must succeed even with a broken background, so that the failure comes from the
        // export itself.
        auto data = game_data::GameData::load(game_dir);
        ASSERT_TRUE(data.has_value());
        const auto result = export_certificate(context_with(*data, saves, "Anna"));
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().starts_with("decoding ")) << result.error();
        // The save folder did not exist before, so its absence shows that the export gave up
        // before creating anything.
        EXPECT_FALSE(std::filesystem::exists(saves));
    }
    // Missing.
    std::filesystem::remove(background);
    {
        auto data = game_data::GameData::load(game_dir);
        ASSERT_TRUE(data.has_value());
        const auto result = export_certificate(context_with(*data, saves, "Anna"));
        EXPECT_EQ(result, std::unexpected(std::string("VERDALE.SMK was not found")));
        EXPECT_FALSE(std::filesystem::exists(saves));
    }
    // A save folder that cannot be made.
    const Path blocker = dir.write("blocker", "a file");
    const auto result =
        export_certificate(context_with(vale_test::shared_sample_game().store, blocker / "saves", "Anna"));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("creating ")) << result.error();
}
