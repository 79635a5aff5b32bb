#include "common/screen_paces.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "vale_base/fs.hpp"
#include "vale_game/config.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/park/layout.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/park/ports.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/startup.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_game/ui8/message_box.hpp"
#include "vale_platform/placement.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "vale_platform/testing/window_loop.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_test_paces {

using namespace vale_game;
namespace test_support = vale_platform::test_support;

namespace {

// The saved parks every start finds in its save folder, with the rangers
// whose parks they hold: each row loads a park of its own.
struct SavedParkFile {
    std::string_view file, ranger;
};
constexpr std::array<SavedParkFile, 3> SAVED_PARKS{{{"ada.vpk", "Ada"}, {"bea.vpk", "Bea"}, {"cy.vpk", "Cy"}}};

// The window's sizes, taken in turn by each resize: the first is the one it
// opens at. The park's frame follows the window's size (a larger park), the
// other screens' frame is scaled.
constexpr std::array<std::pair<int, int>, 3> WINDOW_SIZES{{{640, 480}, {1280, 960}, {800, 600}}};

// The loop redraws at least this often when it keeps up: never more steps
// at once than the loop's cap, so that nothing is dropped.
constexpr std::uint64_t SLOW_REDRAW_MS = 100;
// The window system's clock at the run's start: far from the game's step
// clock, so that the game compares input times only with each other.
constexpr Uint32 WINDOW_SYSTEM_BASE = 3'000'000'000u;
// A touch that moved this far (squared, in points) dragged.
constexpr float DRAGGED_SQUARED = 20.0f * 20.0f;
// Set, each play prints the input the game hears and what it shows after
// each change, to follow a run whose paces differ.
const bool TRACING = std::getenv("VALE_PACES_TRACE") != nullptr;

Settings settings_for(const std::filesystem::path& save_dir, bool touch) {
    Settings s;
    s.seed = 5;
    s.save_dir = save_dir;
    s.touch = touch;
    // The advisor's scenes start by the clock and take the next press.
    s.mallo_off = true;
    return s;
}

bool touch_start(Start start) { return start == Start::TouchTitleMenu || start == Start::TouchPark; }
bool park_start(Start start) { return start == Start::Park || start == Start::TouchPark; }

// Game time alone moves nothing the player decides: the world stands still.
void hold_still(shell::Shell& sh) {
    if (park_of(sh.screen) == nullptr) return;
    if (!sh.context.simulation.world().park.paused) (void)sh.context.send_command(vale_sim::cmd::SetPaused{true});
}

class Rig {
public:
    Rig() {
        const auto& game = vale_test::shared_sample_game();
        std::error_code ec;
        std::filesystem::create_directories(dir_.path() / "parks", ec);
        for (std::size_t i = 0; i < SAVED_PARKS.size(); ++i) {
            common::GameContext ctx(game.store, settings_for(dir_.path() / "parks", false));
            (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
            (void)ctx.send_command(
                vale_sim::cmd::StartPark{std::string(SAVED_PARKS[i].ranger), static_cast<std::uint8_t>(i % 3), 2});
            const auto path = dir_.path() / "parks" / SAVED_PARKS[i].file;
            if (!saves::save_park_file(ctx, path)) {
                std::fprintf(stderr, "could not write the saved park %s\n", path.string().c_str());
                std::abort();
            }
            auto bytes = vale_base::fs::read_file(path);
            if (!bytes) std::abort();
            parks_.push_back(std::move(*bytes));
        }
        std::filesystem::remove_all(dir_.path() / "parks", ec);
        // The park a start plays in, started once and loaded for each play,
        // with letters in its inbox: questions, a read one, an answered one.
        common::GameContext park(game.store, settings_for(saves(), false));
        (void)park.send_command(vale_sim::cmd::GenerateMap{});
        (void)park.send_command(vale_sim::cmd::StartPark{"Dee", 1, 5});
        (void)park.send_command(vale_sim::cmd::SetPaused{true});
        auto& world = vale_sim::world_of(park.simulation);
        world.messages = {
            {5, 0, 3, false, false},  {4, 0, 26, false, false}, {3, 0, 42, true, false},
            {2, 0, 37, false, false}, {1, 0, 53, true, true},
        };
        world.next_message_id = 6;
        park_ = park.simulation.save();
        mail_ = park.simulation.world().messages.size();
        fonts_ = park.fonts;
    }

    std::filesystem::path saves() const { return dir_.path() / "saves"; }

    // A shell on the start, the save folder holding only the saved parks,
    // each a minute newer than the one before it in the list's order.
    std::unique_ptr<shell::Shell> start(Start start) {
        std::error_code ec;
        std::filesystem::remove_all(saves(), ec);
        std::filesystem::create_directories(saves(), ec);
        // A fixed time, never the clock's, so that the list's order is the same in every play.
        const auto base = std::filesystem::file_time_type::clock::time_point{} + std::chrono::hours(24 * 365 * 50);
        for (std::size_t i = 0; i < parks_.size(); ++i) {
            const auto path = saves() / SAVED_PARKS[i].file;
            if (!vale_base::fs::write_file(path, parks_[i])) std::abort();
            std::filesystem::last_write_time(path, base - std::chrono::minutes(i), ec);
        }
        common::GameContext ctx(vale_test::shared_sample_game().store, settings_for(saves(), touch_start(start)));
        if (park_start(start)) {
            if (auto loaded = ctx.simulation.load(park_); !loaded) {
                std::fprintf(stderr, "could not load the start park: %s\n", loaded.error().message().c_str());
                std::abort();
            }
        }
        // The mail a park starts with is old: no icon blinks in by the clock
        // once a park is started or opened.
        ctx.mail_seen = mail_;
        auto sh = std::make_unique<shell::Shell>(std::move(ctx));
        sh->apply_action(park_start(start) ? ScreenAction::EnterPark : ScreenAction::ToMainMenu);
        return sh;
    }

    const ui8::BitmapFonts& fonts() const { return fonts_; }

private:
    vale_test::TempDir dir_;
    std::vector<std::vector<std::uint8_t>> parks_;
    std::vector<std::uint8_t> park_;
    std::uint64_t mail_ = 0;
    ui8::BitmapFonts fonts_;
};

Rig& rig() {
    static Rig r;
    return r;
}

Target centre_of(std::string name, vale_render::Rect r) {
    return {std::move(name), r.x + r.width / 2, r.y + r.height / 2, std::nullopt};
}

// The 8-bit screens' controls.
std::vector<Target> screen_targets() {
    std::vector<Target> t;
    for (const auto& b : screens::MAIN_MENU_BUTTONS)
        t.push_back(centre_of("title:" + std::to_string(b.action), b.rect));
    t.push_back(centre_of("name:field", screens::NAME_FIELD));
    for (std::size_t i = 0; i < screens::DIFFICULTY_BUTTONS.size(); ++i)
        t.push_back(centre_of("name:difficulty" + std::to_string(i), screens::DIFFICULTY_BUTTONS[i].rect));
    t.push_back(centre_of("next", screens::NEXT_BUTTON));
    t.push_back(centre_of("back", screens::BACK_BUTTON));
    t.push_back(centre_of("map-choice:back", screens::MAP_CHOICE_BACK_BUTTON));
    t.push_back(centre_of("map-choice:new-map", screens::NEW_MAP_BUTTON));
    for (const auto& [x, y] : std::array<std::pair<int, int>, 3>{{{160, 150}, {300, 200}, {450, 260}}})
        t.push_back({"world-map:" + std::to_string(x), screens::WORLD_MAP_X + x, screens::WORLD_MAP_Y + y, {}});

    const park::PanelLayout p = park::panel_layout({0, 0, 640, 480});
    for (std::size_t i = 0; i < p.right_buttons.size(); ++i)
        t.push_back(centre_of(std::string("park:") + std::string(park::RIGHT_BUTTON_NAMES[i]), p.right_buttons[i]));
    for (std::size_t i = 0; i < p.category_buttons.size(); ++i)
        t.push_back(centre_of(std::string("park:") + std::string(park::CATEGORY_BAR_NAMES[i]), p.category_buttons[i]));
    t.push_back(centre_of("park:strip0", p.strip_targets[0]));
    t.push_back(centre_of("park:strip4", p.strip_targets[4]));
    t.push_back({"park:compass-centre", p.compass_centre_x, p.compass_centre_y, {}});
    t.push_back({"park:compass-north", p.compass_centre_x, p.compass.y + 3, {}});
    t.push_back(centre_of("park:date", p.date_panel));
    t.push_back(centre_of("park:mail", p.mail_icon));
    for (std::uint64_t k = 0; k < 3; ++k)
        t.push_back(centre_of("park:card" + std::to_string(k), park::tray_slot({0, 0, 640, 480}, k)));
    t.push_back(centre_of("park:tray-left", park::tray_left_arrow({0, 0, 640, 480})));
    t.push_back(centre_of("park:tray-right", park::tray_right_arrow({0, 0, 640, 480})));
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{320, 240}, {250, 200}, {400, 300}, {330, 330}}})
        t.push_back({"park:map" + std::to_string(x) + "," + std::to_string(y), x, y, {}});

    // The menu bar: its titles and every item but the pause, which would let
    // the clock move the world.
    const auto& fonts = rig().fonts();
    const ui8::MenuBarState state;
    const auto titles = ui8::menu_titles_layout(fonts);
    for (std::size_t m = 0; m < titles.size(); ++m) {
        const Target title = centre_of("menu:" + std::string(ui8::MENU_BAR_MENUS[m].title), titles[m]);
        t.push_back(title);
        for (const auto& row : ui8::drop_down_rows(m, titles[m].x, fonts, state)) {
            if (row.row.separator() || row.row.id == ui8::command_id(ui8::MenuCommand::PauseSimulation)) continue;
            Target item = centre_of("menu:" + std::string(row.row.label), row.rect);
            item.title = std::pair{title.x, title.y};
            t.push_back(std::move(item));
        }
    }

    // The file dialog, in its two modes.
    const auto open = ui::file_dialog_layout(false, 640, 480);
    for (std::int32_t k = 0; k < 4; ++k) {
        t.push_back({"open:row" + std::to_string(k),
                     open.list.x + open.list.width / 2,
                     open.box.y + 36 + k * ui::FILE_ROW_HEIGHT + ui::FILE_ROW_HEIGHT / 2,
                     {}});
    }
    t.push_back(centre_of("open:accept", open.accept_button));
    t.push_back(centre_of("open:cancel", open.cancel_button));
    t.push_back(centre_of("open:up", open.up_arrow));
    t.push_back(centre_of("open:down", open.down_arrow));
    const auto save = ui::file_dialog_layout(true, 640, 480);
    t.push_back({"save:row0", save.list.x + save.list.width / 2, save.box.y + 36 + ui::FILE_ROW_HEIGHT / 2, {}});
    t.push_back(centre_of("save:field", save.name_field));
    t.push_back(centre_of("save:accept", save.accept_button));
    t.push_back(centre_of("save:cancel", save.cancel_button));

    // The computer's tabs.
    for (std::int32_t k = 0; k < 7; ++k) t.push_back({"pda:tab" + std::to_string(k), 69 + 71 * k + 35, 43, {}});

    // Anywhere: a grid over the frame.
    for (std::int32_t y = 30; y < 480; y += 70)
        for (std::int32_t x = 40; x < 640; x += 80)
            t.push_back({"at:" + std::to_string(x) + "," + std::to_string(y), x, y, {}});
    return t;
}

