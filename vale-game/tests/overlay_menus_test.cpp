// The game menu, the touch HUD, the settings window and the touch file picker
// in a headless toolkit context.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "common/headless_ui.hpp"
#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/overlay/file_picker.hpp"
#include "vale_game/overlay/game_menu.hpp"
#include "vale_game/overlay/settings_window.hpp"
#include "vale_game/overlay/style.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/startup.hpp"
#include "vale_game/text_edit.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_platform/picture.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::overlay;

namespace {

using vale_test_ui::KEY_ESC;
using vale_test_ui::KEY_RETURN;
constexpr std::array<std::uint32_t, 4> NO_INSETS{0, 0, 0, 0};

// The shared headless context, settled one frame after every click, which can
// also draw what it showed into a picture.
class HeadlessUi : public vale_test_ui::HeadlessUi {
public:
    HeadlessUi(float width, float height) : vale_test_ui::HeadlessUi(width, height) { frames_after_click = 1; }

    // Draws the last frame's output in software into a picture for people to
    // look at: triangles with the font texture, blended over a dark grey.
    void shot(std::string_view file_name) const {
        const ImDrawData* dd = ImGui::GetDrawData();
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* tex = nullptr;
        int tw = 0, th = 0;
        io.Fonts->GetTexDataAsRGBA32(&tex, &tw, &th);
        const int w = static_cast<int>(io.DisplaySize.x), h = static_cast<int>(io.DisplaySize.y);
        std::vector<float> canvas(static_cast<std::size_t>(w * h) * 3, 0.25f);
        for (int l = 0; l < dd->CmdListsCount; ++l) {
            const ImDrawList* list = dd->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                if (cmd.UserCallback) continue;
                for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
                    const ImDrawVert* v[3];
                    for (int k = 0; k < 3; ++k)
                        v[k] = &list->VtxBuffer[static_cast<int>(
                            cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + e) + k])];
                    const float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                                       (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
                    if (std::abs(area) < 1e-6f) continue;
                    const int x0 = std::max<int>(
                        static_cast<int>(std::floor(std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x, cmd.ClipRect.z}))),
                        std::max(0, static_cast<int>(cmd.ClipRect.x)));
                    const int x1 =
                        std::min<int>(static_cast<int>(std::ceil(std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}))),
                                      std::min(w, static_cast<int>(cmd.ClipRect.z)));
                    const int y0 =
                        std::max<int>(static_cast<int>(std::floor(std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}))),
                                      std::max(0, static_cast<int>(cmd.ClipRect.y)));
                    const int y1 =
                        std::min<int>(static_cast<int>(std::ceil(std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}))),
                                      std::min(h, static_cast<int>(cmd.ClipRect.w)));
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) {
                            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                            float b[3];
                            for (int k = 0; k < 3; ++k) {
                                const ImDrawVert* a = v[(k + 1) % 3];
                                const ImDrawVert* c = v[(k + 2) % 3];
                                b[k] = ((c->pos.x - a->pos.x) * (py - a->pos.y) -
                                        (px - a->pos.x) * (c->pos.y - a->pos.y)) /
                                       area;
                            }
                            if (b[0] < 0 || b[1] < 0 || b[2] < 0) continue;
                            float u = 0, t = 0, col[4] = {0, 0, 0, 0};
                            for (int k = 0; k < 3; ++k) {
                                u += b[k] * v[k]->uv.x;
                                t += b[k] * v[k]->uv.y;
                                for (int ch = 0; ch < 4; ++ch)
                                    col[ch] += b[k] * static_cast<float>((v[k]->col >> (8 * ch)) & 0xFF) / 255.0f;
                            }
                            const int tx = std::clamp(static_cast<int>(u * static_cast<float>(tw)), 0, tw - 1);
                            const int ty = std::clamp(static_cast<int>(t * static_cast<float>(th)), 0, th - 1);
                            const float alpha = col[3] * static_cast<float>(tex[(ty * tw + tx) * 4 + 3]) / 255.0f;
                            float* dst = &canvas[static_cast<std::size_t>(y * w + x) * 3];
                            for (int ch = 0; ch < 3; ++ch) dst[ch] = dst[ch] * (1 - alpha) + col[ch] * alpha;
                        }
                }
            }
        }
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h) * 4, 255);
        for (std::size_t i = 0; i < static_cast<std::size_t>(w * h); ++i)
            for (int ch = 0; ch < 3; ++ch)
                rgba[i * 4 + static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(
                    std::clamp(canvas[i * 3 + static_cast<std::size_t>(ch)], 0.0f, 1.0f) * 255.0f + 0.5f);
        EXPECT_TRUE(vale_platform::write_png(vale_test::test_output_dir() / file_name, static_cast<std::uint32_t>(w),
                                             static_cast<std::uint32_t>(h), rgba)
                        .has_value());
    }
};

// Runs a menu body and keeps its last answer other than "nothing".
struct MenuRun {
    HeadlessUi& ui;
    MenuState state;
    bool hud = false;
    std::uint8_t answer = MENU_RESULT_NONE;
    std::function<void()> body() {
        return [this] {
            const std::uint8_t a =
                hud ? show_touch_hud(ui.ui(), NO_INSETS, state) : show_game_menu(ui.ui(), NO_INSETS, state);
            if (a != MENU_RESULT_NONE) answer = a;
        };
    }
    std::uint8_t press(std::string_view label) {
        // A frame that ends early with an answer leaves later items undrawn.
        ui.frame(body());
        answer = MENU_RESULT_NONE;
        ui.click_widget(label, body());
        return answer;
    }
};

}  // namespace

TEST(OverlayGameMenu, EveryItemAnswersItsCommand) {
    HeadlessUi ui(900, 1400);
    MenuRun run{ui, {}};
    run.state.elk = true;
    ui.frame(run.body());
    ui.frame(run.body());
    ui.shot("overlay-game-menu.png");
    using ui8::command_id, ui8::MenuCommand;
    const std::pair<const char*, std::uint8_t> items[] = {
        {"Save Park...", command_id(MenuCommand::Save)},
        {"Load Park...", command_id(MenuCommand::Open)},
        {"New Park", command_id(MenuCommand::New)},
        {"Save Screenshot (PNG)", command_id(MenuCommand::Print)},
        {"Export Elk Certificate", command_id(MenuCommand::PrintCertificate)},
        {"Exit Verdale", command_id(MenuCommand::Exit)},
        {"Settings...", command_id(MenuCommand::Settings)},
        {"Pause Sim", command_id(MenuCommand::PauseSimulation)},
        {"Sound Effects", command_id(MenuCommand::SoundOff)},
        {"Music", command_id(MenuCommand::BackgroundSoundsOff)},
        {"Mallo Hints", command_id(MenuCommand::MalloOff)},
        {"About Verdale", command_id(MenuCommand::About)},
        {"Disable Random Disasters", command_id(MenuCommand::NoDisasters)},
        {"Fire", command_id(MenuCommand::Fire)},
        {"Kudzu", command_id(MenuCommand::Kudzu)},
        {"Garbage Dump", command_id(MenuCommand::GarbageDump)},
        {"Aliens", command_id(MenuCommand::AlienInvasion)},
        {"Resume", MENU_RESULT_CLOSE},
    };
    for (const auto& [label, id] : items) EXPECT_EQ(run.press(label), id) << label;

    // The switches show the state and do not change it themselves.
    // (Each switch is recorded as "ON" or "OFF", then under its row's label.)
    ui.frame(run.body());
    auto labels = ui.labels();
    auto pause = std::find(labels.begin(), labels.end(), "Pause Sim");
    ASSERT_NE(pause, labels.end());
    EXPECT_EQ(*(pause - 1), "OFF");
    EXPECT_EQ(*(pause + 1), "ON");  // Sound Effects shows "not sound off"
    run.state.paused = true;
    run.state.sound_off = true;
    ui.frame(run.body());
    labels = ui.labels();
    pause = std::find(labels.begin(), labels.end(), "Pause Sim");
    ASSERT_NE(pause, labels.end());
    EXPECT_EQ(*(pause - 1), "ON");
    EXPECT_EQ(*(pause + 1), "OFF");

    // Escape and a tap on the dimmed backdrop close it without a command.
    run.answer = MENU_RESULT_NONE;
    ui.frame(run.body(), {KEY_ESC});
    EXPECT_EQ(run.answer, MENU_RESULT_CLOSE);
    EXPECT_TRUE(ui.widgets.empty());
    run.answer = MENU_RESULT_NONE;
    ui.click(3, 3, run.body());
    EXPECT_EQ(run.answer, MENU_RESULT_CLOSE);
}

