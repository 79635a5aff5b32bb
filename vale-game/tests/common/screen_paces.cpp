#include "common/screen_paces.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string_view>

#include "vale_base/fs.hpp"
#include "vale_game/park/layout.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_test_paces {

using namespace vale_game;
using vale_platform::InputEvent;
using vale_platform::Key;
using vale_platform::TouchPhase;

namespace {

// The saved parks every start finds in its save folder, with the rangers
// whose parks they hold: each row loads a park of its own.
struct SavedParkFile {
    std::string_view file, ranger;
};
constexpr std::array<SavedParkFile, 3> SAVED_PARKS{{{"ada.vpk", "Ada"}, {"bea.vpk", "Bea"}, {"cy.vpk", "Cy"}}};

Settings settings_for(const std::filesystem::path& save_dir) {
    Settings s;
    s.seed = 5;
    s.save_dir = save_dir;
    // The advisor's scenes start by the clock and take the next press.
    s.mallo_off = true;
    return s;
}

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
            common::GameContext ctx(game.store, settings_for(dir_.path() / "parks"));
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
        // The park a start plays in, started once and loaded for each play.
        common::GameContext park(game.store, settings_for(saves()));
        (void)park.send_command(vale_sim::cmd::GenerateMap{});
        (void)park.send_command(vale_sim::cmd::StartPark{"Dee", 1, 5});
        (void)park.send_command(vale_sim::cmd::SetPaused{true});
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
        common::GameContext ctx(vale_test::shared_sample_game().store, settings_for(saves()));
        if (start == Start::Park && !ctx.simulation.load(park_)) std::abort();
        // The mail a park starts with is old: no icon blinks in by the clock
        // once a park is started or opened.
        ctx.mail_seen = mail_;
        auto sh = std::make_unique<shell::Shell>(std::move(ctx));
        sh->apply_action(start == Start::Park ? ScreenAction::EnterPark : ScreenAction::ToMainMenu);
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

std::vector<Target> make_targets() {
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
        case Act::HeldClick:
        case Act::Tap:
        case Act::LongPress: return 1;
        case Act::Drag:
        case Act::FingerDrag: return 2;
        default: return 0;
    }
}

constexpr std::array<std::string_view, static_cast<std::size_t>(Act::COUNT)> ACT_NAMES = {
    "Move",    "Click",     "DoubleClick", "HeldClick", "Drag",     "Tap",       "LongPress", "FingerDrag",
    "WheelUp", "WheelDown", "Escape",      "Enter",     "Back",     "Backspace", "TypeA",     "TypeY",
    "TypeN",   "Paste",     "TapLeft",     "HoldUp",    "FocusCut", "Pause",     "Wait"};
static_assert(!ACT_NAMES.back().empty(), "every act has its name");

