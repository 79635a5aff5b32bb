// The overlay's style helpers and dialogs in a headless toolkit context.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "common/headless_ui.hpp"
#include "vale_game/overlay/dialogs.hpp"
#include "vale_game/overlay/style.hpp"

using namespace vale_game;
using namespace vale_game::overlay;
using ui8::MessageBoxButton;
using ui8::MessageBoxKind;

namespace {

using vale_test_ui::HeadlessUi;
using vale_test_ui::KEY_ESC;
using vale_test_ui::KEY_LEFT;
using vale_test_ui::KEY_RETURN;

// Drives the overlay's safe area, dialogs, widgets and style, mostly through a headless ImGui
// context, and checks the numbers they yield. The interactive tests wrap an overlay call in a
// lambda and hand it to frame, click or click_widget, because an immediate-mode interface exists
// only while it is being drawn. Dialog and widget state lives in locals captured by reference, so
// it carries over from one frame to the next and can be checked in between. Layout is read back by
// widget label once frames have been drawn. The scroll bar and style tests need no HeadlessUi.
constexpr std::array<std::uint32_t, 4> NO_INSETS{0, 0, 0, 0};

}  // namespace

// The four insets are left, top, right and bottom. Dividing them by the scale gives points, with
// 0.5 as the smallest divisor, and the resulting rectangle is held to at least 120 points each
// way.
TEST(OverlaySafeArea, InsetsInPointsWithAFloor) {
    {
        HeadlessUi ui(800, 600);
        const OverlayRect r = safe_area_rect(ui.ui(), NO_INSETS);
        EXPECT_EQ(r.min_x, 0);
        EXPECT_EQ(r.min_y, 0);
        EXPECT_EQ(r.max_x, 800);
        EXPECT_EQ(r.max_y, 600);
    }
    {
        // A scale factor of 0.25 divides the insets by 0.5.
        HeadlessUi ui(800, 600, 0.25f);
        // The near edges are 10 / 0.5 = 20 and 20 / 0.5 = 40; the far ones are 800 - 30 / 0.5 =
        // 740 and 600 - 40 / 0.5 = 520.
        const OverlayRect r = safe_area_rect(ui.ui(), {10, 20, 30, 40});
        EXPECT_EQ(r.min_x, 20);
        EXPECT_EQ(r.min_y, 40);
        EXPECT_EQ(r.max_x, 740);
        EXPECT_EQ(r.max_y, 520);
    }
    {
        HeadlessUi ui(100, 100, 2.0f);
        // These insets halve to 10, 20, 100 and 100, which would put the right edge at 0, left of
        // the left edge at 10. The top left corner stays where its insets put it and the size is
        // raised to 120, even though that runs past the 100-point screen.
        const OverlayRect r = safe_area_rect(ui.ui(), {20, 40, 200, 200});
        EXPECT_EQ(r.min_x, 10);
        EXPECT_EQ(r.min_y, 20);
        EXPECT_EQ(r.width(), 120);
        EXPECT_EQ(r.height(), 120);
    }
}

