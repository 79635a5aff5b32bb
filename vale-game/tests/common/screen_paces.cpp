#include "common/screen_paces.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "vale_base/fs.hpp"
#include "vale_game/config.hpp"
#include "vale_game/overlay/style.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/park/layout.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/park/ports.hpp"
#include "vale_game/pda/common.hpp"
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
#include "vale_test/sample_game.hpp"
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
// A target's place at each size, on the desktop and on a touch screen.
constexpr std::size_t PLACES = WINDOW_SIZES.size() * 2;
std::size_t place_index(std::size_t size, bool touch) { return size * 2 + (touch ? 1 : 0); }

// The window system's clock at the start of the run played: far from the
// game's step clock, so that the game compares input times only with each
// other, and short of where its 32 bits wrap by as much as the run chooses,
// so that every run crosses it and any of its intervals can span it.
Uint32 window_system_base = 0u - 200u;
// Set once the controls are all found: the runs played to find the
// overlay's are aimed as written.
bool targets_known = false;
// The room the loop leaves SDL's queue in a run that floods it: a short
// flood reaches what the loop keeps, as a long stall's would.
constexpr int FLOOD_QUEUE_ROOM = 64;
constexpr int FLOOD_MOVES = 300;
// Where the loop is left to settle after the last input.
constexpr std::uint64_t SETTLE_MS = 500;
// Played slowly, a step sees the finger held within this of the long-press
// time.
constexpr std::uint64_t STEP_SLACK_MS = 2 * shell::STEP_MS;
// The opacity of a scroll bar's handle in the overlay's accent under the
// pointer or while its content is dragged (60%).
constexpr std::uint8_t SCROLL_BAR_LIT_ALPHA = 153;

// How long into the run the player made an input the game times at `ms`:
// the game's input clock runs on from the window system's, past its wrap.
Uint32 player_ms(std::uint64_t ms) { return static_cast<Uint32>(ms - window_system_base); }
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

// Where the processes of one fuzzing session keep what each would take
// seconds to make afresh: the sample game written, and the controls found
// (`VALE_PACES_CACHE`, which ./scripts/fuzz empties for each session, since
// what it keeps belongs to one build); none unset.
std::optional<std::filesystem::path> cache_dir() {
    const char* dir = std::getenv("VALE_PACES_CACHE");
    if (!dir || !*dir) return std::nullopt;
    return std::filesystem::path(dir);
}

// Made once in the cache, by whichever process comes first: written beside
// it and moved in whole, so that no process reads it half written.
template <class Make>
std::filesystem::path made_in_cache(const std::filesystem::path& path, Make&& make) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    std::filesystem::create_directories(path.parent_path(), ec);
    const auto part = path.parent_path() / (path.filename().string() + "." + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(part, ec);
    make(part);
    std::filesystem::rename(part, path, ec);
    // Another process moved its own in first: that one stands.
    if (ec) std::filesystem::remove_all(part, ec);
    return path;
}

const vale_test::OpenSampleGame& sample_game() {
    static const vale_test::OpenSampleGame* game = []() -> const vale_test::OpenSampleGame* {
        const auto cache = cache_dir();
        if (!cache) return &vale_test::shared_sample_game();
        const auto dir = made_in_cache(*cache / "sample-game", [](const std::filesystem::path& part) {
            if (auto written = vale_test::write_sample_game(part); !written) {
                std::fprintf(stderr, "writing the sample game: %s\n", written.error().message().c_str());
                std::abort();
            }
        });
        return new vale_test::OpenSampleGame(vale_test::open_sample_game(dir));
    }();
    return *game;
}

// The letters in the start park's inbox.
constexpr std::uint64_t START_PARK_LETTERS = 5;

class Rig {
public:
    Rig() {
        const auto cache = cache_dir();
        if (!cache) {
            make_parks();
            return;
        }
        // The parks as a file each: the saved ones by their names, then the
        // start park.
        const auto dir = made_in_cache(*cache / "parks", [&](const std::filesystem::path& part) {
            make_parks();
            std::error_code ec;
            std::filesystem::create_directories(part, ec);
            for (std::size_t i = 0; i <= SAVED_PARKS.size(); ++i) {
                const auto& bytes = i < SAVED_PARKS.size() ? parks_[i] : park_;
                if (!vale_base::fs::write_file(part / std::to_string(i), bytes)) std::abort();
            }
        });
        parks_.clear();
        for (std::size_t i = 0; i <= SAVED_PARKS.size(); ++i) {
            auto bytes = vale_base::fs::read_file(dir / std::to_string(i));
            if (!bytes) std::abort();
            (i < SAVED_PARKS.size() ? parks_.emplace_back() : park_) = std::move(*bytes);
        }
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
        common::GameContext ctx(sample_game().store, settings_for(saves(), touch_start(start)));
        if (park_start(start)) {
            if (auto loaded = ctx.simulation.load(park_); !loaded) {
                std::fprintf(stderr, "could not load the start park: %s\n", loaded.error().message().c_str());
                std::abort();
            }
        }
        // The mail a park starts with is old: no icon blinks in by the clock
        // once a park is started or opened.
        ctx.mail_seen = START_PARK_LETTERS;
        auto sh = std::make_unique<shell::Shell>(std::move(ctx));
        sh->apply_action(park_start(start) ? ScreenAction::EnterPark : ScreenAction::ToMainMenu);
        return sh;
    }

    const ui8::BitmapFonts& fonts() {
        if (!fonts_) fonts_ = common::GameContext(sample_game().store, settings_for(saves(), false)).fonts;
        return *fonts_;
    }

private:
    // The saved parks, each of a ranger of its own, and the park a start
    // plays in, started once and loaded for each play, with letters in its
    // inbox: questions, a read one, an answered one.
    void make_parks() {
        const auto& game = sample_game();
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
        if (world.messages.size() != START_PARK_LETTERS) std::abort();
        park_ = park.simulation.save();
    }

    vale_test::TempDir dir_;
    std::vector<std::vector<std::uint8_t>> parks_;
    std::vector<std::uint8_t> park_;
    std::optional<ui8::BitmapFonts> fonts_;
};

Rig& rig() {
    static Rig r;
    return r;
}

// A point of the 8-bit frame the player aims at: on the front screens'
// frame, 640 × 480 at every size of the window, or on the park's, which
// follows the window's size.
struct FramePoint {
    std::string name;
    std::int32_t x = 0, y = 0;
    bool park = false;
    // A menu item's title, by its name.
    std::string title;
};

FramePoint centre_of(std::string name, vale_render::Rect r, bool park) {
    return {std::move(name), r.x + r.width / 2, r.y + r.height / 2, park, {}};
}

// The 8-bit screens' controls, laid out in a park frame of `w` × `h`.
std::vector<FramePoint> screen_points(std::int32_t w, std::int32_t h) {
    std::vector<FramePoint> t;
    for (const auto& b : screens::MAIN_MENU_BUTTONS)
        t.push_back(centre_of("title:" + std::to_string(b.action), b.rect, false));
    t.push_back(centre_of("name:field", screens::NAME_FIELD, false));
    for (std::size_t i = 0; i < screens::DIFFICULTY_BUTTONS.size(); ++i)
        t.push_back(centre_of("name:difficulty" + std::to_string(i), screens::DIFFICULTY_BUTTONS[i].rect, false));
    t.push_back(centre_of("next", screens::NEXT_BUTTON, false));
    t.push_back(centre_of("back", screens::BACK_BUTTON, false));
    t.push_back(centre_of("map-choice:back", screens::MAP_CHOICE_BACK_BUTTON, false));
    t.push_back(centre_of("map-choice:new-map", screens::NEW_MAP_BUTTON, false));
    for (const auto& [x, y] : std::array<std::pair<int, int>, 3>{{{160, 150}, {300, 200}, {450, 260}}})
        t.push_back({"world-map:" + std::to_string(x), screens::WORLD_MAP_X + x, screens::WORLD_MAP_Y + y, false, {}});

    const vale_render::Rect view{0, 0, w, h};
    const park::PanelLayout p = park::panel_layout(view);
    for (std::size_t i = 0; i < p.right_buttons.size(); ++i)
        t.push_back(
            centre_of(std::string("park:") + std::string(park::RIGHT_BUTTON_NAMES[i]), p.right_buttons[i], true));
    for (std::size_t i = 0; i < p.category_buttons.size(); ++i)
        t.push_back(
            centre_of(std::string("park:") + std::string(park::CATEGORY_BAR_NAMES[i]), p.category_buttons[i], true));
    t.push_back(centre_of("park:strip0", p.strip_targets[0], true));
    t.push_back(centre_of("park:strip4", p.strip_targets[4], true));
    t.push_back({"park:compass-centre", p.compass_centre_x, p.compass_centre_y, true, {}});
    t.push_back({"park:compass-north", p.compass_centre_x, p.compass.y + 3, true, {}});
    t.push_back(centre_of("park:date", p.date_panel, true));
    t.push_back(centre_of("park:mail", p.mail_icon, true));
    for (std::uint64_t k = 0; k < 3; ++k)
        t.push_back(centre_of("park:card" + std::to_string(k), park::tray_slot(view, k), true));
    t.push_back(centre_of("park:tray-left", park::tray_left_arrow(view), true));
    t.push_back(centre_of("park:tray-right", park::tray_right_arrow(view), true));
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{320, 240}, {250, 200}, {400, 300}, {330, 330}}})
        t.push_back({"park:map" + std::to_string(x) + "," + std::to_string(y), x, y, true, {}});

    // The menu bar: its titles and every item but the pause, which would let
    // the clock move the world.
    const auto& fonts = rig().fonts();
    const ui8::MenuBarState state;
    const auto titles = ui8::menu_titles_layout(fonts);
    for (std::size_t m = 0; m < titles.size(); ++m) {
        const FramePoint title = centre_of("menu:" + std::string(ui8::MENU_BAR_MENUS[m].title), titles[m], true);
        t.push_back(title);
        for (const auto& row : ui8::drop_down_rows(m, titles[m].x, fonts, state)) {
            if (row.row.separator() || row.row.id == ui8::command_id(ui8::MenuCommand::PauseSimulation)) continue;
            FramePoint item = centre_of("menu:" + std::string(row.row.label), row.rect, true);
            item.title = title.name;
            t.push_back(std::move(item));
        }
    }

    // The file dialog, in its two modes, centred in the title menu's frame
    // and the park's alike.
    const auto open = ui::file_dialog_layout(false, w, h);
    for (std::int32_t k = 0; k < 4; ++k) {
        t.push_back({"open:row" + std::to_string(k),
                     open.list.x + open.list.width / 2,
                     open.box.y + 36 + k * ui::FILE_ROW_HEIGHT + ui::FILE_ROW_HEIGHT / 2,
                     true,
                     {}});
    }
    t.push_back(centre_of("open:accept", open.accept_button, true));
    t.push_back(centre_of("open:cancel", open.cancel_button, true));
    t.push_back(centre_of("open:up", open.up_arrow, true));
    t.push_back(centre_of("open:down", open.down_arrow, true));
    const auto save = ui::file_dialog_layout(true, w, h);
    t.push_back({"save:row0", save.list.x + save.list.width / 2, save.box.y + 36 + ui::FILE_ROW_HEIGHT / 2, true, {}});
    t.push_back(centre_of("save:field", save.name_field, true));
    t.push_back(centre_of("save:accept", save.accept_button, true));
    t.push_back(centre_of("save:cancel", save.cancel_button, true));

    // The computer's tabs, on its page in the middle of the frame.
    const auto page = pda::page_offset(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    for (std::int32_t k = 0; k < 7; ++k)
        t.push_back({"pda:tab" + std::to_string(k), page.x + 69 + 71 * k + 35, page.y + 43, true, {}});

    // Anywhere: a grid over the frame, from its middle (where the computer's
    // page and the dialogs lie).
    for (std::int32_t y = 30; y < 480; y += 70)
        for (std::int32_t x = 40; x < 640; x += 80)
            t.push_back(
                {"at:" + std::to_string(x) + "," + std::to_string(y), x + (w - 640) / 2, y + (h - 480) / 2, true, {}});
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
        case Act::ResizeInTouch:
        case Act::HeldThroughStall: return 1;
        case Act::Drag:
        case Act::FingerDrag:
        case Act::SplitDoubleClick:
        case Act::FocusCutPress:
        case Act::FocusCutTouch:
        case Act::HoldThenSwipe:
        case Act::SwipeThenTap:
        case Act::FloodThenDrag: return 2;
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
                                                                                          "SwipeThenTap",
                                                                                          "HoldEnter",
                                                                                          "HoldEscape",
                                                                                          "CloseWindow",
                                                                                          "MinimiseRestore",
                                                                                          "HeldThroughStall",
                                                                                          "FloodThenDrag",
                                                                                          "Expose"};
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
    // No input: where the loop is held, with a stall, while the player makes
    // none.
    bool nothing = false;
};