std::size_t targets_taken(Act act) {
    switch (act) {
        case Act::Move:
        case Act::Click:
        case Act::DoubleClick:
        case Act::SlowDoubleClick:
        case Act::HeldClick:
        case Act::Tap:
        case Act::LongPress:
        case Act::TripleClick:
        case Act::ShortHold:
        case Act::LongHold:
        case Act::PressAcrossEnter:
        case Act::TouchAcrossEscape:
        case Act::ResizeInPress:
        case Act::ResizeInTouch: return 1;
        case Act::Drag:
        case Act::FingerDrag:
        case Act::SplitDoubleClick:
        case Act::FocusCutPress:
        case Act::FocusCutTouch:
        case Act::HoldThenSwipe:
        case Act::SwipeThenTap: return 2;
        default: return 0;
    }
}

constexpr std::array<std::string_view, static_cast<std::size_t>(Act::COUNT)> ACT_NAMES = {"Move",
                                                                                          "Click",
                                                                                          "DoubleClick",
                                                                                          "HeldClick",
                                                                                          "Drag",
                                                                                          "Tap",
                                                                                          "LongPress",
                                                                                          "FingerDrag",
                                                                                          "WheelUp",
                                                                                          "WheelDown",
                                                                                          "Escape",
                                                                                          "Enter",
                                                                                          "Back",
                                                                                          "Backspace",
                                                                                          "TypeA",
                                                                                          "TypeY",
                                                                                          "TypeN",
                                                                                          "Paste",
                                                                                          "TapLeft",
                                                                                          "HoldUp",
                                                                                          "FocusCut",
                                                                                          "Pause",
                                                                                          "Wait",
                                                                                          "TripleClick",
                                                                                          "SplitDoubleClick",
                                                                                          "ShortHold",
                                                                                          "LongHold",
                                                                                          "PressAcrossEnter",
                                                                                          "TouchAcrossEscape",
                                                                                          "FocusCutPress",
                                                                                          "FocusCutTouch",
                                                                                          "Resize",
                                                                                          "ResizeInPress",
                                                                                          "ResizeInTouch",
                                                                                          "RepeatBackspace",
                                                                                          "RepeatDown",
                                                                                          "StallStarts",
                                                                                          "StallEnds",
                                                                                          "HoldThenSwipe",
                                                                                          "SlowDoubleClick",
                                                                                          "SwipeThenTap"};
static_assert(!ACT_NAMES.back().empty(), "every act has its name");

// What the player's hand does at a moment: an event of the window system,
// or the window taking another size. A focus event is addressed to the
// window once it exists.
struct HandEvent {
    std::uint64_t at = 0;
    SDL_Event event{};
    std::optional<std::pair<int, int>> size;
    bool to_window = false;
    // With a stall, the loop reads nothing while this is made.
    bool stalled = false;
};

// The events of a run as the player makes them, `t` the player's clock, in
// window pixels of the window's size at the time.
class Player {
public:
    Player(const std::vector<Target>& all, bool stall_throughout) : all_(all), stalled_(stall_throughout) {}

