// Pictures of the park screen run through the shell on the sample game,
// written as PNG files into the build folder for people to look at: the
// panels with a card tray open, the footprint of a building about to be
// placed, the Park Map, the menu bar with a list open, a large frame with the
// panels hidden, and a message box.

#include <gtest/gtest.h>

#include <string>

#include "vale_game/common/context.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_platform/picture.hpp"
#include "vale_render/view.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::park;

namespace {

struct ShotRun {
    vale_test::TempDir dir;
    shell::Shell shell;

    ShotRun() : shell(started()) {
        shell.apply_action(ScreenAction::EnterPark);
        shell.context.logical_size = {640, 480};
        view().resize(shell.context);
    }

    common::GameContext started() {
        Settings s;
        s.seed = 3;
        s.save_dir = dir.path();
        common::GameContext ctx(vale_test::shared_sample_game().store, s);
        (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
        (void)ctx.send_command(vale_sim::cmd::StartPark{"Shot", 0, 5});
        return ctx;
    }

    ParkView& view() { return *park_of(shell.screen); }
    void input(const GameInput& in) {
        if (in.kind == GameInputKind::Move || in.kind == GameInputKind::Press) shell.context.pointer = {in.x, in.y};
        shell.dispatch_input(in);
    }
    void click(std::int32_t x, std::int32_t y) {
        input(GameInput::move(x, y));
        input(GameInput::press(x, y));
        input(GameInput::release(x, y));
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) shell.update();
    }
    void shot(const std::string& name) {
        const auto [w, h] = shell.logical_size();
        vale_render::FrameBuffer frame(w, h);
        vale_render::Palette palette{};
        shell.render(frame, palette);
        write(frame, palette, name);
    }
    // The view alone at the context's frame size, for sizes the shell would not choose here.
    void view_shot(const std::string& name) {
        vale_render::FrameBuffer frame(shell.context.logical_size[0], shell.context.logical_size[1]);
        view().draw(frame, shell.context);
        write(frame, shell.context.palette, name);
    }
    void write(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette, const std::string& name) {
        const auto path = vale_test::test_output_dir() / name;
        ASSERT_TRUE(vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette)))
            << path;
    }
};

}  // namespace

TEST(ParkShots, TrayOpenWithPlantsPlaced) {
    ShotRun r;
    const auto p = r.view().panels();
    r.click(p.category_buttons[0].x + 20, p.category_buttons[0].y + 20);
    for (std::int32_t x = 200; x < 440; x += 80) r.click(x, 260);
    r.click(tray_slot(r.view().view_rect, 2).x + 20, 440);
    r.steps(200);
    r.input(GameInput::move(tray_slot(r.view().view_rect, 2).x + 20, 440));
    r.steps(40);
    r.shot("park-tray.png");
}

TEST(ParkShots, BuildingFootprintFollowsThePointer) {
    ShotRun r;
    const auto p = r.view().panels();
    r.click(p.category_buttons[6].x + 20, p.category_buttons[6].y + 20);
    r.click(tray_slot(r.view().view_rect, 3).x + 20, 440);
    r.input(GameInput::move(330, 250));
    r.steps(2);
    r.shot("park-footprint.png");
}

TEST(ParkShots, ParkMapOpen) {
    ShotRun r;
    const auto p = r.view().panels();
    r.click(p.category_buttons[0].x + 20, p.category_buttons[0].y + 20);
    for (std::int32_t x = 200; x < 440; x += 80) r.click(x, 300);
    r.click(p.right_buttons[BUTTON_PARK_MAP].x + 20, p.right_buttons[BUTTON_PARK_MAP].y + 20);
    ASSERT_TRUE(r.view().park_map);
    const auto& l = r.view().park_map->layout_;
    r.click(l.tabs[1].x + 10, l.tabs[1].y + 10);
    r.click(l.map_x + l.size / 3, l.map_y + l.size / 2);
    r.input(GameInput::move(l.tabs[1].x + 10, l.tabs[1].y + 10));
    r.steps(40);
    r.shot("park-map.png");
}

TEST(ParkShots, MenuBarOpen) {
    ShotRun r;
    // The Disasters menu open, the pointer over one of its rows.
    const vale_render::Rect disasters = ui8::menu_titles_layout(r.shell.context.fonts)[1];
    r.input(GameInput::move(disasters.x + 5, 3));
    r.click(disasters.x + 5, 3);
    r.input(GameInput::move(disasters.x + 25, 60));
    r.shot("park-menu-bar.png");
}

TEST(ParkShots, LargeFrameWithPanelsHiddenAndAMessage) {
    ShotRun r;
    r.shell.context.logical_size = {1920, 1200};
    r.view().resize(r.shell.context);
    r.view().mail_icon_on = true;
    r.view().run_menu_command(ui8::command_id(ui8::MenuCommand::NoDisasters), r.shell.context);
    r.view_shot("park-large.png");
    const auto p = r.view().panels();
    (void)r.view().handle_input(GameInput::press(p.compass_centre_x, p.compass_centre_y), r.shell.context);
    r.view().confirm_exit(r.shell.context);
    r.view_shot("park-large-hidden-message.png");
}