// The inputs of a run as the player makes them, `t` the player's clock.
class Player {
public:
    void step(const Step& s) {
        const auto& all = targets();
        const Target& a = all[s.target % all.size()];
        const Target& b = all[s.to % all.size()];
        t_ += 150;
        switch (s.act) {
            case Act::Move: approach(a, false), move(a.x, a.y, 0); break;
            case Act::Click: approach(a, false), click(a, 0); break;
            case Act::DoubleClick:
                approach(a, false), click(a, 0);
                click(a, 60);
                break;
            case Act::HeldClick:
                approach(a, false), move(a.x, a.y, 0);
                button(a.x, a.y, true, 40);
                button(a.x, a.y, false, 600);
                break;
            case Act::Drag:
                approach(a, false), move(a.x, a.y, 0);
                button(a.x, a.y, true, 40);
                for (int k = 1; k <= 3; ++k) move(a.x + (b.x - a.x) * k / 3, a.y + (b.y - a.y) * k / 3, 50);
                button(b.x, b.y, false, 50);
                break;
            case Act::Tap:
                approach(a, true), touch(a.x, a.y, TouchPhase::Started, 0);
                touch(a.x, a.y, TouchPhase::Ended, 70);
                break;
            case Act::LongPress:
                approach(a, true), touch(a.x, a.y, TouchPhase::Started, 0);
                touch(a.x, a.y, TouchPhase::Ended, 600);
                break;
            case Act::FingerDrag:
                approach(a, true), touch(a.x, a.y, TouchPhase::Started, 0);
                for (int k = 1; k <= 3; ++k)
                    touch(a.x + (b.x - a.x) * k / 3, a.y + (b.y - a.y) * k / 3, TouchPhase::Moved, 50);
                touch(b.x, b.y, TouchPhase::Ended, 50);
                break;
            case Act::WheelUp: emit(InputEvent::Wheel{0.0f, 1.0f}, 0); break;
            case Act::WheelDown: emit(InputEvent::Wheel{0.0f, -1.0f}, 0); break;
            case Act::Escape: key(Key::named(Key::Code::Escape), std::nullopt, false, 60); break;
            case Act::Enter: key(Key::named(Key::Code::Enter), std::nullopt, false, 60); break;
            case Act::Back: key(Key::named(Key::Code::Back), std::nullopt, false, 60); break;
            case Act::Backspace: key(Key::named(Key::Code::Backspace), std::nullopt, false, 60); break;
            case Act::TypeA: key(Key::character(U'a'), "a", false, 60); break;
            case Act::TypeY: key(Key::character(U'y'), "y", false, 60); break;
            case Act::TypeN: key(Key::character(U'n'), "n", false, 60); break;
            case Act::Paste: key(Key::character(U'v'), std::nullopt, true, 60); break;
            case Act::TapLeft: key(Key::named(Key::Code::Left), std::nullopt, false, 60); break;
            case Act::HoldUp: key(Key::named(Key::Code::Up), std::nullopt, false, 500); break;
            case Act::FocusCut:
                emit(InputEvent::Focus{false}, 0);
                emit(InputEvent::Focus{true}, 100);
                break;
            case Act::Pause: t_ += 300; break;
            case Act::Wait: t_ += 1000; break;
            case Act::COUNT: break;
        }
    }

    std::vector<InputEvent> inputs;

private:
    template <class T>
    void emit(T value, std::uint64_t after) {
        t_ += after;
        inputs.emplace_back(std::move(value), t_);
    }
    void move(std::int32_t x, std::int32_t y, std::uint64_t after) {
        emit(InputEvent::PointerMoved{x, y, true}, after);
    }
    void button(std::int32_t x, std::int32_t y, bool pressed, std::uint64_t after) {
        emit(InputEvent::PointerButton{{}, x, y, pressed}, after);
    }
    void click(const Target& a, std::uint64_t after) {
        move(a.x, a.y, after);
        button(a.x, a.y, true, 40);
        button(a.x, a.y, false, 80);
    }
    void touch(std::int32_t x, std::int32_t y, TouchPhase phase, std::uint64_t after) {
        emit(InputEvent::Touch{1, x, y, phase}, after);
    }
    void key(Key k, std::optional<std::string> text, bool ctrl, std::uint64_t held) {
        vale_platform::Modifiers mods;
        mods.ctrl = ctrl;
        emit(InputEvent::Key{std::move(text), k, mods, true, false}, 0);
        emit(InputEvent::Key{std::nullopt, k, mods, false, false}, held);
    }
    // A menu item is chosen from its menu, opened by its title first.
    void approach(const Target& a, bool finger) {
        if (!a.title) return;
        const auto [x, y] = *a.title;
        if (finger) {
            touch(x, y, TouchPhase::Started, 0);
            touch(x, y, TouchPhase::Ended, 70);
        } else {
            click({"", x, y, {}}, 0);
        }
        t_ += 150;
    }

    std::uint64_t t_ = 0;
};

