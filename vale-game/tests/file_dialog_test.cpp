// The 8-bit save and load dialog: its layout, what presses, keys and the
// wheel do, the overwrite question, and a few pixels of its drawing (with a
// picture written for people to look at).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "common/synthetic_font.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_platform/picture.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::ui;
using vale_render::Rect;
using vale_test_ui::real_fonts;

namespace {

constexpr Rect SCREEN{0, 0, 640, 480};
// The box on a 640 × 480 screen.
constexpr std::int32_t X = 110, Y = 90;

// Fills a folder with `n` saved parks "p00.vpk" … whose times put p00 first.
void fill(const vale_test::TempDir& t, int n) {
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < n; ++i) {
        const auto path = t.write(fmt::format("p{:02}.vpk", i), "park");
        std::filesystem::last_write_time(path, now - std::chrono::seconds(i));
    }
}

// Each input is followed by a picture of what it left, on the screen at once:
// an overwrite question it asked is in sight from then on.
FileDialogOutcome shown_after(FileDialog& d, const GameInput& input) {
    FileDialogOutcome outcome = d.handle_input(input, SCREEN, real_fonts());
    if (d.overwrite) {
        d.overwrite->sight.drawn();
        d.overwrite->sight.shown(input.time_ms);
    }
    return outcome;
}
FileDialogOutcome press(FileDialog& d, std::int32_t x, std::int32_t y, std::uint64_t at = 0) {
    GameInput input = GameInput::press(x, y);
    input.time_ms = at;
    return shown_after(d, input);
}
FileDialogOutcome key(FileDialog& d, std::int32_t code, std::uint64_t at = 0) {
    GameInput input = GameInput::key(code);
    input.time_ms = at;
    return shown_after(d, input);
}
// The same key typed again by the window system's repeat of it held down.
FileDialogOutcome repeat(FileDialog& d, std::int32_t code) {
    GameInput input = GameInput::key(code);
    input.repeat = true;
    return d.handle_input(input, SCREEN, real_fonts());
}
// The y of a row shown at position i.
std::int32_t row_y(int i) { return Y + 36 + 18 * i + 5; }

}  // namespace

TEST(FileDialog, Layout) {
    const FileDialogLayout load = file_dialog_layout(false, 640, 480);
    EXPECT_EQ(load.box.x, 110);
    EXPECT_EQ(load.box.y, 90);
    EXPECT_EQ(load.box.width, 420);
    EXPECT_EQ(load.box.height, 300);
    EXPECT_EQ(load.list_height, 220);
    EXPECT_EQ(load.rows_shown, 12);
    EXPECT_EQ(load.track_length, 186);
    EXPECT_EQ(load.down_arrow.y, 90 + 220 + 18);
    EXPECT_EQ(load.accept_button.x, 110 + 420 - 182);
    EXPECT_EQ(load.cancel_button.y, 90 + 300 - 35);
    const FileDialogLayout save = file_dialog_layout(true, 640, 480);
    EXPECT_EQ(save.list_height, 186);
    EXPECT_EQ(save.rows_shown, 10);
    EXPECT_EQ(save.name_field.x, 192);
    EXPECT_EQ(save.name_field.width, 326);

    const FileDialogLayout unknown = file_dialog_layout(false, -1, 480);
    EXPECT_EQ(unknown.box.x, 110);
    const FileDialogLayout tiny = file_dialog_layout(true, 300, 100);
    EXPECT_EQ(tiny.box.x, 0);
    EXPECT_EQ(tiny.list_height, 18);
    EXPECT_EQ(tiny.rows_shown, 1);
    EXPECT_EQ(tiny.track_length, 0);
}