TEST(OverlayConfirmDialog, AnswersWithItsButtons) {
    HeadlessUi ui(1000, 700);
    MessageBoxButton answer = MessageBoxButton::None;
    // Builds the frame body for one kind of box. The inner lambda must copy kind, since the
    // parameter is gone by the time a frame runs it, while answer still refers to the test's
    // local.
    auto show = [&](MessageBoxKind kind) {
        return [&, kind] {
            const MessageBoxButton b = show_confirm_dialog(ui.ui(), NO_INSETS, "Save the park?|It is new.", kind, true);
            // Frames without an answer return None. Keeping only real answers stops such a frame
            // from wiping one given earlier in the same click.
            if (b != MessageBoxButton::None) answer = b;
        };
    };
    ui.frame(show(MessageBoxKind::YesNoCancel));
    ui.frame(show(MessageBoxKind::YesNoCancel));
    EXPECT_EQ(ui.window_width("Verdale###touch_confirm_dialog"), 440.0f);
    // Laid out from the right: Yes at the right edge, then No, then Cancel.
    const WidgetRecord* yes = ui.find("Yes");
    const WidgetRecord* no = ui.find("No");
    const WidgetRecord* cancel = ui.find("Cancel");
    // The records are dereferenced below, so a missing button has to end the test here.
    ASSERT_TRUE(yes && no && cancel);
    EXPECT_GT(yes->min_x, no->max_x);
    EXPECT_GT(no->min_x, cancel->max_x);
    EXPECT_EQ(yes->max_x - yes->min_x, 96.0f);
    EXPECT_EQ(yes->max_y - yes->min_y, MIN_TARGET);
    EXPECT_EQ(answer, MessageBoxButton::None);

    // A tap on the dimmed area answers nothing.
    ui.click(5, 5, show(MessageBoxKind::YesNoCancel));
    EXPECT_EQ(answer, MessageBoxButton::None);
    ui.click_widget("No", show(MessageBoxKind::YesNoCancel));
    EXPECT_EQ(answer, MessageBoxButton::No);
    ui.click_widget("Cancel", show(MessageBoxKind::YesNoCancel));
    EXPECT_EQ(answer, MessageBoxButton::Cancel);
    // The kind changes from three buttons to one, so a frame with the new layout is drawn before
    // the click.
    ui.frame(show(MessageBoxKind::Ok));
    ui.click_widget("OK", show(MessageBoxKind::Ok));
    EXPECT_EQ(answer, MessageBoxButton::Ok);
}

// Escape gives the answer that commits to least: No for a yes/no box, Cancel where there is one,
// and Ok where nothing else is offered. The answer comes back from the very frame in which the key
// goes down, and that frame draws no widgets.
TEST(OverlayConfirmDialog, EscapeAnswersTheWayOutWithoutShowing) {
    HeadlessUi ui(300, 500);
    const std::pair<MessageBoxKind, MessageBoxButton> cases[] = {{MessageBoxKind::Ok, MessageBoxButton::Ok},
                                                                 {MessageBoxKind::YesNo, MessageBoxButton::No},
                                                                 {MessageBoxKind::YesNoCancel, MessageBoxButton::Cancel}};
    for (const auto& [kind, want] : cases) {
        MessageBoxButton got = MessageBoxButton::None;
        ui.frame([&] { got = show_confirm_dialog(ui.ui(), NO_INSETS, "Leave?", kind, true); }, {KEY_ESC});
        EXPECT_EQ(got, want);
        EXPECT_TRUE(ui.widgets.empty());
        // Without this release the next case would see a key held down instead of a new press.
        ui.frame([] {});  // the key goes up
    }
    ui.frame([&] { (void)show_confirm_dialog(ui.ui(), NO_INSETS, "Leave?", MessageBoxKind::YesNo, true); });
    ui.frame([&] { (void)show_confirm_dialog(ui.ui(), NO_INSETS, "Leave?", MessageBoxKind::YesNo, true); });
    // The 440 points of the wide screen do not fit into 300, so the dialog shrinks to 300 - 32 =
    // 268.
    EXPECT_EQ(ui.window_width("Verdale###touch_confirm_dialog"), 268.0f);
}