TEST(OverlayGameMenu, ColumnsHeightsAndTheElkItem) {
    struct Case {
        float screen_width;
        bool side_by_side;
    };
    for (const Case c : {Case{483, false}, Case{484, true}}) {
        HeadlessUi ui(c.screen_width, 900);
        MenuRun run{ui, {}};
        ui.frame(run.body());
        ui.frame(run.body());
        EXPECT_EQ(ui.window("Menu###touch_game_menu")->Size.x, c.screen_width - 24) << c.screen_width;
        const WidgetRecord* exit = ui.find("Exit Verdale");
        const WidgetRecord* settings = ui.find("Settings...");
        ASSERT_TRUE(exit && settings);
        if (c.side_by_side) {
            EXPECT_GT(settings->min_x, exit->max_x);
            EXPECT_LT(settings->min_y, exit->min_y);
        } else {
            EXPECT_GT(settings->min_y, exit->max_y);
            EXPECT_EQ(settings->min_x, exit->min_x);
            EXPECT_EQ(settings->max_x, exit->max_x);  // as wide as the column
        }
        // Before the Elk class five Park buttons, at it six.
        EXPECT_EQ(ui.find("Export Elk Certificate"), nullptr);
        run.state.elk = true;
        ui.frame(run.body());
        const auto labels = ui.labels();
        const std::vector<std::string> park(labels.begin(), labels.begin() + 7);
        EXPECT_EQ(park, (std::vector<std::string>{"Resume", "Save Park...", "Load Park...", "New Park",
                                                  "Save Screenshot (PNG)", "Export Elk Certificate", "Exit Verdale"}));
    }
    // The scroll area takes the room under the header: the window less its
    // margins (32), the header row with its spacing (54) and the separator's
    // spacing (10).
    for (const auto& [height, window, scroll] :
         {std::tuple{240.0f, 220.0f, 124.0f}, std::tuple{200.0f, 220.0f, 124.0f}, std::tuple{700.0f, 676.0f, 580.0f}}) {
        HeadlessUi ui(800, height);
        MenuRun run{ui, {}};
        ui.frame(run.body());
        ui.frame(run.body());
        EXPECT_EQ(ui.window("Menu###touch_game_menu")->Size.y, window) << height;
        EXPECT_EQ(ui.window("touch_game_menu_scroll")->Size.y, scroll) << height;
    }
}

TEST(OverlayTouchHud, MenuAndToolButtons) {
    HeadlessUi ui(800, 600);
    MenuRun run{ui, {}};
    run.hud = true;
    ui.frame(run.body());
    ui.frame(run.body());
    ASSERT_EQ(ui.widgets.size(), 2u);  // the button, and the same under its full label
    EXPECT_EQ(ui.widgets[1].label, "☰ Menu");
    const WidgetRecord* menu = ui.find("☰ Menu");
    EXPECT_GE(menu->max_x - menu->min_x, 84.0f);
    EXPECT_EQ(menu->max_y - menu->min_y, 34.0f);
    EXPECT_EQ(menu->min_y, 6.0f);
    EXPECT_EQ(run.press("☰ Menu"), MENU_RESULT_OPEN);

    run.state.tool_caption = "Bulldozer";
    ui.frame(run.body());
    ui.frame(run.body());
    ASSERT_NE(ui.find("✕ Bulldozer"), nullptr);
    // The pair stands centred at the top.
    const WidgetRecord* tool = ui.find("✕ Bulldozer");
    EXPECT_NEAR((ui.find("☰ Menu")->min_x + tool->max_x) / 2, 400.0f, 1.0f);
    ui.shot("overlay-touch-hud.png");
    EXPECT_EQ(run.press("✕ Bulldozer"), MENU_RESULT_DROP_TOOL);
    EXPECT_EQ(run.press("☰ Menu"), MENU_RESULT_OPEN);
}

// ---------------------------------------------------------------------------
// The settings window.

namespace {

struct SettingsRig {
    explicit SettingsRig(bool touch, float width = 800, float height = 1200)
        : SettingsRig(touch, width, height, settings_for) {}
    // The settings start-up makes of this command line and a configuration
    // file holding `file_text`. The file is removed again, so that `written`
    // tells whether the window wrote it.
    SettingsRig(bool touch, const std::vector<std::string>& args, std::string_view file_text)
        : SettingsRig(touch, 800, 1200, [&](const Path& file) { return started(file, args, file_text); }) {}

    void render() {
        engine.apply_commands();
        engine.mix(64);
        engine.flush_backlog();
    }
    std::size_t busy_voices() const {
        std::size_t n = 0;
        for (const auto& v : engine.voice_slots()) n += v.has_value();
        return n;
    }
    std::function<void()> body() {
        return [this] { show_settings_window(ui.ui(), ctx); };
    }
    bool written() const { return std::filesystem::exists(config_file); }
    config::Config on_disk() const { return config::Config::load(config_file); }

    vale_test::TempDir dir;
    Path config_file;
    vale_audio::MixerEngine engine;
    common::GameContext ctx;
    HeadlessUi ui;

private:
    using MakeSettings = std::function<Settings(const Path& config_file)>;
    static Settings settings_for(const Path& file) {
        Settings s;
        s.seed = 3;
        s.config_path = file;
        return s;
    }
    static Settings started(const Path& file, std::vector<std::string> args, std::string_view file_text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << file_text;
        args.insert(args.begin(), {"vale-game", "--seed", "3", "--config", vale_base::path_text(file)});
        const auto cli = parse_cli(args);
        EXPECT_TRUE(std::holds_alternative<Cli>(cli));
        Settings s = plan_startup(std::get<Cli>(cli), std::nullopt).settings;
        std::filesystem::remove(file);
        return s;
    }
    SettingsRig(bool touch, float width, float height, const MakeSettings& make)
        : SettingsRig(touch, width, height, make, vale_audio::create_mixer(sound::audio_config())) {}
    SettingsRig(bool touch, float width, float height, const MakeSettings& make,
                std::pair<vale_audio::Mixer, vale_audio::MixerEngine> halves)
        : config_file(dir.path() / "cfg" / "config.ini"),
          engine(std::move(halves.second)),
          ctx(vale_test::shared_sample_game().store,
              std::optional<sound::Audio>(sound::Audio{std::move(halves.first), vale_audio::AudioOutput{}}),
              make(config_file)),
          ui(width, height) {
        ctx.touch = touch;
        ctx.settings_open = true;
        // A window that fits its content settles in a few frames.
        for (int i = 0; i < 4; ++i) ui.frame(body());
    }
};

}  // namespace

TEST(OverlaySettings, VolumeGains) {
    for (const auto& [v, gain] : {std::pair{0, 0u}, std::pair{1, 655u}, std::pair{37, 24248u}, std::pair{50, 32768u},
                                  std::pair{99, 64880u}, std::pair{100, 65536u}})
        EXPECT_EQ(volume_gain(static_cast<std::uint8_t>(v)), gain) << v;

    SettingsRig rig(true);
    set_effects_volume(rig.ctx, 37);
    set_music_volume(rig.ctx, 140);
    rig.render();
    EXPECT_EQ(rig.engine.group_gain(0).target, 24248u);
    EXPECT_EQ(rig.engine.group_gain(1).target, 65536u);
    EXPECT_EQ(rig.ctx.sound_player.effects_volume, 37);
    EXPECT_EQ(rig.ctx.settings.config.effects_volume, 37);
    EXPECT_EQ(rig.ctx.sound_player.music_volume, 100);
}

