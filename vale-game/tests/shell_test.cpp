// The shell's screen machine on the sample game's screens, its frame size, the
// window events, captions, long presses and the cursor, all on a plain
// `Control` without a window.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/headless_ui.hpp"
#include "common/shell_clicks.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_game/pda/pda.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using vale_platform::Control;
using vale_platform::InputEvent;
using vale_platform::Key;
using vale_platform::TouchPhase;
using vale_test_ui::press_on;
using vale_test_ui::release_on;

namespace {

Settings seeded() {
    Settings s;
    s.seed = 5;
    return s;
}

std::unique_ptr<shell::Shell> make_shell(Settings s = seeded()) {
    return std::make_unique<shell::Shell>(common::GameContext(vale_test::shared_sample_game().store, std::move(s)));
}

// In touch mode, on the name screen.
std::unique_ptr<shell::Shell> touch_shell_on_name() {
    Settings s = seeded();
    s.touch = true;
    auto sh = make_shell(s);
    sh->apply_action(ScreenAction::ToName);
    return sh;
}

void steps(shell::Shell& sh, int n) {
    for (int i = 0; i < n; ++i) sh.update();
}

std::string name_of(const shell::Shell& sh) { return std::string(screen_name(sh.screen)); }

const std::string* menu_message(const shell::Shell& sh) {
    const auto* menu = std::get_if<screens::MainMenu>(&sh.screen);
    return menu && menu->message ? &menu->message->text : nullptr;
}

InputEvent key_event(Key key, bool pressed = true) { return InputEvent::Key{std::nullopt, key, {}, pressed, false}; }

// A park file made by a started park.
Path write_park(const Path& path) {
    common::GameContext ctx(vale_test::shared_sample_game().store, seeded());
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    (void)ctx.send_command(vale_sim::cmd::StartPark{"Ada", 1, 2});
    EXPECT_TRUE(saves::save_park_file(ctx, path).has_value());
    return path;
}

// Settings that open a park of ranger Ada, saved in the folder, at start-up.
Settings opening_saved_park(const Path& save_dir) {
    Settings s = seeded();
    s.save_dir = save_dir;
    s.park = write_park(save_dir / "ada.vpk");
    return s;
}

// What the computer shows of the ranger: the menu's greeting and the
// identification's "Correct!" as drawn, Park Information's name and the
// checklist's title. Each is shown under a new-game name that differs from the
// park's ranger: a drawn text must look as with the ranger's own name, and the
// pages must hold the ranger's name.
void expect_computer_names(shell::Shell& sh, const std::string& ranger) {
    auto& ctx = sh.context;
    pda::PdaContext pctx{ctx, ctx.fonts, ctx.sound_player};
    const std::string new_game_name = "Someone Else";
    ASSERT_NE(ranger, new_game_name);
    const std::string kept = std::exchange(ctx.ranger_name, new_game_name);
    const auto drawn = [&](pda::PdaPage page, const std::string& name) {
        ctx.ranger_name = name;
        vale_render::FrameBuffer frame(640, 480);
        const std::uint8_t kind = page.kind();
        pda::Pda{std::move(page), 0, kind}.draw(frame, pctx);
        ctx.ranger_name = new_game_name;
        return frame.pixels;
    };
    const pda::PdaPage menu = pda::PdaPage::open(pda::page_kind::MENU, pctx);
    EXPECT_TRUE(drawn(menu, new_game_name) == drawn(menu, ranger)) << "the greeting";
    pda::PdaPage identify = pda::PdaPage::open(pda::page_kind::IDENTIFY, pctx);
    std::get<pda::IdentifyPage>(identify.state).result = pda::IdentifyResult::Correct;
    EXPECT_TRUE(drawn(identify, new_game_name) == drawn(identify, ranger)) << "Correct!";
    const pda::PdaPage info = pda::PdaPage::open(pda::page_kind::PARK_INFO, pctx);
    EXPECT_EQ(std::get<pda::ParkInfoPage>(info.state).ranger_name, ranger);
    const pda::PdaPage checklist = pda::PdaPage::open(pda::page_kind::CHECKLIST, pctx);
    EXPECT_EQ(std::get<pda::ChecklistPage>(checklist.state).title, ranger + "'s Species Checklist");
    ctx.ranger_name = kept;
}

}  // namespace

TEST(ScreenMachine, WalksTheStartUpStagesOnTheClock) {
    // The sample game's intro has 10 frames and its boss video 8, both one
    // frame every 150 ms.
    auto sh = make_shell();
    EXPECT_EQ(name_of(*sh), "logo");
    EXPECT_EQ(sh->context.logical_size, (std::array<std::uint32_t, 2>{640, 480}));
    steps(*sh, 79);
    EXPECT_EQ(name_of(*sh), "logo");  // 1975 ms
    steps(*sh, 1);
    EXPECT_EQ(name_of(*sh), "intro");  // 2000 ms: the first frame at once
    steps(*sh, 59);
    EXPECT_EQ(name_of(*sh), "intro");  // 3475 ms: the tenth frame still shows
    steps(*sh, 1);
    EXPECT_EQ(name_of(*sh), "title");  // 3500 ms: the intro asked for an eleventh frame and ended
    steps(*sh, 7);
    EXPECT_EQ(name_of(*sh), "title");  // 200 ms of the title picture
    steps(*sh, 1);
    EXPECT_EQ(name_of(*sh), "boss");  // 3700 ms
    steps(*sh, 47);
    EXPECT_EQ(name_of(*sh), "boss");  // 4875 ms
    steps(*sh, 1);
    EXPECT_EQ(name_of(*sh), "main-menu");
    EXPECT_EQ(sh->context.time_ms, 196u * 25u);
    EXPECT_FALSE(sh->context.sound_player.active);
}