std::uint64_t fnv(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

Outcome outcome_of(shell::Shell& sh, std::vector<std::pair<std::int32_t, std::int32_t>> views) {
    const auto& ctx = sh.context;
    Outcome o;
    o.screen = std::string(screen_name(sh.screen));
    o.quit = ctx.quit;
    o.ranger_name = ctx.ranger_name;
    o.difficulty = ctx.difficulty;
    o.climate = ctx.climate;
    o.touch = ctx.touch;
    o.settings_open = ctx.settings_open;
    o.view_at_inputs = std::move(views);
    const auto take_dialog = [&](const std::optional<ui::FileDialog>& d) {
        if (!d) return;
        o.dialog_open = true;
        o.dialog_saves = d->save_mode;
        o.dialog_row = d->selected;
        o.dialog_scroll = d->scroll;
        o.dialog_name = d->typed_name;
        o.overwrite_asked = d->overwrite.has_value();
    };
    if (const auto* menu = std::get_if<screens::MainMenu>(&sh.screen)) {
        if (menu->message) o.message = menu->message->text;
        take_dialog(menu->file_dialog);
    }
    if (const auto* name = std::get_if<screens::NameScreen>(&sh.screen)) o.name_editor_open = name->editor_open;
    if (const auto* p = park_of(sh.screen)) {
        take_dialog(p->file_dialog);
        if (p->message_box) o.message = p->message_box->text;
        o.tool = p->tool;
        o.popup = static_cast<std::uint8_t>(p->popup);
        o.pda_page = p->pda ? ctx.pda_page : 0;
        o.about_open = p->about.has_value();
        o.menu_open = p->menu_bar.open;
        o.open_menu = p->menu_bar.open ? p->menu_bar.open_menu : 0;
        if (p->tray) o.tray = std::pair{p->tray->category, p->tray->selected};
        o.panels_hidden = p->panels_hidden;
        const auto& park = ctx.simulation.world().park;
        o.map_categories = park.map_categories;
        o.park_ranger = park.ranger_name;
        o.money = park.money;
        for (const auto& [id, object] : park.objects())
            o.objects.push_back({id, object.object_type, object.tile.x, object.tile.y});
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(rig().saves(), ec)) {
        // A picture shows the park as the clock has moved it: only its name counts.
        const bool park_file = entry.path().extension() == ".vpk";
        std::uint64_t hash = 0;
        if (park_file) {
            if (auto bytes = vale_base::fs::read_file(entry.path())) hash = fnv(*bytes);
        }
        o.files.emplace_back(entry.path().filename().string(), hash);
    }
    std::sort(o.files.begin(), o.files.end());
    return o;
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
    } else if constexpr (std::is_same_v<T, std::vector<Placed>>) {
        out << v.size() << " objects:";
        for (const auto& p : v) out << " #" << p.id << " type " << p.type << " at " << p.x << "," << p.y;
    } else if constexpr (std::is_same_v<T, std::vector<std::pair<std::string, std::uint64_t>>>) {
        for (const auto& [name, hash] : v) out << " " << name << " (" << std::hex << hash << std::dec << ")";
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        out << int(v);
    } else {
        out << v;
    }
    return out.str();
}

// Each compared field with its name, for both the differences and the report.
// Where the view stood elsewhere at an input, what lies under the pointer
// differed: what the map gave (money, objects, a message, the saved bytes) is
// left out.
template <class Visit>
void visit_fields(const Outcome& o, bool map_alike, Visit&& visit) {
    visit("screen", o.screen);
    visit("quit", o.quit);
    visit("new game's ranger name", o.ranger_name);
    visit("difficulty", o.difficulty);
    visit("climate", o.climate);
    visit("touch mode", o.touch);
    visit("settings window open", o.settings_open);
    visit("name editor open", o.name_editor_open);
    visit("file dialog open", o.dialog_open);
    visit("file dialog saves", o.dialog_saves);
    visit("file dialog's row", o.dialog_row);
    visit("file dialog's scroll", o.dialog_scroll);
    visit("file dialog's name", o.dialog_name);
    visit("overwrite asked", o.overwrite_asked);
    visit("tool", o.tool);
    visit("popup", o.popup);
    visit("computer's page", o.pda_page);
    visit("about box open", o.about_open);
    visit("menu open", o.menu_open);
    visit("open menu", o.open_menu);
    visit("card tray", o.tray);
    visit("panels hidden", o.panels_hidden);
    visit("park map categories", o.map_categories);
    visit("park's ranger", o.park_ranger);
    if (map_alike) {
        visit("message", o.message);
        visit("money", o.money);
        visit("objects", o.objects);
        visit("files", o.files);
    } else {
        std::vector<std::pair<std::string, std::uint64_t>> names;
        for (const auto& [name, hash] : o.files) names.emplace_back(name, 0);
        visit("files", names);
    }
}

}  // namespace