// The events of a run as the player makes them, `t` the player's clock, in
// window pixels of the window's size at the time.
class Player {
public:
    Player(const std::vector<Target>& all, bool stall_throughout, bool touch)
        : all_(all), stalled_(stall_throughout), touch_(touch) {}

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
            case Act::RepeatBackspace: repeated(SDL_SCANCODE_BACKSPACE, 700); break;
            case Act::RepeatDown: repeated(SDL_SCANCODE_DOWN, 700); break;
            case Act::HoldEnter: repeated(SDL_SCANCODE_RETURN, 1000); break;
            case Act::HoldEscape: repeated(SDL_SCANCODE_ESCAPE, 1000); break;
            case Act::FocusCut:
                focus(false, 0);
                focus(true, 100);
                break;
            case Act::CloseWindow: window_event(SDL_WINDOWEVENT_CLOSE, 0); break;
            case Act::MinimiseRestore:
                window_event(SDL_WINDOWEVENT_MINIMIZED, 0);
                window_event(SDL_WINDOWEVENT_RESTORED, 500);
                // The window manager draws the window again a moment after
                // the restore: the player sees the game only from then.
                window_event(SDL_WINDOWEVENT_EXPOSED, 200);
                break;
            case Act::Expose: window_event(SDL_WINDOWEVENT_EXPOSED, 0); break;
            case Act::HeldThroughStall: {
                // The steps never see the finger held: by the player's times
                // its caption would have gone before the loop runs again.
                approach(a, true);
                const bool stalled = std::exchange(stalled_, false);
                finger(a, SDL_FINGERDOWN, 0);
                stalled_ = true;
                nothing(200);
                nothing(3000);
                stalled_ = stalled;
                finger(a, SDL_FINGERUP, 300);
                break;
            }
            case Act::FloodThenDrag: {
                const bool stalled = std::exchange(stalled_, true);
                const Point p = place(b);
                for (int k = 0; k < FLOOD_MOVES; ++k) move(Point{p.x + k % 7 - 3, p.y + k % 5 - 2}, k == 0 ? 0 : 1);
                constexpr int DRAG_MOVES = 20;
                if (touch_) {
                    finger(a, SDL_FINGERDOWN, 20);
                    for (int k = 1; k <= DRAG_MOVES; ++k) finger(between(a, b, k, DRAG_MOVES), SDL_FINGERMOTION, 10);
                    finger(b, SDL_FINGERUP, 10);
                } else {
                    move(a, 20);
                    button(a, true, 20);
                    for (int k = 1; k <= DRAG_MOVES; ++k) move(between(a, b, k, DRAG_MOVES), 10);
                    button(b, false, 10);
                }
                stalled_ = stalled;
                break;
            }
            case Act::Resize: resize(0); break;
            case Act::Pause: t_ += 300; break;
            case Act::Wait: t_ += 1000; break;
            case Act::StallStarts: stalled_ = true; break;
            case Act::StallEnds: stalled_ = false; break;
            case Act::COUNT: break;
        }
    }

    std::vector<HandEvent> events;
    // When, on the player's clock, the next act begins.
    std::uint64_t next_start() const { return t_ + 150; }
    bool touch() const { return touch_; }

private:
    struct Point {
        int x = 0, y = 0;
    };
    // Where a control lies in the window at its size now, as the game shows
    // it on the desktop or, once a finger touched it, on a touch screen.
    Point place(const Target& a) const {
        const auto [x, y] = a.at[place_index(size_, touch_)];
        return {x, y};
    }
    Point between(const Target& a, const Target& b, int k, int parts = 3) const {
        const Point pa = place(a), pb = place(b);
        return {pa.x + (pb.x - pa.x) * k / parts, pa.y + (pb.y - pa.y) * k / parts};
    }

    void emit(SDL_Event e, std::uint64_t after, bool to_window = false) {
        t_ += after;
        events.push_back({t_, e, std::nullopt, to_window, stalled_});
    }
    void move(Point p, std::uint64_t after) { emit(test_support::motion_event(p.x, p.y), after); }
    // The player makes no input here.
    void nothing(std::uint64_t after) {
        t_ += after;
        events.push_back({t_, SDL_Event{}, std::nullopt, false, stalled_, true});
    }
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
        // The first touch turns the game to touch mode.
        touch_ = true;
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
    // Held `held` ms: the system repeats the key after half a second, every
    // 50 ms, each repeat a press of its own marked as such.
    void repeated(SDL_Scancode code, std::uint64_t held) {
        emit(test_support::key_event(true, code), 0);
        std::uint64_t at = 0;
        for (std::uint64_t next = 500; next < held; next += 50) {
            emit(test_support::key_event(true, code, KMOD_NONE, true), next - at);
            at = next;
        }
        emit(test_support::key_event(false, code), held - at);
    }
    void focus(bool gained, std::uint64_t after) {
        window_event(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST, after);
    }
    // As the window system sends it to the window, at the time of the act.
    void window_event(SDL_WindowEventID what, std::uint64_t after) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(what);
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
        const Target& title = all_[*a.title];
        if (by_finger)
            tap(title, 70);
        else
            click(title, 0);
        t_ += 150;
    }

    const std::vector<Target>& all_;
    std::uint64_t t_ = 0;
    bool stalled_ = false;
    bool touch_ = false;
    std::size_t size_ = 0;
    int w_ = WINDOW_SIZES[0].first, h_ = WINDOW_SIZES[0].second;
};

// The bytes that start a run: the start and where the clock wraps.
std::vector<std::uint8_t> header_bytes(const Run& run) {
    return {static_cast<std::uint8_t>(run.start), static_cast<std::uint8_t>(run.wrap_ms / 100),
            static_cast<std::uint8_t>(run.wrap_ms % 100)};
}

// A step's bytes: its act, then each control it takes, one named by its
// index after `INDEX_BYTE`.
void append_bytes(std::vector<std::uint8_t>& out, const Step& s) {
    out.push_back(static_cast<std::uint8_t>(s.act));
    const auto control = [&](std::uint8_t target, bool by_index) {
        if (by_index) out.push_back(INDEX_BYTE);
        out.push_back(target);
    };
    const std::size_t taken = targets_taken(s.act);
    if (taken >= 1) control(s.target, s.target_by_index);
    if (taken >= 2) control(s.to, s.to_by_index);
}

// A run that marks no stall is stalled throughout.
bool stalled_throughout(const Run& run) {
    return std::none_of(run.steps.begin(), run.steps.end(), [](const Step& s) { return s.act == Act::StallStarts; });
}

// The controls of the group a target belongs to: its name up to the colon.
std::string_view group_of(std::string_view name) { return name.substr(0, name.find(':')); }

// The controls a step's byte chooses among as the screen stands: those of
// the windows and dialogs on top, or of the screen where none is, and the
// screen's own under them.
Shown shown_targets(const shell::Shell& sh) {
    std::vector<std::string_view> top, base;
    const auto& ctx = sh.context;
    const auto picker = [&](const overlay::FilePicker& f) {
        top.push_back(f.save_mode ? "save-picker" : "picker");
        if (f.pending_delete) top.push_back("delete");
        if (f.pending_overwrite) top.push_back("overwrite");
    };
    const auto dialog = [&](const ui::FileDialog& d) {
        top.push_back(d.save_mode ? "save" : "open");
        if (d.overwrite) top.push_back("overwrite-box");
    };
    if (const auto* menu = std::get_if<screens::MainMenu>(&sh.screen)) {
        base = {"title"};
        if (menu->file_picker)
            picker(*menu->file_picker);
        else if (menu->file_dialog)
            dialog(*menu->file_dialog);
    } else if (const auto* name = std::get_if<screens::NameScreen>(&sh.screen)) {
        base = {"name", "next", "back"};
        if (name->editor_open) top.push_back("editor");
    } else if (std::holds_alternative<screens::LocationScreen>(sh.screen)) {
        base = {"world-map", "next", "back"};
    } else if (std::holds_alternative<screens::MapChoiceScreen>(sh.screen)) {
        base = {"map-choice", "next", "back"};
    } else if (const auto* p = park_of(sh.screen)) {
        base = {"park", "menu"};
        if (ctx.touch) base.push_back("bar");
        if (p->popup == park::Popup::Computer) base.push_back("pda");
        if (p->popup == park::Popup::ParkMap) base.push_back("park-map");
        if (p->file_picker) {
            picker(*p->file_picker);
        } else if (p->message_box) {
            top = {"question", "overwrite-box", "saved"};
            if (ctx.touch) top.push_back("confirm");
        } else if (p->file_dialog) {
            dialog(*p->file_dialog);
        } else if (p->touch_menu_open) {
            top.push_back("game-menu");
        } else if (p->menu_bar.open) {
            top.push_back("menu");
        }
    }
    if (ctx.settings_open) top = {ctx.touch ? "settings" : "desktop-settings"};
    // The title menu's message and the about box take any press.
    const bool covered = !top.empty() || (park_of(sh.screen) && park_of(sh.screen)->about) ||
                         (std::holds_alternative<screens::MainMenu>(sh.screen) &&
                          std::get<screens::MainMenu>(sh.screen).message);
    if (!covered) top = std::exchange(base, {});
    Shown shown;
    const auto& all = targets();
    const auto in = [](const std::vector<std::string_view>& groups, std::string_view group) {
        return std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string_view group = group_of(all[i].name);
        const auto index = static_cast<std::uint8_t>(i);
        if (group == "at")
            shown.anywhere.push_back(index);
        else if (in(top, group))
            shown.controls.push_back(index);
        else if (in(base, group))
            shown.under.push_back(index);
    }
    return shown;
}

