// The park screen with the pieces that live beside it: the computer opened
// from the Computer button, the computer's requests heard through the park's
// dispatch, the advisor drawn over the park when asked for, the sound switch
// of both menus heard through a mixer, and in touch mode the overlay's game
// menu, touch bar and file picker, on the park and on the title menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/headless_ui.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/export.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/pda/common.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_render/frame.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::park;
using vale_game::common::GameContext;
using vale_game::ui8::MenuCommand;

namespace {

// The folder goes into both save_dir fields, so the settings and their config agree on where a
// test writes, and the fixed seed keeps runs alike.
Settings park_settings(const std::filesystem::path& save_dir) {
    Settings s;
    s.seed = 1;
    s.save_dir = save_dir;
    s.config.save_dir = save_dir;
    return s;
}

// A started park in a temporary folder of its own. The member order matters: ctx is built from
// dir's path and view from ctx, and destruction runs the other way, so the folder outlives the
// context and the view that use it.
struct Park {
    vale_test::TempDir dir;
    GameContext ctx;
    std::unique_ptr<ParkView> view;

    // The map is generated before the park is started on it. The park's name has an apostrophe on
    // purpose: the certificate test checks how it turns into a file name.
    explicit Park(bool touch = false, std::optional<sound::Audio> audio = std::nullopt)
        : ctx(vale_test::shared_sample_game().store, std::move(audio), park_settings(dir.path())) {
        (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
        (void)ctx.send_command(vale_sim::cmd::StartPark{"Ann-Marie O'Neil", 0, 5});
        // Set before the view is built, so the view's constructor already sees the chosen mode.
        ctx.touch = touch;
        view = std::make_unique<ParkView>(ctx);
    }

    // A whole click as the screen receives it: move, press, release, with no clock time passing
    // between them. The position is also stored in ctx.pointer, so code that reads the context and
    // code that reads the event agree.
    void click(std::int32_t x, std::int32_t y) {
        ctx.pointer = {x, y};
        (void)view->handle_input(GameInput::move(x, y), ctx);
        (void)view->handle_input(GameInput::press(x, y), ctx);
        (void)view->handle_input(GameInput::release(x, y), ctx);
    }
    // Runs a command by its id without opening a menu, for tests that care about the command's
    // result and not the way to it.
    void run(MenuCommand c) { view->run_menu_command(ui8::command_id(c), ctx); }
    // Draws into a new frame and returns it by value, so a picture taken earlier stays unchanged
    // and can be compared with a later one.
    vale_render::FrameBuffer drawn() {
        vale_render::FrameBuffer frame(ctx.logical_size[0], ctx.logical_size[1]);
        view->draw(frame, ctx);
        return frame;
    }
    // Searches the whole log of played sounds, so an earlier play counts too. A test that asks
    // about one particular moment has to clear played_sounds first.
    bool played(std::uint32_t id) const {
        const auto& s = ctx.sound_player.played_sounds;
        return std::find(s.begin(), s.end(), id) != s.end();
    }
};

// A park whose sound goes to a mixer that the test renders by hand.
struct HeardPark {
    // create_mixer returns both halves as one pair. Handing it to the private constructor gives
    // the pair a name, so each half can be moved to its own member.
    explicit HeardPark(bool touch) : HeardPark(touch, vale_audio::create_mixer(sound::audio_config())) {}

    // Stands in for the audio device: applies the waiting commands, mixes 64 frames, flushes the
    // backlog and then counts the slots that hold a voice. Without this call the engine does not
    // move on, so the count would not reflect what the player has just asked for.
    std::size_t busy_voices_after_a_moment() {
        engine.apply_commands();
        engine.mix(64);
        engine.flush_backlog();
        return static_cast<std::size_t>(
            std::ranges::count_if(engine.voice_slots(), [](const auto& v) { return v.has_value(); }));
    }