TEST(OverlaySettings, TouchSwitchesActAndSaveInTheFrame) {
    using Check = std::function<void(const common::GameContext&, const config::Config&)>;
    struct Case {
        const char* label;
        Check check;
    };
    const Case cases[] = {
        {"Sound effects",
         [](const auto& ctx, const auto& c) {
             EXPECT_FALSE(ctx.sound_player.effects_on);
             EXPECT_TRUE(c.sound_off);
         }},
        {"Background music",
         [](const auto& ctx, const auto& c) {
             EXPECT_FALSE(ctx.sound_player.background_on);
             EXPECT_TRUE(c.music_off);
         }},
        {"Mallo hints & appearances",
         [](const auto& ctx, const auto& c) {
             EXPECT_FALSE(vale_sim::world_of(ctx.simulation).advisor_on);
             EXPECT_TRUE(c.mallo_off);
         }},
        {"Fullscreen",
         [](const auto& ctx, const auto& c) {
             EXPECT_EQ(ctx.fullscreen_request, std::optional<bool>(true));
             EXPECT_EQ(c.fullscreen, std::optional<bool>(true));
         }},
        {"Widescreen park view",
         [](const auto& ctx, const auto& c) {
             EXPECT_FALSE(ctx.settings.resizable_park_view);
             EXPECT_FALSE(c.resizable_park_view);
         }},
        {"Drag to aim buildings (release to place)",
         [](const auto&, const auto& c) { EXPECT_FALSE(c.touch_place_on_release); }},
        {"Fit Screen",
         [](const auto& ctx, const auto& c) {
             EXPECT_EQ(ctx.fit_request, std::optional<bool>(true));
             EXPECT_EQ(c.scaling, Scaling::Fit);
         }},
        {"3×", [](const auto&, const auto& c) { EXPECT_EQ(c.ui_scale, 3); }},
    };
    for (const Case& c : cases) {
        SettingsRig rig(true);
        EXPECT_FALSE(rig.written());
        rig.ui.click_widget(c.label, rig.body());
        ASSERT_TRUE(rig.written()) << c.label;
        SCOPED_TRACE(c.label);
        c.check(rig.ctx, rig.on_disk());
        EXPECT_EQ(rig.on_disk(), rig.ctx.settings.config);
        EXPECT_TRUE(rig.ctx.settings_open);
    }
}

TEST(OverlaySettings, ChosenScalingAndEscapeWriteNothing) {
    SettingsRig rig(true);
    rig.ui.click_widget("Sharp Integer", rig.body());
    EXPECT_FALSE(rig.written());
    EXPECT_FALSE(rig.ctx.fit_request);
    rig.ui.click_widget("Fit Screen", rig.body());
    ASSERT_TRUE(rig.written());
    std::filesystem::remove(rig.config_file);
    rig.ui.click_widget("Fit Screen", rig.body());
    EXPECT_FALSE(rig.written());

    // Switching the widescreen view off hides the UI Size row and keeps its value.
    rig.ui.click_widget("2×", rig.body());
    EXPECT_EQ(rig.ctx.settings.config.ui_scale, 2);
    rig.ui.click_widget("Widescreen park view", rig.body());
    EXPECT_EQ(rig.ui.find("Auto"), nullptr);
    EXPECT_EQ(rig.on_disk().ui_scale, 2);

    std::filesystem::remove(rig.config_file);
    rig.ui.frame(rig.body(), {KEY_ESC});
    EXPECT_FALSE(rig.ctx.settings_open);
    EXPECT_FALSE(rig.written());
    rig.ui.frame(rig.body());
    EXPECT_TRUE(rig.ui.widgets.empty());
}

// A run started with --scaling fit --fullscreen over a file that says
// otherwise: the window shows what the game runs with, so the running choice
// answers no click and the other one takes a single click.
TEST(OverlaySettings, TheWindowShowsTheCommandLineChoices) {
    struct Form {
        bool touch;
        const char* fit;
        const char* integer;
    };
    for (const Form f :
         {Form{true, "Fit Screen", "Sharp Integer"}, Form{false, "Fit (fill window)", "Integer (sharp pixels)"}}) {
        SCOPED_TRACE(f.fit);
        SettingsRig rig(f.touch, {"--scaling", "fit", "--fullscreen"}, "scaling = integer\nfullscreen = no\n");
        rig.ui.click_widget(f.fit, rig.body());
        EXPECT_FALSE(rig.ctx.fit_request);
        EXPECT_FALSE(rig.written());

        rig.ui.click_widget(f.integer, rig.body());
        EXPECT_EQ(rig.ctx.fit_request, std::optional<bool>(false));
        ASSERT_TRUE(rig.written());
        EXPECT_EQ(rig.on_disk().scaling, Scaling::Integer);

        rig.ui.click_widget("Fullscreen", rig.body());
        EXPECT_EQ(rig.ctx.fullscreen_request, std::optional<bool>(false));
        EXPECT_EQ(rig.on_disk().fullscreen, std::optional<bool>(false));
    }
}

// What the command line chose for this run stays out of the file when the
// player changes something else; what the player picks in the window is saved,
// even when it is the command line's value.
TEST(OverlaySettings, CommandLineChoicesAreNotSavedByTheWay) {
    SettingsRig rig(
        true,
        {"--scaling", "fit", "--fullscreen", "--scale", "3", "--save-dir", "/cli/saves", "--game-dir", "/cli/game"},
        "scaling = integer\nmusic_volume = 20\n");
    rig.ui.click_widget("Music vol:", rig.body(), 0.8f);
    ASSERT_TRUE(rig.written());
    config::Config want;
    want.music_volume = rig.ctx.sound_player.music_volume;
    EXPECT_NE(want.music_volume, 20);
    EXPECT_EQ(rig.on_disk(), want);

    rig.ui.click_widget("Sharp Integer", rig.body());
    rig.ui.click_widget("Fit Screen", rig.body());
    EXPECT_EQ(rig.on_disk().scaling, Scaling::Fit);
}

TEST(OverlaySettings, DoneAndTheBackdropClose) {
    SettingsRig rig(true);
    ASSERT_NE(rig.ui.window("touch_settings_window"), nullptr);
    rig.ui.shot("overlay-settings-touch.png");
    EXPECT_EQ(rig.ui.window("touch_settings_window")->Size.x, 560.0f);
    rig.ui.click_widget("Done", rig.body());
    EXPECT_FALSE(rig.ctx.settings_open);
    rig.ctx.settings_open = true;
    rig.ui.frame(rig.body());
    rig.ui.click(2, 2, rig.body());
    EXPECT_FALSE(rig.ctx.settings_open);
    EXPECT_FALSE(rig.written());
}

// In touch mode nothing lights by hover: Done lights only while pressed, and
// not once a press on it was cut off (the window loop lets go of the press
// with the pointer nowhere, then puts the pointer back where the mouse
// rests). On the desktop the pointer resting on it lights it.
TEST(OverlayLook, InTouchModeDoneLightsOnlyWhilePressed) {
    enum class Pointer { Resting, Pressed, AfterACutPress };
    const struct {
        const char* name;
        bool touch;
        bool settings;  // the settings window's Done, else the name editor's
        Pointer pointer;
        bool lit;
    } cases[]{
        {"the desktop, resting on it", false, false, Pointer::Resting, true},
        {"the name editor, resting on it", true, false, Pointer::Resting, false},
        {"the name editor, pressed", true, false, Pointer::Pressed, true},
        {"the name editor, after a cut press", true, false, Pointer::AfterACutPress, false},
        {"the settings, resting on it", true, true, Pointer::Resting, false},
        {"the settings, pressed", true, true, Pointer::Pressed, true},
        {"the settings, after a cut press", true, true, Pointer::AfterACutPress, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.seed = 3;
        s.touch = c.touch;
        shell::Shell sh(common::GameContext(vale_test::shared_sample_game().store, std::move(s)));
        sh.apply_action(ScreenAction::ToName);
        auto& name = std::get<screens::NameScreen>(sh.screen);
        name.editor_open = !c.settings;
        sh.context.settings_open = c.settings;
        HeadlessUi ui(800, 600);
        vale_platform::Control control;
        const auto pass = [&] { sh.overlay_ui(ui.ui(), control); };
        ui.frame(pass);
        ui.frame(pass);
        const WidgetRecord* done = ui.find("Done");
        ASSERT_NE(done, nullptr);
        const WidgetRecord at = *done;
        const ImVec2 mid((at.min_x + at.max_x) / 2, (at.min_y + at.max_y) / 2);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mid;
        io.MouseDown[0] = c.pointer != Pointer::Resting;
        ui.frame(pass);
        if (c.pointer == Pointer::AfterACutPress) {
            io.MouseDown[0] = false;
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            ui.frame(pass);
            io.MousePos = mid;
            ui.frame(pass);
        }
        ui.frame(pass);
        // At rest its outline is the widgets' own; lit, the accent's.
        bool outlined = false;
        const ImDrawData* dd = ImGui::GetDrawData();
        for (int l = 0; l < dd->CmdListsCount; ++l)
            for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer)
                outlined |= v.col == to_u32(OVERLAY_OUTLINE) && v.pos.x >= at.min_x - 3 && v.pos.x <= at.max_x + 3 &&
                            v.pos.y >= at.min_y - 3 && v.pos.y <= at.max_y + 3;
        EXPECT_EQ(!outlined, c.lit);
        EXPECT_EQ(name.editor_open || sh.context.settings_open, true) << "Done was clicked";
    }
}