TEST(OverlayNameDialog, EditsTheNameInPlaceAndCloses) {
    HeadlessUi ui(800, 600);
    NameDialogState state{true, true};
    std::string name = "Ranger ";
    // The dialog edits name and state through references, so the checks below read the locals
    // directly after each frame.
    auto show = [&] { show_ranger_name_dialog(state, ui.ui(), NO_INSETS, name); };
    ui.frame(show);
    EXPECT_FALSE(state.focus_request);  // the field took the focus once
    ui.frame(show);
    ImGuiIO& io = ImGui::GetIO();
    // One character goes in per frame. "Ranger " has 7 characters and the typed text 13; the limit
    // of 16 leaves room for 9, so "Bobby Daz" gets in and the last four are dropped.
    for (char c : std::string("Bobby Dazzler")) {
        io.AddInputCharacter(static_cast<unsigned>(c));
        ui.frame(show);
    }
    // The field refuses the seventeenth character, also typed inside the name.
    EXPECT_EQ(name, "Ranger Bobby Daz");
    // Moves the caret in front of the last character, so that the X would be an insertion and not
    // an addition at the end. The full field must refuse it without pushing the final z out.
    ui.frame(show, {KEY_LEFT});
    io.AddInputCharacter('X');
    ui.frame(show);
    EXPECT_EQ(name, "Ranger Bobby Daz");
    EXPECT_TRUE(state.open);
    const WidgetRecord* field = ui.find("ranger_name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->max_y - field->min_y, MIN_TARGET);

    // Clear empties the name but leaves the dialog open. The focus returns to the field as well:
    // after two more frames the Z arrives without a click on it.
    ui.click_widget("Clear", show);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(state.open);
    ui.frame(show);
    ui.frame(show);
    EXPECT_FALSE(state.focus_request);
    io.AddInputCharacter('Z');
    ui.frame(show);
    EXPECT_EQ(name, "Z");

    ui.click_widget("Done", show);
    EXPECT_FALSE(state.open);
    EXPECT_EQ(name, "Z");

    // Escape, and a tap outside, close it too and keep the name.
    state = {true, false};
    ui.frame(show);
    // The name was edited in place, so there is nothing to commit or roll back when the dialog
    // closes this way.
    ui.frame(show, {KEY_ESC});
    EXPECT_FALSE(state.open);
    state = {true, true};
    ui.frame(show);
    // The point lies near the bottom left corner of the 800 by 600 screen, outside the dialog.
    ui.click(5, 590, show);
    EXPECT_FALSE(state.open);
    EXPECT_FALSE(state.focus_request);
    EXPECT_EQ(name, "Z");
}

TEST(OverlayNameDialog, EnterOnLeavingTheFieldIsDone) {
    HeadlessUi ui(800, 600);
    NameDialogState state{true, true};
    std::string name = "Ada";
    auto show = [&] { show_ranger_name_dialog(state, ui.ui(), NO_INSETS, name); };
    ui.frame(show);
    ui.frame(show);
    // Enter counts as Done through the field losing its focus, so the two frames before it are
    // there to let the field take the focus first.
    ui.frame(show, {KEY_RETURN});
    EXPECT_FALSE(state.open);
    EXPECT_EQ(name, "Ada");
}

TEST(OverlayWidgets, SwitchFlipsAndSettingsButtonOpens) {
    HeadlessUi ui(800, 600);
    bool value = false, changed = false;
    // The window's position and size are set before Begin on each frame, which makes the expected
    // right edge of the switch a fixed number.
    auto body = [&] {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("switches", nullptr, ImGuiWindowFlags_NoSavedSettings);
        apply_overlay_style();
        switch_row("Sound", value, changed);
        ImGui::End();
    };
    // The window takes the overlay style from its second frame on.
    ui.frame(body);
    ui.frame(body);
    EXPECT_EQ(ui.find("ON"), nullptr);
    const WidgetRecord* off = ui.find("OFF");
    ASSERT_NE(off, nullptr);
    // The window starts at 10 and is 300 wide, and its inner margin is 16, so the switch ends at
    // 294.
    EXPECT_EQ(off->max_x, 10 + 300 - 16);  // at the right end of the row
    ui.click_widget("OFF", body);
    EXPECT_TRUE(value);
    EXPECT_TRUE(changed);
    // Cleared by hand so that the check after the second click can only pass if that click reports
    // a change of its own.
    changed = false;
    // The switch is found by its label, which now reads ON, so the new label is drawn before it is
    // looked up.
    ui.frame(body);
    ui.click_widget("ON", body);
    EXPECT_FALSE(value);
    EXPECT_TRUE(changed);

    bool settings_open = false;
    auto button = [&] { settings_button(ui.ui(), NO_INSETS, settings_open); };
    ui.frame(button);
    ui.frame(button);
    const WidgetRecord* b = ui.find("Settings");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->max_x, 790.0f);  // 10 points in from the right edge
    EXPECT_EQ(b->min_y, 8.0f);
    EXPECT_GE(b->max_x - b->min_x, 92.0f);
    EXPECT_EQ(b->max_y - b->min_y, 34.0f);
    ui.click_widget("Settings", button);
    EXPECT_TRUE(settings_open);
}

