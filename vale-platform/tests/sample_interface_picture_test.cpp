// The sample game's interface pictures put together the way the screens draw
// them, written as PNG contact sheets into the build folder so that people can
// look at them: the screens before the park, the park view's panels, the PDA's
// pages and the loose pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_data/store.hpp"
#include "vale_platform/picture.hpp"
#include "vale_render/blit.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using vale_render::FrameBuffer;
namespace sample = vale_test::sample;

namespace {

// The store belongs to the shared sample game, so the tests read it through a const reference and
// draw into frames of their own.
const game_data::GameData& store() { return *vale_test::shared_sample_game().store; }

// Draws sprite `id` at (x, y) and counts it.
struct Sheet {
    FrameBuffer frame;
    // Counts sprites found and drawn; a missing one leaves it short, as draw returns before the
    // increment.
    int drawn = 0;

    Sheet(std::uint32_t w, std::uint32_t h, std::uint8_t fill) : frame(w, h) { frame.fill_rect(0, 0, w, h, fill); }

    void draw(std::uint32_t id, int x, int y) {
        const auto* s = store().sprite(id);
        // A fatal assertion leaves just this function: the test is marked failed, but the calls
        // after it still run and the sheet is still written, without this sprite.
        ASSERT_NE(s, nullptr) << id;
        vale_render::blit_sprite(frame, *s, x, y, {});
        ++drawn;
    }
    // Sprites side by side from (x, y), wrapping at the sheet's right edge.
    void row(const std::vector<std::uint32_t>& ids, int x, int& y, int gap = 6) {
        // pen is the left edge of the next sprite and tallest the height of the current line so
        // far, which decides how far down the next line starts.
        int pen = x, tallest = 0;
        for (const std::uint32_t id : ids) {
            const auto* s = store().sprite(id);
            ASSERT_NE(s, nullptr) << id;
            // A sprite that would cross the right edge starts a new line at x. One too wide for a
            // whole line is drawn there all the same, and if it comes first, y moves down by the
            // gap alone, since tallest is still 0.
            if (pen + s->width > static_cast<int>(frame.width)) {
                pen = x;
                y += tallest + gap;
                tallest = 0;
            }
            // Taking off the sprite's own offsets lines the pieces up by their top left corners,
            // whatever place on a screen those offsets were made for.
            draw(id, pen - s->x_offset, y - s->y_offset);
            pen += s->width + gap;
            tallest = std::max<int>(tallest, s->height);
        }
        // y is the caller's variable and ends below the last line, so that the next call carries
        // on there: one line from 490 with a tallest sprite of 40 and a gap of 6 leaves 536.
        y += tallest + gap;
    }
    void write(const std::string& name) const {
        vale_render::Palette palette;
        // The frame holds one palette index a pixel; colours come in here, when the picture is
        // written.
        std::copy(store().palette.rgb.begin(), store().palette.rgb.end(), palette.begin());
        const auto path = vale_test::test_output_dir() / name;
        const auto written = vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette));
        ASSERT_TRUE(written.has_value()) << path;
    }
};

}  // namespace

TEST(SampleInterfacePicture, ScreensBeforeThePark) {
    // Two columns of 640 and four lines of 480, so a piece's place is its screen's corner plus its
    // place on that screen.
    Sheet sheet(1280, 1920, 0);
    sheet.draw(1, 0, 0);
    sheet.draw(2, 640, 0);
    sheet.draw(92, 0, 480);
    sheet.draw(94, 640, 480);
    // The location screen with the semi-arid climate chosen and its chart frames.
    sheet.draw(96, 0, 960);
    // Drawn after its screen, as later sprites cover earlier ones.
    sheet.draw(sample::WORLD_MAP_BASE + 5, sample::LOCATION_MAP_ORIGIN.x, 960 + sample::LOCATION_MAP_ORIGIN.y);
    sheet.draw(88, 510, 960 + 198);
    sheet.draw(89, 536, 960 + 198);
    sheet.draw(98, 640, 960);
    sheet.draw(99, 640 + 84, 960 + 366);
    // The About page over the park, and the region map.
    sheet.draw(348, 80, 1440 + 57);
    sheet.draw(sample::REGION_MAP, 640 + 70, 1440 + 65);
    sheet.write("sample-ui-front.png");

    Sheet maps(1320, 1020, 0);
    for (std::uint32_t c = 0; c < 9; ++c) maps.draw(sample::WORLD_MAP_BASE + c, 440 * (c % 3), 340 * (c / 3));
    maps.write("sample-ui-world-maps.png");
    // Twelve on the first sheet and nine maps; a draw added to either must be counted here.
    EXPECT_EQ(sheet.drawn + maps.drawn, 21);
}