std::string describe_input(const vale_platform::InputEvent& event) {
    using E = vale_platform::InputEvent;
    std::ostringstream o;
    o << "at " << player_ms(event.time_ms()) << ' ';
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
            else if constexpr (std::is_same_v<V, E::CloseRequested>)
                o << "close requested";
            else if constexpr (std::is_same_v<V, E::Hidden>)
                o << "hidden";
            else if constexpr (std::is_same_v<V, E::Exposed>)
                o << "exposed";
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

// What the loop keeps past the room of SDL's queue reaches no watch of
// SDL's: the stamp is an early watch of the loop's.
struct Restamping {
    explicit Restamping(Uint32* at) : at_(at) { test_support::WindowLoop::add_early_watch(restamp, at_); }
    ~Restamping() { test_support::WindowLoop::remove_early_watch(restamp, at_); }
    Restamping(const Restamping&) = delete;
    Restamping& operator=(const Restamping&) = delete;
    Uint32* at_;
};

// What a pointer input is to the 8-bit screens: a press, a move or a release
// of a finger or the left button, at a frame pixel.
struct PointerAct {
    enum class Kind : std::uint8_t { Press, Move, Release };
    Kind kind = Kind::Move;
    std::int32_t x = 0, y = 0;
};

std::optional<PointerAct> pointer_act(const vale_platform::InputEvent& event) {
    using E = vale_platform::InputEvent;
    using K = PointerAct::Kind;
    if (const auto* t = event.get<E::Touch>()) {
        switch (t->phase) {
            case vale_platform::TouchPhase::Started: return PointerAct{K::Press, t->x, t->y};
            case vale_platform::TouchPhase::Moved: return PointerAct{K::Move, t->x, t->y};
            case vale_platform::TouchPhase::Ended: return PointerAct{K::Release, t->x, t->y};
            case vale_platform::TouchPhase::Cancelled: return std::nullopt;
        }
    }
    if (const auto* b = event.get<E::PointerButton>()) {
        if (b->button.kind != vale_platform::MouseButton::Kind::Left) return std::nullopt;
        return PointerAct{b->pressed ? K::Press : K::Release, b->x, b->y};
    }
    if (const auto* m = event.get<E::PointerMoved>()) return PointerAct{K::Move, m->x, m->y};
    return std::nullopt;
}

// The shell as the loop drives it, watched at every input, step and pass:
// what must hold at any pace is checked there, and what the comparison
// needs of the inputs is recorded.
class Watch final : public vale_platform::App {
public:
    Watch(std::unique_ptr<shell::Shell> sh, Pace pace) : sh_(std::move(sh)), pace_(pace) {
        sh_->caption_changed = [this] { caption_changed(true); };
    }

    shell::Shell& shell() { return *sh_; }
    Outcome out;
    // The player's clock now, in milliseconds into the run, as the loop's
    // clock reads it.
    const std::uint64_t* run_now = nullptr;
    // When, in milliseconds into the run, the player made nothing but a
    // key's repeat, in order.
    std::vector<std::uint64_t> repeats;

    void handle_input(const vale_platform::InputEvent& event, vale_platform::Control& control) override {
        ++moment_;
        const auto* p = park_of(sh_->screen);
        const std::pair view{p ? p->origin_x : -1, p ? p->origin_y : -1};
        if (TRACING) std::fprintf(stderr, "%s\n", describe_input(event).c_str());
        input_ms_ = event.time_ms();
        cover();
        unseen_input(event.time_ms());
        const auto* key = event.get<vale_platform::InputEvent::Key>();
        back_key_ = sh_->context.touch && key && key->pressed && key->key.code == vale_platform::Key::Code::Back;
        close_request_ = event.get<vale_platform::InputEvent::CloseRequested>() != nullptr;
        captions_from(event);
        const std::optional<std::string> caption_before =
            showing_caption() ? sh_->tooltip.text : std::optional<std::string>{};
        const std::optional<std::size_t> shown_before = showing_;
        const RowPressed row_pressed = dialog_press(event);
        const bool was_touch = sh_->context.touch;
        answer_ = box_answer(event);
        in_input_ = true;
        sh_->handle_input(event, control);
        in_input_ = false;
        trace("input");
        after(control);
        answer_.reset();
        // The first touch turns the game to touch mode: the park's question,
        // which that touch acted on as the player saw it, is drawn from now
        // on as the touch confirmation, a question shown anew.
        if (!was_touch && sh_->context.touch && asked_ && drawn_by_overlay()) out_of_sight();
        if (row_pressed == RowPressed::AfterDrag && dialog_accepted())
            broken("a touch that dragged counted as the first tap of a double tap on the file dialog's row");
        if (row_pressed == RowPressed::DoubleClick && !dialog_accepted())
            broken("a double click on the file dialog's row chose nothing");
        check_long_press(event, caption_before);
        // Minimised, the window shows nothing: a caption up then does not
        // come back at the restore.
        if (event.get<vale_platform::InputEvent::Hidden>() && showing_ && showing_ == shown_before)
            broken("the caption \"" + shown_[*showing_].text + "\" still showed once the window was minimised");
        if (const auto* f = event.get<vale_platform::InputEvent::Focus>()) {
            focused_ = f->gained;
            if (!f->gained) out_of_sight();
        }
        // Hidden, or drawn again by the window system: seen again only from
        // the picture presented after it.
        if (event.get<vale_platform::InputEvent::Hidden>() || event.get<vale_platform::InputEvent::Exposed>())
            out_of_sight();
        back_key_ = close_request_ = false;
        out.heard.push_back({event.time_ms(), view, map_given()});
    }
    void update(vale_platform::Control& control) override {
        ++moment_;
        captions_from_now();
        // A finger held still: a caption a step puts up for it runs from the
        // long-press time into the press, by the player's times.
        if (touched_at_) long_press_from_ = player_ms(*touched_at_ + shell::LONG_PRESS_MS);
        sh_->update(control);
        trace("step");
        after(control);
    }
    void render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) override {
        sh_->render(frame, palette);
        check_caption_time();
        if (asked_ && !drawn_by_overlay()) in_picture(true);
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size() const override { return sh_->frame_size(); }
    void shown(std::uint64_t at_ms) override {
        sh_->shown(at_ms);
        out.presents.push_back(player_ms(at_ms));
        if (asked_ && std::exchange(asked_->in_picture, false) && !asked_->seen_at) asked_->seen_at = at_ms;
    }
    void overlay_ui(ImGuiContext& ui, vale_platform::Control& control) override {
        ++moment_;
        input_ms_ = control.overlay_input_ms;
        cover();
        unseen_input(input_ms_);
        captions_from_now();
        check_taps();
        widgets_.clear();
        const std::optional<std::string> asked_before = asked_ ? std::optional{asked_->what} : std::nullopt;
        overlay::set_widget_recorder(&widgets_);
        sh_->overlay_ui(ui, control);
        overlay::set_widget_recorder(nullptr);
        answer_ = overlay_answer();
        // What this pass drew of a question that was up as it began.
        if (control.overlay_drawn && asked_ && asked_before == asked_->what && question() == asked_->what &&
            drawn_by_overlay())
            in_picture(overlay_window_drawn(asked_->what.starts_with("the file picker's") ? "###touch_file_picker"
                                                                                          : "###touch_confirm_dialog"));
        if (control.window_size) widgets_by_size_[*control.window_size] = widgets_;
        check_lit();
        trace("pass");
        after(control);
        answer_.reset();
    }
    // The overlay's widgets as the last pass drew them at each size of the
    // window it had.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<overlay::WidgetRecord>>& widgets() const {
        return widgets_by_size_;
    }

    MapGiven map_given() {
        MapGiven m;
        if (park_of(sh_->screen)) {
            const auto& park = sh_->context.simulation.world().park;
            m.money = park.money;
            for (const auto& [id, object] : park.objects())
                m.objects.push_back({id, object.object_type, object.tile.x, object.tile.y});
        }
        m.files = files();
        return m;
    }

    // Each caption shown, in order, and those a single input, step or pass
    // put up and took down again.
    std::pair<std::vector<std::string>, std::vector<std::string>> captions() const {
        std::vector<std::string> shown, fleeting;
        for (const Caption& c : shown_) {
            if (c.fleeting)
                fleeting.push_back(c.text);
            else if (shown.empty() || shown.back() != c.text)
                shown.push_back(c.text);
        }
        return {shown, fleeting};
    }
    // Beside each of `captions()`' first, from when to when it would show by
    // the player's times, where it shows for a while: for the same caption
    // put up again at once, from the first's start to the last's end.
    std::vector<std::optional<std::pair<std::uint64_t, std::uint64_t>>> caption_times() const {
        std::vector<std::optional<std::pair<std::uint64_t, std::uint64_t>>> times;
        std::string last;
        for (const Caption& c : shown_) {
            if (c.fleeting) continue;
            const auto span = c.gone_by ? std::optional{std::pair{c.from, *c.gone_by}} : std::nullopt;
            if (!times.empty() && last == c.text) {
                auto& t = times.back();
                if (t && span)
                    t = std::pair{std::min(t->first, span->first), std::max(t->second, span->second)};
                else
                    t.reset();
                continue;
            }
            times.push_back(span);
            last = c.text;
        }
        return times;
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
        if (showing_caption()) o << " caption \"" << *sh_->tooltip.text << '"';
        if (const auto q = question()) o << ", asking: " << *q;
        if (o.str() == traced_) return;
        traced_ = o.str();
        std::fprintf(stderr, "  after %s at %u: %s\n", where, input_ms_ ? player_ms(input_ms_) : 0, traced_.c_str());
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
        if (!out.window_changed_at &&
            ((control.minimize && !minimising_) || control.fullscreen != out.fullscreen || control.fit != out.fit))
            out.window_changed_at = player_ms(input_ms_);
        minimising_ = control.minimize;
        out.fullscreen = control.fullscreen;
        out.fit = control.fit;
        caption_changed(false);
        check_caption();
        check_question();
        check_losses();
    }

    // ---- captions ----------------------------------------------------------

    bool showing_caption() const { return sh_->tooltip.text && !sh_->tooltip.dismissed; }
    // The park numbers the tray's cards' captions from 1000.
    bool card_caption() const { return sh_->tooltip_id >= 1000; }

    // The innermost thing the game shows at a point of the frame: its screen
    // and, over it, the card of the tray there, a popup, the menu bar or an
    // open menu, the about box, a file dialog, a message box, or a window of
    // the overlay (those but the touch bar take the whole window, behind a
    // backdrop).
    struct Over {
        std::string what;
        // The park in play: another one is another thing, whatever is over it.
        const void* park = nullptr;
        friend bool operator==(const Over&, const Over&) = default;
    };
    Over shown_at(std::array<std::int32_t, 2> at) const { return {shown_text_at(at), park_of(sh_->screen)}; }
    std::string shown_text_at(std::array<std::int32_t, 2> at) const {
        const auto& ctx = sh_->context;
        std::string s = std::string(screen_name(sh_->screen));
        if (ctx.settings_open) return s + ", the settings window";
        if (const auto* menu = std::get_if<screens::MainMenu>(&sh_->screen)) {
            if (menu->file_picker) return s + ", the file picker";
            if (menu->message) return s + ", its message";
            if (menu->file_dialog) return s + ", the file dialog";
        }
        if (const auto* name = std::get_if<screens::NameScreen>(&sh_->screen); name && name->editor_open)
            return s + ", the name editor";
        const auto* p = park_of(sh_->screen);
        if (!p) return s;
        std::ostringstream o;
        o << s;
        if (p->file_picker)
            o << ", the file picker";
        else if (p->message_box)
            o << ", the message box";
        else if (p->touch_menu_open)
            o << ", the game menu";
        else if (p->file_dialog)
            o << ", the file dialog";
        else if (p->about)
            o << ", the about box";
        else if (p->menu_bar.open)
            o << ", menu " << p->menu_bar.open_menu;
        else if (p->menu_bar.bar_visible)
            o << ", the menu bar";
        else if (p->popup != park::Popup::None)
            o << ", popup " << int(p->popup);
        else if (const auto k = p->tray ? p->card_tray_hits(at[0], at[1]) : std::nullopt)
            o << ", the tray's card " << p->tray->cards[p->tray->shown().first + *k].object_type;
        return o.str();
    }

    // By the player's times, a caption the game puts up for a while (a
    // touch's, or a card's picked) shows from the input that put it up, or
    // for a press held still past the long-press time and lifted or moved
    // off in the burst that brought it, from that time into the press; one
    // a step puts up, from the moment the step runs.
    void captions_from(const vale_platform::InputEvent& event) {
        caption_from_ = player_ms(event.time_ms());
        long_press_from_.reset();
        const auto* touch = event.get<vale_platform::InputEvent::Touch>();
        if (!touch || !touched_at_ || touch->phase == vale_platform::TouchPhase::Started) return;
        if (event.time_ms() - *touched_at_ >= shell::LONG_PRESS_MS)
            long_press_from_ = player_ms(*touched_at_ + shell::LONG_PRESS_MS);
    }
    void captions_from_now() {
        caption_from_ = run_now ? *run_now : 0;
        long_press_from_.reset();
    }

    // The game put a caption up or took it down (`set`: the game set it, and
    // where it gave it a new time on the steps' clock, it put it up afresh
    // for its time), now or since the last look: each is recorded with what
    // it was put up over, and when it would have gone by the player's times.
    void caption_changed(bool set) {
        const auto& tip = sh_->tooltip;
        const std::optional<std::uint64_t> steps_until = sh_->tooltip_expiry;
        // A card picked by the input that put its caption up shows it from
        // that input, however long the finger was held first.
        const bool picked = in_input_ && card_caption();
        const std::uint64_t from = picked ? caption_from_ : long_press_from_.value_or(caption_from_);
        const std::uint64_t gone_by = from + shell::CAPTION_MS;
        if (showing_caption()) {
            if (showing_ && shown_[*showing_].text == *tip.text && shown_[*showing_].id == sh_->tooltip_id) {
                Caption& c = shown_[*showing_];
                if (set && steps_until && steps_until != c.steps_until)
                    c.gone_by = std::max(c.gone_by.value_or(0), gone_by);
                c.steps_until = steps_until;
                return;
            }
            showing_ = shown_.size();
            shown_.push_back({*tip.text, sh_->tooltip_id, shown_at(sh_->tooltip_point), moment_, false, from,
                              steps_until ? std::optional{gone_by} : std::nullopt, steps_until});
            // A finger held short of the long-press time shows no caption
            // yet, by the player's times (but a card's, picked at the touch).
            if (touched_at_ && !card_caption() && caption_from_ >= player_ms(*touched_at_) &&
                caption_from_ - player_ms(*touched_at_) < shell::LONG_PRESS_MS)
                broken("the caption \"" + *tip.text + "\" showed while a finger was held " +
                       std::to_string(caption_from_ - player_ms(*touched_at_)) +
                       " ms, short of the long-press time");
        } else if (showing_) {
            // Put up and taken down by the same input, step or pass: it never
            // showed in a picture.
            if (shown_[*showing_].moment == moment_) shown_[*showing_].fleeting = true;
            showing_.reset();
        }
    }

    // A caption belongs to the innermost thing shown at its point as it was
    // put up: it goes when that closes, or when anything opens over it.
    void check_caption() {
        if (!showing_) return;
        const Caption& c = shown_[*showing_];
        const Over now = shown_at(sh_->tooltip_point);
        if (now != c.over)
            broken("the caption \"" + c.text + "\" put up over the " + c.over.what + " still shows over the " +
                   (now.park == c.over.park ? "" : "other ") + now.what);
    }

    // A caption is drawn no later than it would have gone by the player's
    // times, at either pace: a stall that held back the steps does not make
    // it last longer.
    void check_caption_time() {
        if (!showing_ || !showing_caption() || !run_now) return;
        Caption& c = shown_[*showing_];
        if (c.gone_by && *run_now >= *c.gone_by && !std::exchange(c.late, true))
            broken("the caption \"" + c.text + "\" showed " + std::to_string(*run_now) +
                   " ms into the run, past when it would have gone by the player's times (" +
                   std::to_string(*c.gone_by) + " ms)");
    }

    // A finger lifted before the long-press time, by the times the player
    // touched and lifted, puts up no caption at its lift (but a card's).
    // Slowly, the steps see a finger held still: one held past the long-press
    // time shows its caption while it is down, not only once it is lifted.
    void check_long_press(const vale_platform::InputEvent& event, const std::optional<std::string>& caption_before) {
        const auto* touch = event.get<vale_platform::InputEvent::Touch>();
        if (!touch) return;
        if (touch->phase == vale_platform::TouchPhase::Started) touched_at_ = event.time_ms();
        if (touch->phase == vale_platform::TouchPhase::Cancelled) touched_at_.reset();
        if (touch->phase != vale_platform::TouchPhase::Ended || !touched_at_) return;
        const std::uint64_t held = event.time_ms() - *touched_at_;
        touched_at_.reset();
        // A tap that picks a card of the tray puts its caption up at once.
        if (held < shell::LONG_PRESS_MS && showing_caption() && sh_->tooltip.text != caption_before && !card_caption())
            broken("a finger lifted " + std::to_string(held) + " ms after it touched put up the caption \"" +
                   *sh_->tooltip.text + '"');
        // One held past the caption's time too rightly shows none as it
        // lifts, but a card's, picked by the lift.
        if (pace_ == Pace::Slowly && held >= shell::LONG_PRESS_MS + STEP_SLACK_MS &&
            held < shell::LONG_PRESS_MS + shell::CAPTION_MS && !caption_before &&
            showing_caption())
            broken("a finger held still " + std::to_string(held) + " ms showed its caption only once lifted");
    }

    // ---- questions ---------------------------------------------------------

    // The question guarding the files, the park or the game that is open, by
    // what asks it; none while none is.
    std::optional<std::string> question() const {
        const auto picker_asks = [](const std::optional<overlay::FilePicker>& f) -> std::optional<std::string> {
            if (f && f->pending_delete) return "the file picker's delete";
            if (f && f->pending_overwrite) return "the file picker's overwrite";
            return std::nullopt;
        };
        if (const auto* p = park_of(sh_->screen)) {
            if (p->message_box && p->message_box->kind != ui8::MessageBoxKind::Ok)
                return "the message box \"" + p->message_box->text + '"';
            if (p->file_dialog && p->file_dialog->overwrite) return "the file dialog's overwrite";
            return picker_asks(p->file_picker);
        }
        if (const auto* menu = std::get_if<screens::MainMenu>(&sh_->screen)) {
            if (menu->file_dialog && menu->file_dialog->overwrite) return "the file dialog's overwrite";
            return picker_asks(menu->file_picker);
        }
        return std::nullopt;
    }
    // What lies over the question asked, by what this watch sees open: the
    // settings window over any, a file dialog or the touch picker over the
    // park's message box.
    bool question_covered() const {
        if (sh_->context.settings_open) return true;
        const auto* p = park_of(sh_->screen);
        return p && p->message_box && p->message_box->kind != ui8::MessageBoxKind::Ok &&
               (p->file_dialog || p->file_picker);
    }
    // Before the game acts on an input, or a pass of the overlay on one: a
    // question covered then is out of the player's sight, and seen again only
    // from a later picture that shows it.
    void cover() {
        if (asked_ && question_covered()) out_of_sight();
    }
    void out_of_sight() {
        if (!asked_) return;
        asked_->seen_at.reset();
        asked_->in_picture = false;
    }
    // The overlay draws the question asked (the touch confirmation dialog,
    // the touch picker's questions); else the 8-bit screen does.
    bool drawn_by_overlay() const {
        return asked_->what.starts_with("the file picker's") ||
               (sh_->context.touch && asked_->what.starts_with("the message box"));
    }
    // The picture being drawn shows the question asked, as far as what drew
    // it tells (`drawn`): not while it is covered or the window has not the
    // focus.
    void in_picture(bool drawn) {
        if (drawn && !question_covered() && focused_)
            asked_->in_picture = true;
        else
            out_of_sight();
    }
    // The overlay's window of that name was drawn in this pass: not one the
    // toolkit holds hidden while it fits a new window to its content.
    static bool overlay_window_drawn(const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        return w && w->Active && !w->Hidden;
    }
    // An input the player made while the question asked had not been on the
    // screen half a second: one that acts slowly may rightly not act after a
    // stall, which showed the question later.
    void unseen_input(std::uint64_t made_at) {
        if (!asked_ || (asked_->seen_at && made_at >= *asked_->seen_at + ui8::QUESTION_GUARD_MS)) return;
        if (out.unseen_inputs.empty() || out.unseen_inputs.back() != player_ms(made_at))
            out.unseen_inputs.push_back(player_ms(made_at));
    }
    // The game acts on a key's repeat alone.
    bool repeat_now() const {
        return std::binary_search(repeats.begin(), repeats.end(), std::uint64_t{player_ms(input_ms_)});
    }
    // The park's question gave way to a notice of the game's own.
    bool notice_in_place() const {
        const auto* p = park_of(sh_->screen);
        return asked_->what.starts_with("the message box") && p && p->message_box &&
               p->message_box->kind == ui8::MessageBoxKind::Ok;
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
    bool picker_open() const {
        if (const auto* p = park_of(sh_->screen)) return p->file_picker.has_value();
        if (const auto* menu = std::get_if<screens::MainMenu>(&sh_->screen)) return menu->file_picker.has_value();
        return false;
    }

    // A question takes no answer made within the guard time after it opened,
    // by the times the player made the inputs, whatever the answer: Yes, No,
    // Cancel or Escape alike; nor a key's repeat, however late (a key held
    // since before it opened sends nothing else). The Back key takes a touch
    // question away unanswered, and so does closing the touch picker it is
    // asked in, with nothing saved or deleted; the window's close request
    // puts its own question in the place of the park's, and a save made in
    // the file dialog over the park's question its notice.
    void check_question() {
        const std::optional<std::string> now = question();
        if (asked_ && now != asked_->what) {
            const bool unanswered = back_key_ || close_request_ || notice_in_place() ||
                                    (asked_->in_picker && !picker_open() && stake() == asked_->stake);
            const std::optional<std::uint64_t> seen = asked_->seen_at;
            const std::string after =
                seen && input_ms_ >= *seen ? std::to_string(input_ms_ - *seen) + " ms after it was first shown" : "";
            if (!unanswered) {
                answered_ = moment_;
                consent_ = consent(asked_->what, answer_);
                out.answered_at.push_back(player_ms(input_ms_));
            }
            if (!seen && !unanswered)
                broken(asked_->what + " took an answer made before it was ever shown");
            else if (!unanswered && input_ms_ < *seen + ui8::QUESTION_GUARD_MS)
                broken(asked_->what + " took an answer made " + (after.empty() ? "before it was shown" : after));
            else if (repeat_now() && !unanswered)
                broken(asked_->what + " took a key's repeat as its answer, " + after);
            asked_.reset();
        }
        if (!asked_ && now) {
            asked_ = Asked{*now, stake(), now->starts_with("the file picker's"), std::nullopt, false};
            out.questions.push_back(*now);
        }
    }

    // What the player may lose: the park in play, and the save folder's
    // files.
    struct Stake {
        const void* park = nullptr;
        bool quit = false;
        // The park's file dialog or picker opens a saved park.
        bool loading = false;
        std::vector<std::pair<std::string, std::uint64_t>> files;
    };
    Stake stake_now() {
        Stake st;
        const auto* p = park_of(sh_->screen);
        st.park = p;
        st.quit = sh_->context.quit;
        st.loading =
            p && ((p->file_dialog && !p->file_dialog->save_mode) || (p->file_picker && !p->file_picker->save_mode));
        st.files = files();
        return st;
    }
    // A park or a file is lost only by the answer that asks for it, to the
    // question that guards it, made while the player could see it (which
    // `check_question` judges): the game quit from a park with nothing saved
    // by a Yes to leaving or a No to saving first, the park given up for the
    // new game's screens by a Yes, a file overwritten or deleted by a Yes, or
    // the touch picker's Overwrite or Delete. No, Cancel, Back or Escape loses
    // nothing. A park loaded over the one in play is the choice made in the
    // open dialog, which asks nothing.
    void check_losses() {
        Stake now = stake_now();
        const Stake before = std::exchange(stake_, now);
        const auto consented = [&](Loss loss) { return answered_ == moment_ && consent_ == loss; };
        const std::string without = " without the answer that asks for it, to a question the player could see";
        if (before.park && now.quit && !before.quit && now.files == before.files && !consented(Loss::Quit))
            broken("the game quit from a park" + without);
        else if (before.park && now.park != before.park && !(now.park && before.loading) && !now.quit &&
                 !consented(Loss::GiveUp))
            broken("the park in play was given up" + without);
        for (const auto& [name, hash] : before.files) {
            const auto it =
                std::find_if(now.files.begin(), now.files.end(), [&](const auto& f) { return f.first == name; });
            if (it == now.files.end() && !consented(Loss::Delete))
                broken("the file " + name + " was deleted" + without);
            else if (it != now.files.end() && it->second != hash && !consented(Loss::Overwrite))
                broken("the file " + name + " was overwritten" + without);
        }
    }

    // What the player may give up by an answer, each by its own question.
    enum class Loss : std::uint8_t { Quit, GiveUp, Overwrite, Delete };
    // The loss an answer, by its button's label (or "Escape"), asks for in
    // the question asked, if any.
    static std::optional<Loss> consent(std::string_view question, const std::optional<std::string>& answer) {
        if (!answer) return std::nullopt;
        const auto asks = [&](std::string_view what, std::string_view label) {
            return question.find(what) != std::string_view::npos && *answer == label;
        };
        if (asks("before leaving", "No") || asks("exit Verdale?", "Yes")) return Loss::Quit;
        if (asks("give up", "Yes")) return Loss::GiveUp;
        if (asks("the file dialog's overwrite", "Yes") || asks("the file picker's overwrite", "Overwrite"))
            return Loss::Overwrite;
        if (asks("the file picker's delete", "Delete")) return Loss::Delete;
        return std::nullopt;
    }
    // The answer the player's input gives the 8-bit box asked (the park's
    // question on the desktop, the file dialog's overwrite): the label of
    // the button pressed, of the first for Return, of the one a letter
    // begins, or "Escape".
    std::optional<std::string> box_answer(const vale_platform::InputEvent& event) const {
        if (!asked_) return std::nullopt;
        const auto* p = park_of(sh_->screen);
        const ui::FileDialog* d = file_dialog();
        std::optional<std::pair<std::string, ui8::MessageBoxKind>> box;
        if (asked_->what.starts_with("the message box") && p && p->message_box && !sh_->context.touch)
            box = {p->message_box->text, p->message_box->kind};
        else if (asked_->what == "the file dialog's overwrite" && d && d->overwrite)
            box = {d->overwrite->text, d->overwrite->kind};
        if (!box) return std::nullopt;
        const auto& [text, kind] = *box;
        if (const auto act = pointer_act(event); act && act->kind == PointerAct::Kind::Press) {
            const auto [w, h] = sh_->context.logical_size;
            const auto pressed = ui8::message_box_button_at(
                text, kind, {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)}, rig().fonts(), act->x,
                act->y);
            if (pressed == ui8::MessageBoxButton::None) return std::nullopt;
            return std::string(ui8::button_label(pressed));
        }
        const auto* key = event.get<vale_platform::InputEvent::Key>();
        if (!key || !key->pressed || key->repeat) return std::nullopt;
        using Code = vale_platform::Key::Code;
        if (key->key.code == Code::Escape) return "Escape";
        const auto buttons = ui8::buttons_of(kind);
        if (key->key.code == Code::Enter) return std::string(ui8::button_label(buttons.front()));
        if (key->key.code != Code::Char) return std::nullopt;
        // The labels begin with letters of ASCII; no other character names one.
        if (key->key.ch > 0x7f) return std::nullopt;
        const int letter = std::tolower(static_cast<int>(key->key.ch));
        for (const ui8::MessageBoxButton b : buttons) {
            const std::string_view label = ui8::button_label(b);
            if (!label.empty() && std::tolower(static_cast<unsigned char>(label.front())) == letter)
                return std::string(label);
        }
        return std::nullopt;
    }
    // The answer this pass of the overlay gave: the button clicked, or Escape.
    std::optional<std::string> overlay_answer() const {
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return "Escape";
        for (const auto& w : widgets_)
            if (w.clicked) return w.label;
        return std::nullopt;
    }

    // ---- taps --------------------------------------------------------------

    // In touch mode only a tap can be the first tap of a double tap: of the
    // overlay's, by the toolkit's drag threshold, as far as its passes see
    // the press go.
    void check_taps() {
        if (!sh_->context.touch) return;
        const ImGuiIO& io = ImGui::GetIO();
        if (io.MouseClickedCount[0] >= 2 && last_press_dragged_)
            broken("a touch that dragged counted as the first tap of a double tap");
        if (io.MouseReleased[0])
            last_press_dragged_ = io.MouseDragMaxDistanceSqr[0] >= io.MouseDragThreshold * io.MouseDragThreshold;
    }

    const ui::FileDialog* file_dialog() const {
        if (const auto* p = park_of(sh_->screen)) return p->file_dialog ? &*p->file_dialog : nullptr;
        if (const auto* menu = std::get_if<screens::MainMenu>(&sh_->screen))
            return menu->file_dialog ? &*menu->file_dialog : nullptr;
        return nullptr;
    }
    // And of the file dialog's rows, by the game's own tap slop. A press on
    // a row the same row was pressed on within the double-click time before,
    // by the player's times, is a double click: it chooses the row, but in
    // touch mode where the first press dragged, when it must choose nothing.
    enum class RowPressed : std::uint8_t { None, DoubleClick, AfterDrag };
    RowPressed dialog_press(const vale_platform::InputEvent& event) {
        const ui::FileDialog* d = file_dialog();
        const auto act = pointer_act(event);
        const bool touch = sh_->context.touch || event.get<vale_platform::InputEvent::Touch>();
        if (!d || !act || d->overwrite) {
            if (!d) row_press_.reset();
            return RowPressed::None;
        }
        if (act->kind == PointerAct::Kind::Press) {
            const auto size = sh_->context.logical_size;
            const auto layout = ui::file_dialog_layout(d->save_mode, static_cast<std::int32_t>(size[0]),
                                                       static_cast<std::int32_t>(size[1]));
            const auto row = d->row_at(layout, act->x, act->y);
            if (!row) return RowPressed::None;
            const bool second = row_press_ && row_press_->row == *row && event.time_ms() >= row_press_->at &&
                                event.time_ms() - row_press_->at <= ui::DOUBLE_CLICK_MS;
            const bool after_drag = second && touch && row_press_->dragged;
            row_press_ = RowPress{*row, event.time_ms(), act->x, act->y, false, true};
            return after_drag ? RowPressed::AfterDrag : second ? RowPressed::DoubleClick : RowPressed::None;
        }
        if (touch && row_press_ && row_press_->held && act->kind == PointerAct::Kind::Move) {
            const std::int64_t dx = std::int64_t{act->x} - row_press_->x, dy = std::int64_t{act->y} - row_press_->y;
            if (dx * dx + dy * dy >= TAP_SLOP_SQUARED) row_press_->dragged = true;
        }
        if (row_press_ && act->kind == PointerAct::Kind::Release) row_press_->held = false;
        return RowPressed::None;
    }
    // The file dialog chose its row: it closed, or asks to overwrite.
    bool dialog_accepted() const {
        const ui::FileDialog* d = file_dialog();
        return !d || d->overwrite.has_value();
    }

    // ---- lit ---------------------------------------------------------------

    // In touch mode nothing lights by hover: a control lights only while it
    // is pressed, never where the pointer was left resting. Those drawn in
    // the overlay's own look say whether they are lit; every widget of the
    // toolkit lights in its colours of a control under the pointer, and the
    // scroll bars in the accent they take under the pointer or in a drag.
    void check_lit() {
        if (!sh_->context.touch) return;
        for (const auto& w : widgets_)
            if (w.lit) broken("the overlay's \"" + w.label + "\" lit in touch mode with no press on it");
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        const bool pressed = g.IO.MouseDown[0];
        const ImVec2 press = g.IO.MouseClickedPos[0];
        const std::uint32_t hover = overlay::to_u32(overlay::OVERLAY_HOVER_FILL);
        const std::uint32_t bar = overlay::to_u32(
            {overlay::OVERLAY_ACCENT.r, overlay::OVERLAY_ACCENT.g, overlay::OVERLAY_ACCENT.b, SCROLL_BAR_LIT_ALPHA});
        for (const ImGuiWindow* window : g.Windows) {
            if (!window->Active || !window->DrawList) continue;
            // A scroll bar takes its accent while a press on it or on its
            // window's content drags it.
            const bool pressed_here = pressed && window->Rect().Contains(press);
            for (const ImDrawVert& v : window->DrawList->VtxBuffer) {
                if (v.col == hover || (v.col == bar && !pressed_here)) {
                    broken(std::string("the overlay's window \"") + window->Name +
                           "\" drew a control lit in touch mode with no press on it");
                    break;
                }
            }
        }
    }

    std::unique_ptr<shell::Shell> sh_;
    Pace pace_;
    // When the player made the input the game acts on now: the one it
    // hears, or the one the overlay's pass acts on.
    std::uint64_t input_ms_ = 0;
    // Counts the inputs, steps and passes.
    std::uint64_t moment_ = 0;
    bool back_key_ = false;
    bool close_request_ = false;
    // The game is handling an input, not running a step or a pass.
    bool in_input_ = false;
    std::optional<std::uint64_t> touched_at_;
    // From when, in milliseconds into the run, a caption put up now runs by
    // the player's times (`captions_from`).
    std::uint64_t caption_from_ = 0;
    std::optional<std::uint64_t> long_press_from_;
    std::vector<overlay::WidgetRecord> widgets_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<overlay::WidgetRecord>> widgets_by_size_;
    std::map<std::string, std::pair<std::pair<std::int64_t, std::int64_t>, std::uint64_t>> hashes_;
    bool minimising_ = false;
    struct Caption {
        std::string text;
        std::uint32_t id = 0;
        // The innermost thing shown at its point as it was put up.
        Over over;
        std::uint64_t moment = 0;
        bool fleeting = false;
        // From when, in milliseconds into the run, it shows by the player's
        // times.
        std::uint64_t from = 0;
        // One the game shows for a while: by when, in milliseconds into the
        // run, it would have gone by the player's times, and when the steps
        // take it down.
        std::optional<std::uint64_t> gone_by;
        std::optional<std::uint64_t> steps_until;
        // Drawn past that time: told once.
        bool late = false;
    };
    std::vector<Caption> shown_;
    std::optional<std::size_t> showing_;
    struct Asked {
        std::string what;
        std::uint64_t stake = 0;
        // The touch picker's own question.
        bool in_picker = false;
        // When the first picture that showed it, since it last came into
        // sight, was presented, on the input clock; and whether the picture
        // being drawn shows it.
        std::optional<std::uint64_t> seen_at;
        bool in_picture = false;
    };
    std::optional<Asked> asked_;
    // The window has the focus, as far as the game heard.
    bool focused_ = true;
    // The moment at which a question was last answered, and the loss that
    // answer asked for.
    std::optional<std::uint64_t> answered_;
    std::optional<Loss> consent_;
    // The answer the input, or the overlay's pass, being handled gives.
    std::optional<std::string> answer_;
    Stake stake_;
    bool last_press_dragged_ = false;
    // The last press on a row of the file dialog.
    struct RowPress {
        std::size_t row = 0;
        std::uint64_t at = 0;
        std::int32_t x = 0, y = 0;
        bool dragged = false, held = false;
    };
    std::optional<RowPress> row_press_;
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
    std::tie(o.captions, o.fleeting_captions) = w.captions();
    o.caption_times = w.caption_times();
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

// Keeps a room for SDL's queue while it lives.
struct QueueRoom {
    explicit QueueRoom(bool small) : small_(small) {
        if (small_) test_support::WindowLoop::set_sdl_queue_room(FLOOD_QUEUE_ROOM);
    }
    ~QueueRoom() {
        if (small_) test_support::WindowLoop::set_sdl_queue_room(test_support::WindowLoop::SDL_QUEUE_ROOM);
    }
    QueueRoom(const QueueRoom&) = delete;
    QueueRoom& operator=(const QueueRoom&) = delete;
    bool small_;
};

// When, in milliseconds into the run, the player made nothing but a key's
// repeat, in order.
std::vector<std::uint64_t> repeats_in(const std::vector<HandEvent>& events) {
    const auto repeat = [](const HandEvent& h) {
        return !h.size && !h.nothing && h.event.type == SDL_KEYDOWN && h.event.key.repeat != 0;
    };
    // The player makes the events in their order: those of one moment lie
    // together.
    std::vector<std::uint64_t> at;
    for (std::size_t i = 0; i < events.size();) {
        std::size_t j = i;
        bool repeated = false, other = false;
        for (; j < events.size() && events[j].at == events[i].at; ++j) (repeat(events[j]) ? repeated : other) = true;
        if (repeated && !other) at.push_back(events[i].at);
        i = j;
    }
    return at;
}

// Where the loop is held with no input made: each stall of markers alone.
std::vector<std::pair<std::uint64_t, std::uint64_t>> quiet_stalls_in(const std::vector<HandEvent>& events) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (std::size_t i = 0; i < events.size();) {
        std::size_t j = i;
        while (j < events.size() && events[j].stalled && events[j].nothing) ++j;
        if (j > i) spans.emplace_back(events[i].at, events[j - 1].at);
        i = std::max(j, i + 1);
    }
    return spans;
}