    void step(const Step& s) {
        const auto& all = all_;
        const Target& a = all[s.target % all.size()];
        const Target& b = all[s.to % all.size()];
        t_ += 150;
        switch (s.act) {
            case Act::Move: approach(a, false), move(a, 0); break;
            case Act::Click: approach(a, false), click(a, 0); break;
            case Act::DoubleClick:
                approach(a, false), click(a, 0);
                click(a, 60);
                break;
            case Act::SlowDoubleClick:
                approach(a, false), click(a, 0);
                click(a, 480);
                break;
            case Act::TripleClick:
                approach(a, false), click(a, 0);
                click(a, 60);
                click(a, 60);
                break;
            case Act::SplitDoubleClick:
                approach(a, false), click(a, 0);
                click(b, 60);
                key(SDL_SCANCODE_ESCAPE, nullptr, KMOD_NONE, 60, 150);
                break;
            case Act::HeldClick:
                approach(a, false), move(a, 0);
                button(a, true, 40);
                button(a, false, 600);
                break;
            case Act::Drag:
                approach(a, false), move(a, 0);
                button(a, true, 40);
                for (int k = 1; k <= 3; ++k) move(between(a, b, k), 50);
                button(b, false, 50);
                break;
            case Act::PressAcrossEnter:
                approach(a, false), move(a, 0);
                button(a, true, 40);
                key(SDL_SCANCODE_RETURN, nullptr, KMOD_NONE, 60, 100);
                button(a, false, 200);
                break;
            case Act::FocusCutPress:
                approach(a, false), move(a, 0);
                button(a, true, 40);
                focus(false, 100);
                move(b, 50);
                button(b, false, 50);
                focus(true, 100);
                break;
            case Act::ResizeInPress:
                approach(a, false), move(a, 0);
                button(a, true, 40);
                resize(100);
                button(a, false, 100);
                break;
            case Act::Tap: approach(a, true), tap(a, 70); break;
            case Act::LongPress: approach(a, true), tap(a, 600); break;
            case Act::ShortHold: approach(a, true), tap(a, shell::LONG_PRESS_MS - 50); break;
            case Act::LongHold: approach(a, true), tap(a, shell::LONG_PRESS_MS + 50); break;
            case Act::FingerDrag:
            case Act::SwipeThenTap:
                // A quick swipe, over within a double tap's time.
                approach(a, true), finger(a, SDL_FINGERDOWN, 0);
                for (int k = 1; k <= 3; ++k) finger(between(a, b, k), SDL_FINGERMOTION, 20);
                finger(b, SDL_FINGERUP, 20);
                // The tap comes within that time of the swipe's lift.
                if (s.act == Act::SwipeThenTap) finger(a, SDL_FINGERDOWN, 100), finger(a, SDL_FINGERUP, 70);
                break;
            case Act::HoldThenSwipe:
                approach(a, true), finger(a, SDL_FINGERDOWN, 0);
                for (int k = 1; k <= 3; ++k)
                    finger(between(a, b, k), SDL_FINGERMOTION, k == 1 ? shell::LONG_PRESS_MS + 150 : 20);
                finger(b, SDL_FINGERUP, 20);
                break;
            case Act::TouchAcrossEscape:
                approach(a, true), finger(a, SDL_FINGERDOWN, 0);
                key(SDL_SCANCODE_ESCAPE, nullptr, KMOD_NONE, 60, 100);
                finger(a, SDL_FINGERUP, 200);
                break;
            case Act::FocusCutTouch:
                approach(a, true), finger(a, SDL_FINGERDOWN, 0);
                focus(false, 100);
                finger(b, SDL_FINGERMOTION, 50);
                finger(b, SDL_FINGERUP, 50);
                focus(true, 100);
                break;
            case Act::ResizeInTouch:
                approach(a, true), finger(a, SDL_FINGERDOWN, 0);
                resize(100);
                finger(a, SDL_FINGERUP, 100);
                break;
            case Act::WheelUp: emit(test_support::wheel_event(1.0f), 0); break;
            case Act::WheelDown: emit(test_support::wheel_event(-1.0f), 0); break;
            case Act::Escape: key(SDL_SCANCODE_ESCAPE, nullptr, KMOD_NONE, 60); break;
            case Act::Enter: key(SDL_SCANCODE_RETURN, nullptr, KMOD_NONE, 60); break;
            case Act::Back: key(SDL_SCANCODE_AC_BACK, nullptr, KMOD_NONE, 60); break;
            case Act::Backspace: key(SDL_SCANCODE_BACKSPACE, nullptr, KMOD_NONE, 60); break;
            case Act::TypeA: key(SDL_SCANCODE_A, "a", KMOD_NONE, 60); break;
            case Act::TypeY: key(SDL_SCANCODE_Y, "y", KMOD_NONE, 60); break;
            case Act::TypeN: key(SDL_SCANCODE_N, "n", KMOD_NONE, 60); break;
            case Act::Paste: key(SDL_SCANCODE_V, nullptr, KMOD_LCTRL, 60); break;
            case Act::TapLeft: key(SDL_SCANCODE_LEFT, nullptr, KMOD_NONE, 60); break;
            case Act::HoldUp: key(SDL_SCANCODE_UP, nullptr, KMOD_NONE, 500); break;
            case Act::RepeatBackspace: repeated(SDL_SCANCODE_BACKSPACE); break;
            case Act::RepeatDown: repeated(SDL_SCANCODE_DOWN); break;
            case Act::FocusCut:
                focus(false, 0);
                focus(true, 100);
                break;
            case Act::Resize: resize(0); break;
            case Act::Pause: t_ += 300; break;
            case Act::Wait: t_ += 1000; break;
            case Act::StallStarts: stalled_ = true; break;
            case Act::StallEnds: stalled_ = false; break;
            case Act::COUNT: break;
        }
    }

    std::vector<HandEvent> events;

private:
    struct Point {
        int x = 0, y = 0;
    };
    // Where a control lies in the window at its size now: an 8-bit one as
    // the 640 × 480 frame is placed there, an overlay widget at its place
    // from the window's centre.
    Point place(const Target& a) const {
        if (a.overlay) return {a.x + (w_ - 640) / 2, a.y + (h_ - 480) / 2};
        const auto p = vale_platform::Placement::compute(640, 480, static_cast<std::uint32_t>(w_),
                                                         static_cast<std::uint32_t>(h_), false);
        const int scale = static_cast<int>(std::max<std::uint32_t>(1, p.dest_width / 640));
        return {p.x + a.x * scale + scale / 2, p.y + a.y * scale + scale / 2};
    }
    Point between(const Target& a, const Target& b, int k) const {
        const Point pa = place(a), pb = place(b);
        return {pa.x + (pb.x - pa.x) * k / 3, pa.y + (pb.y - pa.y) * k / 3};
    }

    void emit(SDL_Event e, std::uint64_t after, bool to_window = false) {
        t_ += after;
        events.push_back({t_, e, std::nullopt, to_window, stalled_});
    }
    void move(Point p, std::uint64_t after) { emit(test_support::motion_event(p.x, p.y), after); }
    void move(const Target& a, std::uint64_t after) { move(place(a), after); }
    void button(Point p, bool down, std::uint64_t after) {
        emit(test_support::button_event(down, SDL_BUTTON_LEFT, false, p.x, p.y), after);
    }
    void button(const Target& a, bool down, std::uint64_t after) { button(place(a), down, after); }
    void click(const Target& a, std::uint64_t after) {
        move(a, after);
        button(a, true, 40);
        button(a, false, 80);
    }
    // As the window system sends a finger: the mouse it makes of it, then the finger.
    void finger(Point p, Uint32 type, std::uint64_t after) {
        emit(test_support::motion_event(p.x, p.y, true), after);
        if (type != SDL_FINGERMOTION)
            emit(test_support::button_event(type == SDL_FINGERDOWN, SDL_BUTTON_LEFT, true, p.x, p.y), 0);
        emit(test_support::finger_event(type, 1, static_cast<float>(p.x), static_cast<float>(p.y), w_, h_), 0);
    }
    void finger(const Target& a, Uint32 type, std::uint64_t after) { finger(place(a), type, after); }
    void tap(const Target& a, std::uint64_t held) {
        finger(a, SDL_FINGERDOWN, 0);
        finger(a, SDL_FINGERUP, held);
    }
    void key(SDL_Scancode code, const char* text, Uint16 mod, std::uint64_t held, std::uint64_t after = 0) {
        emit(test_support::key_event(true, code, mod), after);
        if (text) emit(test_support::text_event(text), 0);
        emit(test_support::key_event(false, code, mod), held);
    }
    // Held 0.7 s: the system repeats the key after half a second, every 50 ms.
    void repeated(SDL_Scancode code) {
        emit(test_support::key_event(true, code), 0);
        for (int k = 0; k < 4; ++k) emit(test_support::key_event(true, code, KMOD_NONE, true), k == 0 ? 500 : 50);
        emit(test_support::key_event(false, code), 50);
    }
    void focus(bool gained, std::uint64_t after) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        emit(e, after, true);
    }
    void resize(std::uint64_t after) {
        size_ = (size_ + 1) % WINDOW_SIZES.size();
        std::tie(w_, h_) = WINDOW_SIZES[size_];
        t_ += after;
        events.push_back({t_, SDL_Event{}, WINDOW_SIZES[size_], false, stalled_});
    }
    // A menu item is chosen from its menu, opened by its title first.
    void approach(const Target& a, bool by_finger) {
        if (!a.title) return;
        const Target title{"", a.title->first, a.title->second, std::nullopt};
        if (by_finger)
            tap(title, 70);
        else
            click(title, 0);
        t_ += 150;
    }

    const std::vector<Target>& all_;
    std::uint64_t t_ = 0;
    bool stalled_ = false;
    std::size_t size_ = 0;
    int w_ = WINDOW_SIZES[0].first, h_ = WINDOW_SIZES[0].second;
};

std::vector<HandEvent> hand_events(const Run& run, Pace pace, const std::vector<Target>& all) {
    // A run that marks no stall is stalled throughout.
    const bool marked =
        std::any_of(run.steps.begin(), run.steps.end(), [](const Step& s) { return s.act == Act::StallStarts; });
    Player player(all, !marked);
    for (const Step& s : run.steps) player.step(s);
    if (pace == Pace::Slowly)
        for (HandEvent& e : player.events) e.stalled = false;
    return std::move(player.events);
}