TEST(OverlaySettings, TouchSlidersSetTheGainAndTheFile) {
    SettingsRig rig(true);
    rig.ui.click_widget("Effects vol:", rig.body(), 0.3f);
    const std::uint8_t v = rig.ctx.sound_player.effects_volume;
    EXPECT_GT(v, 10);
    EXPECT_LT(v, 50);
    rig.render();
    EXPECT_EQ(rig.engine.group_gain(0).target, volume_gain(v));
    ASSERT_TRUE(rig.written());
    EXPECT_EQ(rig.on_disk().effects_volume, v);

    rig.ui.click_widget("Music vol:", rig.body(), 0.8f);
    const std::uint8_t m = rig.ctx.sound_player.music_volume;
    EXPECT_GT(m, 60);
    EXPECT_LT(m, 100);
    rig.render();
    EXPECT_EQ(rig.engine.group_gain(1).target, volume_gain(m));
    EXPECT_EQ(rig.on_disk().music_volume, m);
}

TEST(OverlaySettings, EffectsOffSilencesTheFireLoopAndEveryEffectAtOnce) {
    SettingsRig rig(true);
    auto& player = rig.ctx.sound_player;
    player.in_park = true;
    player.fire_present = true;
    player.update_fire_loop();
    player.play_loop(sound::SCROLL_LOOP_SOUND);
    player.play_sound(20005);
    rig.render();
    EXPECT_EQ(rig.busy_voices(), 3u);

    rig.ui.click_widget("Sound effects", rig.body());
    EXPECT_FALSE(player.fire_slot);
    EXPECT_FALSE(player.loop_slot);
    rig.render();
    EXPECT_EQ(rig.busy_voices(), 0u);

    rig.ui.click_widget("Sound effects", rig.body());
    EXPECT_TRUE(player.effects_on);
    EXPECT_TRUE(player.fire_slot);
    rig.render();
    EXPECT_EQ(rig.busy_voices(), 1u);
    EXPECT_FALSE(rig.on_disk().sound_off);
}

TEST(OverlaySettings, DesktopFormActsAndCloses) {
    SettingsRig rig(false);
    ASSERT_NE(rig.ui.window("Verdale Settings"), nullptr);
    rig.ui.shot("overlay-settings-desktop.png");
    rig.ui.click_widget("Fit (fill window)", rig.body());
    EXPECT_EQ(rig.ctx.fit_request, std::optional<bool>(true));
    EXPECT_EQ(rig.on_disk().scaling, Scaling::Fit);
    rig.ui.click_widget("WASD viewport scrolling", rig.body());
    EXPECT_FALSE(rig.on_disk().wasd_scroll);
    rig.ui.click_widget("Resizable park view (larger than 640×480)", rig.body());
    EXPECT_FALSE(rig.ctx.settings.resizable_park_view);
    rig.ui.click_widget("Background sounds & music", rig.body());
    EXPECT_TRUE(rig.on_disk().music_off);
    rig.ui.click_widget("Mallo hints & appearances", rig.body());
    EXPECT_FALSE(vale_sim::world_of(rig.ctx.simulation).advisor_on);
    rig.ui.click_widget("Effects volume", rig.body(), 0.5f);
    EXPECT_EQ(rig.on_disk().effects_volume, rig.ctx.sound_player.effects_volume);
    EXPECT_NE(rig.ctx.sound_player.effects_volume, 100);
    EXPECT_TRUE(rig.ctx.settings_open);
    rig.ui.click_widget("Close", rig.body());
    EXPECT_FALSE(rig.ctx.settings_open);
}

// ---------------------------------------------------------------------------
// The touch file picker.

namespace {

constexpr std::int64_t SECOND = 1'000'000'000;
constexpr std::int64_t NOW = 1'780'000'000 * SECOND;

struct PickerRig {
    explicit PickerRig(float width = 800, float height = 900) : ui(width, height) {}
    Path file(std::string_view name, std::int64_t age_seconds) {
        const Path p = dir.write(name, "park");
        EXPECT_TRUE(vale_base::fs::set_modified(p, NOW - age_seconds * SECOND).has_value());
        return p;
    }
    void use(FilePicker p) {
        picker = std::move(p);
        picker.clock = [] { return std::optional<std::int64_t>(NOW); };
        ui.frame(body());
        ui.frame(body());
    }
    // Each frame is drawn and on the screen at its input's time.
    std::function<void()> body() {
        return [this] {
            const FileDialogOutcome o = picker.show(ui.ui(), NO_INSETS, input_ms += FRAME_INPUT_MS, true);
            picker.sight.shown(input_ms);
            if (!o.is_open()) outcome = o;
        };
    }
    // Each frame's input a second after the last: the player reads every
    // question before answering it.
    static constexpr std::uint64_t FRAME_INPUT_MS = 1000;
    vale_test::TempDir dir;
    HeadlessUi ui;
    FilePicker picker;
    FileDialogOutcome outcome{FileDialogOutcome::Open{}};
    std::uint64_t input_ms = 0;
};

}  // namespace

TEST(OverlayFilePicker, AgeLinesAndTags) {
    using saves::SavedPark;
    struct Case {
        SavedPark park;
        std::optional<std::int64_t> now;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {{"AUTOSAVE.VPK", {}, NOW - 90 * 60 * SECOND}, NOW, "Autosave · 1h ago"},
        {{"a.vpk", {}, NOW - 59 * SECOND}, NOW, "Just now"},
        {{"a.vpk", {}, NOW - 119 * SECOND}, NOW, "1m ago"},
        {{"a.vpk", {}, NOW - 3599 * SECOND}, NOW, "59m ago"},
        {{"a.vpk", {}, NOW - 86399 * SECOND}, NOW, "23h ago"},
        {{"a.vpk", {}, NOW - 3 * 86400 * SECOND}, NOW, "3d ago"},
        {{"a.vpk", {}, NOW}, NOW, "Just now"},
        // The clock behind the file, or no time at all.
        {{"a.vpk", {}, NOW + SECOND}, NOW, std::nullopt},
        {{"autosave.vpk", {}, NOW + SECOND}, NOW, "Autosave"},
        {{"autosave.vpk", {}, std::nullopt}, NOW, "Autosave"},
        {{"a.vpk", {}, std::nullopt}, NOW, std::nullopt},
        {{"a.vpk", {}, NOW}, std::nullopt, std::nullopt},
        // The widest span still gives days.
        {{"a.vpk", {}, INT64_MIN}, INT64_MAX, fmt::format("{}d ago", UINT64_MAX / SECOND / 86400)},
    };
    for (const Case& c : cases) EXPECT_EQ(park_age_line(c.park, c.now), c.line) << c.park.name;
    EXPECT_EQ(park_tag("old.PRK"), "PRK");
    EXPECT_EQ(park_tag("old.prk"), "PRK");
    EXPECT_EQ(park_tag("new.vpk"), "VPK");
    EXPECT_EQ(park_tag("prk"), "VPK");
}

TEST(OverlayFilePicker, ListsRowsNewestFirstWithLegacyOnlyWhenLoading) {
    PickerRig rig;
    rig.file("AUTOSAVE.VPK", 90 * 60);
    rig.file("Recent.vpk", 59);
    rig.file("Legacy.PRK", 3 * 86400);
    rig.use(FilePicker::open_load(rig.dir.path()));
    ASSERT_EQ(rig.picker.entries.size(), 3u);
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(0));
    const WidgetRecord* recent = rig.ui.find("Recent.vpk");
    const WidgetRecord* autosave = rig.ui.find("AUTOSAVE.VPK");
    const WidgetRecord* legacy = rig.ui.find("Legacy.PRK");
    ASSERT_TRUE(recent && autosave && legacy);
    EXPECT_LT(recent->max_y, autosave->min_y);
    EXPECT_EQ(autosave->min_y - recent->max_y, 4.0f);
    EXPECT_LT(autosave->max_y, legacy->min_y);
    EXPECT_EQ(recent->max_x - recent->min_x, legacy->max_x - legacy->min_x);
    EXPECT_EQ(rig.ui.find("park_name"), nullptr);
    EXPECT_NE(rig.ui.find("Delete"), nullptr);
    rig.ui.shot("overlay-file-picker-load.png");

    rig.ui.click_widget("Legacy.PRK", rig.body());
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(2));
    rig.ui.click_widget("Load Park", rig.body());
    ASSERT_NE(rig.outcome.chosen(), nullptr);
    EXPECT_EQ(*rig.outcome.chosen(), rig.dir.path() / "Legacy.PRK");

    rig.use(FilePicker::open_save(rig.dir.path(), "Lake Park"));
    EXPECT_EQ(rig.picker.entries.size(), 2u);
    EXPECT_EQ(rig.ui.find("Legacy.PRK"), nullptr);
    EXPECT_FALSE(rig.picker.selected);
    EXPECT_EQ(rig.picker.name, "Lake Park.vpk");
    EXPECT_EQ(rig.ui.find("Delete"), nullptr);
}