TEST(ScreenMachine, PressesAndKeysSkipTheStartUp) {
    auto sh = make_shell();
    sh->dispatch_input(GameInput::move(5, 5));
    EXPECT_EQ(name_of(*sh), "logo");
    sh->dispatch_input(GameInput::press(5, 5));
    EXPECT_EQ(name_of(*sh), "title");
    sh->dispatch_input(GameInput::press(5, 5));
    EXPECT_EQ(name_of(*sh), "title");
    steps(*sh, 8);
    EXPECT_EQ(name_of(*sh), "boss");
    sh->dispatch_input(GameInput::key('x'));
    EXPECT_EQ(name_of(*sh), "main-menu");
}

TEST(ScreenMachine, EveryActionLeadsToItsScreen) {
    auto sh = make_shell();
    auto& sp = sh->context.sound_player;
    sh->apply_action(ScreenAction::None);
    EXPECT_EQ(name_of(*sh), "logo");
    sh->apply_action(ScreenAction::ToMainMenu);
    EXPECT_EQ(name_of(*sh), "main-menu");
    EXPECT_FALSE(sp.active);
    sh->apply_action(ScreenAction::ToName);
    EXPECT_EQ(name_of(*sh), "name");
    EXPECT_TRUE(sp.active);
    sh->apply_action(ScreenAction::ToLocation);
    EXPECT_EQ(name_of(*sh), "location");
    sh->apply_action(ScreenAction::ToMapChoice);
    EXPECT_EQ(name_of(*sh), "map-choice");
    sh->apply_action(ScreenAction::EnterPark);
    EXPECT_EQ(name_of(*sh), "park");
    EXPECT_TRUE(sp.in_park);
    sp.voice_slot = vale_audio::VoiceHandle{7};
    sh->apply_action(ScreenAction::ToMainMenu);
    EXPECT_EQ(name_of(*sh), "main-menu");
    EXPECT_FALSE(sp.in_park);
    EXPECT_FALSE(sp.active);
    EXPECT_FALSE(sp.voice_slot.has_value());

    sh->apply_action(ScreenAction::Quit);
    EXPECT_EQ(name_of(*sh), "main-menu");
    EXPECT_TRUE(sh->context.quit);
    Control control;
    sh->update_cursor(control);
    EXPECT_TRUE(control.exit);
}

TEST(ScreenMachine, ALoadedParkIsGreetedByItsOwnRanger) {
    vale_test::TempDir t;
    Settings s = opening_saved_park(t.path() / "saves");

    // From the command line: the new-game name is still the default.
    auto from_command_line = make_shell(s);
    ASSERT_EQ(name_of(*from_command_line), "park");
    EXPECT_EQ(from_command_line->context.ranger_name, "Ranger ");
    expect_computer_names(*from_command_line, "Ada");

    // Through the park's Open, from a park started under another name.
    s.park.reset();
    auto through_open = make_shell(s);
    auto& ctx = through_open->context;
    ctx.ranger_name = "Bea";
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    (void)ctx.send_command(vale_sim::cmd::StartPark{ctx.ranger_name, 0, 5});
    through_open->apply_action(ScreenAction::EnterPark);
    expect_computer_names(*through_open, "Bea");
    park_of(through_open->screen)->run_menu_command(ui8::command_id(ui8::MenuCommand::Open), ctx);
    // The dialog lists the one saved park, chosen at first; Open loads it.
    const vale_render::Rect load = ui::file_dialog_layout(false, 640, 480).accept_button;
    through_open->dispatch_input(press_on(load));
    through_open->dispatch_input(release_on(load));
    ASSERT_EQ(name_of(*through_open), "park");
    ASSERT_EQ(ctx.simulation.world().park.ranger_name, "Ada");
    expect_computer_names(*through_open, "Ada");
}

TEST(ScreenMachine, BackActionsOfTheNewGameScreens) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::ToName);
    sh->dispatch_input(press_on(screens::NEXT_BUTTON));
    EXPECT_EQ(name_of(*sh), "location");
    sh->dispatch_input(press_on(screens::NEXT_BUTTON));
    EXPECT_EQ(name_of(*sh), "map-choice");
    sh->dispatch_input(GameInput::key(KEY_ESCAPE));
    EXPECT_EQ(name_of(*sh), "location");
    sh->dispatch_input(press_on(screens::BACK_BUTTON));
    EXPECT_EQ(name_of(*sh), "name");
    sh->dispatch_input(press_on(screens::BACK_BUTTON));
    EXPECT_EQ(name_of(*sh), "main-menu");
}