std::string describe_input(const vale_platform::InputEvent& event) {
    using E = vale_platform::InputEvent;
    std::ostringstream o;
    o << "at " << event.time_ms() - WINDOW_SYSTEM_BASE << ' ';
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, E::PointerMoved>)
                o << "moved to " << v.x << ',' << v.y;
            else if constexpr (std::is_same_v<V, E::PointerButton>)
                o << (v.pressed ? "pressed at " : "released at ") << v.x << ',' << v.y;
            else if constexpr (std::is_same_v<V, E::Touch>)
                o << "finger " << int(v.phase) << " at " << v.x << ',' << v.y;
            else if constexpr (std::is_same_v<V, E::Key>)
                o << "key " << int(v.key.code) << '/' << int(v.key.ch) << (v.pressed ? " down" : " up")
                  << (v.repeat ? " again" : "");
            else if constexpr (std::is_same_v<V, E::Resized>)
                o << "resized to " << v.width << 'x' << v.height;
            else if constexpr (std::is_same_v<V, E::Focus>)
                o << (v.gained ? "focus gained" : "focus lost");
            else if constexpr (std::is_same_v<V, E::Wheel>)
                o << "wheel " << v.dy;
            else
                o << "input " << E::Variant(v).index();
        },
        event.value());
    return o.str();
}

std::uint64_t fnv(const void* data, std::size_t size, std::uint64_t h = 1469598103934665603ull) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Every event SDL queues takes the time the player made the input it belongs
// to, on the window system's clock, as SDL's X11 back end stamps it.
int SDLCALL restamp(void* at, SDL_Event* event) {
    event->common.timestamp = *static_cast<const Uint32*>(at);
    return 1;
}

struct Restamping {
    explicit Restamping(Uint32* at) : at_(at) { SDL_AddEventWatch(restamp, at_); }
    ~Restamping() { SDL_DelEventWatch(restamp, at_); }
    Restamping(const Restamping&) = delete;
    Restamping& operator=(const Restamping&) = delete;
    Uint32* at_;
};

// Where a caption was put up: the screen, the park, and the popup or the
// card tray it belongs to.
struct CaptionOrigin {
    std::string screen;
    const void* park = nullptr;
    std::uint8_t popup = 0;
    bool card = false;
};

// The shell as the loop drives it, watched at every input, step and pass:
// what must hold at any pace is checked there, and what the comparison
// needs of the inputs is recorded.
class Watch final : public vale_platform::App {
public:
    Watch(std::unique_ptr<shell::Shell> sh, Pace pace) : sh_(std::move(sh)), pace_(pace) {}

    shell::Shell& shell() { return *sh_; }
    Outcome out;