    // Declared before the park, so it is built first and destroyed last: the mixer half inside the
    // park never outlives its engine.
    vale_audio::MixerEngine engine;
    Park p;

private:
    HeardPark(bool touch, std::pair<vale_audio::Mixer, vale_audio::MixerEngine> halves)
        : engine(std::move(halves.second)),
          p(touch, sound::Audio{std::move(halves.first), vale_audio::AudioOutput{}}) {}
};

// Lets the touch bar settle, opens the game menu from it and lets the menu settle.
void open_game_menu(vale_test_ui::HeadlessUi& ui, const std::function<void()>& body) {
    ui.frame(body);
    ui.frame(body);
    ui.click_widget("☰ Menu", body);
    ui.frame(body);
    ui.frame(body);
}

// Counts positions whose values differ, over the length both frames share; extra pixels in the
// longer one are ignored. For example 1, 2, 3 against 1, 5 gives 1.
std::size_t differing_pixels(const vale_render::FrameBuffer& a, const vale_render::FrameBuffer& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

}  // namespace

TEST(ParkComputer, TheComputerButtonOpensDrawsAndClosesTheComputer) {
    Park p;
    // Taken before the click, as the picture of the bare park that the open computer is compared
    // with.
    const auto before = p.drawn();
    const auto button = p.view->panels().right_buttons[BUTTON_COMPUTER];
    p.click(button.x + button.width / 2, button.y + button.height / 2);
    ASSERT_TRUE(p.view->pda);
    EXPECT_EQ(p.view->popup, Popup::Computer);
    EXPECT_TRUE(p.played(sounds::COMPUTER));
    EXPECT_TRUE(p.ctx.simulation.world().no_peeks);
    // The computer's body covers most of the 640 × 480 frame.
    EXPECT_GT(differing_pixels(before, p.drawn()), 640u * 480u / 4);
    // Its tabs explain themselves.
    const auto tab = p.view->update_tooltip(80, 40, p.ctx);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->text, "Findo-Species");
    // Printing draws the bare page, without the park around it.
    vale_render::FrameBuffer page(640, 480);
    p.view->pda->draw_page(page, p.ctx);
    EXPECT_GT(std::ranges::count_if(page.pixels, [](std::uint8_t v) { return v != 0; }), 640 * 480 / 2);
    const auto printed = export_pda_page(*p.view->pda, "Species Checklist", p.ctx);
    ASSERT_TRUE(printed) << printed.error();
    EXPECT_TRUE(std::filesystem::exists(*printed));
    // A press beside its frame closes it and the clock may peek again.
    p.click(5, 240);
    EXPECT_FALSE(p.view->pda);
    EXPECT_EQ(p.view->popup, Popup::None);
    EXPECT_FALSE(p.ctx.simulation.world().no_peeks);
}

TEST(ParkComputer, TheComputersRequestsPlayTheirSoundsThroughTheParkDispatch) {
    Park p;
    // The context is put together by hand, so requests can be sent without opening the computer on
    // the screen.
    pda::PdaContext pctx{p.ctx, p.ctx.fonts, p.ctx.sound_player};
    (void)pda::pda_dispatch(pctx, vale_sim::cmd::TypedWord{"DINGODINGO"});
    EXPECT_TRUE(p.played(sounds::CHEAT_MONEY));
    // A mail answer: whatever its events call for is heard.
    vale_sim::world_of(p.ctx.simulation).messages.push_back({77, 0, 0, false, false});
    // Forgets the cheat's sound, so it cannot pass for one that the mail answer should play.
    p.ctx.sound_player.played_sounds.clear();
    const auto events = pda::pda_dispatch(pctx, vale_sim::cmd::MailAction{77, vale_sim::MailAnswer::Yes});
    // The expected sounds are derived from the returned events instead of being listed here, so
    // the check follows the catalog.
    for (const auto id : sounds_for_events(events, p.ctx.simulation.catalog())) EXPECT_TRUE(p.played(id)) << id;
    // The Park Map's strips go the same way.
    toggle_map_category(p.ctx, 0);
    // Category 0 is bit 0 of the mask, which must be clear after one toggle.
    EXPECT_EQ(p.ctx.simulation.world().park.map_categories & 1, 0);
}

TEST(ParkAdvisor, TheReportWordBringsTheAdvisorOverThePark) {
    Park p;
    const auto before = p.drawn();
    const auto events = dispatch_request(p.ctx, vale_sim::cmd::TypedWord{"QOPHA"});
    // The test passes the events on itself, since dispatch_request is given the context and not
    // the view that owns the advisor.
    p.view->advisor->play_events(events, p.ctx);
    ASSERT_TRUE(p.view->advisor->scene_playing());
    // Half a second in 20 steps of 25 ms, so the scene advances through ordinary updates and not
    // one large jump.
    for (int k = 0; k < 20; ++k) {
        p.ctx.time_ms += 25;
        (void)p.view->update(p.ctx);
    }
    EXPECT_GT(differing_pixels(before, p.drawn()), 100u);
    // A press sends him off.
    p.click(320, 240);
    // Stops as soon as the scene ends. The limit of 2400 steps, 60 seconds of game time, makes a
    // scene that never ends fail the check below instead of hanging the test.
    for (int k = 0; k < 2400 && p.view->advisor->scene_playing(); ++k) {
        p.ctx.time_ms += 25;
        (void)p.view->update(p.ctx);
    }
    EXPECT_FALSE(p.view->advisor->scene_playing());
}

TEST(ParkTouchMenu, TheTouchBarOpensTheMenuWhoseAnswersRunTheirCommands) {
    Park p(true);
    vale_test_ui::HeadlessUi ui(900, 1400);
    ui.frames_after_click = 1;
    auto body = [&] { (void)p.view->overlay_ui(ui.ui(), p.ctx); };
    open_game_menu(ui, body);
    ASSERT_TRUE(p.view->touch_menu_open);
    EXPECT_TRUE(p.view->overlay_takes_input(p.ctx));
    // A switch runs its command and the menu stays to show it.
    ui.click_widget("Pause Sim", body);
    EXPECT_TRUE(p.ctx.simulation.world().park.paused);
    EXPECT_TRUE(p.view->touch_menu_open);
    EXPECT_TRUE(p.view->menu_state(p.ctx).paused);
    // The certificate: the menu closes and the written file is reported.
    vale_sim::world_of(p.ctx.simulation).park.ranger_class = vale_sim::RangerClass::Elk;
    // The rank was changed directly in the world, so the menu needs a frame to be built again with
    // the Elk entry before the click looks for it.
    ui.frame(body);
    ui.click_widget("Export Elk Certificate", body);
    EXPECT_FALSE(p.view->touch_menu_open);
    ASSERT_TRUE(p.view->message_box);
    // The apostrophe of O'Neil is dropped from the file name, while the hyphen and the spaces
    // stay.
    const auto file = p.dir.path() / "Ann-Marie ONeil - Certificate.png";
    EXPECT_EQ(p.view->message_box->text, "Certificate saved to " + file.string() + ".");
    EXPECT_TRUE(std::filesystem::exists(file));
    // The Back key closes the box, then a chosen tool shows on the touch bar.
    EXPECT_TRUE(p.view->close_for_back(p.ctx));
    p.view->select_tool(BUTTON_NET, p.ctx);
    EXPECT_EQ(p.view->menu_state(p.ctx).tool_caption, "Net");
}

TEST(ParkSound, SoundOffFromEitherMenuEndsEveryEffectAtOnce) {
    struct Case {
        const char* menu;
        bool touch;
        std::function<void(Park&)> switch_off;
    };
    const Case cases[] = {
        {"menu bar", false,
         [](Park& p) {
             // Index 2 is the Options title here and in drop_down_rows below; the two must name
             // the same menu.
             const auto options = ui8::menu_titles_layout(p.ctx.fonts)[2];
             p.click(options.x + 5, 5);
             // The row is found by its command id, so the test does not depend on the row's place
             // in the menu.
             for (const auto& r : ui8::drop_down_rows(2, options.x, p.ctx.fonts, menu_bar_state_of(p.ctx))) {
                 if (r.row.id == ui8::command_id(MenuCommand::SoundOff))
                     p.click(r.rect.x + r.rect.width / 2, r.rect.y + r.rect.height / 2);
             }
         }},
        {"game menu", true,
         [](Park& p) {
             vale_test_ui::HeadlessUi ui(900, 1400);
             ui.frames_after_click = 1;
             auto body = [&] { (void)p.view->overlay_ui(ui.ui(), p.ctx); };
             open_game_menu(ui, body);
             ui.click_widget("Sound Effects", body);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        // A new park and mixer for each case, so no voice or switch carries over from the previous
        // one.
        HeardPark heard(c.touch);
        auto& player = heard.p.ctx.sound_player;
        // Four sounds of different kinds are started: the fire loop, the scroll loop, a single
        // effect and a spoken voice. That is where the 4 busy voices come from.
        player.fire_present = true;
        player.update_fire_loop();
        player.play_loop(sound::SCROLL_LOOP_SOUND);
        player.play_sound(sounds::COMPUTER);
        ASSERT_GT(player.play_voice(0, 1100), 0u);
        EXPECT_EQ(heard.busy_voices_after_a_moment(), 4u);

        c.switch_off(heard.p);
        EXPECT_FALSE(player.effects_on);
        EXPECT_FALSE(player.loop_slot || player.fire_slot || player.voice_slot);
        // The three slots checked above do not include the single effect, so the engine's own
        // count is what shows that it ended as well.
        EXPECT_EQ(heard.busy_voices_after_a_moment(), 0u);
    }
}

TEST(ParkTouchMenu, TheCertificateErrorIsReported) {
    Park p;
    // A file in the save folder's place makes the write fail.
    const auto blocked = p.dir.path() / "not-a-folder";
    { std::ofstream(blocked) << "x"; }
    // Changed after the park has started, so the setup still used the real folder and the
    // certificate is what meets the blocked path.
    p.ctx.settings.save_dir = blocked;
    p.run(MenuCommand::PrintCertificate);
    ASSERT_TRUE(p.view->message_box);
    EXPECT_TRUE(p.view->message_box->text.starts_with("Could not save certificate: ")) << p.view->message_box->text;
}

TEST(ParkTouchPicker, SavingByTouchUsesThePickerAndBackClosesItsQuestionsFirst) {
    Park p(true);
    p.run(MenuCommand::Save);
    ASSERT_TRUE(p.view->file_picker);
    EXPECT_FALSE(p.view->file_dialog);
    EXPECT_TRUE(p.view->overlay_takes_input(p.ctx));
    EXPECT_EQ(p.view->cursor_tool(p.ctx), NO_TOOL);
    // The park's clock waits while the picker is open.
    const auto step = p.ctx.simulation.world().park.calendar.step;
    const auto clock = p.ctx.simulation.world().clock_ms;
    for (int k = 0; k < 10; ++k) {
        p.ctx.time_ms += 25;
        (void)p.view->update(p.ctx);
    }
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock);
    EXPECT_EQ(p.ctx.simulation.world().park.calendar.step, step);
    vale_test_ui::HeadlessUi ui(900, 1400);
    ui.frames_after_click = 1;
    auto body = [&] { (void)p.view->overlay_ui(ui.ui(), p.ctx); };
    ui.frame(body);
    ui.frame(body);
    ui.click_widget("Save Park", body);
    EXPECT_FALSE(p.view->file_picker);
    ASSERT_TRUE(p.view->message_box);
    EXPECT_TRUE(p.view->message_box->text.starts_with("Your park was saved as ")) << p.view->message_box->text;
    // Back: the overwrite question, then the picker.
    p.view->message_box.reset();
    p.run(MenuCommand::Open);
    ASSERT_TRUE(p.view->file_picker);
    // The one entry is the park saved just above, as the temporary folder started without any.
    EXPECT_EQ(p.view->file_picker->entries.size(), 1u);
    // The question is planted directly, so no second save is needed to raise it. Three Backs
    // follow: the first drops the question, the second closes the picker, and the third finds
    // nothing to close and returns false.
    p.view->file_picker->pending_overwrite = p.dir.path() / "x.vpk";
    EXPECT_TRUE(p.view->close_for_back(p.ctx));
    ASSERT_TRUE(p.view->file_picker);
    EXPECT_FALSE(p.view->file_picker->pending_overwrite);
    EXPECT_TRUE(p.view->close_for_back(p.ctx));
    EXPECT_FALSE(p.view->file_picker);
    EXPECT_FALSE(p.view->close_for_back(p.ctx));
}

TEST(TitleTouchPicker, PlayASavedParkByTouchOpensThePickerAndItsChoiceOpensThePark) {
    Park p(true);
    // Saves a park first, so the title menu's picker has one to offer.
    p.run(MenuCommand::Save);
    vale_test_ui::HeadlessUi ui(900, 1400);
    ui.frames_after_click = 1;
    auto park_body = [&] { (void)p.view->overlay_ui(ui.ui(), p.ctx); };
    ui.frame(park_body);
    ui.frame(park_body);
    ui.click_widget("Save Park", park_body);
    ASSERT_FALSE(p.view->file_picker);

    screens::MainMenu menu;
    const auto button = screens::MAIN_MENU_BUTTONS[1].rect;
    (void)menu.handle_input(GameInput::press(button.x + 5, button.y + 5), p.ctx);
    ASSERT_TRUE(menu.file_picker);
    EXPECT_FALSE(menu.file_dialog);
    EXPECT_TRUE(menu.overlay_takes_input(p.ctx));
    EXPECT_FALSE(menu.hovered(p.ctx));
    ScreenAction action = ScreenAction::None;
    auto body = [&] {
        const auto a = menu.overlay_ui(ui.ui(), p.ctx);
        // Keeps the last real answer. The body runs for several frames, and a later frame that
        // returns None must not wipe out the choice.
        if (a != ScreenAction::None) action = a;
    };
    ui.frame(body);
    ui.frame(body);
    ui.click_widget("Load Park", body);
    EXPECT_EQ(action, ScreenAction::OpenSavedPark);
    EXPECT_FALSE(menu.file_picker);
    // Checked before the next line reads through it. The chosen file reaches the next screen by
    // way of the settings, and the action only says that there is one to open.
    ASSERT_TRUE(p.ctx.settings.park);
    EXPECT_EQ(p.ctx.settings.park->parent_path(), p.dir.path());
    // Back closes a delete question before the picker.
    (void)menu.handle_input(GameInput::press(button.x + 5, button.y + 5), p.ctx);
    ASSERT_TRUE(menu.file_picker);
    // Entry number 0 has to count as a pending question, so the first close removes just the
    // question and the second the picker.
    menu.file_picker->pending_delete = 0;
    EXPECT_TRUE(menu.close_dialogs(p.ctx));
    ASSERT_TRUE(menu.file_picker);
    EXPECT_TRUE(menu.close_dialogs(p.ctx));
    EXPECT_FALSE(menu.file_picker);
    // On the desktop the 8-bit dialog opens instead.
    p.ctx.touch = false;
    (void)menu.handle_input(GameInput::press(button.x + 5, button.y + 5), p.ctx);
    // The same menu object now answers differently, so the touch flag is read at the press and not
    // kept from when the menu was built.
    EXPECT_TRUE(menu.file_dialog);
    EXPECT_FALSE(menu.file_picker);
}