TEST(ScreenMachine, OpensTheParkOfTheCommandLineOnce) {
    vale_test::TempDir t;
    Settings s = opening_saved_park(t.path() / "saves");
    auto sh = make_shell(s);
    EXPECT_EQ(name_of(*sh), "park");
    EXPECT_EQ(vale_sim::world_of(sh->context.simulation).park.ranger_name, "Ada");
    EXPECT_FALSE(sh->context.settings.park.has_value());

    // A damaged file: the main menu shows why, and the game goes on.
    const Path bad = t.write("bad.vpk", "not a park");
    s.park = bad;
    auto damaged = make_shell(s);
    EXPECT_EQ(name_of(*damaged), "main-menu");
    ASSERT_NE(menu_message(*damaged), nullptr);
    EXPECT_EQ(*menu_message(*damaged), bad.string() + ": not a saved park");
    // The name was used once: now the newest park of the save folder opens.
    damaged->apply_action(ScreenAction::OpenSavedPark);
    EXPECT_EQ(name_of(*damaged), "park");

    Settings empty = seeded();
    empty.save_dir = t.path() / "empty";
    auto none = make_shell(empty);
    none->apply_action(ScreenAction::OpenSavedPark);
    EXPECT_EQ(name_of(*none), "main-menu");
    ASSERT_NE(menu_message(*none), nullptr);
    EXPECT_EQ(*menu_message(*none), "There are no saved parks to open.");
}

TEST(ScreenMachine, FrameSizeFollowsTheWindowOnlyInThePark) {
    struct Case {
        std::uint32_t w, h, scale;
        std::uint8_t ui_scale;
        bool touch;
        float ppp;
        std::uint32_t want_w, want_h;
    };
    const Case cases[] = {
        {2560, 1440, 2, 0, false, 1.0f, 1280, 720}, {2560, 1440, 2, 3, false, 1.0f, 853, 480},
        {1000, 700, 2, 0, false, 1.0f, 1000, 700},  {2400, 1080, 2, 0, true, 2.0f, 1200, 540},
        {8000, 8000, 1, 0, false, 1.0f, 1920, 1200}, {300, 200, 2, 0, false, 1.0f, 640, 480},
        {2400, 1080, 2, 0, true, 1.0f, 1600, 720},   {0, 0, 2, 0, true, 2.0f, 640, 480},
        {1280, 960, 0, 0, false, 1.0f, 1280, 960},
    };
    for (const Case& c : cases) {
        Settings s = seeded();
        s.scale = c.scale;
        s.config.ui_scale = c.ui_scale;
        s.touch = c.touch;
        auto sh = make_shell(s);
        sh->context.pixels_per_point = c.ppp;
        sh->window_size = std::pair{c.w, c.h};
        EXPECT_EQ(sh->logical_size(), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
        sh->apply_action(ScreenAction::EnterPark);
        EXPECT_EQ(sh->logical_size(), (std::pair{c.want_w, c.want_h})) << c.w << "x" << c.h;
        EXPECT_EQ(sh->context.logical_size, (std::array{c.want_w, c.want_h}));
        EXPECT_EQ(park_of(sh->screen)->view_rect.width, static_cast<std::int32_t>(c.want_w));
    }
    Settings fixed = seeded();
    fixed.resizable_park_view = false;
    auto sh = make_shell(fixed);
    sh->window_size = std::pair{2560u, 1440u};
    sh->apply_action(ScreenAction::EnterPark);
    EXPECT_EQ(sh->logical_size(), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
}

TEST(ScreenMachine, RenderDrawsTheFrameAtTheLogicalSize) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::EnterPark);
    Control control;
    control.window_size = std::pair{1600u, 1200u};
    sh->update(control);
    vale_render::FrameBuffer frame(10, 10);
    vale_render::Palette palette{};
    sh->render(frame, palette);
    EXPECT_EQ(frame.width, 800u);
    EXPECT_EQ(frame.height, 600u);
    EXPECT_EQ(palette, sh->context.palette);
    EXPECT_EQ(park_of(sh->screen)->view_rect.height, 600);
}

// ---- window events ---------------------------------------------------------

TEST(WindowEvents, CloseEndsAtOnceOutsideThePark) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::ToMainMenu);
    Control control;
    sh->handle_input(InputEvent::CloseRequested{}, control);
    EXPECT_TRUE(control.exit);

    auto park = make_shell();
    park->apply_action(ScreenAction::EnterPark);
    Control c2;
    park->handle_input(InputEvent::CloseRequested{}, c2);
    EXPECT_FALSE(c2.exit);
    EXPECT_FALSE(park->context.quit);
}

