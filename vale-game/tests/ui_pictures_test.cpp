// Pictures of the 8-bit interface drawn with the real fonts and the sample
// palette, written as PNG files into the build folder for people to look at:
// a message box, the menu bar with a list open, tooltips, the About box in a
// large frame and a line of every font.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "common/synthetic_font.hpp"
#include "vale_game/ui8/about_box.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_game/ui8/message_box.hpp"
#include "vale_game/ui8/page.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_game/ui8/tooltip.hpp"
#include "vale_platform/picture.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game::ui8;
using vale_render::FrameBuffer;
using vale_test_ui::real_fonts;

namespace {

// A backdrop with some structure, so that what is drawn over it stands out.
FrameBuffer backdrop(std::uint32_t w, std::uint32_t h) {
    FrameBuffer frame(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        // The integer divisions cut the frame into 40-pixel squares, and the parity of their sum
        // alternates two palette indices, 20 and 23: at (45, 10) it is 1 + 0, giving 23, and at
        // (45, 45) it is 1 + 1, giving 20.
        for (std::uint32_t x = 0; x < w; ++x) frame.pixels[y * w + x] = static_cast<std::uint8_t>(20 + ((x / 40 + y / 40) % 2) * 3);
    }
    return frame;
}

// A frame holds palette indices, so they are turned into RGBA through the sample store's palette
// before encoding. The tests compare no pixels; their one explicit check is that the PNG was
// written.
void write(const FrameBuffer& frame, const std::string& name) {
    const auto& store = *vale_test::shared_sample_game().store;
    vale_render::Palette palette;
    std::copy(store.palette.rgb.begin(), store.palette.rgb.end(), palette.begin());
    const auto path = vale_test::test_output_dir() / name;
    const auto written = vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette));
    // A fatal assertion returns from this helper alone, which must therefore return void; the
    // calling test is marked failed but carries on with its next picture.
    ASSERT_TRUE(written.has_value()) << path;
}

}  // namespace

TEST(UiPictures, MessageBox) {
    FrameBuffer frame = backdrop(640, 480);
    const MessageBox<int> box{"Do you want to save your park|before you leave?", MessageBoxKind::YesNoCancel, 0};
    box.draw(frame, real_fonts());
    write(frame, "ui-message-box.png");
}

TEST(UiPictures, MenuBarOpen) {
    FrameBuffer frame = backdrop(640, 480);
    MenuBarState state;
    state.paused = true;
    state.background_sounds_off = true;
    MenuBar bar;
    // The pointer must land on title 2 here, because the rows worked out below belong to that
    // title's list.
    bar.hover(130, 5, real_fonts(), state);
    bar.press(130, 5, real_fonts(), state);
    const auto titles = menu_titles_layout(real_fonts());
    const auto rows = drop_down_rows(2, titles[2].x, real_fonts(), state);
    // Ten pixels across and five down from its corner is a point inside the third row, so the open
    // list is drawn with the pointer there.
    bar.hover(rows[2].rect.x + 10, rows[2].rect.y + 5, real_fonts(), state);
    bar.draw(frame, real_fonts(), state);
    write(frame, "ui-menu-bar.png");

    // A fresh bar keeps the first picture's open list and pointer out of this one; the state is
    // shared by both.
    FrameBuffer park = backdrop(640, 480);
    MenuBar park_bar;
    park_bar.hover(10, 5, real_fonts(), state);
    park_bar.press(10, 5, real_fonts(), state);
    // This height, 52, is added up by hand rather than taken from the row layout, so it has to
    // follow any change to that layout.
    park_bar.hover(20, 19 + 2 + 18 + 8 + 5, real_fonts(), state);
    park_bar.draw(park, real_fonts(), state);
    write(park, "ui-menu-bar-park.png");
}

TEST(UiPictures, Tooltips) {
    FrameBuffer frame = backdrop(640, 480);
    // This rectangle ends at 600 + 40 = 640, exactly the frame's right edge.
    draw_tooltip({"Bulldozer", {600, 200, 40, 40}, false, false}, frame, real_fonts());
    draw_tooltip({"Park Map: trees, shrubs and birds", {200, 300, 40, 40}, true, false}, frame, real_fonts());
    draw_tooltip({"\u201cQuoted\u201d caf\u00e9", {100, 100, 40, 40}, false, false}, frame, real_fonts());
    write(frame, "ui-tooltip.png");
}

TEST(UiPictures, AboutBoxInALargeFrame) {
    const auto& store = *vale_test::shared_sample_game().store;
    AboutBox box = AboutBox::open(store, 0);
    box.scroll(2000, real_fonts());
    FrameBuffer frame = backdrop(800, 600);
    std::int32_t px = 0, py = 0;
    // The page covers the whole frame, so these sizes must match the backdrop's.
    std::uint32_t w = 800, h = 600;
    draw_about_page(frame, {px, py, w, h}, box, real_fonts(), store);
    write(frame, "ui-about-box.png");
}

TEST(UiPictures, EveryFont) {
    FrameBuffer frame(640, 400);
    frame.fill_rect(0, 0, 640, 400, 255);
    std::int32_t y = 2;
    for (std::uint8_t id = 0; id < 12; ++id) {
        draw_text(frame, real_fonts(), id, 4, y, fmt::format("{}: The quick brown fox jumps over 13 lazy dogs: $1,234 \u00e9\u00df\u00c5?", id), 0);
        // Each line moves down by its own font's height plus 2, so fonts of different heights
        // don't overlap.
        y += real_fonts().line_height(id) + 2;
    }
    draw_label(frame, {{4, y, 632, 40}, "Shadowed label|second line", 255, 6, ALIGN_CENTRE, ALIGN_CENTRE, true}, real_fonts());
    // The label ends at y + 40, which leaves a gap of 4 rows. The box is drawn before its text, in
    // the same rectangle, so that the text lies on top.
    draw_bevel_box(frame, {4, y + 44, 200, 30});
    draw_text_block({{4, y + 44, 200, 30}, "A bevelled box", 0, 0, 6, ALIGN_CENTRE, ALIGN_CENTRE, false}, frame, real_fonts());
    write(frame, "ui-fonts.png");
}