TEST(SampleInterfacePicture, TheParkViewsPanels) {
    // A 640 × 480 view: L = 0, T = 0, R = 640, B = 480.
    Sheet sheet(640, 960, 26);
    sheet.draw(64, 8, 8);
    sheet.draw(61, 11, 11);
    sheet.draw(8, 640 - 93, 8);
    sheet.draw(10, 640 - 93, 8);
    // Both button columns are centred in height with a step of 46: five take 4 × 46 + 44 = 228 and
    // start at 126, seven take 6 × 46 + 44 = 320 and start at 80.
    const int y0 = (480 - 228) / 2, z = (480 - 320) / 2;
    for (std::uint32_t i = 0; i < 5; ++i) sheet.draw(30 + i, 640 - 53, y0 + 46 * static_cast<int>(i));
    for (std::uint32_t i = 0; i < 7; ++i) {
        // The third button is shown in its other state, with sprites 87 and 82 in place of 57 and
        // 52, so that the sheet has both looks.
        const bool hidden = i == 2;
        sheet.draw(hidden ? 87 : 57, 0, z + 46 * static_cast<int>(i) + 14);
        sheet.draw((hidden ? 80 : 50) + i, 11, z + 46 * static_cast<int>(i));
    }
    sheet.draw(24, 30, 480 - 64);
    sheet.draw(25, 30, 480 - 64);
    sheet.draw(26, 30, 480 - 34);
    int k = 0;
    for (const auto& r : store().objects.records) {
        // k counts cards drawn, not records read, so records without a card leave no gap. After
        // ten cards the rest are passed over; the tenth stands at 63 + 54 × 9 = 549.
        if (k == 10 || !store().has_sprite(sample::CARD_BASE + r.id)) continue;
        sheet.draw(sample::CARD_BASE + r.id, 63 + 54 * k, 480 - 68);
        sheet.draw(3100 + static_cast<std::uint32_t>(k % 3), 63 + 54 * k, 480 - 68);
        ++k;
    }
    sheet.draw(312, 10, 480 - 30);
    // Below: every other piece.
    int y = 490;
    sheet.row({9, 16, 17, 11, 12, 13, 14, 15, 60, 62, 63, 313, 3100, 3101, 3102}, 4, y);
    sheet.row({2900, 2901, 2902, 2903, 2904, 2905, 2906, 2910, 2911, 2912, 2913, 2914, 2915, 2916}, 4, y);
    sheet.row({80, 81, 82, 83, 84, 85, 86, 50, 51, 52, 53, 54, 55, 56}, 4, y);
    sheet.write("sample-ui-park.png");
}