TEST(OverlayFilePicker, OverwriteQuestionBackAndEscape) {
    PickerRig rig;
    rig.file("My Park.vpk", 600);
    rig.use(FilePicker::open_save(rig.dir.path(), ""));
    EXPECT_EQ(rig.picker.name, "park.vpk");
    rig.picker.name = "My Park";
    rig.ui.click_widget("Save Park", rig.body());
    EXPECT_TRUE(rig.outcome.is_open());
    ASSERT_EQ(rig.picker.pending_overwrite, std::optional<Path>(rig.dir.path() / "My Park.vpk"));
    ASSERT_NE(rig.ui.find("Overwrite"), nullptr);
    EXPECT_EQ(rig.ui.find("park_name"), nullptr);

    rig.ui.click_widget("Back", rig.body());
    EXPECT_FALSE(rig.picker.pending_overwrite);
    EXPECT_EQ(rig.picker.name, "My Park");
    EXPECT_NE(rig.ui.find("park_name"), nullptr);

    // Escape with the question up returns to the list; a second one cancels.
    rig.ui.click_widget("Save Park", rig.body());
    ASSERT_TRUE(rig.picker.pending_overwrite);
    rig.ui.frame(rig.body(), {KEY_ESC});
    EXPECT_FALSE(rig.picker.pending_overwrite);
    EXPECT_TRUE(rig.outcome.is_open());
    rig.ui.frame(rig.body());
    rig.ui.frame(rig.body(), {KEY_ESC});
    EXPECT_TRUE(rig.outcome.cancelled());

    rig.outcome = {FileDialogOutcome::Open{}};
    rig.ui.frame(rig.body());
    rig.ui.click_widget("Save Park", rig.body());
    rig.ui.click_widget("Overwrite", rig.body());
    ASSERT_NE(rig.outcome.chosen(), nullptr);
    EXPECT_EQ(*rig.outcome.chosen(), rig.dir.path() / "My Park.vpk");

    // Tapping a row copies its name; saving then asks about it.
    rig.use(FilePicker::open_save(rig.dir.path(), "Other"));
    rig.ui.click_widget("My Park.vpk", rig.body());
    EXPECT_EQ(rig.picker.name, "My Park.vpk");
    rig.ui.click_widget("Save Park", rig.body());
    EXPECT_TRUE(rig.picker.pending_overwrite);

    // A new name is chosen at once; the close mark cancels.
    rig.use(FilePicker::open_save(rig.dir.path(), "Fresh"));
    rig.outcome = {FileDialogOutcome::Open{}};
    rig.ui.click_widget("Save Park", rig.body());
    ASSERT_NE(rig.outcome.chosen(), nullptr);
    EXPECT_EQ(*rig.outcome.chosen(), rig.dir.path() / "Fresh.vpk");
    rig.use(FilePicker::open_save(rig.dir.path(), "Fresh"));
    rig.ui.click_widget("✕", rig.body());
    EXPECT_TRUE(rig.outcome.cancelled());
}

TEST(OverlayFilePicker, BlankNamesAreRefusedAndTheFieldCountsCharacters) {
    PickerRig rig;
    rig.use(FilePicker::open_save(rig.dir.path(), ""));
    rig.picker.name = "   ";
    EXPECT_FALSE(rig.picker.can_accept());
    rig.ui.click_widget("Save Park", rig.body());
    EXPECT_TRUE(rig.outcome.is_open());
    EXPECT_TRUE(rig.picker.accept().is_open());
    // Enter on leaving the field does nothing either.
    rig.ui.click_widget("park_name", rig.body());
    rig.ui.frame(rig.body(), {KEY_RETURN});
    rig.ui.frame(rig.body());
    EXPECT_TRUE(rig.outcome.is_open());
    EXPECT_FALSE(rig.picker.pending_overwrite);

    // Two-byte characters: the limit is 48 of them, not 48 bytes.
    rig.picker.name.clear();
    rig.ui.click_widget("park_name", rig.body());
    for (int i = 0; i < 60; ++i) {
        ImGui::GetIO().AddInputCharacter(0xE9);
        rig.ui.frame(rig.body());
    }
    EXPECT_EQ(char_count(rig.picker.name), PICKER_NAME_LIMIT);
    EXPECT_EQ(rig.picker.name.size(), 2 * PICKER_NAME_LIMIT);

    // Enter on leaving a field with a name accepts.
    rig.ui.frame(rig.body(), {KEY_RETURN});
    ASSERT_NE(rig.outcome.chosen(), nullptr);
    EXPECT_EQ(rig.outcome.chosen()->filename(), Path(rig.picker.name + ".vpk"));
}

TEST(OverlayFilePicker, DeletingMovesTheSelectionAndReportsFailures) {
    PickerRig rig;
    rig.file("a.vpk", 30);
    rig.file("b.vpk", 300);
    rig.file("c.vpk", 3000);
    rig.use(FilePicker::open_load(rig.dir.path()));
    rig.ui.click_widget("c.vpk", rig.body());
    rig.ui.click_widget("Delete", rig.body());
    EXPECT_EQ(rig.picker.pending_delete, std::optional<std::size_t>(2));
    // Cancel only drops the question.
    rig.ui.click_widget("Cancel", rig.body());
    EXPECT_FALSE(rig.picker.pending_delete);
    EXPECT_TRUE(rig.outcome.is_open());
    rig.ui.click_widget("Delete", rig.body());
    rig.ui.click_widget("Delete", rig.body());
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "c.vpk"));
    EXPECT_EQ(rig.picker.entries.size(), 2u);
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(1));
    EXPECT_FALSE(rig.picker.pending_delete);

    // A file that cannot be removed keeps its row and shows the error line.
    const Path a = rig.dir.path() / "a.vpk";
    std::filesystem::remove(a);
    std::filesystem::create_directories(a / "inside");
    rig.picker.delete_entry(0);
    ASSERT_TRUE(rig.picker.error);
    EXPECT_TRUE(rig.picker.error->starts_with("Could not delete: ")) << *rig.picker.error;
    EXPECT_EQ(rig.picker.entries.size(), 2u);
    std::filesystem::remove_all(a);

    rig.use(FilePicker::open_load(rig.dir.path()));
    ASSERT_EQ(rig.picker.entries.size(), 1u);
    rig.ui.click_widget("Delete", rig.body());
    rig.ui.click_widget("Delete", rig.body());
    EXPECT_TRUE(rig.picker.entries.empty());
    EXPECT_FALSE(rig.picker.selected);
    EXPECT_FALSE(rig.picker.error);
    EXPECT_EQ(rig.ui.find("Delete"), nullptr);
    EXPECT_FALSE(rig.picker.can_accept());
}

// ---------------------------------------------------------------------------
// The scroll areas of the touch windows: each fits between what stands above
// it and the window's foot, so that the last item can be reached.