TEST(OverlayStyle, ScrollBarLookAndGeometry) {
    // Nothing of a dormant bar is seen.
    const std::tuple<ScrollBarState, float, float> looks[] = {{ScrollBarState::Dormant, 0.0f, 0.0f},
                                                              {ScrollBarState::Active, 0.4f, 0.6f},
                                                              {ScrollBarState::Dragged, 0.7f, 1.0f}};
    for (const auto& [state, track, handle] : looks) {
        EXPECT_EQ(scroll_bar_look(state).track_opacity, track);
        EXPECT_EQ(scroll_bar_look(state).handle_opacity, handle);
    }

    // The handle takes the visible share of the track, at least 36, and moves over what is left of
    // the track in proportion to the scroll. For 200 of 400 scrolled by 100, the handle is 100
    // long and has 100 to travel; 100 of the possible 200 moves it by 50, to 150.
    struct Case {
        float visible, content, scroll;
        float handle_top, handle_bottom;
    };
    // A track from 100 down to 300 against the right edge 500.
    const Case cases[] = {
        {200, 400, 0, 100, 200},      // half the content shown: half the track
        {200, 400, 100, 150, 250},    // halfway
        {200, 400, 200, 200, 300},    // at the end
        {200, 400, 900, 200, 300},    // held to the end
        {200, 4000, 0, 100, 136},     // a long list: the handle keeps its 36
        {200, 4000, 3800, 264, 300},  // and reaches the track's end
        {200, 150, 0, 100, 300},      // everything shown
    };
    for (const Case& c : cases) {
        const ScrollBarRects r = scroll_bar_rects(500, 100, 300, c.visible, c.content, c.scroll);
        SCOPED_TRACE(testing::Message() << c.content << " scrolled " << c.scroll);
        EXPECT_EQ(r.track.min_x, 490);
        EXPECT_EQ(r.track.max_x, 500);
        EXPECT_EQ(r.track.min_y, 100);
        EXPECT_EQ(r.track.max_y, 300);
        EXPECT_EQ(r.handle.min_x, 490);
        EXPECT_EQ(r.handle.max_x, 500);
        EXPECT_EQ(r.handle.min_y, c.handle_top);
        EXPECT_EQ(r.handle.max_y, c.handle_bottom);
    }
    // A track shorter than the handle's minimum is all handle.
    const ScrollBarRects short_bar = scroll_bar_rects(500, 100, 120, 20, 400, 50);
    EXPECT_EQ(short_bar.handle.min_y, 100);
    EXPECT_EQ(short_bar.handle.max_y, 120);
}

TEST(OverlayStyle, SetsTheOverlayLook) {
    // A plain style object is filled in here, so no ImGui context is needed.
    ImGuiStyle style;
    apply_overlay_style(style);
    EXPECT_EQ(style.ItemSpacing.x, 10.0f);
    EXPECT_EQ(style.FramePadding.y, 10.0f);
    EXPECT_EQ(style.ScrollbarSize, 10.0f);
    // These two match the scroll bar geometry above: a bar 10 wide and a handle of at least 36.
    EXPECT_EQ(style.GrabMinSize, 36.0f);
    // The style keeps colours as floats, so both sides are compared as packed 32-bit values.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]), to_u32(OVERLAY_WINDOW_FILL));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), to_u32(OVERLAY_TEXT));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_FrameBg]), to_u32(OVERLAY_FIELD_FILL));
    const WindowFrame frame = overlay_window_frame();
    EXPECT_EQ(frame.rounding, 12.0f);
    EXPECT_EQ(frame.inner_margin, 16.0f);
    EXPECT_EQ(frame.shadow.offset_y, 20.0f);
}