TEST(SampleInterfacePicture, ThePdaPages) {
    struct Page {
        std::uint32_t bitmap;
        std::uint32_t tab;  // selected-tab bitmap, 0 for none
        int tab_x;
    };
    // Fifteen pages fill the sheet's three columns and five lines; a sixteenth would need a taller
    // sheet.
    const Page pages[] = {
        {314, 0, 0},   {302, 337, 77}, {303, 339, 152}, {12502, 338, 224}, {304, 340, 301}, {331, 340, 301},
        {305, 343, 381}, {306, 341, 450}, {308, 341, 450}, {309, 341, 450}, {315, 341, 450}, {321, 342, 517},
        {330, 342, 517}, {328, 342, 517}, {0, 338, 224},
    };
    Sheet sheet(1920, 480 * 5, 0);
    int n = 0;
    for (const Page& p : pages) {
        // Page 4, bitmap 304, has its corner at (640, 480).
        const int ox = 640 * (n % 3), oy = 480 * (n / 3);
        sheet.draw(300, ox + 32, oy + 2);
        if (p.tab != 0) sheet.draw(p.tab, ox + p.tab_x, oy + 33);
        if (p.bitmap != 0) sheet.draw(p.bitmap, ox + 69, oy + 59);
        switch (p.bitmap) {
            case 302:
                sheet.draw(sample::IDENTIFY_PICTURE_BASE + sample::FIRST_MAMMAL, ox + 77, oy + 78);
                sheet.draw(319, ox + 81, oy + 288);
                sheet.draw(320, ox + 404, oy + 288);
                // The fifth button is 104 here instead of 74, and 77 then goes over the first.
                for (std::uint32_t i = 0; i < 6; ++i) sheet.draw(i == 4 ? 104 : 70 + i, ox + 164 + 53 * static_cast<int>(i), oy + 414);
                sheet.draw(77, ox + 164, oy + 414);
                sheet.draw(310, ox + 547, oy + 81);
                sheet.draw(318, ox + 547, oy + 120);
                sheet.draw(311, ox + 547, oy + 260);
                break;
            case 304:
                sheet.draw(335, ox + 540, oy + 90);
                sheet.draw(334, ox + 540, oy + 150);
                sheet.draw(336, ox + 540, oy + 354);
                sheet.draw(312, ox + 83 + 130, oy + 92);
                sheet.draw(313, ox + 83 + 425, oy + 106);
                break;
            case 331:
                sheet.draw(332, ox + 215, oy + 375);
                sheet.draw(332, ox + 368, oy + 375);
                sheet.draw(333, ox + 246, oy + 331);
                sheet.draw(333, ox + 343, oy + 331);
                break;
            case 308:
                sheet.draw(sample::WORLD_MAP_BASE + 2, ox + 69, oy + 59);
                sheet.draw(88, ox + 509, oy + 192);
                sheet.draw(89, ox + 535, oy + 192);
                sheet.draw(347, ox + 170, oy + 158);
                break;
            case 309:
                sheet.draw(346, ox + 224, oy + 366);
                sheet.draw(345, ox + 354, oy + 366);
                sheet.draw(345, ox + 130 + 138, oy + 143);
                break;
            case 315: sheet.draw(329, ox + 329 + 3, oy + 369); break;
            case 321:
                sheet.draw(350, ox + 160, oy + 200);
                sheet.draw(352, ox + 374, oy + 200);
                break;
            case 330:
                sheet.draw(323, ox + 69, oy + 59);
                sheet.draw(324, ox + 69, oy + 353);
                sheet.draw(356, ox + 257, oy + 125);
                sheet.draw(326, ox + 311, oy + 199);
                {
                    const int xs[] = {101, 199, 293, 387, 484}, ys[] = {222, 233, 249, 233, 221};
                    // Each 327 sits 13 to 15 pixels above its card's corner and 16 to 19 to the
                    // right, following the cards' curve.
                    const int mx[] = {118, 218, 311, 403, 501}, my[] = {208, 219, 234, 218, 208};
                    for (int c = 0; c < 5; ++c) {
                        // Needs cards for five consecutive ids from FIRST_BIRD on.
                        sheet.draw(sample::CARD_BASE + sample::FIRST_BIRD + static_cast<std::uint32_t>(c), ox + xs[c], oy + ys[c]);
                        sheet.draw(327, ox + mx[c], oy + my[c]);
                    }
                    // Drawn after the loop, so that it lies over the second card.
                    sheet.draw(355, ox + xs[1], oy + ys[1]);
                    sheet.draw(325, ox + 205, oy + 331);
                }
                break;
            case 0:
                // A field guide species page: the bird's plate over the leaf.
                sheet.draw(sample::FIELD_GUIDE_BASE + sample::FIRST_BIRD, ox + 69, oy + 59);
                break;
            default: break;
        }
        // These two pages take the same button places as page 302, with none swapped.
        if (p.bitmap == 12502 || p.bitmap == 0)
            for (std::uint32_t i = 0; i < 6; ++i) sheet.draw(70 + i, ox + 164 + 53 * static_cast<int>(i), oy + 414);
        ++n;
    }
    sheet.write("sample-ui-pda.png");

    // Results and the identification pictures of a few species.
    Sheet more(1280, 960, 0);
    more.draw(316, 0, 0);
    more.draw(317, 420, 0);
    int y = 270;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t t : {3u, 61u, 96u, 105u, 110u, 129u, 140u, 159u, 165u}) ids.push_back(sample::IDENTIFY_PICTURE_BASE + t);
    more.row(ids, 0, y);
    // Emptied for reuse, or the identification pictures would be drawn a second time.
    ids.clear();
    for (std::uint32_t t : {3u, 61u, 96u, 105u, 129u, 159u}) ids.push_back(sample::FIELD_GUIDE_BASE + t);
    more.row(ids, 0, y);
    more.row({12500, 12501}, 0, y);
    more.write("sample-ui-pda-pieces.png");
}