TEST(WindowEvents, FocusSuspensionAndResumption) {
    vale_test::TempDir t;
    Settings s = seeded();
    s.save_dir = t.path();
    auto sh = make_shell(s);
    sh->apply_action(ScreenAction::ToMainMenu);
    Control control;
    sh->handle_input(InputEvent::Suspended{}, control);
    EXPECT_FALSE(sh->context.focused);
    // Without an audio output the flag still pairs suspension and resumption.
    EXPECT_TRUE(sh->context.sound_player.paused);
    EXPECT_FALSE(std::filesystem::exists(t.path() / "autosave.vpk"));
    sh->handle_input(InputEvent::Resumed{}, control);
    EXPECT_FALSE(sh->context.sound_player.paused);
    EXPECT_TRUE(sh->context.focused);

    sh->apply_action(ScreenAction::EnterPark);
    auto* park = park_of(sh->screen);
    park->held_keys = 5;
    sh->handle_input(InputEvent::Touch{1, 10, 10, TouchPhase::Started}, control);
    sh->handle_input(InputEvent::Focus{false}, control);
    EXPECT_EQ(park->held_keys, 0);
    EXPECT_TRUE(sh->touch_state.points.empty());
    EXPECT_FALSE(sh->long_press.pending);
    EXPECT_FALSE(sh->context.focused);
    sh->handle_input(InputEvent::Focus{true}, control);
    EXPECT_TRUE(sh->context.focused);

    sh->handle_input(InputEvent::Suspended{}, control);
    EXPECT_TRUE(std::filesystem::exists(t.path() / "autosave.vpk"));
    EXPECT_TRUE(sh->context.sound_player.paused);
}

TEST(WindowEvents, ResizeInTheParkResizesTheView) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::EnterPark);
    Control control;
    // The loop has written the new size into the control by then.
    control.window_size = std::pair{1920u, 1080u};
    sh->handle_input(InputEvent::Resized{1920, 1080}, control);
    EXPECT_EQ(sh->context.logical_size, (std::array<std::uint32_t, 2>{960, 540}));
    EXPECT_EQ(park_of(sh->screen)->view_rect.width, 960);
    control.window_size = std::pair{1300u, 1000u};
    sh->update(control);
    EXPECT_EQ(sh->context.logical_size, (std::array<std::uint32_t, 2>{650, 500}));
}

TEST(WindowEvents, FirstTouchSwitchesToTouchMode) {
    auto sh = make_shell();
    Control control;
    control.pixels_per_point = 2.0f;
    control.insets = {1, 2, 3, 4};
    EXPECT_FALSE(sh->context.touch);
    sh->handle_input(InputEvent::Touch{4, 20, 30, TouchPhase::Started}, control);
    EXPECT_TRUE(sh->context.touch);
    EXPECT_EQ(name_of(*sh), "title");  // the finger pressed like a mouse
    EXPECT_EQ(sh->context.pointer, (std::array<std::int32_t, 2>{20, 30}));
    EXPECT_EQ(sh->context.pixels_per_point, 2.0f);
    EXPECT_EQ(sh->context.insets, (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
}

// The desktop menu bar, shown or with a list open, goes at the first touch,
// even one along the top edge where it stood.
TEST(WindowEvents, FirstTouchInTheParkClosesTheMenuBar) {
    for (const bool list_open : {false, true}) {
        SCOPED_TRACE(list_open ? "a list open" : "the bar shown");
        auto sh = make_shell();
        sh->apply_action(ScreenAction::EnterPark);
        Control control;
        sh->handle_input(InputEvent::PointerMoved{150, 3, true}, control);
        if (list_open) {
            sh->handle_input(InputEvent::PointerButton{{}, 150, 3, true}, control);
            sh->handle_input(InputEvent::PointerButton{{}, 150, 3, false}, control);
        }
        const auto& bar = park_of(sh->screen)->menu_bar;
        const auto closed = [&] { return !bar.bar_visible && !bar.open && !bar.title_hover && !bar.item_hover; };
        ASSERT_TRUE(bar.bar_visible);
        ASSERT_EQ(bar.open, list_open);
        sh->handle_input(InputEvent::Touch{1, 25, 5, TouchPhase::Started}, control);
        EXPECT_TRUE(sh->context.touch);
        EXPECT_TRUE(closed());
        sh->handle_input(InputEvent::Touch{1, 25, 5, TouchPhase::Ended}, control);
        EXPECT_TRUE(closed());
    }
}

TEST(WindowEvents, SettingsWindowHoldsInputBackAndBackClosesIt) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::ToName);
    sh->context.settings_open = true;
    Control control;
    sh->handle_input(InputEvent::PointerButton{{}, 500, 380, true}, control);
    EXPECT_EQ(name_of(*sh), "name");
    sh->handle_input(key_event(Key::named(Key::Code::Back)), control);
    EXPECT_FALSE(sh->context.settings_open);
    EXPECT_EQ(name_of(*sh), "name");

    // The name editor closes next; with nothing open Back is Escape.
    auto& name = std::get<screens::NameScreen>(sh->screen);
    name.editor_open = name.editor_focus = true;
    sh->handle_input(key_event(Key::character(U'x')), control);
    EXPECT_TRUE(name.editor_open);  // the overlay's dialog takes the keys
    sh->handle_input(key_event(Key::named(Key::Code::Back)), control);
    EXPECT_FALSE(name.editor_open);
    EXPECT_FALSE(name.editor_focus);
    EXPECT_EQ(name_of(*sh), "name");
    sh->handle_input(key_event(Key::named(Key::Code::Back)), control);
    EXPECT_EQ(name_of(*sh), "main-menu");
}