TEST(FileDialog, RowsAreChosenOnlyWhereTheyAreDrawn) {
    vale_test::TempDir t;
    fill(t, 15);
    FileDialog d = FileDialog::open_load(t.path());
    ASSERT_EQ(d.entries.size(), 15u);
    EXPECT_EQ(d.entries[0].name, "p00.vpk");
    EXPECT_EQ(d.selected, std::optional<std::size_t>(0));
    const auto layout = file_dialog_layout(false, 640, 480);

    EXPECT_EQ(d.row_at(layout, X + 13, Y + 36), std::optional<std::size_t>(0));
    EXPECT_EQ(d.row_at(layout, X + 12, Y + 36), std::nullopt);
    EXPECT_EQ(d.row_at(layout, X + 420 - 30, Y + 36 + 18 * 11), std::optional<std::size_t>(11));
    EXPECT_EQ(d.row_at(layout, X + 420 - 29, Y + 36), std::nullopt);  // the scroll bar
    // The last drawn row ends at y + 252; the list's two pixels below it select nothing.
    EXPECT_EQ(d.row_at(layout, X + 50, Y + 251), std::optional<std::size_t>(11));
    EXPECT_EQ(d.row_at(layout, X + 50, Y + 252), std::nullopt);
    EXPECT_TRUE(press(d, X + 50, Y + 253).is_open());
    EXPECT_EQ(d.selected, std::optional<std::size_t>(0));

    // One press selects; a second on the same row within 500 ms chooses it.
    EXPECT_TRUE(press(d, X + 50, row_y(2), 1000).is_open());
    EXPECT_EQ(d.selected, std::optional<std::size_t>(2));
    EXPECT_TRUE(press(d, X + 50, row_y(3), 1100).is_open());
    EXPECT_EQ(d.selected, std::optional<std::size_t>(3));
    EXPECT_TRUE(press(d, X + 50, row_y(3), 1700).is_open());  // 600 ms later: only selects
    const auto chosen = press(d, X + 50, row_y(3), 2200);
    ASSERT_NE(chosen.chosen(), nullptr);
    EXPECT_EQ(*chosen.chosen(), d.entries[3].path);
}

// A double click is a press, its release and a press; a press that ended as
// a cut (the game hears a cancel) is no first click.
TEST(FileDialog, APressCutOffIsNoFirstClick) {
    vale_test::TempDir t;
    fill(t, 3);
    const auto end = [](FileDialog& d, GameInput input) { return d.handle_input(input, SCREEN, real_fonts()); };
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "released");
        FileDialog d = FileDialog::open_load(t.path());
        EXPECT_TRUE(press(d, X + 50, row_y(1), 1000).is_open());
        EXPECT_TRUE(end(d, cut ? GameInput::cancel() : GameInput::release(X + 50, row_y(1))).is_open());
        const auto second = press(d, X + 50, row_y(1), 1100);
        EXPECT_EQ(second.chosen() != nullptr, !cut);
        if (!cut) continue;
        EXPECT_EQ(d.selected, std::optional<std::size_t>(1));
        EXPECT_NE(press(d, X + 50, row_y(1), 1200).chosen(), nullptr);
    }
}

// In touch mode only a tap is the first tap of a double tap: a press on a row
// that drags 10 pixels or more (scrolling the list, say) is not, and the tap
// after it only selects. One that moves less is still a tap; with the mouse
// a drag counts as a click.
TEST(FileDialog, InTouchModeADraggedPressIsNoFirstTap) {
    vale_test::TempDir t;
    fill(t, 3);
    const struct {
        const char* what;
        bool touch;
        std::int32_t moved;
        bool chosen;
    } cases[]{
        {"touch, dragged", true, 10, false},
        {"touch, moved within the slop", true, 9, true},
        {"the mouse, dragged", false, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialog d = FileDialog::open_load(t.path());
        const auto input = [&](GameInput in, std::uint64_t at) {
            in.time_ms = at;
            return d.handle_input(in, SCREEN, real_fonts(), c.touch);
        };
        const std::int32_t x = X + 50, y = row_y(1);
        EXPECT_TRUE(input(GameInput::press(x, y), 1000).is_open());
        EXPECT_TRUE(input(GameInput::move(x + c.moved, y), 1050).is_open());
        EXPECT_TRUE(input(GameInput::release(x + c.moved, y), 1100).is_open());
        EXPECT_TRUE(input(GameInput::move(x, y), 1150).is_open());
        EXPECT_EQ(input(GameInput::press(x, y), 1200).chosen() != nullptr, c.chosen);
        EXPECT_EQ(d.selected, std::optional<std::size_t>(1));
    }
}

TEST(FileDialog, ScrollBarArrowsTrackThumbAndWheel) {
    vale_test::TempDir t;
    fill(t, 15);
    FileDialog d = FileDialog::open_load(t.path());
    const auto layout = file_dialog_layout(false, 640, 480);
    const std::int32_t bar = X + 420 - 25;
    press(d, bar, Y + 40);  // up arrow at the top: stays
    EXPECT_EQ(d.scroll, 0u);
    press(d, bar, Y + 220 + 20);  // down arrow
    EXPECT_EQ(d.scroll, 1u);
    // The thumb: 12 × 186 / 15 = 148 long, moving over the 38 pixels left.
    auto thumb = d.thumb(layout);
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->second, 148);
    EXPECT_EQ(thumb->first, Y + 52 + 38 / 3);
    press(d, bar, Y + 53);  // above the thumb
    EXPECT_EQ(d.scroll, 0u);
    press(d, bar, Y + 52 + 170);  // below it
    EXPECT_EQ(d.scroll, 1u);
    // Dragging the thumb to the end of the track.
    thumb = d.thumb(layout);
    ASSERT_TRUE(thumb.has_value());
    press(d, bar, thumb->first + 10);
    ASSERT_TRUE(d.thumb_drag.has_value());
    d.handle_input(GameInput::move(bar, thumb->first + 10 + 38), SCREEN, real_fonts());
    EXPECT_EQ(d.scroll, 3u);
    d.handle_input(GameInput::move(bar, 0), SCREEN, real_fonts());
    EXPECT_EQ(d.scroll, 0u);
    d.handle_input(GameInput::release(bar, 0), SCREEN, real_fonts());
    EXPECT_FALSE(d.thumb_drag.has_value());

    d.handle_input(GameInput::wheel(100), SCREEN, real_fonts());
    EXPECT_EQ(d.scroll, 3u);
    d.handle_input(GameInput::wheel(-1), SCREEN, real_fonts());
    EXPECT_EQ(d.scroll, 2u);

    // Dragging the list itself: a row per 18 pixels gathered.
    press(d, X + 50, row_y(5));
    ASSERT_TRUE(d.list_drag.has_value());
    d.handle_input(GameInput::move(X + 50, row_y(5) + 17), SCREEN, real_fonts());
    EXPECT_EQ(d.scroll, 2u);
    d.handle_input(GameInput::move(X + 50, row_y(5) + 20), SCREEN, real_fonts());
    EXPECT_EQ(d.scroll, 1u);
    d.handle_input(GameInput::cancel(), SCREEN, real_fonts());
    EXPECT_FALSE(d.list_drag.has_value());

    // Fewer entries than rows: no thumb and no scrolling.
    vale_test::TempDir few;
    fill(few, 3);
    FileDialog small = FileDialog::open_load(few.path());
    EXPECT_FALSE(small.thumb(layout).has_value());
    press(small, bar, Y + 220 + 20);
    small.handle_input(GameInput::wheel(5), SCREEN, real_fonts());
    EXPECT_EQ(small.scroll, 0u);
}