    void handle_input(const vale_platform::InputEvent& event, vale_platform::Control& control) override {
        const auto* p = park_of(sh_->screen);
        const std::pair view{p ? p->origin_x : -1, p ? p->origin_y : -1};
        if (TRACING) std::fprintf(stderr, "%s\n", describe_input(event).c_str());
        input_ms_ = event.time_ms();
        const std::optional<std::string> caption_before =
            showing_caption() ? sh_->tooltip.text : std::optional<std::string>{};
        sh_->handle_input(event, control);
        trace("input");
        after(control);
        check_long_press(event, caption_before);
        out.heard.push_back({event.time_ms(), view, map_given()});
    }
    void update(vale_platform::Control& control) override {
        sh_->update(control);
        trace("step");
        after(control);
    }
    void render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) override {
        sh_->render(frame, palette);
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size() const override { return sh_->frame_size(); }
    void overlay_ui(ImGuiContext& ui, vale_platform::Control& control) override {
        input_ms_ = control.overlay_input_ms;
        check_taps();
        widgets_.clear();
        overlay::set_widget_recorder(&widgets_);
        sh_->overlay_ui(ui, control);
        overlay::set_widget_recorder(nullptr);
        check_lit();
        trace("pass");
        after(control);
    }
    // The overlay's widgets as the last pass drew them.
    const std::vector<overlay::WidgetRecord>& widgets() const { return widgets_; }

    MapGiven map_given() {
        MapGiven m;
        if (const auto* p = park_of(sh_->screen)) {
            (void)p;
            const auto& park = sh_->context.simulation.world().park;
            m.money = park.money;
            for (const auto& [id, object] : park.objects())
                m.objects.push_back({id, object.object_type, object.tile.x, object.tile.y});
        }
        m.files = files();
        return m;
    }

private:
    // What the player sees of the game, where it changed since the last
    // input, step or pass.
    void trace(const char* where) {
        if (!TRACING) return;
        std::ostringstream o;
        o << screen_name(sh_->screen);
        if (const auto* p = park_of(sh_->screen)) {
            o << " popup " << int(p->popup) << " tool " << int(p->tool) << (p->menu_bar.open ? " menu" : "")
              << (p->touch_menu_open ? " touch-menu" : "") << (p->file_dialog ? " dialog" : "")
              << (p->file_picker ? " picker" : "") << (p->about ? " about" : "");
            if (p->message_box) o << " message \"" << p->message_box->text << '"';
        }
        if (sh_->context.settings_open) o << " settings";
        if (sh_->tooltip.text && !sh_->tooltip.dismissed) o << " caption \"" << *sh_->tooltip.text << '"';
        if (o.str() == traced_) return;
        traced_ = o.str();
        const std::uint64_t at = input_ms_ >= WINDOW_SYSTEM_BASE ? input_ms_ - WINDOW_SYSTEM_BASE : 0;
        std::fprintf(stderr, "  after %s at %llu: %s\n", where, static_cast<unsigned long long>(at), traced_.c_str());
    }

    // The save folder's files; a park's with a hash of its bytes, read again
    // only once it was written.
    std::vector<std::pair<std::string, std::uint64_t>> files() {
        std::vector<std::pair<std::string, std::uint64_t>> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(rig().saves(), ec)) {
            const std::string name = entry.path().filename().string();
            // A picture shows the park as the clock has moved it: only its name counts.
            std::uint64_t hash = 0;
            if (entry.path().extension() == ".vpk") {
                const auto key = std::pair{entry.last_write_time(ec).time_since_epoch().count(),
                                           static_cast<std::int64_t>(entry.file_size(ec))};
                auto& known = hashes_[name];
                if (known.first != key) {
                    const auto bytes = vale_base::fs::read_file(entry.path());
                    known = {key, bytes ? fnv(bytes->data(), bytes->size()) : 0};
                }
                hash = known.second;
            }
            out.emplace_back(name, hash);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void broken(std::string what) {
        if (std::find(out.broken.begin(), out.broken.end(), what) == out.broken.end())
            out.broken.push_back(std::move(what));
    }

    void after(vale_platform::Control& control) {
        hold_still(*sh_);
        if (control.minimize && !minimising_) ++out.minimise_requests;
        minimising_ = control.minimize;
        out.fullscreen = control.fullscreen;
        out.fit = control.fit;
        check_caption();
        check_question();
    }

    CaptionOrigin origin_now() {
        CaptionOrigin o{std::string(screen_name(sh_->screen)), park_of(sh_->screen), 0, false};
        if (const auto* p = park_of(sh_->screen)) o.popup = static_cast<std::uint8_t>(p->popup);
        return o;
    }

    // A caption shown belongs to the screen, and the popup or the card tray,
    // it was put up for: it goes when they close.
    void check_caption() {
        const auto& tip = sh_->tooltip;
        if (!tip.text || tip.dismissed) {
            caption_.reset();
            return;
        }
        if (!caption_ || caption_->first != *tip.text) {
            CaptionOrigin o = origin_now();
            o.card = o.popup == 0 && card_caption();
            caption_ = std::pair{*tip.text, o};
            if (out.captions.empty() || out.captions.back() != *tip.text) out.captions.push_back(*tip.text);
            return;
        }
        const CaptionOrigin& was = caption_->second;
        const CaptionOrigin now = origin_now();
        const auto* p = park_of(sh_->screen);
        const bool holds = was.screen == now.screen && was.park == now.park &&
                           (was.popup == 0 || was.popup == now.popup) && (!was.card || (p && p->tray));
        if (!holds) {
            broken("the caption \"" + caption_->first + "\" put up on the " + was.screen +
                   (was.popup ? " over its popup " + std::to_string(was.popup) : std::string()) +
                   (was.card ? " over its card tray" : "") + " still shows on the " + now.screen +
                   (now.popup ? " over its popup " + std::to_string(now.popup) : std::string()));
        }
    }

    // A question guarding the files, the park or the game is open.
    bool asking() const {
        const auto picker_asks = [](const std::optional<overlay::FilePicker>& f) {
            return f && (f->pending_delete || f->pending_overwrite);
        };
        if (const auto* p = park_of(sh_->screen))
            return (p->message_box && p->message_box->kind != ui8::MessageBoxKind::Ok) ||
                   (p->file_dialog && p->file_dialog->overwrite) || picker_asks(p->file_picker);
        if (const auto* menu = std::get_if<screens::MainMenu>(&sh_->screen))
            return (menu->file_dialog && menu->file_dialog->overwrite) || picker_asks(menu->file_picker);
        return false;
    }
    // What such a question guards: the files, the park in play, the game.
    std::uint64_t stake() {
        std::ostringstream s;
        s << screen_name(sh_->screen) << ' ' << static_cast<const void*>(park_of(sh_->screen)) << ' '
          << sh_->context.quit;
        for (const auto& [name, hash] : files()) s << ' ' << name << ' ' << hash;
        const std::string text = s.str();
        return fnv(text.data(), text.size());
    }

    // Nothing is saved over, deleted or given up by an answer made within
    // the guard time after the question opened, by the times the player
    // made the inputs.
    void check_question() {
        const std::uint64_t now = input_ms_;
        const bool open = asking();
        if (asked_) {
            if (stake() != asked_->stake) {
                if (now - asked_->at < ui8::QUESTION_GUARD_MS)
                    broken("a question was answered " + std::to_string(now - asked_->at) +
                           " ms after it opened, and its answer saved over, deleted or gave up");
                asked_.reset();
            } else if (!open && !asked_->closed_at) {
                asked_->closed_at = now;
            } else if (asked_->closed_at && (open || now != *asked_->closed_at)) {
                // Its answer acted or did not before the next input.
                asked_.reset();
            }
        }
        if (!asked_ && open) asked_ = Asked{now, stake(), std::nullopt};
    }

    // In touch mode only a tap can be the first tap of a double tap.
    void check_taps() {
        if (!sh_->context.touch) return;
        const ImGuiIO& io = ImGui::GetIO();
        if (io.MouseClickedCount[0] >= 2 && last_press_dragged_)
            broken("a touch that dragged counted as the first tap of a double tap");
        if (io.MouseReleased[0]) last_press_dragged_ = io.MouseDragMaxDistanceSqr[0] >= DRAGGED_SQUARED;
    }

    bool showing_caption() const { return sh_->tooltip.text && !sh_->tooltip.dismissed; }
    // The park numbers the tray's cards' captions from 1000.
    bool card_caption() const { return sh_->tooltip_id >= 1000; }

    // A finger lifted before the long-press time, by the times the player
    // touched and lifted, puts up no caption at its lift (but a card's). Slowly, the steps
    // see a finger held still: one held past the long-press time shows its
    // caption while it is down, not only once it is lifted.
    void check_long_press(const vale_platform::InputEvent& event, const std::optional<std::string>& caption_before) {
        const auto* touch = event.get<vale_platform::InputEvent::Touch>();
        if (!touch) return;
        if (touch->phase == vale_platform::TouchPhase::Started) touched_at_ = event.time_ms();
        if (touch->phase != vale_platform::TouchPhase::Ended || !touched_at_) return;
        const std::uint64_t held = event.time_ms() - *touched_at_;
        touched_at_.reset();
        // A tap that picks a card of the tray puts its caption up at once.
        if (held < shell::LONG_PRESS_MS && showing_caption() && sh_->tooltip.text != caption_before && !card_caption())
            broken("a finger lifted " + std::to_string(held) + " ms after it touched put up the caption \"" +
                   *sh_->tooltip.text + '"');
        if (pace_ == Pace::Slowly && held >= shell::LONG_PRESS_MS + SLOW_REDRAW_MS && !caption_before &&
            showing_caption())
            broken("a finger held still " + std::to_string(held) + " ms showed its caption only once lifted");
    }

    // In touch mode nothing lights by hover: a control lights only while it
    // is pressed, never where the pointer was left resting.
    void check_lit() {
        if (!sh_->context.touch) return;
        for (const auto& w : widgets_)
            if (w.lit) broken("the overlay's \"" + w.label + "\" lit in touch mode with no press on it");
    }

    std::unique_ptr<shell::Shell> sh_;
    Pace pace_;
    // When the player made the input the game acts on now: the one it
    // hears, or the one the overlay's pass acts on.
    std::uint64_t input_ms_ = 0;
    std::optional<std::uint64_t> touched_at_;
    std::vector<overlay::WidgetRecord> widgets_;
    std::map<std::string, std::pair<std::pair<std::int64_t, std::int64_t>, std::uint64_t>> hashes_;
    bool minimising_ = false;
    std::optional<std::pair<std::string, CaptionOrigin>> caption_;
    struct Asked {
        std::uint64_t at = 0;
        std::uint64_t stake = 0;
        std::optional<std::uint64_t> closed_at;
    };
    std::optional<Asked> asked_;
    bool last_press_dragged_ = false;
    std::string traced_;
};

Outcome outcome_of(Watch& w) {
    shell::Shell& sh = w.shell();
    auto& ctx = sh.context;
    Outcome o = std::move(w.out);
    o.screen = std::string(screen_name(sh.screen));
    o.quit = ctx.quit;
    o.ranger_name = ctx.ranger_name;
    o.difficulty = ctx.difficulty;
    o.climate = ctx.climate;
    o.touch = ctx.touch;
    o.settings_open = ctx.settings_open;
    // A caption that goes by the clock goes by game time, which a stall
    // holds back: only one that stays while the pointer rests is compared.
    if (sh.tooltip.text && !sh.tooltip.dismissed && !sh.tooltip_expiry) o.caption = *sh.tooltip.text;
    const auto take_dialog = [&](const std::optional<ui::FileDialog>& d) {
        if (!d) return;
        o.dialog_open = true;
        o.dialog_saves = d->save_mode;
        o.dialog_row = d->selected;
        o.dialog_scroll = d->scroll;
        o.dialog_name = d->typed_name;
        o.overwrite_asked = d->overwrite.has_value();
    };
    const auto take_picker = [&](const std::optional<overlay::FilePicker>& f) {
        if (!f) return;
        std::ostringstream s;
        s << (f->save_mode ? "saves" : "opens") << " row " << (f->selected ? std::to_string(*f->selected) : "none")
          << " name \"" << f->name << "\" of " << f->entries.size()
          << (f->pending_delete ? " asks to delete " + std::to_string(*f->pending_delete) : "")
          << (f->pending_overwrite ? " asks to overwrite" : "") << (f->error ? " error " + *f->error : "");
        o.picker = s.str();
    };
    if (const auto* menu = std::get_if<screens::MainMenu>(&sh.screen)) {
        if (menu->message) o.message = menu->message->text;
        take_dialog(menu->file_dialog);
        take_picker(menu->file_picker);
    }
    if (const auto* name = std::get_if<screens::NameScreen>(&sh.screen)) o.name_editor_open = name->editor_open;
    if (auto* p = park_of(sh.screen)) {
        take_dialog(p->file_dialog);
        take_picker(p->file_picker);
        if (p->message_box) o.message = p->message_box->text;
        o.tool = p->tool;
        o.popup = static_cast<std::uint8_t>(p->popup);
        if (p->pda) {
            o.pda_page = ctx.pda_page;
            vale_render::FrameBuffer page(640, 480);
            p->pda->draw_page(page, ctx);
            o.pda_picture = fnv(page.pixels.data(), page.pixels.size());
        }
        o.about_open = p->about.has_value();
        o.menu_open = p->menu_bar.open;
        o.open_menu = p->menu_bar.open ? p->menu_bar.open_menu : 0;
        o.touch_menu_open = p->touch_menu_open;
        if (p->tray) o.tray = std::pair{p->tray->category, p->tray->selected};
        o.panels_hidden = p->panels_hidden;
        const auto& park = ctx.simulation.world().park;
        o.map_categories = park.map_categories;
        o.park_ranger = park.ranger_name;
        std::ostringstream mail;
        for (const auto& m : ctx.simulation.world().messages)
            mail << " #" << m.id << (m.read ? " read" : "") << (m.answered ? " answered" : "");
        o.mail = mail.str();
        const auto menu = p->menu_state(ctx);
        o.switches = std::string(menu.sound_off ? "sound off" : "sound on") +
                     (menu.background_sounds_off ? ", background off" : ", background on") +
                     (menu.advisor_off ? ", advisor off" : ", advisor on") +
                     (menu.disasters_off ? ", disasters off" : ", disasters on");
    }
    o.map = w.map_given();
    return o;
}

// Plays the run in a window loop of its own, resolving its controls in
// `all`; `before_end`, when given, sees the overlay's widgets once the run
// is played.
Outcome play_in_loop(const Run& run, Pace pace, const std::vector<Target>& all,
                     const std::function<void(const std::vector<overlay::WidgetRecord>&)>& before_end = {}) {
    auto sh = rig().start(run.start);
    if (TRACING) std::fprintf(stderr, "%s:\n", pace == Pace::Slowly ? "slowly" : "after a stall");
    const bool touch = sh->context.touch;
    const std::vector<HandEvent> events = hand_events(run, pace, all);
    // Mesa's software renderer draws on the caller's thread: its own threads
    // only cost a play, whose window is small, a quarter of its time.
    setenv("LP_NUM_THREADS", "0", 0);
    const test_support::Video video;
    if (!video.ok()) {
        std::fprintf(stderr, "no video: %s\n", video.error().c_str());
        std::abort();
    }
    auto watched = std::make_unique<Watch>(std::move(sh), pace);
    Watch& w = *watched;
    config::MergedConfig merged;
    merged.scale = 1;
    Outcome o;
    {
        test_support::WindowLoop loop(game_window_config(merged, touch), std::move(watched));
        const auto base = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        std::uint64_t now = 0;
        loop.set_clock([&] { return base + std::chrono::milliseconds(now); });
        Uint32 stamp = WINDOW_SYSTEM_BASE;
        const Restamping restamping(&stamp);
        loop.resume();
        if (loop.first_error()) {
            std::fprintf(stderr, "no window: %s\n", loop.first_error()->message().c_str());
            std::abort();
        }
        const auto redraw = [&] {
            loop.pin_overlay_clock(static_cast<double>(now) / 1000.0);
            loop.redraw();
        };
        // Keeping up: the loop redraws up to the time, its steps between.
        const auto run_to = [&](std::uint64_t t) {
            while (now < t && !loop.ended()) {
                now = std::min(t, now + SLOW_REDRAW_MS);
                redraw();
            }
        };
        // The queued input handed over as the loop's step does: a step's
        // worth of passes, and while input still waits, a redraw at once and
        // the next step's.
        const auto take_input = [&] {
            loop.pin_overlay_clock(static_cast<double>(now) / 1000.0);
            loop.pump();
            while (loop.input_waiting() && !loop.ended()) {
                redraw();
                loop.pump();
            }
        };
        // After a stall: the whole burst at once, then one redraw, which runs
        // at most the loop's cap of steps for the time that passed.
        const auto take_burst = [&] {
            take_input();
            if (!loop.ended()) redraw();
        };
        redraw();
        bool in_stall = false;
        for (const HandEvent& e : events) {
            if (loop.ended()) break;
            if (in_stall && !e.stalled) take_burst();
            in_stall = e.stalled;
            if (!e.stalled) run_to(e.at);
            now = std::max(now, e.at);
            stamp = WINDOW_SYSTEM_BASE + static_cast<Uint32>(e.at);
            if (e.size) {
                SDL_SetWindowSize(SDL_GetWindowFromID(loop.window_id()), e.size->first, e.size->second);
            } else {
                SDL_Event event = e.event;
                if (e.to_window) event.window.windowID = loop.window_id();
                SDL_PushEvent(&event);
            }
            if (!e.stalled) take_input();
        }
        if (in_stall && !loop.ended()) take_burst();
        // Half a second after the last input, for what its steps still settle.
        run_to(now + 500);
        if (before_end) before_end(w.widgets());
        o = outcome_of(w);
    }
    return o;
}

std::uint8_t index_in(const std::vector<Target>& all, std::string_view name) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name == name) return static_cast<std::uint8_t>(i);
    }
    std::fprintf(stderr, "no target named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

// The overlay's widgets as the loop lays them out once the taps, on the
// controls named, reached them from the start.
void add_overlay_widgets(std::vector<Target>& all, std::string_view prefix, Start start,
                         const std::vector<std::string_view>& taps) {
    Run run{start, {}};
    for (const std::string_view name : taps) run.steps.push_back({Act::Tap, index_in(all, name), 0});
    std::vector<overlay::WidgetRecord> widgets;
    (void)play_in_loop(run, Pace::Slowly, all,
                       [&](const std::vector<overlay::WidgetRecord>& drawn) { widgets = drawn; });
    std::vector<Target> found;
    for (const auto& w : widgets) {
        // Unlabelled, or scrolled out of the window.
        if (w.label.find_first_not_of(' ') == std::string::npos || w.max_y > 480 || w.min_y < 0) continue;
        Target t{std::string(prefix) + ":" + w.label, static_cast<std::int32_t>((w.min_x + w.max_x) / 2),
                 static_cast<std::int32_t>((w.min_y + w.max_y) / 2), std::nullopt, true};
        // A widget drawn again in a later pass, or under another face of its label.
        const auto same = std::find_if(found.begin(), found.end(),
                                       [&](const Target& f) { return f.name == t.name || (f.x == t.x && f.y == t.y); });
        if (same == found.end())
            found.push_back(std::move(t));
        else
            *same = std::move(t);
    }
    all.insert(all.end(), found.begin(), found.end());
}

std::vector<Target> make_targets() {
    std::vector<Target> all = screen_targets();
    add_overlay_widgets(all, "bar", Start::TouchPark, {});
    add_overlay_widgets(all, "game-menu", Start::TouchPark, {"bar:☰ Menu"});
    add_overlay_widgets(all, "settings", Start::TouchPark, {"bar:☰ Menu", "game-menu:Settings..."});
    add_overlay_widgets(all, "confirm", Start::TouchPark, {"bar:☰ Menu", "game-menu:New Park"});
    add_overlay_widgets(all, "save-picker", Start::TouchPark, {"bar:☰ Menu", "game-menu:Save Park..."});
    add_overlay_widgets(all, "picker", Start::TouchTitleMenu, {"title:1"});
    add_overlay_widgets(all, "delete", Start::TouchTitleMenu, {"title:1", "picker:Delete"});
    add_overlay_widgets(all, "editor", Start::TouchTitleMenu, {"title:0", "name:field"});
    // Each control with the byte that names it, to write a run by hand.
    if (std::getenv("VALE_PACES_LIST_TARGETS"))
        for (std::size_t i = 0; i < all.size(); ++i)
            std::fprintf(stderr, "%02zx %s at %d,%d\n", i, all[i].name.c_str(), all[i].x, all[i].y);
    if (all.size() > 256) {
        std::fprintf(stderr, "%zu targets: a byte names at most 256\n", all.size());
        std::abort();
    }
    return all;
}

template <class T>
std::string text_of(const T& v) {
    std::ostringstream out;
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        out << (v ? "\"" + *v + "\"" : std::string("none"));
    } else if constexpr (std::is_same_v<T, std::optional<std::size_t>>) {
        if (v)
            out << *v;
        else
            out << "none";
    } else if constexpr (std::is_same_v<T, std::optional<std::pair<std::uint8_t, std::uint64_t>>>) {
        if (v)
            out << "category " << int(v->first) << " card " << v->second;
        else
            out << "none";
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        for (const auto& s : v) out << " \"" << s << "\"";
    } else if constexpr (std::is_same_v<T, MapGiven>) {
        out << "money " << v.money << ", " << v.objects.size() << " objects:";
        for (const auto& p : v.objects) out << " #" << p.id << " type " << p.type << " at " << p.x << "," << p.y;
        out << ", files:";
        for (const auto& [name, hash] : v.files) out << " " << name << " (" << std::hex << hash << std::dec << ")";
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        out << int(v);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        out << std::hex << v << std::dec;
    } else {
        out << v;
    }
    return out.str();
}