// ---- captions ----------------------------------------------------------------

TEST(Captions, DesktopHoverCaptionsStayWhileOnTheItem) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::ToName);
    sh->dispatch_input(GameInput::move(100, 370));
    ASSERT_TRUE(sh->tooltip.text.has_value());
    EXPECT_EQ(*sh->tooltip.text, "Back");
    EXPECT_FALSE(sh->tooltip.dismissed);
    EXPECT_FALSE(sh->tooltip_expiry.has_value());
    steps(*sh, 400);
    EXPECT_TRUE(sh->tooltip.text.has_value());

    // A screen hides it; it stays hidden on the same item.
    sh->context.hide_tooltip = true;
    sh->dispatch_input(GameInput::move(101, 370));
    EXPECT_TRUE(sh->tooltip.dismissed);
    sh->dispatch_input(GameInput::move(102, 371));
    EXPECT_TRUE(sh->tooltip.dismissed);
    sh->dispatch_input(GameInput::move(480, 370));
    EXPECT_EQ(*sh->tooltip.text, "Next");
    EXPECT_FALSE(sh->tooltip.dismissed);
    sh->dispatch_input(GameInput::move(300, 300));
    EXPECT_FALSE(sh->tooltip.text.has_value());
}

TEST(Captions, CaptionUnderThePointerWaitsAfterAScreenChange) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::ToMainMenu);
    sh->context.pointer = {480, 370};
    sh->apply_action(ScreenAction::ToName);
    ASSERT_TRUE(sh->tooltip.text.has_value());
    EXPECT_EQ(*sh->tooltip.text, "Next");
    EXPECT_TRUE(sh->tooltip.dismissed);

    sh->context.caption_request = true;
    sh->dispatch_input(GameInput::key('q'));
    EXPECT_FALSE(sh->tooltip.dismissed);
    ASSERT_TRUE(sh->tooltip_expiry.has_value());
    EXPECT_EQ(*sh->tooltip_expiry, sh->context.time_ms + shell::CAPTION_MS);
}

TEST(Captions, LongPressShowsTheCaptionForAWhile) {
    auto sh = touch_shell_on_name();
    // A finger press starts a long press (a press on the button itself would
    // act at once, so the press is placed on it directly).
    sh->dispatch_input(GameInput::press(300, 300));
    EXPECT_TRUE(sh->long_press.pending);
    EXPECT_EQ(sh->long_press.time_ms, sh->context.time_ms);
    sh->long_press = {true, 100, 370, sh->context.time_ms};
    sh->dispatch_input(GameInput::move(100, 370));
    EXPECT_FALSE(sh->tooltip.text.has_value());  // no hover captions for fingers
    steps(*sh, 17);
    EXPECT_FALSE(sh->tooltip.text.has_value());  // 425 ms
    steps(*sh, 1);
    ASSERT_TRUE(sh->tooltip.text.has_value());
    EXPECT_EQ(*sh->tooltip.text, "Back");
    EXPECT_FALSE(sh->long_press.pending);
    steps(*sh, 99);
    EXPECT_TRUE(sh->tooltip.text.has_value());
    steps(*sh, 1);
    EXPECT_FALSE(sh->tooltip.text.has_value());

    // A move of 10 pixels before the time cancels it; 9 does not.
    sh->dispatch_input(GameInput::press(300, 300));
    sh->dispatch_input(GameInput::move(306, 307));
    EXPECT_TRUE(sh->long_press.pending);
    sh->dispatch_input(GameInput::move(306, 300));
    sh->dispatch_input(GameInput::move(310, 300));
    EXPECT_FALSE(sh->long_press.pending);
    steps(*sh, 30);
    EXPECT_FALSE(sh->tooltip.text.has_value());
}

// A press and its lift, or its move away, that reach the game together,
// after a stall, before any step: the long press is judged by the times the
// player made them, and so is its caption, which shows not at all if, held
// that long, it would have gone before the lift.
TEST(Captions, ALongPressEndedInItsBurstIsJudgedByItsTimes) {
    constexpr std::uint64_t GONE = shell::LONG_PRESS_MS + shell::CAPTION_MS;
    const struct {
        std::uint64_t held_ms;
        bool moved_away;
        bool captioned;
    } cases[]{{shell::LONG_PRESS_MS - 1, false, false},
              {shell::LONG_PRESS_MS, false, true},
              {GONE - 1, false, true},
              {GONE, false, false},
              {shell::LONG_PRESS_MS - 1, true, false},
              {shell::LONG_PRESS_MS, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held_ms);
        SCOPED_TRACE(c.moved_away ? "moved away" : "lifted");
        auto sh = touch_shell_on_name();
        GameInput press = GameInput::press(300, 300);
        GameInput lift = c.moved_away ? GameInput::move(300, 200) : GameInput::release(300, 300);
        press.time_ms = 10000;
        lift.time_ms = 10000 + c.held_ms;
        sh->dispatch_input(press);
        // Held on Back (a press there would act at once).
        sh->long_press.x = 100, sh->long_press.y = 370;
        sh->dispatch_input(lift);
        EXPECT_EQ(sh->tooltip.text.has_value(), c.captioned);
        if (c.captioned) {
            EXPECT_EQ(*sh->tooltip.text, "Back");
        }
        steps(*sh, 30);
        EXPECT_EQ(sh->tooltip.text.has_value(), c.captioned) << "the caption stays for its time";
    }
}