const std::vector<Target>& targets() {
    static const std::vector<Target> all = make_targets();
    return all;
}

std::uint8_t target_named(std::string_view name) {
    const auto& all = targets();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name == name) return static_cast<std::uint8_t>(i);
    }
    std::fprintf(stderr, "no target named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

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
    std::ostringstream out;
    out << (run.start == Start::Park ? "from a park:" : "from the title menu:");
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

std::vector<InputEvent> inputs_of(const Run& run) {
    Player player;
    for (const Step& s : run.steps) player.step(s);
    return std::move(player.inputs);
}

std::vector<std::pair<std::string, Run>> hand_written_runs() {
    const auto on = [](Act act, std::string_view target, std::string_view to = {}) {
        return Step{act, target_named(target), to.empty() ? std::uint8_t{0} : target_named(to)};
    };
    const auto bare = [](Act act) { return Step{act, 0, 0}; };
    using A = Act;
    const Start T = Start::TitleMenu, P = Start::Park;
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
          {on(A::Click, "menu:Save..."), bare(A::Backspace), bare(A::TypeA), bare(A::Enter),
           on(A::Click, "menu:Save..."), on(A::Click, "save:row0"), on(A::Click, "save:accept"), bare(A::TypeY)}}},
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
    std::vector<std::pair<std::string_view, std::string>> a, b;
    const bool map_alike = slow.view_at_inputs == after_stall.view_at_inputs;
    visit_fields(slow, map_alike, [&](std::string_view name, const auto& v) { a.emplace_back(name, text_of(v)); });
    visit_fields(after_stall, map_alike,
                 [&](std::string_view name, const auto& v) { b.emplace_back(name, text_of(v)); });
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].second != b[i].second)
            out.push_back(std::string(a[i].first) + ": slowly " + a[i].second + ", after a stall " + b[i].second);
    }
    return out;
}

std::string describe(const Outcome& o) {
    std::ostringstream out;
    visit_fields(o, true,
                 [&](std::string_view name, const auto& v) { out << "  " << name << ": " << text_of(v) << "\n"; });
    return out.str();
}

Outcome play(const Run& run, Pace pace) {
    auto sh = rig().start(run.start);
    vale_platform::Control control;
    const std::uint64_t t0 = sh->context.time_ms;
    const std::vector<InputEvent> inputs = inputs_of(run);
    // Half a second after the last input, for what its steps still settle.
    const std::uint64_t end = t0 + (inputs.empty() ? 0 : inputs.back().time_ms()) + 500;
    const auto steps_to = [&](std::uint64_t t) {
        while (sh->context.time_ms + shell::STEP_MS <= t && !control.exit) {
            sh->update(control);
            hold_still(*sh);
        }
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> views;
    for (const InputEvent& input : inputs) {
        if (control.exit) break;
        const std::uint64_t at = t0 + input.time_ms();
        if (pace == Pace::Slowly) steps_to(at);
        const auto* p = park_of(sh->screen);
        views.emplace_back(p ? p->origin_x : -1, p ? p->origin_y : -1);
        sh->handle_input(InputEvent(input.value(), at), control);
        hold_still(*sh);
    }
    steps_to(end);
    return outcome_of(*sh, std::move(views));
}

Verdict play_both(const Run& run) {
    const Outcome slow = play(run, Pace::Slowly);
    const Outcome burst = play(run, Pace::AfterStall);
    Verdict v;
    v.differences = differences(slow, burst);
    if (v.differences.empty()) return v;
    std::ostringstream out;
    out << "a run decided otherwise after a stall than slowly\n" << describe(run) << "\n";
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