// Each compared field with its name, for both the differences and the report.
template <class Visit>
void visit_fields(const Outcome& o, Visit&& visit) {
    visit("screen", o.screen);
    visit("quit", o.quit);
    visit("new game's ranger name", o.ranger_name);
    visit("difficulty", o.difficulty);
    visit("climate", o.climate);
    visit("touch mode", o.touch);
    visit("settings window open", o.settings_open);
    visit("name editor open", o.name_editor_open);
    visit("message", o.message);
    visit("file dialog open", o.dialog_open);
    visit("file dialog saves", o.dialog_saves);
    visit("file dialog's row", o.dialog_row);
    visit("file dialog's scroll", o.dialog_scroll);
    visit("file dialog's name", o.dialog_name);
    visit("overwrite asked", o.overwrite_asked);
    visit("file picker", o.picker);
    visit("tool", o.tool);
    visit("popup", o.popup);
    visit("computer's page", o.pda_page);
    visit("computer's picture", o.pda_picture);
    visit("mail", o.mail);
    visit("about box open", o.about_open);
    visit("menu open", o.menu_open);
    visit("open menu", o.open_menu);
    visit("touch game menu open", o.touch_menu_open);
    visit("card tray", o.tray);
    visit("panels hidden", o.panels_hidden);
    visit("park map categories", o.map_categories);
    visit("park's ranger", o.park_ranger);
    visit("switches", o.switches);
    visit("full screen", o.fullscreen);
    visit("fit", o.fit);
    visit("minimise requests", o.minimise_requests);
    visit("caption", o.caption);
    visit("captions shown", o.captions);
}

}  // namespace