// Plays the run in a window loop of its own, resolving its controls in
// `all`, with the inputs the player made up to `until` into it; `before_end`,
// when given, sees the game once the run is played.
//
// The loop runs its own steps on a clock of the run's: where a step would
// wait, it is handed the next input the player made by its wake-up, or
// wakes at that time. A stall holds the loop from the first input made in it
// to the last, as one wait: it wakes with them all queued. Slowly, each act
// is made as it begins, once what came before it is made, and aimed at a
// control the screen shows then; after a stall, the run's controls must be
// resolved already.
Outcome play_in_loop(const Run& run, Pace pace, const std::vector<Target>& all, std::optional<std::uint64_t> until = {},
                     const std::function<void(Watch&)>& before_end = {}) {
    if (run.local && pace != Pace::Slowly) {
        std::fprintf(stderr, "a run read from bytes is played slowly first, to find its controls\n");
        std::abort();
    }
    auto sh = rig().start(run.start);
    if (TRACING) std::fprintf(stderr, "%s:\n", pace == Pace::Slowly ? "slowly" : "after a stall");
    const bool touch = sh->context.touch;
    window_system_base = 0u - Uint32{run.wrap_ms};
    const bool floods =
        std::any_of(run.steps.begin(), run.steps.end(), [](const Step& s) { return s.act == Act::FloodThenDrag; });
    const QueueRoom room(floods);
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

    Player player(all, stalled_throughout(run), touch_start(run.start));
    std::vector<HandEvent>& events = player.events;
    Run resolved{run.start, {}, run.wrap_ms, false};
    std::vector<std::uint8_t> bytes = header_bytes(run);
    std::vector<std::string> aimed_off;
    std::size_t acted = 0;
    // Makes the run's next act, aimed where the screen stands (`shown`) or,
    // without it, at the controls the run names.
    const auto act = [&](const shell::Shell* shown_on) {
        Step s = run.steps[acted++];
        bytes.push_back(static_cast<std::uint8_t>(s.act));
        const std::size_t taken = targets_taken(s.act);
        if (shown_on && taken > 0 && targets_known) {
            const Shown shown = shown_targets(*shown_on);
            const auto aim = [&](std::uint8_t& target, bool& by_index) {
                if (run.local && !by_index) target = target_of(shown, target);
                const auto byte = by_index ? std::nullopt : byte_of(shown, target);
                if (byte) {
                    bytes.push_back(*byte);
                } else {
                    aimed_off.push_back(all[target % all.size()].name + " (act " + std::to_string(acted) + ")");
                    bytes.insert(bytes.end(), {INDEX_BYTE, target});
                }
                by_index = false;
            };
            aim(s.target, s.target_by_index);
            if (taken >= 2) aim(s.to, s.to_by_index);
        }
        resolved.steps.push_back(s);
        const std::size_t first = events.size();
        player.step(s);
        if (pace == Pace::Slowly)
            for (std::size_t i = first; i < events.size(); ++i) events[i].stalled = false;
        if (until) std::erase_if(events, [&](const HandEvent& e) { return e.at > *until; });
        w.repeats = repeats_in(events);
    };
    const bool as_it_goes = pace == Pace::Slowly;
    if (!as_it_goes)
        while (acted < run.steps.size()) act(nullptr);

    config::MergedConfig merged;
    merged.scale = 1;
    Outcome o;
    // The run's clock: how long into the run it is.
    std::uint64_t now = 0;
    w.run_now = &now;
    {
        test_support::WindowLoop loop(game_window_config(merged, touch), std::move(watched));
        const auto base = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        loop.set_clock([&] { return base + std::chrono::milliseconds(now); });
        Uint32 stamp = window_system_base;
        const Restamping restamping(&stamp);
        // The player's clock as the loop reads it runs with the run's.
        loop.set_ticks([&] { return window_system_base + static_cast<Uint32>(now); });
        const auto end = [&] { return (events.empty() ? 0 : events.back().at) + SETTLE_MS; };
        std::size_t next = 0;
        const auto make = [&](const HandEvent& e) {
            now = std::max(now, e.at);
            stamp = window_system_base + static_cast<Uint32>(e.at);
            if (e.nothing) return;
            if (e.size) {
                SDL_SetWindowSize(SDL_GetWindowFromID(loop.window_id()), e.size->first, e.size->second);
            } else {
                SDL_Event event = e.event;
                if (e.to_window) event.window.windowID = loop.window_id();
                SDL_PushEvent(&event);
            }
        };
        loop.set_wait([&](SDL_Event& event, int timeout_ms) {
            const std::uint64_t wake = timeout_ms < 0 ? std::numeric_limits<std::uint64_t>::max()
                                                      : now + static_cast<std::uint64_t>(timeout_ms);
            while (as_it_goes && next == events.size() && acted < run.steps.size() && player.next_start() <= wake)
                act(&w.shell());
            if (next < events.size() && events[next].at <= wake) {
                // What the player does at one moment, or all they do in a stall.
                const HandEvent& first = events[next];
                while (next < events.size() &&
                       (first.stalled ? events[next].stalled && events[next].nothing == first.nothing
                                      : !events[next].stalled && events[next].at == first.at))
                    make(events[next++]);
            } else {
                now = next < events.size() || acted < run.steps.size() ? wake : std::max(now, std::min(wake, end()));
            }
            loop.pin_overlay_clock(static_cast<double>(now) / 1000.0);
            return test_support::WindowLoop::poll(event);
        });
        loop.resume();
        if (loop.first_error()) {
            std::fprintf(stderr, "no window: %s\n", loop.first_error()->message().c_str());
            std::abort();
        }
        loop.pin_overlay_clock(0.0);
        // Up to half a second after the last input, for what its steps still settle.
        while (!loop.ended() && (next < events.size() || acted < run.steps.size() || now < end())) loop.step();
        if (before_end) before_end(w);
        o = outcome_of(w);
    }
    if (as_it_goes) {
        // What the game's end left unplayed keeps its bytes; read from
        // bytes, it names no control yet, and is left out of the run.
        // One the run names by index keeps its index.
        for (; acted < run.steps.size(); ++acted) {
            Step s = run.steps[acted];
            s.target_by_index |= !run.local;
            s.to_by_index |= !run.local;
            append_bytes(bytes, s);
            if (!run.local) resolved.steps.push_back(run.steps[acted]);
        }
        o.resolved = std::move(resolved);
        o.bytes = std::move(bytes);
        o.aimed_off = std::move(aimed_off);
    } else {
        o.resolved = run;
        o.quiet_stalls = quiet_stalls_in(events);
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

// The park's frame at each place, as the game chooses it for the window's
// size on the desktop and on a touch screen.
const std::array<std::pair<std::uint32_t, std::uint32_t>, PLACES>& park_frames() {
    static const auto frames = [] {
        std::array<std::pair<std::uint32_t, std::uint32_t>, PLACES> f{};
        auto park = rig().start(Start::Park);
        for (std::size_t size = 0; size < WINDOW_SIZES.size(); ++size) {
            for (const bool touch : {false, true}) {
                park->window_size = std::pair{static_cast<std::uint32_t>(WINDOW_SIZES[size].first),
                                              static_cast<std::uint32_t>(WINDOW_SIZES[size].second)};
                park->context.touch = touch;
                f[place_index(size, touch)] = park->logical_size();
            }
        }
        return f;
    }();
    return frames;
}

// Where a pixel of a frame of `frame` lies in the window at the place, the
// frame placed as the loop places it: scaled by whole steps, in the middle.
std::pair<std::int32_t, std::int32_t> in_window(std::int32_t x, std::int32_t y,
                                                std::pair<std::uint32_t, std::uint32_t> frame, std::size_t place) {
    const auto [ww, wh] = WINDOW_SIZES[place / 2];
    const auto [fw, fh] = frame;
    const auto p = vale_platform::Placement::compute(fw, fh, static_cast<std::uint32_t>(ww),
                                                     static_cast<std::uint32_t>(wh), false);
    return {p.x + static_cast<std::int32_t>((2 * std::int64_t{x} + 1) * p.dest_width / (2 * std::int64_t{fw})),
            p.y + static_cast<std::int32_t>((2 * std::int64_t{y} + 1) * p.dest_height / (2 * std::int64_t{fh}))};
}

// The points `points_in` lays out in a park frame, added to the targets
// where they lie at each place.
void add_frame_targets(std::vector<Target>& all,
                       const std::function<std::vector<FramePoint>(std::int32_t, std::int32_t)>& points_in) {
    constexpr std::pair<std::uint32_t, std::uint32_t> FRONT{640, 480};
    const std::size_t first = all.size();
    std::vector<FramePoint> points;
    for (std::size_t place = 0; place < PLACES; ++place) {
        const auto frame = park_frames()[place];
        points = points_in(static_cast<std::int32_t>(frame.first), static_cast<std::int32_t>(frame.second));
        all.resize(first + points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const FramePoint& point = points[i];
            Target& t = all[first + i];
            t.name = point.name;
            t.at.resize(PLACES);
            t.at[place] = in_window(point.x, point.y, point.park ? frame : FRONT, place);
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!points[i].title.empty()) all[first + i].title = index_in(all, points[i].title);
}

// The park map's tabs, in a park frame of `w` × `h`.
std::vector<FramePoint> park_map_points(std::int32_t w, std::int32_t h) {
    const auto map = park::park_map_layout({0, 0, w, h});
    return {centre_of("park-map:tab0", map.tabs[0], true), centre_of("park-map:tab3", map.tabs[3], true)};
}

// The overlay's widgets as the loop lays them out at each size of the
// window, once the acts on the controls named reached them from the start
// and the window then took its other sizes: each labelled one within the
// window at the first size, by its label, and at the others where that
// label lies, or where it lay from the window's middle.
void add_overlay_widgets(std::vector<Target>& all, std::string_view prefix, Start start, Act act,
                         const std::vector<std::string_view>& names) {
    Run run{start, {}};
    for (const std::string_view name : names) run.steps.push_back({act, index_in(all, name), 0});
    for (std::size_t size = 1; size < WINDOW_SIZES.size(); ++size) run.steps.push_back({Act::Resize, 0, 0});
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<overlay::WidgetRecord>> drawn;
    (void)play_in_loop(run, Pace::Slowly, all, {}, [&](Watch& w) { drawn = w.widgets(); });
    std::vector<Target> found;
    for (std::size_t size = 0; size < WINDOW_SIZES.size(); ++size) {
        const auto [ww, wh] = WINDOW_SIZES[size];
        std::vector<Target> here;
        for (const auto& w : drawn[{static_cast<std::uint32_t>(ww), static_cast<std::uint32_t>(wh)}]) {
            // Unlabelled, or scrolled out of the window.
            if (w.label.find_first_not_of(' ') == std::string::npos || w.max_y > static_cast<float>(wh) || w.min_y < 0)
                continue;
            const std::pair centre{static_cast<std::int32_t>((w.min_x + w.max_x) / 2),
                                   static_cast<std::int32_t>((w.min_y + w.max_y) / 2)};
            Target t{std::string(prefix) + ":" + w.label, std::vector(PLACES, centre), std::nullopt};
            // A widget drawn again in a later pass, or under another face of its label.
            const auto same = std::find_if(here.begin(), here.end(), [&](const Target& f) {
                return f.name == t.name || f.at.front() == t.at.front();
            });
            if (same == here.end())
                here.push_back(std::move(t));
            else
                *same = std::move(t);
        }
        if (size == 0) {
            found = here;
            continue;
        }
        for (Target& t : found) {
            const auto there =
                std::find_if(here.begin(), here.end(), [&](const Target& h) { return h.name == t.name; });
            const auto [x, y] = t.at.front();
            const std::pair place = there != here.end() ? there->at.front()
                                                        : std::pair{x + (ww - WINDOW_SIZES[0].first) / 2,
                                                                    y + (wh - WINDOW_SIZES[0].second) / 2};
            t.at[place_index(size, false)] = t.at[place_index(size, true)] = place;
        }
    }
    all.insert(all.end(), found.begin(), found.end());
}

// The buttons of the 8-bit message box where they lie at each place, the box
// in the middle of the park's frame; one where a button found before lies is
// left out.
void add_message_buttons(std::vector<Target>& all, std::string_view prefix, std::string_view text,
                         ui8::MessageBoxKind kind) {
    std::vector<Target> found;
    for (std::size_t place = 0; place < PLACES; ++place) {
        const auto frame = park_frames()[place];
        const auto layout = ui8::message_box_layout(
            text, kind, {0, 0, static_cast<std::int32_t>(frame.first), static_cast<std::int32_t>(frame.second)},
            rig().fonts());
        found.resize(layout.buttons.size());
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const auto& b = layout.buttons[i];
            found[i].name = std::string(prefix) + ":" + std::string(ui8::button_label(b.button));
            found[i].at.resize(PLACES);
            found[i].at[place] = in_window(b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2, frame, place);
        }
    }
    for (Target& t : found) {
        const bool known = std::any_of(all.begin(), all.end(), [&](const Target& a) { return a.at == t.at; });
        if (!known) all.push_back(std::move(t));
    }
}

// The park's questions and notice as its menus raise them: a new park's
// give-up (the exit question's box is as wide), the save dialog's overwrite
// and the notice of a park saved.
void add_park_messages(std::vector<Target>& all) {
    auto sh = rig().start(Start::Park);
    auto& ctx = sh->context;
    auto& park = *park_of(sh->screen);
    park.run_menu_command(ui8::command_id(ui8::MenuCommand::New), ctx);
    add_message_buttons(all, "question", park.message_box->text, park.message_box->kind);
    park.message_box.reset();
    park.open_file_dialog(park::DialogMode::Save, ctx);
    auto& dialog = *park.file_dialog;
    dialog.selected = 0;
    dialog.typed_name = dialog.entries.front().name;
    (void)dialog.accept();
    add_message_buttons(all, "overwrite-box", dialog.overwrite->text, dialog.overwrite->kind);
    park.file_dialog.reset();
    (void)park.finish_file_dialog(park::DialogMode::Save, rig().saves() / "new.vpk", ctx);
    add_message_buttons(all, "saved", park.message_box->text, park.message_box->kind);
}

std::vector<Target> make_targets() {
    using A = Act;
    std::vector<Target> all;
    add_frame_targets(all, screen_points);
    add_overlay_widgets(all, "bar", Start::TouchPark, A::Tap, {});
    add_overlay_widgets(all, "game-menu", Start::TouchPark, A::Tap, {"bar:☰ Menu"});
    add_overlay_widgets(all, "settings", Start::TouchPark, A::Tap, {"bar:☰ Menu", "game-menu:Settings..."});
    add_overlay_widgets(all, "confirm", Start::TouchPark, A::Tap, {"bar:☰ Menu", "game-menu:New Park"});
    add_overlay_widgets(all, "save-picker", Start::TouchPark, A::Tap, {"bar:☰ Menu", "game-menu:Save Park..."});
    add_overlay_widgets(all, "picker", Start::TouchTitleMenu, A::Tap, {"title:1"});
    add_overlay_widgets(all, "delete", Start::TouchTitleMenu, A::Tap, {"title:1", "picker:Delete"});
    add_overlay_widgets(all, "editor", Start::TouchTitleMenu, A::Tap, {"title:0", "name:field"});
    add_park_messages(all);
    add_overlay_widgets(all, "desktop-settings", Start::Park, A::Click, {"menu:Settings..."});
    add_overlay_widgets(all, "overwrite", Start::TouchPark, A::Tap,
                        {"bar:☰ Menu", "game-menu:Save Park...", "save-picker:ada.vpk", "save-picker:Save Park"});
    add_frame_targets(all, park_map_points);
    // Each control with the byte that names it, to write a run by hand.
    if (std::getenv("VALE_PACES_LIST_TARGETS")) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::fprintf(stderr, "%02zx %s at", i, all[i].name.c_str());
            for (const auto& [x, y] : all[i].at) std::fprintf(stderr, " %d,%d", x, y);
            std::fprintf(stderr, "\n");
        }
    }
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
    visit("questions asked", o.questions);
}

}  // namespace

