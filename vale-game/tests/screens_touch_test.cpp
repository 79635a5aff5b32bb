// The title menu's part of the overlay in touch mode, run in a bare toolkit
// context: the Settings button, the message shown as the touch dialog, and
// nothing at all on the desktop.

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::screens;

namespace {

common::GameContext touch_context(bool touch) {
    Settings settings;
    settings.seed = 5;
    settings.touch = touch;
    common::GameContext ctx(vale_test::shared_sample_game().store, std::move(settings));
    ctx.touch = touch;
    return ctx;
}

// One toolkit context of 640 × 480 with the default font; each `frame` runs
// one overlay pass with the pointer where the test puts it.
class Overlay {
public:
    Overlay() : ui_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        overlay::set_widget_recorder(&widgets);
    }
    ~Overlay() {
        overlay::set_widget_recorder(nullptr);
        ImGui::DestroyContext(ui_);
    }
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    ScreenAction frame(MainMenu& menu, common::GameContext& ctx, ImVec2 pointer = {-1, -1}, bool down = false) {
        ImGui::SetCurrentContext(ui_);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        widgets.clear();
        ImGui::NewFrame();
        const ScreenAction action = menu.overlay_ui(*ui_, ctx);
        ImGui::Render();
        return action;
    }
    // A few passes, so that windows sized by their content have found their
    // size and place.
    void settle(MainMenu& menu, common::GameContext& ctx) {
        for (int i = 0; i < 3; ++i) frame(menu, ctx);
    }
    // Presses and releases the pointer on the widget where it now stands.
    void tap(MainMenu& menu, common::GameContext& ctx, const std::string& label) {
        settle(menu, ctx);
        const auto it = std::ranges::find(widgets, label, &overlay::WidgetRecord::label);
        ASSERT_NE(it, widgets.end()) << label;
        const ImVec2 centre((it->min_x + it->max_x) / 2, (it->min_y + it->max_y) / 2);
        frame(menu, ctx, centre, false);
        frame(menu, ctx, centre, true);
        frame(menu, ctx, centre, false);
    }
    bool shows(const std::string& label) const {
        return std::ranges::find(widgets, label, &overlay::WidgetRecord::label) != widgets.end();
    }

    std::vector<overlay::WidgetRecord> widgets;

private:
    ImGuiContext* ui_;
};

}  // namespace

TEST(TitleMenuOverlay, DesktopShowsNothing) {
    auto ctx = touch_context(false);
    Overlay overlay;
    MainMenu menu = MainMenu::with_message("Hello");
    EXPECT_EQ(overlay.frame(menu, ctx), ScreenAction::None);
    EXPECT_TRUE(overlay.widgets.empty());
    EXPECT_TRUE(menu.message.has_value());
}

TEST(TitleMenuOverlay, SettingsButtonOpensTheSettings) {
    auto ctx = touch_context(true);
    Overlay overlay;
    MainMenu menu;
    overlay.settle(menu, ctx);
    ASSERT_TRUE(overlay.shows("Settings"));
    const auto& b = overlay.widgets.front();
    // Anchored at the top right, 10 points in and 8 points down.
    EXPECT_NEAR(b.max_x, 630.0f, 1.0f);
    EXPECT_NEAR(b.min_y, 8.0f, 1.0f);
    overlay.tap(menu, ctx, "Settings");
    EXPECT_TRUE(ctx.settings_open);
}

TEST(TitleMenuOverlay, MessageIsTheTouchDialogAndHidesSettings) {
    auto ctx = touch_context(true);
    Overlay overlay;
    MainMenu menu = MainMenu::with_message("There are no saved parks to open.");
    EXPECT_TRUE(menu.overlay_takes_input(ctx));
    overlay.settle(menu, ctx);
    EXPECT_FALSE(overlay.shows("Settings"));
    ASSERT_TRUE(overlay.shows("OK"));
    overlay.tap(menu, ctx, "OK");
    EXPECT_FALSE(menu.message.has_value());
    EXPECT_FALSE(ctx.settings_open);
    overlay.frame(menu, ctx);
    EXPECT_TRUE(overlay.shows("Settings"));

    // The load dialog open: no Settings button over it.
    vale_test::TempDir saves;
    menu.file_dialog = ui::FileDialog::open_load(saves.path());
    overlay.frame(menu, ctx);
    EXPECT_FALSE(overlay.shows("Settings"));
}