TEST(OverlayScrollAreas, TheLastItemLiesInsideTheWindowAtEverySize) {
    vale_test::TempDir dir;
    for (int i = 0; i < 30; ++i) (void)dir.write(fmt::format("Park {:02}.vpk", i), "park");
    common::GameContext ctx(vale_test::shared_sample_game().store, Settings{});
    ctx.touch = true;
    MenuState state;
    state.elk = true;
    FilePicker load = FilePicker::open_load(dir.path());
    FilePicker save = FilePicker::open_save(dir.path(), "Lake Park");
    FilePicker failed = FilePicker::open_load(dir.path());
    failed.error = "Could not delete: the file is in use";

    struct Window {
        const char* window;  // the name the window is found by
        const char* scroll;  // part of the scroll area's name
        const char* last;    // the last item of the window
        std::function<void(ImGuiContext&)> show;
    };
    const Window windows[] = {
        {"###touch_game_menu", "touch_game_menu_scroll", "Aliens",
         [&](ImGuiContext& ui) { (void)show_game_menu(ui, NO_INSETS, state); }},
        {"###touch_settings_window", "touch_settings_scroll", "Saves folder",
         [&](ImGuiContext& ui) {
             ctx.settings_open = true;
             show_settings_window(ui, ctx);
         }},
        {"###touch_file_picker", "touch_file_picker_list", "Load Park",
         [&](ImGuiContext& ui) { (void)load.show(ui, NO_INSETS, 0); }},
        {"###touch_file_picker", "touch_file_picker_list", "Save Park",
         [&](ImGuiContext& ui) { (void)save.show(ui, NO_INSETS, 0); }},
        {"###touch_file_picker", "touch_file_picker_list", "Load Park",
         [&](ImGuiContext& ui) { (void)failed.show(ui, NO_INSETS, 0); }},
    };
    for (const auto& [width, height] : {std::pair{640.0f, 480.0f}, std::pair{800.0f, 600.0f},
                                        std::pair{1024.0f, 768.0f}, std::pair{1920.0f, 1080.0f}}) {
        for (const Window& w : windows) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", w.scroll, width, height));
            HeadlessUi ui(width, height);
            const auto body = [&] { w.show(ui.ui()); };
            ui.frame(body);
            ui.frame(body);
            // The wheel over the scroll area takes it to its end.
            const ImGuiWindow* area = ui.window(w.scroll);
            ASSERT_NE(area, nullptr);
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = ImVec2(area->Pos.x + area->Size.x / 2, area->Pos.y + area->Size.y / 2);
            io.MouseWheel = -100.0f;
            ui.frame(body);
            ui.frame(body);
            const ImGuiWindow* window = ImGui::FindWindowByName(w.window);
            ASSERT_NE(window, nullptr);
            const float foot = window->Pos.y + window->Size.y - overlay_window_frame().inner_margin;
            const float area_bottom = area->Pos.y + area->Size.y;
            EXPECT_LE(area_bottom, foot);
            const WidgetRecord* last = ui.find(w.last);
            ASSERT_NE(last, nullptr);
            EXPECT_LE(last->max_y, foot);
            if (last->min_y < area_bottom) {
                EXPECT_LE(last->max_y, area_bottom);
            }
            // The area takes all the room there is: it, or the picker's row of
            // buttons under it, reaches down to the foot.
            EXPECT_NEAR(std::max(area_bottom, last->max_y), foot, 1.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// A finger dragging the content of the scroll areas.

namespace {

ImVec2 centre(const WidgetRecord& w) { return ImVec2((w.min_x + w.max_x) / 2, (w.min_y + w.max_y) / 2); }
ImVec2 moved(ImVec2 p, float dx, float dy) { return ImVec2(p.x + dx, p.y + dy); }
float bottom_of(const ImGuiWindow& area) { return area.Pos.y + area.Size.y; }

}  // namespace

TEST(OverlayDragScroll, AFingerReachesTheGameMenusDisasters) {
    HeadlessUi ui(640, 480);
    MenuRun run{ui, {}};
    ui.frame(run.body());
    ui.frame(run.body());
    const ImGuiWindow* area = ui.window("touch_game_menu_scroll");
    ASSERT_NE(area, nullptr);
    ASSERT_GE(ui.find("Fire")->min_y, bottom_of(*area));
    const float new_park = ui.find("New Park")->min_y;

    // The content follows the finger from where it came down; neither the
    // button the drag began on nor the one it ends on is pressed.
    const ImVec2 about = centre(*ui.find("About Verdale"));
    ui.drag({about, moved(about, 0, -4), moved(about, 0, -60)}, run.body());
    EXPECT_EQ(run.answer, MENU_RESULT_NONE);
    EXPECT_EQ(area->Scroll.y, 60.0f);
    EXPECT_EQ(ui.find("New Park")->min_y, new_park - 60);

    // Further than the content goes, it stops at its end.
    const ImVec2 again = centre(*ui.find("About Verdale"));
    ui.drag({again, moved(again, 0, -30), moved(again, 0, -400)}, run.body());
    EXPECT_EQ(run.answer, MENU_RESULT_NONE);
    EXPECT_EQ(area->Scroll.y, area->ScrollMax.y);
    EXPECT_LE(ui.find("Aliens")->max_y, bottom_of(*area));
    EXPECT_LE(ui.find("Fire")->max_y, bottom_of(*area));
    EXPECT_EQ(run.press("Fire"), ui8::command_id(ui8::MenuCommand::Fire));
}

TEST(OverlayDragScroll, ShortDragsStillClick) {
    struct Case {
        const char* what;
        float screen_height;
        std::vector<ImVec2> path;  // from the button's centre
        bool clicks;
        float scroll;
    };
    const Case cases[] = {
        {"7 up", 480, {{0, -3}, {0, -7}}, true, 0},
        {"7 down", 480, {{0, 7}}, true, 0},
        {"8 up", 480, {{0, -4}, {0, -8}}, false, 8},
        // At the top nothing moves, but the press is a scroll all the same.
        {"8 down", 480, {{0, 8}}, false, 0},
        // Sideways first: the press stays the button's.
        {"sideways, then up", 480, {{10, 0}, {10, -12}}, true, 0},
        // Nothing to scroll: every press is its button's.
        {"12 up, all shown", 1400, {{0, -12}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUi ui(640, c.screen_height);
        MenuRun run{ui, {}};
        ui.frame(run.body());
        ui.frame(run.body());
        const ImVec2 start = centre(*ui.find("Save Screenshot (PNG)"));
        std::vector<ImVec2> path{start};
        for (const ImVec2 step : c.path) path.push_back(moved(start, step.x, step.y));
        ui.drag(path, run.body());
        EXPECT_EQ(run.answer, c.clicks ? ui8::command_id(ui8::MenuCommand::Print) : MENU_RESULT_NONE);
        EXPECT_EQ(ui.window("touch_game_menu_scroll")->Scroll.y, c.scroll);
    }
}

TEST(OverlayDragScroll, TheSettingsWindowScrollsOnlyInTouchMode) {
    {
        SettingsRig touch(true, 640, 480);
        const ImGuiWindow* area = touch.ui.window("touch_settings_scroll");
        ASSERT_NE(area, nullptr);
        ASSERT_GE(touch.ui.find("Saves folder")->min_y, bottom_of(*area));
        const ImVec2 start = centre(*touch.ui.find("Fullscreen"));
        touch.ui.drag({start, moved(start, 0, -20), moved(start, 0, -400)}, touch.body());
        EXPECT_LE(touch.ui.find("Saves folder")->max_y, bottom_of(*area));
        EXPECT_FALSE(touch.ctx.fullscreen_request);
        EXPECT_FALSE(touch.written());

        // A slider dragged sideways keeps the finger though it drifts down,
        // and ends where a tap at the last point puts it.
        const float scroll = area->Scroll.y;
        const WidgetRecord* slider = touch.ui.find("Music vol:");
        ASSERT_NE(slider, nullptr);
        const ImVec2 left(slider->min_x + 20, centre(*slider).y);
        touch.ui.drag({left, moved(left, 30, 2), moved(left, 60, 14), moved(left, 100, 20)}, touch.body());
        EXPECT_EQ(area->Scroll.y, scroll);
        const std::uint8_t dragged = touch.ctx.sound_player.music_volume;
        EXPECT_GT(dragged, 20);
        touch.ui.click(left.x + 100, left.y, touch.body());
        EXPECT_EQ(touch.ctx.sound_player.music_volume, dragged);
    }
    // (One toolkit context at a time.) The desktop window outgrows a low
    // screen; the wheel scrolls it, a drag does not.
    SettingsRig desktop(false, 640, 300);
    const ImGuiWindow* window = desktop.ui.window("Verdale Settings");
    ASSERT_NE(window, nullptr);
    ASSERT_GT(window->ScrollMax.y, 0.0f);
    const ImVec2 box = centre(*desktop.ui.find("WASD viewport scrolling"));
    desktop.ui.drag({box, moved(box, 0, -20), moved(box, 0, -120)}, desktop.body());
    EXPECT_EQ(window->Scroll.y, 0.0f);
    ImGui::GetIO().MouseWheel = -2.0f;
    desktop.ui.frame(desktop.body());
    desktop.ui.frame(desktop.body());
    EXPECT_GT(window->Scroll.y, 0.0f);
}

// A finger on a slider of the touch settings window, with the window at a
// size where it scrolls (the content dragged to its end, so that the sliders
// show) or where it shows all it holds.
namespace {

struct SliderFinger {
    SliderFinger(float height, const char* label, float at) : rig(true, 640, height), label(label) {
        area = rig.ui.window("touch_settings_scroll");
        if (area && area->ScrollMax.y > 0) {
            const ImVec2 row = centre(*rig.ui.find("Fullscreen"));
            rig.ui.drag({row, moved(row, 0, -20), moved(row, 0, -400)}, rig.body());
        }
        if (const WidgetRecord* w = rig.ui.find(label)) {
            slider = *w;
            press = ImVec2(slider.min_x + at * (slider.max_x - slider.min_x), centre(slider).y);
        }
        if (area) scroll = area->Scroll.y;
    }
    bool ready() const { return area && slider.max_x > slider.min_x && slider.max_y + 8 <= bottom_of(*area); }
    int volume() const {
        const auto& player = rig.ctx.sound_player;
        return std::string_view(label) == "Effects vol:" ? player.effects_volume : player.music_volume;
    }
    int saved() const {
        return std::string_view(label) == "Effects vol:" ? rig.on_disk().effects_volume : rig.on_disk().music_volume;
    }
    void set_volume(int v) {
        if (std::string_view(label) == "Effects vol:")
            set_effects_volume(rig.ctx, v);
        else
            set_music_volume(rig.ctx, v);
    }
    // Where the area would be after a scroll by the finger's `dy`.
    float scrolled_by(float dy) const { return std::clamp(scroll - dy, 0.0f, area->ScrollMax.y); }
    // What a tap at `x` on the slider's line sets, with the value put back.
    int tapped_at(float x) {
        const int before = volume();
        set_volume(100);
        rig.ui.click(x, press.y, rig.body());
        const int got = volume();
        set_volume(before);
        return got;
    }
    void frame() { rig.ui.frame(rig.body()); }
    // Presses and spends a frame at each point of the path (from the press),
    // the button held.
    void hold(const std::vector<ImVec2>& steps) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = press;
        frame();
        io.MouseDown[0] = true;
        frame();
        for (const ImVec2 step : steps) {
            io.MousePos = moved(press, step.x, step.y);
            frame();
        }
    }
    // Presses, spends a frame at each point of the path (from the press) and
    // releases; answers the value seen in every frame.
    std::vector<int> play(const std::vector<ImVec2>& steps) {
        std::vector<ImVec2> path{press};
        for (const ImVec2 step : steps) path.push_back(moved(press, step.x, step.y));
        std::vector<int> seen;
        rig.ui.drag(path, [&] {
            show_settings_window(rig.ui.ui(), rig.ctx);
            seen.push_back(volume());
        });
        return seen;
    }

    SettingsRig rig;
    const char* label;
    const ImGuiWindow* area = nullptr;
    WidgetRecord slider{};
    ImVec2 press;
    float scroll = 0;
};

// A straight path from the press to `to`, in `n` equal moves.
std::vector<ImVec2> in_steps(ImVec2 to, int n) {
    std::vector<ImVec2> path;
    for (int i = 1; i <= n; ++i) path.push_back({to.x * i / n, to.y * i / n});
    return path;
}

}  // namespace

// A finger that comes down on a slider sets nothing until it has moved past
// the threshold: up or down it scrolls if the window can and the value stays,
// in every frame; sideways the slider follows it; lifted before, the slider
// takes the tapped value. The same in a window with nothing to scroll.
TEST(OverlayDragScroll, ASliderWaitsUntilTheFingerHasChosen) {
    enum class Then { Keeps, Follows };
    struct Case {
        const char* what;
        std::vector<ImVec2> path;  // from the press
        Then then;
    };
    const Case cases[] = {
        {"down 70 in ten steps", in_steps({0, 70}, 10), Then::Keeps},
        {"down 70 at once", {{0, 70}}, Then::Keeps},
        // Where the area is at its end nothing moves, but the press is a
        // scroll all the same.
        {"up 40 in ten steps", in_steps({0, -40}, 10), Then::Keeps},
        {"8 down, drifting 6 sideways", {{3, 4}, {6, 8}}, Then::Keeps},
        {"sideways and down in one move", {{20, 30}}, Then::Keeps},
        {"down and sideways in one move", {{30, 20}}, Then::Follows},
        {"sideways 60", {{4, 0}, {10, 1}, {60, 3}}, Then::Follows},
        {"sideways, then down", {{10, 0}, {10, 40}}, Then::Follows},
        {"a tap", {}, Then::Follows},
        {"a tap that wobbles", {{3, -5}, {5, -7}}, Then::Follows},
    };
    for (const float height : {480.0f, 1200.0f}) {
        for (const char* label : {"Effects vol:", "Music vol:"}) {
            // A row that stops early leaves the others to run.
            for (const Case& c : cases) [&] {
                SCOPED_TRACE(fmt::format("{} high, {}: {}", height, label, c.what));
                SliderFinger finger(height, label, 0.3f);
                ASSERT_TRUE(finger.ready());
                ASSERT_EQ(finger.area->ScrollMax.y > 0, height < 1000);
                ASSERT_EQ(finger.volume(), 100);
                const std::vector<int> seen = finger.play(c.path);
                const float dy = c.path.empty() ? 0.0f : c.path.back().y;
                if (c.then == Then::Keeps) {
                    EXPECT_EQ(finger.area->Scroll.y, finger.scrolled_by(dy));
                    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 100);
                    EXPECT_FALSE(finger.rig.written());
                    finger.rig.render();
                    EXPECT_EQ(finger.rig.engine.group_gain(0).target, 65536u);
                    EXPECT_EQ(finger.rig.engine.group_gain(1).target, 65536u);
                    return;
                }
                EXPECT_EQ(finger.area->Scroll.y, finger.scroll);
                // Where a tap at the last point, on the slider's line, puts it.
                const int got = finger.volume();
                EXPECT_LT(got, 100);
                ASSERT_TRUE(finger.rig.written());
                EXPECT_EQ(finger.saved(), got);
                const float last_x = c.path.empty() ? finger.press.x : finger.press.x + c.path.back().x;
                EXPECT_EQ(finger.tapped_at(last_x), got);
            }();
        }
    }
}

// Which way a finger goes is decided by the larger of its distances from the
// press, so a path decides alike whether its moves come one a frame or all
// at once: within 45° of level the slider follows and nothing scrolls,
// steeper the window scrolls and the value stays.
TEST(OverlayDragScroll, APathDecidesAlikeAtEverySpeed) {
    struct Path {
        std::string what;
        std::vector<ImVec2> corners;  // from the press, each reached in equal moves
        bool slides;
    };
    std::vector<Path> paths{
        // A quick swipe along the slider that also drops 12, then 40.
        {"along, dropping", {{100, 12}, {150, 40}}, true},
    };
    constexpr float PI = 3.14159265f;
    for (const int degrees : {15, 30, 60, 75})
        for (const float sx : {1.0f, -1.0f})
            for (const float sy : {1.0f, -1.0f}) {
                const float a = static_cast<float>(degrees) * PI / 180;
                paths.push_back({fmt::format("{}° {} {}", degrees, sx > 0 ? "right" : "left", sy > 0 ? "down" : "up"),
                                 {{sx * std::round(60 * std::cos(a)), sy * std::round(60 * std::sin(a))}},
                                 degrees < 45});
            }
    for (const Path& p : paths) {
        std::optional<std::pair<int, float>> first;
        for (const int moves : {1, 2, 10}) {
            SCOPED_TRACE(fmt::format("{} in {} moves a leg", p.what, moves));
            SliderFinger finger(480, "Effects vol:", p.slides && p.corners.back().x > 0 ? 0.1f : 0.6f);
            ASSERT_TRUE(finger.ready());
            std::vector<ImVec2> steps;
            ImVec2 from(0, 0);
            for (const ImVec2 corner : p.corners) {
                for (const ImVec2 s : in_steps(moved(corner, -from.x, -from.y), moves))
                    steps.push_back(moved(from, s.x, s.y));
                from = corner;
            }
            finger.play(steps);
            const std::pair<int, float> outcome{finger.volume(), finger.area->Scroll.y};
            if (p.slides) {
                EXPECT_EQ(outcome.second, finger.scroll);
                EXPECT_LT(outcome.first, 100);
                EXPECT_EQ(outcome.first, finger.tapped_at(finger.press.x + from.x));
            } else {
                EXPECT_EQ(outcome.first, 100);
                EXPECT_EQ(outcome.second, finger.scrolled_by(from.y));
            }
            if (!first) first = outcome;
            EXPECT_EQ(outcome, *first);
        }
    }
}

// A press cut off before it chose (the window hidden, the pointer gone, the
// button up in the same pass) sets nothing, wherever the finger had got to.
TEST(OverlayDragScroll, ASliderPressCutOffSetsNothing) {
    struct Case {
        const char* what;
        std::vector<ImVec2> path;
    };
    const Case cases[] = {
        {"at once", {}},
        {"after a wobble", {{3, -5}}},
        {"after 5 sideways", {{5, 1}}},
    };
    for (const float height : {480.0f, 1200.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{} high, {}", height, c.what));
            SliderFinger finger(height, "Effects vol:", 0.3f);
            ASSERT_TRUE(finger.ready());
            finger.hold(c.path);
            ImGuiIO& io = ImGui::GetIO();
            io.MouseDown[0] = false;
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            finger.frame();
            finger.frame();
            EXPECT_EQ(finger.volume(), 100);
            EXPECT_FALSE(finger.rig.written());
        }
    }
}

// A press belongs to the window it began in. Held on a slider while the
// window closes and lifted while it is gone, it is over: the tap that shows
// the window again, in the frame of its release or later, sets nothing, and
// the next tap on the slider sets it as ever.
TEST(OverlayDragScroll, APressEndsWithTheWindowItBeganIn) {
    for (const int shows_after : {0, 1}) {
        SCOPED_TRACE(fmt::format("shown {} frames after the release", shows_after));
        SliderFinger finger(480, "Effects vol:", 0.3f);
        ASSERT_TRUE(finger.ready());
        finger.hold({});
        finger.rig.ctx.settings_open = false;  // Back
        finger.frame();
        ImGuiIO& io = ImGui::GetIO();
        io.MouseDown[0] = false;
        finger.frame();
        // The tap that reopens it, above the window, in line with the press.
        io.MousePos = ImVec2(finger.press.x, 5);
        finger.frame();
        io.MouseDown[0] = true;
        finger.frame();
        io.MouseDown[0] = false;
        for (int i = 0; i < shows_after; ++i) finger.frame();
        finger.rig.ctx.settings_open = true;
        for (int i = 0; i < 3; ++i) finger.frame();
        EXPECT_EQ(finger.volume(), 100);
        EXPECT_FALSE(finger.rig.written());
        EXPECT_LT(finger.tapped_at(finger.press.x), 100);
    }

    // A list's pending drag likewise: the picker closed under a held row,
    // and shown again under a press made while it was gone, which then moves
    // up: the list stays and no row is chosen.
    PickerRig rig(640, 480);
    for (int i = 0; i < 30; ++i) rig.file(fmt::format("Park {:02}.vpk", i), 60 * i);
    rig.use(FilePicker::open_load(rig.dir.path()));
    const ImGuiWindow* area = rig.ui.window("touch_file_picker_list");
    ASSERT_NE(area, nullptr);
    const ImVec2 row = centre(*rig.ui.find("Park 02.vpk"));
    const ImVec2 later = centre(*rig.ui.find("Park 04.vpk"));
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = row;
    rig.ui.frame(rig.body());
    io.MouseDown[0] = true;
    rig.ui.frame(rig.body());
    const auto nothing = [] {};
    rig.ui.frame(nothing);
    io.MouseDown[0] = false;
    rig.ui.frame(nothing);
    io.MousePos = later;
    rig.ui.frame(nothing);
    io.MouseDown[0] = true;
    rig.ui.frame(nothing);
    rig.use(FilePicker::open_load(rig.dir.path()));
    const ImVec2 from = io.MousePos;
    rig.ui.drag({from, moved(from, 0, -30), moved(from, 0, -90)}, rig.body());
    EXPECT_EQ(area->Scroll.y, 0.0f);
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(0));
    EXPECT_TRUE(rig.outcome.is_open());
}

// With the mouse in the desktop window a press sets a slider at once, as the
// toolkit's sliders do.
TEST(OverlayDragScroll, TheDesktopMouseSetsASliderAtThePress) {
    SettingsRig rig(false, 640, 480);
    const WidgetRecord* slider = rig.ui.find("Effects volume");
    ASSERT_NE(slider, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(slider->min_x + 0.3f * (slider->max_x - slider->min_x), centre(*slider).y);
    rig.ui.frame(rig.body());
    io.MouseDown[0] = true;
    rig.ui.frame(rig.body());
    const std::uint8_t pressed = rig.ctx.sound_player.effects_volume;
    EXPECT_LT(pressed, 50);
    EXPECT_EQ(rig.on_disk().effects_volume, pressed);
    // Held, it follows the pointer up or down as well.
    io.MousePos.x += 40;
    io.MousePos.y -= 30;
    rig.ui.frame(rig.body());
    EXPECT_GT(rig.ctx.sound_player.effects_volume, pressed);
    io.MouseDown[0] = false;
    rig.ui.frame(rig.body());
}

TEST(OverlayDragScroll, TheFilePickerListScrollsAndATapStillSelects) {
    PickerRig rig(640, 480);
    for (int i = 0; i < 30; ++i) rig.file(fmt::format("Park {:02}.vpk", i), 60 * i);
    rig.use(FilePicker::open_load(rig.dir.path()));
    const ImGuiWindow* area = rig.ui.window("touch_file_picker_list");
    ASSERT_NE(area, nullptr);
    ASSERT_GE(rig.ui.find("Park 06.vpk")->min_y, bottom_of(*area));

    const WidgetRecord row = *rig.ui.find("Park 02.vpk");
    rig.ui.drag({centre(row), moved(centre(row), 0, -30), moved(centre(row), 0, -150)}, rig.body());
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(0));
    EXPECT_EQ(rig.ui.find("Park 02.vpk")->min_y, row.min_y - 150);
    EXPECT_LE(rig.ui.find("Park 06.vpk")->max_y, bottom_of(*area));

    // A tap that wobbles a little still selects.
    const ImVec2 tap = centre(*rig.ui.find("Park 05.vpk"));
    rig.ui.drag({tap, moved(tap, 3, -5)}, rig.body());
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(5));
    EXPECT_TRUE(rig.outcome.is_open());
}

TEST(OverlayDragScroll, TheBarShowsWhileInUseAndItsHandleDrags) {
    PickerRig rig(640, 480);
    for (int i = 0; i < 30; ++i) rig.file(fmt::format("Park {:02}.vpk", i), 60 * i);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(4, 4);  // on the dimmed backdrop
    rig.use(FilePicker::open_load(rig.dir.path()));
    EXPECT_EQ(rig.ui.find("scroll handle"), nullptr);

    const ImGuiWindow* area = rig.ui.window("touch_file_picker_list");
    ASSERT_NE(area, nullptr);
    io.MousePos = ImVec2(area->Pos.x + 20, area->Pos.y + 20);
    rig.ui.frame(rig.body());
    const WidgetRecord* handle = rig.ui.find("scroll handle");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->max_x, area->Pos.x + area->Size.x);
    EXPECT_EQ(handle->max_x - handle->min_x, SCROLL_BAR_WIDTH);
    EXPECT_EQ(handle->min_y, area->Pos.y);
    EXPECT_GE(handle->max_y - handle->min_y, SCROLL_HANDLE_MIN_LENGTH);
    // The rows end 4 points short of the bar.
    EXPECT_EQ(rig.ui.find("Park 00.vpk")->max_x, handle->min_x - SCROLL_BAR_INNER_MARGIN);

    // Dragging the handle down scrolls toward the end, where a drag of the
    // content the same way would go nowhere; no row is chosen.
    const ImVec2 grab = centre(*handle);
    rig.ui.drag({grab, moved(grab, 0, 10), moved(grab, 0, 40)}, rig.body());
    EXPECT_GT(area->Scroll.y, 40.0f);
    EXPECT_EQ(rig.picker.selected, std::optional<std::size_t>(0));
}