// The controls, one to a line: the name, each place's window pixels, and
// the index of a menu item's title.
std::string text_of_targets(const std::vector<Target>& all) {
    std::ostringstream out;
    for (const Target& t : all) {
        out << t.name << '\t';
        for (const auto& [x, y] : t.at) out << x << ' ' << y << ' ';
        out << '\t' << (t.title ? int(*t.title) : -1) << '\n';
    }
    return out.str();
}
std::vector<Target> targets_of_text(const std::string& text) {
    std::vector<Target> all;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t'), second = line.rfind('\t');
        Target t{line.substr(0, tab), {}, std::nullopt};
        std::istringstream places(line.substr(tab + 1, second - tab - 1));
        for (std::int32_t x = 0, y = 0; places >> x >> y;) t.at.emplace_back(x, y);
        if (const int title = std::stoi(line.substr(second + 1)); title >= 0) t.title = static_cast<std::uint8_t>(title);
        all.push_back(std::move(t));
    }
    return all;
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = [] {
        std::vector<Target> made;
        if (const auto cache = cache_dir()) {
            const auto file = made_in_cache(*cache / "targets", [](const std::filesystem::path& part) {
                const std::string text = text_of_targets(make_targets());
                if (!vale_base::fs::write_file(part, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                               text.size())))
                    std::abort();
            });
            const auto bytes = vale_base::fs::read_file(file);
            if (!bytes) std::abort();
            made = targets_of_text(std::string(bytes->begin(), bytes->end()));
        } else {
            made = make_targets();
        }
        targets_known = true;
        return made;
    }();
    return all;
}