const std::vector<Target>& targets() {
    static const std::vector<Target> all = make_targets();
    return all;
}

std::uint8_t target_named(std::string_view name) { return index_in(targets(), name); }

Run run_of(const std::uint8_t* data, std::size_t size) {
    Run run;
    if (size == 0) return run;
    run.start = static_cast<Start>(data[0] % START_COUNT);
    const std::size_t count = targets().size();
    for (std::size_t i = 1; i < size && run.steps.size() < MAX_STEPS;) {
        Step s;
        s.act = static_cast<Act>(data[i++] % static_cast<std::uint8_t>(Act::COUNT));
        const std::size_t taken = targets_taken(s.act);
        if (i + taken > size) break;
        if (taken >= 1) s.target = static_cast<std::uint8_t>(data[i++] % count);
        if (taken >= 2) s.to = static_cast<std::uint8_t>(data[i++] % count);
        run.steps.push_back(s);
    }
    return run;
}

std::vector<std::uint8_t> bytes_of(const Run& run) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(run.start)};
    for (const Step& s : run.steps) {
        out.push_back(static_cast<std::uint8_t>(s.act));
        const std::size_t taken = targets_taken(s.act);
        if (taken >= 1) out.push_back(s.target);
        if (taken >= 2) out.push_back(s.to);
    }
    return out;
}

std::string describe(const Run& run) {
    constexpr std::array<std::string_view, START_COUNT> STARTS{
        "from the title menu:", "from a park:", "from the touch title menu:", "from a touch park:"};
    std::ostringstream out;
    out << STARTS[static_cast<std::size_t>(run.start) % START_COUNT];
    const auto& all = targets();
    for (const Step& s : run.steps) {
        out << ' ' << ACT_NAMES[static_cast<std::size_t>(s.act)];
        const std::size_t taken = targets_taken(s.act);
        if (taken >= 1) out << '(' << all[s.target % all.size()].name;
        if (taken >= 2) out << " to " << all[s.to % all.size()].name;
        if (taken >= 1) out << ')';
    }
    return out.str();
}
std::vector<std::pair<std::string, Run>> hand_written_runs() {
    const auto on = [](Act act, std::string_view target, std::string_view to = {}) {
        return Step{act, target_named(target), to.empty() ? std::uint8_t{0} : target_named(to)};
    };
    const auto bare = [](Act act) { return Step{act, 0, 0}; };
    using A = Act;
    const Start T = Start::TitleMenu, P = Start::Park, TT = Start::TouchTitleMenu, TP = Start::TouchPark;
    return {
        {"a saved park chosen on the title menu",
         {T, {on(A::Click, "title:1"), on(A::Click, "open:row1"), on(A::Click, "open:accept")}}},
        {"a saved park opened by a double click on the title menu",
         {T, {on(A::Click, "title:1"), on(A::DoubleClick, "open:row2")}}},
        {"the title menu's dialog scrolled and cancelled",
         {T,
          {on(A::Click, "title:1"), bare(A::WheelDown), on(A::Click, "open:down"), on(A::Click, "open:row0"),
           bare(A::Wait), on(A::Click, "open:cancel")}}},
        {"a new park named and started",
         {T,
          {on(A::Click, "title:0"), bare(A::TypeA), on(A::Click, "name:difficulty2"), on(A::Click, "next"),
           on(A::Click, "world-map:300"), on(A::Click, "next"), on(A::Click, "map-choice:new-map"),
           on(A::Click, "next"), on(A::Click, "park:Trees"), on(A::Click, "park:map320,240")}}},
        {"back from the map choice to the title menu",
         {T,
          {on(A::Click, "title:0"), on(A::Click, "next"), on(A::Click, "next"), on(A::Click, "map-choice:back"),
           on(A::Click, "back"), bare(A::Back), on(A::Click, "back")}}},
        {"the tutorial's message and the exit",
         {T, {on(A::Click, "title:2"), bare(A::Enter), on(A::Click, "title:3")}}},
        {"a row chosen in the park's Open dialog, then cancelled",
         {P, {on(A::Click, "menu:Open..."), on(A::Click, "open:row1"), bare(A::Wait), on(A::Click, "open:cancel")}}},
        {"rows of the park's Open dialog clicked a second apart, each another",
         {P,
          {on(A::Click, "menu:Open..."), on(A::Click, "open:row0"), bare(A::Wait), on(A::Click, "open:row1"),
           bare(A::Wait), on(A::Click, "open:row2"), bare(A::Pause), on(A::Click, "open:row0"), bare(A::Wait),
           on(A::Click, "open:cancel")}}},
        {"rows of the title menu's dialog clicked a moment apart, each another",
         {T,
          {on(A::Click, "title:1"), on(A::Click, "open:row2"), bare(A::Pause), on(A::Click, "open:row1"), bare(A::Wait),
           on(A::Click, "open:row0"), bare(A::Pause), on(A::Click, "open:cancel")}}},
        {"a park opened by a double click in the park's Open dialog",
         {P, {on(A::Click, "menu:Open..."), on(A::DoubleClick, "open:row2")}}},
        {"a park opened with the Open button",
         {P, {on(A::Click, "menu:Open..."), on(A::Click, "open:row0"), bare(A::Pause), on(A::Click, "open:accept")}}},
        {"the park saved under a typed name, and again over it",
         {P,
          {on(A::Click, "menu:Save..."), bare(A::Backspace), bare(A::TypeA), bare(A::Enter), bare(A::Enter),
           on(A::Click, "menu:Save..."), on(A::Click, "save:row0"), on(A::Click, "save:accept"), bare(A::Wait),
           bare(A::TypeY)}}},
        {"a new park asked for and refused",
         {P, {on(A::Click, "menu:New"), bare(A::TypeN), on(A::Click, "menu:Exit"), bare(A::Escape)}}},
        {"tools on the map",
         {P,
          {on(A::Click, "park:Net"), on(A::Click, "park:map320,240"), on(A::Click, "park:Bulldozer"),
           on(A::Drag, "park:map250,200", "park:map400,300"), on(A::Click, "park:Microphone"),
           on(A::Click, "park:map330,330")}}},
        {"cards of a category placed",
         {P,
          {on(A::Click, "park:Shrubs"), on(A::Click, "park:card1"), on(A::Click, "park:map250,200"),
           on(A::Click, "park:tray-right"), on(A::Click, "park:card0"), on(A::HeldClick, "park:map400,300")}}},
        {"the computer's pages",
         {P,
          {on(A::Click, "park:Computer"), on(A::Click, "pda:tab1"), on(A::Click, "pda:tab3"), bare(A::WheelDown),
           on(A::DoubleClick, "at:360,240"), on(A::Click, "pda:tab5"), bare(A::Escape)}}},
        {"the park map, the about box and the compass",
         {P,
          {on(A::Click, "park:Park Map"), on(A::Click, "at:280,240"), bare(A::Escape),
           on(A::Click, "menu:About Verdale..."), on(A::Click, "at:200,380"), on(A::Click, "park:compass-centre"),
           on(A::Click, "park:compass-centre"), on(A::Click, "park:strip4")}}},
        {"a finger's taps, long presses and drags in the park",
         {P,
          {on(A::Tap, "park:Mammals"), on(A::LongPress, "park:Birds"), on(A::Tap, "park:Trees"),
           on(A::Tap, "park:card0"), on(A::Tap, "park:map320,240"),
           on(A::FingerDrag, "park:map250,200", "park:map400,300"), on(A::LongPress, "park:map330,330")}}},
        {"keys in the park",
         {P,
          {bare(A::TapLeft), bare(A::HoldUp), bare(A::Paste), bare(A::Enter), bare(A::FocusCut), bare(A::TypeA),
           bare(A::Escape)}}},
        {"a double click split over two rows of the Open dialog, then Escape",
         {P, {on(A::Click, "menu:Open..."), on(A::SplitDoubleClick, "open:row0", "open:row1")}}},
        {"a triple click on a saved park in the title menu's dialog",
         {T, {on(A::Click, "title:1"), on(A::TripleClick, "open:row1")}}},
        {"taps and holds either side of the long-press time",
         {TP,
          {on(A::ShortHold, "park:Birds"), on(A::LongHold, "park:Mammals"), on(A::ShortHold, "park:strip0"),
           on(A::LongHold, "park:Trees"), on(A::LongHold, "park:card1")}}},
        {"presses held across a change of screen",
         {T,
          {on(A::Click, "title:0"), on(A::PressAcrossEnter, "name:difficulty1"), on(A::TouchAcrossEscape, "next"),
           on(A::PressAcrossEnter, "back")}}},
        {"presses cut by the focus",
         {TP,
          {on(A::Tap, "park:Trees"), on(A::FocusCutTouch, "park:map250,200", "park:map400,300"),
           on(A::FocusCutPress, "park:map330,330", "park:map320,240"), on(A::Tap, "park:map320,240")}}},
        {"resizes alone and inside a press and a touch",
         {TP,
          {on(A::Tap, "park:Trees"), bare(A::Resize), on(A::ResizeInTouch, "park:map320,240"),
           on(A::ResizeInPress, "park:map250,200"), bare(A::Resize), on(A::Tap, "park:map400,300")}}},
        {"a stall from the middle of the run to before its end",
         {P,
          {on(A::Click, "park:Trees"), on(A::Click, "park:map320,240"), bare(A::StallStarts),
           on(A::Click, "park:map250,200"), bare(A::Wait), on(A::DoubleClick, "park:map400,300"), bare(A::StallEnds),
           on(A::Click, "park:Bulldozer"), on(A::Click, "park:map320,240")}}},
        {"keys repeated in the name field",
         {T,
          {on(A::Click, "title:0"), on(A::Click, "name:field"), bare(A::RepeatBackspace), bare(A::TypeA),
           bare(A::RepeatDown), bare(A::Enter)}}},
        {"the touch game menu, the settings and the picker",
         {TP,
          {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Sound Effects"), on(A::Tap, "game-menu:Settings..."),
           on(A::Tap, "settings:Fit Screen"), on(A::Tap, "settings:Done"), on(A::Tap, "bar:☰ Menu"),
           on(A::Tap, "game-menu:Music"), on(A::Tap, "game-menu:Resume")}}},
        {"the touch picker's delete asked and refused",
         {TT,
          {on(A::Tap, "title:1"), on(A::Tap, "picker:cy.vpk"), on(A::Tap, "picker:Delete"), bare(A::Wait),
           on(A::Tap, "delete:Cancel"), on(A::Tap, "picker:Cancel")}}},
        {"the touch name editor typed in and closed",
         {TT,
          {on(A::Tap, "title:0"), on(A::Tap, "name:field"), on(A::Tap, "editor:Clear"), bare(A::TypeA),
           bare(A::Backspace), bare(A::TypeY), on(A::Tap, "editor:Done")}}},
        {"a saved park clicked twice just past the double-click time in the park's Open dialog, then cancelled",
         {P, {on(A::Click, "menu:Open..."), on(A::SlowDoubleClick, "open:row1"), on(A::Click, "open:cancel")}}},
        {"a finger held past the long-press time, then swiped onto another control",
         {TP, {on(A::HoldThenSwipe, "park:Birds", "park:Trees"), on(A::Tap, "park:Mammals")}}},
        {"the touch name editor's name swiped across, typed in and closed",
         {TT,
          {on(A::Tap, "title:0"), on(A::Tap, "name:field"), on(A::FingerDrag, "editor:ranger_name", "at:360,100"),
           bare(A::TypeY), on(A::Tap, "editor:Done")}}},
        {"the computer's letters",
         {P,
          {on(A::Click, "park:Computer"), on(A::Click, "pda:tab3"), on(A::Click, "at:280,170"), bare(A::Wait),
           on(A::Click, "at:280,310"), bare(A::WheelDown), on(A::DoubleClick, "at:360,240")}}},
    };
}