TEST(FileDialog, TypedNamesAndButtons) {
    vale_test::TempDir t;
    fill(t, 2);
    FileDialog d = FileDialog::open_save(t.path(), "Green Hills");
    EXPECT_EQ(d.typed_name, "Green Hills.vpk");
    EXPECT_FALSE(d.selected.has_value());
    for (std::int32_t c : std::initializer_list<std::int32_t>{':', '?', '*', '|', '"', '/', '\\', '<', '>', 9, 127, 150}) key(d, c);
    EXPECT_EQ(d.typed_name, "Green Hills.vpk");
    key(d, 0xE9);  // é
    EXPECT_EQ(d.typed_name, "Green Hills.vpk\xC3\xA9");
    key(d, KEY_BACKSPACE);  // one whole character, never one byte of it
    EXPECT_EQ(d.typed_name, "Green Hills.vpk");
    while (d.typed_name.size() < 47) key(d, 'x');
    key(d, 0x1F332);  // the 48th character, four bytes
    EXPECT_EQ(d.typed_name.size(), 51u);
    key(d, 'y');  // a 49th is refused
    EXPECT_EQ(d.typed_name.size(), 51u);

    // A press on an entry takes its file name.
    press(d, X + 50, row_y(1));
    EXPECT_EQ(d.typed_name, "p01.vpk");
    // Blank names cannot be saved; the greyed button does nothing.
    d.typed_name = "   ";
    EXPECT_FALSE(d.can_accept());
    EXPECT_TRUE(press(d, X + 420 - 150, Y + 300 - 30).is_open());
    EXPECT_TRUE(key(d, KEY_ENTER).is_open());
    d.typed_name = "New Park";
    EXPECT_TRUE(d.can_accept());
    // A key held down types and erases on, but only its press accepts or
    // cancels.
    repeat(d, 'k');
    EXPECT_EQ(d.typed_name, "New Parkk");
    repeat(d, KEY_BACKSPACE);
    EXPECT_EQ(d.typed_name, "New Park");
    EXPECT_TRUE(repeat(d, KEY_ENTER).is_open());
    EXPECT_TRUE(repeat(d, KEY_ESCAPE).is_open());
    const auto saved = key(d, KEY_ENTER);
    ASSERT_NE(saved.chosen(), nullptr);
    EXPECT_EQ(*saved.chosen(), t.path() / "New Park.vpk");
    EXPECT_TRUE(press(d, X + 420 - 50, Y + 300 - 20).cancelled());
    EXPECT_TRUE(key(d, KEY_ESCAPE).cancelled());

    vale_test::TempDir empty;
    fill(empty, 0);
    FileDialog load = FileDialog::open_load(empty.path());
    EXPECT_FALSE(load.can_accept());
    EXPECT_TRUE(key(load, KEY_ENTER).is_open());
    key(load, 'a');  // nothing is typed in load mode
    EXPECT_TRUE(load.typed_name.empty());
}