std::uint8_t target_of(const Shown& shown, std::uint8_t byte) {
    if (byte >= UNDER_BYTE && !shown.under.empty()) return shown.under[(byte - UNDER_BYTE) % shown.under.size()];
    if (byte < ANYWHERE_BYTE && !shown.controls.empty()) return shown.controls[byte % shown.controls.size()];
    return shown.anywhere[byte % (UNDER_BYTE - ANYWHERE_BYTE) % shown.anywhere.size()];
}

std::optional<std::uint8_t> byte_of(const Shown& shown, std::uint8_t target) {
    const auto in = [&](const std::vector<std::uint8_t>& list, std::size_t room) -> std::optional<std::uint8_t> {
        const auto it = std::find(list.begin(), list.end(), target);
        if (it == list.end() || static_cast<std::size_t>(it - list.begin()) >= room) return std::nullopt;
        return static_cast<std::uint8_t>(it - list.begin());
    };
    if (const auto k = in(shown.controls, ANYWHERE_BYTE)) return *k;
    if (const auto k = in(shown.anywhere, UNDER_BYTE - ANYWHERE_BYTE)) return static_cast<std::uint8_t>(*k + ANYWHERE_BYTE);
    if (const auto k = in(shown.under, 256 - UNDER_BYTE)) return static_cast<std::uint8_t>(*k + UNDER_BYTE);
    return std::nullopt;
}