// A caption goes by the player's times: one that would have gone, played
// slowly, before the game read the input that came after it does not show
// once the game has read that input, after a stall; nor once the window loop
// reads the player's clock past its time, though the steps after a stall
// run no more than their cap. Until then it stays.
TEST(Captions, ACaptionGoesByThePlayersTimes) {
    constexpr std::uint64_t PRESSED = 10000, GONE = PRESSED + shell::LONG_PRESS_MS + shell::CAPTION_MS;
    // Pressed, held 0.7 s and lifted, and a key typed: all in one burst.
    for (const std::uint64_t typed : {GONE - 1, GONE, GONE + 750}) {
        SCOPED_TRACE(typed);
        auto sh = touch_shell_on_name();
        GameInput press = GameInput::press(300, 300), lift = GameInput::release(300, 300), key = GameInput::key('x');
        press.time_ms = PRESSED;
        lift.time_ms = PRESSED + 700;
        key.time_ms = typed;
        sh->dispatch_input(press);
        sh->long_press.x = 100, sh->long_press.y = 370;
        sh->dispatch_input(lift);
        ASSERT_TRUE(sh->tooltip.text.has_value());
        sh->dispatch_input(key);
        EXPECT_EQ(sh->tooltip.text.has_value(), typed < GONE);
    }
    // Pressed and held still while the steps ran `steps`, the loop reading
    // the player's clock at each redraw.
    const auto held = [&](Control& control, int steps) {
        auto sh = touch_shell_on_name();
        GameInput press = GameInput::press(300, 300);
        press.time_ms = PRESSED;
        sh->dispatch_input(press);
        sh->long_press.x = 100, sh->long_press.y = 370;
        for (int i = 1; i <= steps; ++i) {
            control.input_now_ms = PRESSED + 25u * static_cast<unsigned>(i);
            sh->update(control);
        }
        return sh;
    };
    // Held past the long-press time while the steps ran, then a stall.
    for (const std::uint64_t stalled : {std::uint64_t{0}, std::uint64_t{3000}}) {
        SCOPED_TRACE(stalled);
        Control control;
        auto sh = held(control, 20);
        ASSERT_TRUE(sh->tooltip.text.has_value());
        control.input_now_ms += stalled + 25;
        sh->update(control);
        EXPECT_EQ(sh->tooltip.text.has_value(), stalled == 0) << "after the stall";
    }
    // Held still through a stall that began 0.2 s into the press, before the
    // long-press time: its caption would have shown from 0.45 s to 2.95 s
    // into the press. After a stall to 3.2 s it shows not at all; after one
    // to 1 s it shows at once, for the rest of that time.
    for (const std::uint64_t until : {std::uint64_t{3200}, std::uint64_t{1000}}) {
        SCOPED_TRACE(until);
        Control control;
        auto sh = held(control, 8);
        ASSERT_FALSE(sh->tooltip.text.has_value());
        std::optional<std::uint64_t> last_up;
        for (control.input_now_ms = PRESSED + until; control.input_now_ms < PRESSED + 3500;
             control.input_now_ms += 25) {
            sh->update(control);
            if (sh->tooltip.text) last_up = control.input_now_ms;
        }
        EXPECT_EQ(last_up.has_value(), until < GONE - PRESSED);
        EXPECT_LT(last_up.value_or(0), GONE) << "up past its time";
    }
}

// Next acts on its press: the press ends with the screen it moved on from.
// Held on, it shows no caption of the next screen, and its lift there acts
// on nothing.
TEST(Captions, APressThatMovesToAnotherScreenEndsThere) {
    auto sh = touch_shell_on_name();
    sh->dispatch_input(GameInput::press(480, 370));
    ASSERT_TRUE(std::holds_alternative<screens::LocationScreen>(sh->screen));
    EXPECT_FALSE(sh->press_held);
    EXPECT_FALSE(sh->long_press.pending);
    steps(*sh, 30);
    EXPECT_FALSE(sh->tooltip.text.has_value() && !sh->tooltip.dismissed) << "a caption of the next screen";
    GameInput lift = GameInput::release(480, 370);
    lift.time_ms = 3000;
    sh->dispatch_input(lift);
    EXPECT_FALSE(sh->tooltip.text.has_value() && !sh->tooltip.dismissed) << "a caption of the next screen";
}