TEST(FileDialog, OverwriteIsAskedFirst) {
    vale_test::TempDir t;
    fill(t, 1);
    FileDialog d = FileDialog::open_save(t.path(), "p00");
    // Each answer a second after the question: it has been read.
    EXPECT_TRUE(key(d, KEY_ENTER, 1000).is_open());
    ASSERT_TRUE(d.overwrite.has_value());
    EXPECT_EQ(d.overwrite->text, "p00.vpk is already an existing file.|Do you want to overwrite it?");
    // While it is asked, other input does nothing.
    EXPECT_TRUE(d.handle_input(GameInput::wheel(3), SCREEN, real_fonts()).is_open());
    EXPECT_TRUE(key(d, 'q', 2000).is_open());
    ASSERT_TRUE(d.overwrite.has_value());
    // Escape means No: back to the dialog with the name kept.
    EXPECT_TRUE(key(d, KEY_ESCAPE, 2000).is_open());
    EXPECT_FALSE(d.overwrite.has_value());
    EXPECT_EQ(d.typed_name, "p00.vpk");
    // Enter means Yes.
    key(d, KEY_ENTER, 3000);
    const auto yes = key(d, KEY_ENTER, 4000);
    ASSERT_NE(yes.chosen(), nullptr);
    EXPECT_EQ(*yes.chosen(), t.path() / "p00.vpk");
    // Its buttons answer presses too.
    key(d, KEY_ENTER, 5000);
    const auto layout = d.overwrite->layout(SCREEN, real_fonts());
    ASSERT_EQ(layout.buttons.size(), 2u);
    const Rect no = layout.buttons[1].rect;
    EXPECT_TRUE(press(d, no.x + 2, no.y + 2, 6000).is_open());
    EXPECT_FALSE(d.overwrite.has_value());
}

TEST(FileDialog, DrawsItsParts) {
    vale_test::TempDir t;
    fill(t, 15);
    FileDialog d = FileDialog::open_save(t.path(), "Willow Creek");
    d.selected = 1;
    d.scroll = 1;
    vale_render::FrameBuffer frame(640, 480);
    frame.fill_rect(0, 0, 640, 480, 23);
    d.draw(frame, real_fonts());
    auto at = [&](std::int32_t x, std::int32_t y) { return frame.pixels[static_cast<std::size_t>(y) * 640 + x]; };
    namespace colour = ui8::colour;
    EXPECT_EQ(at(X + 400, Y + 10), colour::TITLE);               // the title bar's right end
    EXPECT_EQ(at(X + 12, Y + 100), colour::DISABLED);            // the list's outline
    EXPECT_EQ(at(X + 14, row_y(0)), colour::TITLE);              // row 1 is selected and shown first
    EXPECT_EQ(at(X + 14, row_y(1)), colour::WHITE);
    EXPECT_EQ(at(X + 420 - 20, Y + 52 + 140), colour::FACE);     // the track below the thumb
    EXPECT_EQ(at(X + 83, Y + 300 - 68), colour::WHITE);          // inside the name field
    EXPECT_EQ(at(X + 82, Y + 300 - 69), colour::BLACK);          // its outline
    EXPECT_EQ(at(X + 420 - 183, Y + 300 - 36), colour::BLACK);   // the accept button's outline
    EXPECT_EQ(at(5, 5), 23);                                     // nothing outside the box

    const auto& store = *vale_test::shared_sample_game().store;
    vale_render::Palette palette;
    std::copy(store.palette.rgb.begin(), store.palette.rgb.end(), palette.begin());
    const auto path = vale_test::test_output_dir() / "ui-file-dialog-save.png";
    ASSERT_TRUE(vale_platform::write_png(path, 640, 480, vale_platform::frame_to_rgba(frame, palette)).has_value());

    FileDialog load = FileDialog::open_load(t.path());
    key(load, KEY_ENTER);
    vale_test::TempDir empty;
    fill(empty, 0);
    FileDialog none = FileDialog::open_load(empty.path());
    vale_render::FrameBuffer frame2(640, 480);
    frame2.fill_rect(0, 0, 640, 480, 23);
    none.draw(frame2, real_fonts());
    const auto path2 = vale_test::test_output_dir() / "ui-file-dialog-empty.png";
    ASSERT_TRUE(vale_platform::write_png(path2, 640, 480, vale_platform::frame_to_rgba(frame2, palette)).has_value());
}