std::uint8_t target_named(std::string_view name) { return index_in(targets(), name); }

Run run_of(const std::uint8_t* data, std::size_t size) {
    Run run;
    run.local = true;
    if (size == 0) return run;
    run.start = static_cast<Start>(data[0] % START_COUNT);
    if (size < 3) return run;
    run.wrap_ms = static_cast<std::uint16_t>(data[1] * 100 + data[2] % 100);
    const std::size_t count = targets().size();
    std::size_t i = 3;
    // The next control, if the bytes hold one.
    const auto control = [&](std::uint8_t& target, bool& by_index) {
        if (i >= size) return false;
        target = data[i++];
        if (target != INDEX_BYTE) return true;
        if (i >= size) return false;
        target = static_cast<std::uint8_t>(data[i++] % count);
        by_index = true;
        return true;
    };
    while (i < size && run.steps.size() < MAX_STEPS) {
        Step s;
        s.act = static_cast<Act>(data[i++] % static_cast<std::uint8_t>(Act::COUNT));
        const std::size_t taken = targets_taken(s.act);
        if (taken >= 1 && !control(s.target, s.target_by_index)) break;
        if (taken >= 2 && !control(s.to, s.to_by_index)) break;
        run.steps.push_back(s);
    }
    return run;
}

std::vector<std::uint8_t> bytes_of(const Run& run) {
    if (!run.local) return play(run, Pace::Slowly).bytes;
    std::vector<std::uint8_t> out = header_bytes(run);
    for (const Step& s : run.steps) append_bytes(out, s);
    return out;
}

std::string describe(const Run& run) {
    constexpr std::array<std::string_view, START_COUNT> STARTS{
        "from the title menu", "from a park", "from the touch title menu", "from a touch park"};
    std::ostringstream out;
    out << STARTS[static_cast<std::size_t>(run.start) % START_COUNT] << ", the clock wrapping at " << run.wrap_ms
        << " ms:";
    const auto& all = targets();
    // Read from bytes, a control is a byte until the run is played.
    const auto name = [&](std::uint8_t t, bool by_index) {
        return run.local && !by_index ? "#" + std::to_string(t) : all[t % all.size()].name;
    };
    for (const Step& s : run.steps) {
        out << ' ' << ACT_NAMES[static_cast<std::size_t>(s.act)];
        const std::size_t taken = targets_taken(s.act);
        if (taken >= 1) out << '(' << name(s.target, s.target_by_index);
        if (taken >= 2) out << " to " << name(s.to, s.to_by_index);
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
           on(A::Click, "back"), bare(A::Back)}}},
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
        // The window system's clock wraps between its presses.
        {"a park opened by a double click across the clock's wrap",
         {P, {on(A::Click, "menu:Open..."), on(A::DoubleClick, "open:row1")}, 800}},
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
        // Each question answered within the half second after it opened
        // (which it does not take), then refused once it has been seen.
        {"the park's questions answered at once, then refused",
         {P,
          {on(A::Click, "menu:New"), bare(A::TypeY), bare(A::Wait), bare(A::Escape), on(A::Click, "menu:Exit"),
           on(A::Click, "question:Yes"), bare(A::Wait), on(A::Click, "question:No"), on(A::Click, "menu:New"),
           bare(A::Escape), bare(A::Wait), bare(A::TypeN)}}},
        {"the save dialog's overwrite question answered at once, then refused",
         {P,
          {on(A::Click, "menu:Save..."), on(A::Click, "save:row0"), on(A::Click, "save:accept"), bare(A::Enter),
           bare(A::Wait), on(A::Click, "overwrite-box:No"), on(A::Click, "save:accept"),
           on(A::Click, "overwrite-box:No"), bare(A::Wait), bare(A::Escape), on(A::Click, "save:cancel")}}},
        {"the touch picker's overwrite question answered at once, then refused",
         {TP,
          {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Save Park..."), on(A::Tap, "save-picker:ada.vpk"),
           on(A::Tap, "save-picker:Save Park"), on(A::Tap, "overwrite:Overwrite"), bare(A::Wait),
           on(A::Tap, "overwrite:Back"), on(A::Tap, "save-picker:Save Park"), on(A::Tap, "overwrite:Back"),
           bare(A::Wait), bare(A::Escape), on(A::Tap, "save-picker:Cancel")}}},
        {"the touch picker's delete question answered at once, then refused",
         {TT,
          {on(A::Tap, "title:1"), on(A::Tap, "picker:cy.vpk"), on(A::Tap, "picker:Delete"), on(A::Tap, "delete:Delete"),
           bare(A::Wait), on(A::Tap, "delete:Cancel"), on(A::Tap, "picker:Delete"), on(A::Tap, "delete:Cancel"),
           bare(A::Wait), bare(A::Escape), on(A::Tap, "picker:Cancel")}}},
        {"the touch confirmation answered at once, then refused",
         {TP,
          {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:New Park"), on(A::Tap, "confirm:Yes"), bare(A::Wait),
           on(A::Tap, "confirm:No"), on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Exit Verdale"),
           on(A::Tap, "confirm:No"), bare(A::Wait), bare(A::Escape)}}},
        // A swipe, then a tap where it began, on each control that takes a
        // double tap: neither is a double tap.
        {"a swipe and a tap where it began on a row of the file dialog and the touch name editor's name",
         {T,
          {on(A::Click, "title:1"), on(A::SwipeThenTap, "open:row1", "open:row3"), bare(A::Escape),
           on(A::Tap, "title:0"), on(A::Tap, "name:field"), on(A::SwipeThenTap, "editor:ranger_name", "at:360,100"),
           bare(A::TypeY), on(A::Tap, "editor:Done")}}},
        // A caption put up, then what it was put up over closed or covered.
        {"the park's captions, then the game menu, a page of the tray, another tray and Escape over them",
         {TP,
          {on(A::LongPress, "park:Mammals"), on(A::Tap, "bar:☰ Menu"), bare(A::Back),
           on(A::Tap, "park:Shrubs"), on(A::LongPress, "park:card0"), on(A::Tap, "park:tray-right"),
           on(A::LongPress, "park:card1"), on(A::Tap, "park:Trees"), on(A::LongPress, "park:card0"), bare(A::Escape),
           on(A::LongPress, "park:Birds"), bare(A::Resize)}}},
        {"captions on the computer and the park map, then their pages and Escape",
         {TP,
          {on(A::Tap, "park:Computer"), on(A::LongPress, "pda:tab1"), on(A::Tap, "pda:tab3"),
           on(A::LongPress, "pda:tab2"), bare(A::Escape), on(A::Tap, "park:Park Map"),
           on(A::LongPress, "park-map:tab0"), on(A::Tap, "park-map:tab3"), on(A::LongPress, "park-map:tab3"),
           bare(A::Escape)}}},
        {"captions of the name screen, then the name editor and Back over them",
         {T,
          {on(A::Click, "title:0"), on(A::Move, "back"), on(A::Tap, "name:field"), on(A::Tap, "editor:Done"),
           on(A::Move, "next"), bare(A::Back)}}},
        {"captions under the pointer, then Escape and the focus",
         {P,
          {on(A::Click, "park:Shrubs"), on(A::Move, "park:card1"), bare(A::Escape), on(A::Click, "park:Computer"),
           on(A::Move, "pda:tab2"), bare(A::Escape), on(A::Move, "park:Birds"), bare(A::FocusCut),
           on(A::Click, "park:Park Map"), on(A::Move, "park-map:tab0"), bare(A::Escape)}}},
        // A key held answers nothing by its repeats, whether pressed before
        // the question opened or after; pressed afresh once seen, it does.
        {"Return held on the save dialog's overwrite question, then pressed afresh, and held on a new park's question",
         {P,
          {on(A::Click, "menu:Save..."), on(A::Click, "save:row0"), bare(A::HoldEnter), bare(A::Wait), bare(A::Enter),
           bare(A::Enter), on(A::Click, "menu:New"), bare(A::HoldEnter), bare(A::Wait), bare(A::Escape)}}},
        // The window's close request asks its question under a window of the
        // game: the question is seen from the input that uncovers it.
        {"the window's close request under the save dialog and the settings, then Escape and N at once",
         {P,
          {on(A::Click, "menu:Save..."), bare(A::CloseWindow), bare(A::Wait), bare(A::Wait), bare(A::Escape),
           bare(A::TypeN), bare(A::Wait), bare(A::Escape), on(A::Click, "menu:Settings..."), bare(A::CloseWindow),
           bare(A::Wait), bare(A::Wait), bare(A::Escape), bare(A::TypeN), bare(A::Wait), bare(A::TypeN)}}},
        {"the window's close request under the touch settings and picker, then Escape and No at once",
         {TP,
          {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Settings..."), bare(A::CloseWindow), bare(A::Wait),
           bare(A::Wait), bare(A::Escape), on(A::Tap, "confirm:No"), bare(A::Wait), on(A::Tap, "confirm:No"),
           on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Save Park..."), bare(A::CloseWindow), bare(A::Wait),
           bare(A::Wait), bare(A::Escape), on(A::Tap, "confirm:No"), bare(A::Wait), on(A::Tap, "confirm:No")}}},
        // A caption goes by the player's times: not shown after a stall it
        // would have gone in, nor after a minimise.
        {"a long press's caption in a stall that outlasts it, then Escape",
         {TP,
          {bare(A::StallStarts), on(A::LongPress, "park:Birds"), bare(A::Wait), bare(A::Wait), bare(A::Wait),
           bare(A::Escape), bare(A::StallEnds), on(A::Tap, "park:Trees")}}},
        {"a long press's caption and a card's, each with the window minimised and restored",
         {TP,
          {on(A::LongPress, "park:Birds"), bare(A::MinimiseRestore), on(A::Tap, "park:Shrubs"),
           on(A::Tap, "park:card1"), bare(A::MinimiseRestore), bare(A::Pause)}}},
        // Answers made in the stall that opens a question, before the
        // question was ever drawn, answer nothing; made once it has been on
        // the screen half a second, they do.
        {"the window's close request in a stall and Y a second later, then N once it is seen",
         {P, {bare(A::StallStarts), bare(A::CloseWindow), bare(A::Wait), bare(A::TypeY), bare(A::StallEnds),
              bare(A::Wait), bare(A::TypeN)}}},
        {"Return in a stall on a saved name in the save dialog, and again a second later, then once it is seen",
         {P, {on(A::Click, "menu:Save..."), on(A::Click, "save:row0"), bare(A::StallStarts), bare(A::Enter),
              bare(A::Wait), bare(A::Enter), bare(A::StallEnds), bare(A::Wait), bare(A::Enter)}}},
        {"the touch exit asked in a stall and No tapped a second later",
         {TP, {on(A::Tap, "bar:☰ Menu"), bare(A::StallStarts), on(A::Tap, "game-menu:Exit Verdale"), bare(A::Wait),
               on(A::Tap, "confirm:No"), bare(A::StallEnds)}}},
        {"the window's close request in a touch park in a stall and No tapped a second later",
         {TP, {bare(A::StallStarts), bare(A::CloseWindow), bare(A::Wait), on(A::Tap, "confirm:No"),
               bare(A::StallEnds)}}},
        {"the touch picker's save over a saved park in a stall, its first row tapped a second later",
         {TP, {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Save Park..."), on(A::Tap, "save-picker:ada.vpk"),
               bare(A::StallStarts), on(A::Tap, "save-picker:Save Park"), bare(A::Wait),
               on(A::Tap, "save-picker:ada.vpk"), bare(A::StallEnds), bare(A::Wait), on(A::Tap, "overwrite:Back")}}},
        // Out of sight and back: the half second starts again.
        {"the exit question minimised and restored, or its focus lost, then Y at once and N once seen",
         {P, {on(A::Click, "menu:Exit"), bare(A::MinimiseRestore), bare(A::TypeY), bare(A::Wait), bare(A::FocusCut),
              bare(A::TypeY), bare(A::Wait), bare(A::TypeN)}}},
        {"the touch exit minimised and restored, then No at once",
         {TP, {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Exit Verdale"), bare(A::MinimiseRestore),
               on(A::Tap, "confirm:No"), bare(A::Wait), on(A::Tap, "confirm:No")}}},
        // The window manager draws the window again 0.2 s after the restore:
        // an answer 0.36 s after that, 0.56 s after the restore, is made
        // before the player had the question half a second in sight.
        {"the exit question restored and drawn again, then Y twice within its half second and N once seen",
         {P, {on(A::Click, "menu:Exit"), bare(A::Wait), bare(A::MinimiseRestore), bare(A::TypeY), bare(A::TypeY),
              bare(A::Wait), bare(A::TypeN)}}},
        {"the touch exit restored and drawn again, then No twice within its half second and once seen",
         {TP, {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Exit Verdale"), bare(A::Wait),
               bare(A::MinimiseRestore), on(A::Tap, "confirm:No"), on(A::Tap, "confirm:No"), bare(A::Wait),
               on(A::Tap, "confirm:No")}}},
        {"a new park's question drawn again by the window system, then Escape at once and N once seen",
         {P, {on(A::Click, "menu:New"), bare(A::Wait), bare(A::Expose), bare(A::Escape), bare(A::Escape),
              bare(A::Wait), bare(A::TypeN)}}},
        // The first touch draws the park's question as the touch
        // confirmation: a tap 0.4 s after it is made before the player had
        // the new form half a second in sight, though the old one had been.
        {"the exit question asked on the desktop, a swipe that turns the game to touch mode, then No",
         {P, {on(A::Click, "menu:Exit"), on(A::SwipeThenTap, "at:40,450", "at:120,450"), on(A::Tap, "confirm:No"),
              bare(A::Wait), on(A::Tap, "confirm:No")}}},
        // What guards a loss refused, by its way out or No, once seen: nothing
        // is lost.
        {"the exit, new park and overwrite questions refused by N, Escape and No once seen",
         {P, {on(A::Click, "menu:Exit"), bare(A::Wait), bare(A::TypeN), on(A::Click, "menu:Exit"), bare(A::Wait),
              bare(A::Escape), on(A::Click, "menu:New"), bare(A::Wait), on(A::Click, "question:No"),
              on(A::Click, "menu:Save..."), on(A::Click, "save:row0"), on(A::Click, "save:accept"), bare(A::Wait),
              bare(A::TypeN), on(A::Click, "save:cancel")}}},
        {"the touch new park refused by Escape and the touch exit by No once seen",
         {TP, {on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:New Park"), bare(A::Wait), bare(A::Escape),
               on(A::Tap, "bar:☰ Menu"), on(A::Tap, "game-menu:Exit Verdale"), bare(A::Wait),
               on(A::Tap, "confirm:No")}}},
        // A finger held still through a stall that outlasts its caption.
        {"a tool held through a stall with no input, then a tap",
         {TP, {on(A::HeldThroughStall, "park:Net"), on(A::Tap, "park:Trees"), on(A::HeldThroughStall, "park:Birds")}}},
        // Moves in a stall past SDL's room, then a drag that plants along
        // its path, by a finger and by the mouse.
        {"trees dragged over the map after a flood of moves in a stall",
         {TP, {on(A::Tap, "park:Trees"), on(A::FloodThenDrag, "park:map250,200", "park:map400,300")}}},
        {"the bulldozer and shrubs dragged over the map after a flood of moves in a stall",
         {P, {on(A::Click, "park:Trees"), on(A::FloodThenDrag, "park:map250,200", "park:map400,300"),
              on(A::Click, "park:Shrubs"), on(A::Click, "park:card0"),
              on(A::FloodThenDrag, "park:map330,330", "park:map320,240")}}},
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
    run.local = true;
    run.start = static_cast<Start>(next() % START_COUNT);
    run.wrap_ms = static_cast<std::uint16_t>(next() % 10'000);
    for (std::size_t i = 0; i < steps; ++i) {
        Step step;
        step.act = static_cast<Act>(next() % static_cast<std::uint32_t>(Act::COUNT));
        // Among the controls shown: `INDEX_BYTE` takes another byte.
        step.target = static_cast<std::uint8_t>(next() % INDEX_BYTE);
        step.to = static_cast<std::uint8_t>(next() % INDEX_BYTE);
        if (targets_taken(step.act) < 2) step.to = 0;
        if (targets_taken(step.act) < 1) step.target = 0;
        run.steps.push_back(step);
    }
    return run;
}