// A change of size in touch mode ends the presses held (the window loop
// cancels them first) and may move the controls: the caption a long press put
// up goes at once, and so does one whose press is cancelled. One whose press
// was lifted stays for its time through another press's cancel, but not
// through a resize, nor a minimise, after which it does not come back.
TEST(Captions, ALongPressCaptionGoesWithItsPressAtAResizeAndAtAMinimise) {
    const InputEvent resized = InputEvent::Resized{1280, 960};
    const InputEvent finger_cancelled = InputEvent::Touch{1, 300, 300, TouchPhase::Cancelled};
    const InputEvent button_cancelled = InputEvent::PointerCancelled{};
    const InputEvent other_finger = InputEvent::Touch{2, 400, 300, TouchPhase::Started};
    const InputEvent other_cancelled = InputEvent::Touch{2, 400, 300, TouchPhase::Cancelled};
    const InputEvent hidden = InputEvent::Hidden{};
    const struct {
        const char* name;
        bool by_mouse;  // pressed with the mouse in touch mode, else a finger
        bool lifted;    // the press ends by its release before the events
        std::vector<InputEvent> events;
        bool stays;
    } cases[]{
        {"the window loop's cancel, then the resize", false, false, {finger_cancelled, resized}, false},
        {"a resize alone", false, false, {resized}, false},
        {"the finger cancelled", false, false, {finger_cancelled}, false},
        {"the mouse button cancelled", true, false, {button_cancelled}, false},
        {"lifted, then another finger cancelled", false, true, {other_finger, other_cancelled}, true},
        {"lifted, then a resize", false, true, {resized}, false},
        {"the window loop's cancel, then a minimise", false, false, {finger_cancelled, hidden}, false},
        {"lifted, then a minimise", false, true, {hidden}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sh = touch_shell_on_name();
        Control control;
        const auto input = [&](const InputEvent& e) { sh->handle_input(e, control); };
        input(c.by_mouse ? InputEvent(InputEvent::PointerButton{{}, 300, 300, true})
                         : InputEvent(InputEvent::Touch{1, 300, 300, TouchPhase::Started}));
        // Held on Back (a press there would act at once).
        sh->long_press.x = 100, sh->long_press.y = 370;
        steps(*sh, 18);
        ASSERT_TRUE(sh->tooltip.text.has_value());
        ASSERT_EQ(*sh->tooltip.text, "Back");
        if (c.lifted) input(InputEvent::Touch{1, 300, 300, TouchPhase::Ended});
        for (const InputEvent& e : c.events) input(e);
        EXPECT_EQ(sh->tooltip.text.has_value(), c.stays);
        steps(*sh, 1);
        EXPECT_EQ(sh->tooltip.text.has_value(), c.stays);
    }

    // A long press still pending when the size changes shows nothing later.
    auto sh = touch_shell_on_name();
    Control control;
    sh->handle_input(InputEvent::Touch{1, 300, 300, TouchPhase::Started}, control);
    sh->long_press.x = 100, sh->long_press.y = 370;
    steps(*sh, 10);
    sh->handle_input(InputEvent::Resized{1280, 960}, control);
    EXPECT_FALSE(sh->long_press.pending);
    steps(*sh, 30);
    EXPECT_FALSE(sh->tooltip.text.has_value());
}

// A caption goes with the popup, tray or menu it belongs to, however that
// closes, and when a menu opens over it: in touch mode it would otherwise
// stay its time over the park, on the desktop until the pointer moved.
TEST(Captions, ACaptionGoesWithWhatItBelongsTo) {
    const auto escape = [](shell::Shell& sh) {
        Control control;
        sh.handle_input(key_event(Key::named(Key::Code::Escape)), control);
    };
    const auto tap_outside = [](shell::Shell& sh) { vale_test_ui::click(sh, 2, 470); };
    const auto computer = [](shell::Shell& sh) {
        vale_test_ui::click_on(sh, park_of(sh.screen)->panels().right_buttons[park::BUTTON_COMPUTER]);
    };
    const auto park_map = [](shell::Shell& sh) {
        vale_test_ui::click_on(sh, park_of(sh.screen)->panels().right_buttons[park::BUTTON_PARK_MAP]);
    };
    const auto trees = [](shell::Shell& sh) {
        vale_test_ui::click_on(sh, park_of(sh.screen)->panels().category_buttons[0]);
    };
    const auto by_text = [](std::string text) { return [text](const Caption& c) { return c.text == text; }; };
    const struct {
        const char* name;
        bool touch;
        std::function<void(shell::Shell&)> open;
        std::function<bool(const Caption&)> caption;
        std::function<void(shell::Shell&)> close;
    } cases[]{
        {"the computer, by Escape", true, computer, by_text("Park Information"), escape},
        {"the computer, by a tap outside it", true, computer, by_text("Park Information"), tap_outside},
        {"the computer on the desktop, by Escape", false, computer, by_text("Park Information"), escape},
        {"the Park Map, by Escape", true, park_map, by_text("Shrubs on/off"), escape},
        {"the Park Map, by a tap outside it", true, park_map, by_text("Shrubs on/off"), tap_outside},
        {"the card tray, by Escape", true, trees, [](const Caption& c) { return c.id >= 1000; }, escape},
        {"the card tray, by the touch bar's button", true, trees, [](const Caption& c) { return c.id >= 1000; },
         [](shell::Shell& sh) {
             vale_test_ui::HeadlessUi ui(1280, 960);
             Control control;
             const auto pass = [&] { sh.overlay_ui(ui.ui(), control); };
             ui.frame(pass);
             ui.frame(pass);
             ui.click_widget("✕ Trees", pass);
         }},
        {"the park's bar, when Escape opens the game menu over it", true, [](shell::Shell&) {}, by_text("Computer"),
         escape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = seeded();
        s.touch = c.touch;
        auto sh = make_shell(s);
        sh->apply_action(ScreenAction::EnterPark);
        c.open(*sh);
        std::optional<std::array<std::int32_t, 2>> at;
        for (std::int32_t y = 0; y < 480 && !at; y += 3)
            for (std::int32_t x = 0; x < 640 && !at; x += 3)
                if (const auto caption = sh->caption_at(x, y); caption && c.caption(*caption)) at = {x, y};
        ASSERT_TRUE(at) << "no such caption";
        if (c.touch) {
            // Held there long enough, and lifted.
            sh->long_press = {true, (*at)[0], (*at)[1], sh->context.time_ms};
            steps(*sh, 19);
            sh->long_press = {};
        } else {
            sh->dispatch_input(GameInput::move((*at)[0], (*at)[1]));
        }
        ASSERT_TRUE(sh->tooltip.text.has_value());
        ASSERT_FALSE(sh->tooltip.dismissed);
        c.close(*sh);
        EXPECT_FALSE(sh->tooltip.text.has_value()) << *sh->tooltip.text;
        steps(*sh, 1);
        EXPECT_FALSE(sh->tooltip.text.has_value());
    }
}

// A window of the overlay that holds the input covers the screen behind its
// backdrop: a caption shown under it goes as it opens, however it opens.
TEST(Captions, ACaptionGoesUnderAWindowOfTheOverlay) {
    const struct {
        const char* name;
        ScreenAction screen;
        std::function<void(shell::Shell&)> open;
    } cases[]{
        {"the touch name editor, by a finger on the name field", ScreenAction::ToName,
         [](shell::Shell& sh) {
             Control control;
             const auto [x, y] = std::pair{screens::NAME_FIELD.x + 4, screens::NAME_FIELD.y + 4};
             sh.handle_input(InputEvent::Touch{1, x, y, TouchPhase::Started}, control);
             sh.handle_input(InputEvent::Touch{1, x, y, TouchPhase::Ended}, control);
             ASSERT_TRUE(std::get<screens::NameScreen>(sh.screen).editor_open);
         }},
        {"the settings over the park", ScreenAction::EnterPark,
         [](shell::Shell& sh) {
             sh.context.settings_open = true;
             steps(sh, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sh = make_shell();
        sh->apply_action(c.screen);
        // The pointer rests on a control with a caption: the name screen's
        // Back, the park's Computer.
        std::optional<std::array<std::int32_t, 2>> at;
        for (std::int32_t y = 0; y < 480 && !at; y += 3)
            for (std::int32_t x = 0; x < 640 && !at; x += 3)
                if (sh->caption_at(x, y)) at = {x, y};
        ASSERT_TRUE(at) << "no caption";
        sh->dispatch_input(GameInput::move((*at)[0], (*at)[1]));
        ASSERT_TRUE(sh->tooltip.text.has_value());
        c.open(*sh);
        EXPECT_FALSE(sh->tooltip.text.has_value()) << *sh->tooltip.text;
    }
}

// ---- cursor and window requests ------------------------------------------------

TEST(Cursor, ParkToolsShowTheirCursorsOnTheDesktopOnly) {
    auto sh = make_shell();
    sh->apply_action(ScreenAction::EnterPark);
    auto* park = park_of(sh->screen);
    Control control;
    sh->update_cursor(control);
    EXPECT_FALSE(control.cursor.has_value());
    park->tool = park::TOOL_BULLDOZER;
    sh->update_cursor(control);
    ASSERT_TRUE(control.cursor.has_value());
    EXPECT_EQ(control.cursor->id, 31);
    EXPECT_FALSE(control.cursor->rgba.empty());
    park->tool = static_cast<park::ParkTool>(vale_formats::ObjectCategory::People);
    sh->update_cursor(control);
    EXPECT_EQ(control.cursor->id, 56);
    sh->context.settings_open = true;
    sh->update_cursor(control);
    EXPECT_FALSE(control.cursor.has_value());
    sh->context.settings_open = false;
    sh->context.touch = true;
    sh->update_cursor(control);
    EXPECT_FALSE(control.cursor.has_value());
}

TEST(Cursor, OneShotRequestsArePassedOnOnce) {
    auto sh = make_shell();
    Control control;
    sh->context.fit_request = true;
    sh->context.fullscreen_request = true;
    sh->context.minimize_request = true;
    sh->update_cursor(control);
    EXPECT_TRUE(control.fit);
    EXPECT_TRUE(control.redraw);
    EXPECT_TRUE(control.fullscreen);
    EXPECT_TRUE(control.minimize);
    EXPECT_FALSE(sh->context.fit_request.has_value());
    EXPECT_FALSE(sh->context.minimize_request);
    control.redraw = false;
    sh->context.fit_request = true;  // unchanged: no redraw
    sh->update_cursor(control);
    EXPECT_FALSE(control.redraw);
    EXPECT_FALSE(control.exit);
}