Run random_run(std::uint32_t seed, std::size_t steps) {
    std::uint32_t s = seed * 2654435761u + 1;
    const auto next = [&] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    Run run;
    run.start = static_cast<Start>(next() % START_COUNT);
    const auto count = static_cast<std::uint32_t>(targets().size());
    for (std::size_t i = 0; i < steps; ++i) {
        Step step;
        step.act = static_cast<Act>(next() % static_cast<std::uint32_t>(Act::COUNT));
        step.target = static_cast<std::uint8_t>(next() % count);
        step.to = static_cast<std::uint8_t>(next() % count);
        if (targets_taken(step.act) < 2) step.to = 0;
        if (targets_taken(step.act) < 1) step.target = 0;
        run.steps.push_back(step);
    }
    return run;
}

std::vector<std::string> differences(const Outcome& slow, const Outcome& after_stall) {
    std::vector<std::string> out;
    for (const auto& b : slow.broken) out.push_back("slowly, " + b);
    for (const auto& b : after_stall.broken) out.push_back("after a stall, " + b);
    std::vector<std::pair<std::string_view, std::string>> a, b;
    visit_fields(slow, [&](std::string_view name, const auto& v) { a.emplace_back(name, text_of(v)); });
    visit_fields(after_stall, [&](std::string_view name, const auto& v) { b.emplace_back(name, text_of(v)); });
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].second != b[i].second)
            out.push_back(std::string(a[i].first) + ": slowly " + a[i].second + ", after a stall " + b[i].second);
    }
    // What the map gave, at each input of the player's that both heard up
    // to the first where the view stood elsewhere, and at the end where it
    // never did; from there on, only the files' names.
    const auto& a_heard = slow.heard;
    const auto& b_heard = after_stall.heard;
    std::size_t i = 0;
    for (; i < a_heard.size() && i < b_heard.size(); ++i) {
        const auto &a_in = a_heard[i], &b_in = b_heard[i];
        if (a_in.at != b_in.at || a_in.view != b_in.view) break;
        if (a_in.map != b_in.map) {
            out.push_back("what the map gave by the input at " + std::to_string(a_in.at - WINDOW_SYSTEM_BASE) +
                          " ms: slowly " + text_of(a_in.map) + ", after a stall " + text_of(b_in.map));
            return out;
        }
    }
    if (i == a_heard.size() && i == b_heard.size()) {
        if (slow.map != after_stall.map)
            out.push_back("what the map gave: slowly " + text_of(slow.map) + ", after a stall " +
                          text_of(after_stall.map));
        return out;
    }
    const auto names = [](const MapGiven& m) {
        std::vector<std::string> n;
        for (const auto& [name, hash] : m.files) n.push_back(name);
        return n;
    };
    if (names(slow.map) != names(after_stall.map))
        out.push_back("files: slowly" + text_of(names(slow.map)) + ", after a stall" + text_of(names(after_stall.map)));
    return out;
}

std::string describe(const Outcome& o) {
    std::ostringstream out;
    visit_fields(o, [&](std::string_view name, const auto& v) { out << "  " << name << ": " << text_of(v) << "\n"; });
    out << "  what the map gave: " << text_of(o.map) << "\n  inputs heard: " << o.heard.size() << "\n";
    for (const auto& b : o.broken) out << "  broken: " << b << "\n";
    return out.str();
}

Outcome play(const Run& run, Pace pace) { return play_in_loop(run, pace, targets()); }

Verdict play_both(const Run& run) {
    const Outcome slow = play(run, Pace::Slowly);
    const Outcome burst = play(run, Pace::AfterStall);
    Verdict v;
    v.differences = differences(slow, burst);
    if (v.differences.empty()) return v;
    std::ostringstream out;
    out << "a run decided otherwise after a stall than slowly, or broke what must hold\n" << describe(run) << "\n";
    for (const auto& d : v.differences) out << "- " << d << "\n";
    out << "to keep: printf '";
    for (const std::uint8_t b : bytes_of(run)) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", b);
        out << hex;
    }
    out << "' >RUN\nslowly:\n" << describe(slow) << "after a stall:\n" << describe(burst);
    v.report = out.str();
    return v;
}

}  // namespace vale_test_paces