// The captions an outcome showed, less those the other showed only for the
// moment of one input (a caption the game puts up and takes down again at
// once may rightly stay up for a while at the other pace), and those whose
// whole time by the player's fell in a stall of the other's with no input:
// by the player's times they had gone before it drew again.
std::vector<std::string> captions_beside(const Outcome& o, const Outcome& other) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < o.captions.size(); ++i) {
        const std::string& c = o.captions[i];
        const auto& fleeting = other.fleeting_captions;
        if (std::find(fleeting.begin(), fleeting.end(), c) != fleeting.end()) continue;
        const auto& span = i < o.caption_times.size() ? o.caption_times[i] : std::nullopt;
        if (span && std::any_of(other.quiet_stalls.begin(), other.quiet_stalls.end(), [&](const auto& stall) {
                return stall.first <= span->first && span->second <= stall.second;
            }))
            continue;
        if (shown.empty() || shown.back() != c) shown.push_back(c);
    }
    return shown;
}

// What the map gave after each moment of the player's at which the game
// heard input, in order, with where the view stood at its first.
struct MomentGiven {
    std::uint64_t at = 0;
    std::pair<std::int32_t, std::int32_t> view;
    const MapGiven* map = nullptr;
};
std::vector<MomentGiven> moments_of(const Outcome& o) {
    std::vector<MomentGiven> moments;
    for (const auto& h : o.heard) {
        if (!moments.empty() && moments.back().at == h.at)
            moments.back().map = &h.map;
        else
            moments.push_back({h.at, h.view, &h.map});
    }
    return moments;
}

std::vector<std::string> differences(const Outcome& slow, const Outcome& after_stall) {
    std::vector<std::string> out;
    for (const auto& b : slow.broken) out.push_back("slowly, " + b);
    for (const auto& b : after_stall.broken) out.push_back("after a stall, " + b);
    std::vector<std::pair<std::string_view, std::string>> a, b;
    visit_fields(slow, [&](std::string_view name, const auto& v) { a.emplace_back(name, text_of(v)); });
    visit_fields(after_stall, [&](std::string_view name, const auto& v) { b.emplace_back(name, text_of(v)); });
    a.emplace_back("captions shown", text_of(captions_beside(slow, after_stall)));
    b.emplace_back("captions shown", text_of(captions_beside(after_stall, slow)));
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].second != b[i].second)
            out.push_back(std::string(a[i].first) + ": slowly " + a[i].second + ", after a stall " + b[i].second);
    }
    // What the map gave, after each moment of the player's at which both
    // paces heard input, in their order (a moment only one heard is passed
    // over), up to the first where the view stood elsewhere, and at the end
    // where it never did; from there on, only the files' names.
    const auto slow_moments = moments_of(slow), stall_moments = moments_of(after_stall);
    bool elsewhere = false;
    for (std::size_t i = 0, j = 0; i < slow_moments.size() && j < stall_moments.size();) {
        const MomentGiven &s = slow_moments[i], &t = stall_moments[j];
        if (s.at < t.at) {
            ++i;
            continue;
        }
        if (t.at < s.at) {
            ++j;
            continue;
        }
        if (s.view != t.view) {
            elsewhere = true;
            break;
        }
        if (*s.map != *t.map) {
            out.push_back("what the map gave by the input at " + std::to_string(player_ms(s.at)) + " ms: slowly " +
                          text_of(*s.map) + ", after a stall " + text_of(*t.map));
            return out;
        }
        ++i, ++j;
    }
    if (!elsewhere) {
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
    out << "  captions shown:" << text_of(o.captions)
        << "\n  captions shown for a moment:" << text_of(o.fleeting_captions)
        << "\n  what the map gave: " << text_of(o.map) << "\n  inputs heard: " << o.heard.size() << "\n";
    if (o.window_changed_at) out << "  the window asked to change at " << *o.window_changed_at << " ms\n";
    for (const auto& b : o.broken) out << "  broken: " << b << "\n";
    return out.str();
}

Outcome play(const Run& run, Pace pace, std::optional<std::uint64_t> until) {
    // Read from bytes, the run's controls are those its slow play aims at.
    if (run.local && pace != Pace::Slowly) return play_in_loop(play(run, Pace::Slowly).resolved, pace, targets(), until);
    return play_in_loop(run, pace, targets(), until);
}

Verdict play_both(const Run& run) {
    Outcome slow = play(run, Pace::Slowly);
    const Run resolved = slow.resolved;
    Verdict v;
    v.bytes = slow.bytes;
    v.aimed_off = slow.aimed_off;
    Outcome burst = play(resolved, Pace::AfterStall);
    // Once the game asked the window to change its size, the player's hand
    // aims at the window as it was: the paces are compared up to there. An
    // answer one pace took and the other refused, since it showed the
    // question later (after a stall, not before it ended), rightly parts them
    // too: they are compared up to the input before it.
    constexpr auto NEVER = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t until = std::min(slow.window_changed_at.value_or(NEVER), burst.window_changed_at.value_or(NEVER));
    const auto refused = [](const Outcome& took, const Outcome& other) {
        for (const std::uint64_t at : took.answered_at)
            if (std::find(other.unseen_inputs.begin(), other.unseen_inputs.end(), at) != other.unseen_inputs.end() &&
                std::find(other.answered_at.begin(), other.answered_at.end(), at) == other.answered_at.end())
                return at - 1;
        return NEVER;
    };
    until = std::min({until, refused(slow, burst), refused(burst, slow)});
    if (until != NEVER) {
        // What must hold at each pace holds over the whole run, whatever
        // the comparison leaves out.
        std::vector<std::string> slow_broken = std::move(slow.broken), burst_broken = std::move(burst.broken);
        slow = play(resolved, Pace::Slowly, until);
        burst = play(resolved, Pace::AfterStall, until);
        slow.broken = std::move(slow_broken);
        burst.broken = std::move(burst_broken);
    }
    v.differences = differences(slow, burst);
    if (v.differences.empty()) return v;
    std::ostringstream out;
    out << "a run decided otherwise after a stall than slowly, or broke what must hold\n" << describe(resolved) << "\n";
    for (const auto& d : v.differences) out << "- " << d << "\n";
    out << "to keep: printf '";
    for (const std::uint8_t b : v.bytes) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", b);
        out << hex;
    }
    out << "' >RUN\nslowly:\n" << describe(slow) << "after a stall:\n" << describe(burst);
    v.report = out.str();
    return v;
}

}  // namespace vale_test_paces
