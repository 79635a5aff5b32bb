#include "vale_game/shell/shell.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "vale_audio/mixer.hpp"
#include "vale_base/log.hpp"
#include "vale_game/overlay/dialogs.hpp"
#include "vale_game/overlay/settings_window.hpp"
#include "vale_game/saves.hpp"

namespace vale_game::shell {

namespace {

std::uint32_t clamp_u32(std::uint64_t v, std::uint32_t lo, std::uint32_t hi) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, lo, hi));
}

}  // namespace

Shell::Shell(common::GameContext ctx)
    : context(std::move(ctx)), screen(std::make_unique<screens::VideoScreen>(context.time_ms)) {
    if (context.settings.park) {
        if (auto first = next_screen(ScreenAction::OpenSavedPark)) screen = std::move(*first);
    }
    const auto [w, h] = logical_size();
    context.logical_size = {w, h};
    if (auto* park = park_of(screen)) park->resize(context);
}

// ---- the screen machine -------------------------------------------------

void Shell::update() {
    sync_logical_size();
    context.time_ms += STEP_MS;
    const std::uint64_t now = context.time_ms;

    if (tooltip_expiry && now >= *tooltip_expiry) hide_caption();
    // A press still held: the player's times time it where the loop reads
    // their clock at each step, and they run on through a stall that held
    // the steps back; else the steps do. The steps count from the one before
    // the press, which would show its caption up to a step early. Its
    // caption runs from the long-press time into the press by the player's
    // times, as it would have played slowly: one held through a stall past
    // that shows not at all. One lifted in the burst that brought it is
    // judged at its lift (events.cpp).
    const bool long_press_due = player_ms >= long_press.pressed_at + LONG_PRESS_MS ||
                                (!player_clock_read && now >= long_press.time_ms + LONG_PRESS_MS);
    if (context.touch && long_press.pending && long_press_due)
        show_long_press_caption(long_press.pressed_at + LONG_PRESS_MS + CAPTION_MS);

    ScreenAction action = ScreenAction::None;
    if (auto* park = park_of(screen)) {
        action = park->update(context);
    } else if (auto* video = std::get_if<std::unique_ptr<screens::VideoScreen>>(&screen)) {
        action = (*video)->update(context);
    }
    apply_action(action);
    drop_caption_gone();

    // Finished voices are only bookkeeping here; the events are dropped.
    if (context.sound_player.audio) (void)context.sound_player.audio->mixer.poll();
}

void Shell::show_long_press_caption(std::uint64_t player_until) {
    long_press.pending = false;
    if (auto caption = caption_at(long_press.x, long_press.y)) {
        long_press.captioned = show_caption_until(std::move(caption), {long_press.x, long_press.y},
                                                  context.time_ms + CAPTION_MS, player_until);
    }
}

void Shell::stop_voice_slot() {
    auto& sp = context.sound_player;
    if (sp.voice_slot && sp.audio) sp.audio->mixer.stop_voice(*sp.voice_slot, 0);
    sp.voice_slot.reset();
}

void Shell::apply_action(ScreenAction action) {
    if (action == ScreenAction::None) return;
    stop_voice_slot();
    if (park_of(screen)) {
        context.sound_player.in_park = false;
        context.sound_player.set_music();
    }
    auto next = next_screen(action);
    if (!next) {
        context.quit = true;
        return;
    }
    screen = std::move(*next);
    vale_base::log_debug(LOG_TARGET, "screen {}", screen_name(screen));
    // A press that moved the game on (a button that acts on its press) ends
    // here: its release, and its long press, belong to a screen that is gone,
    // and would act on, or caption, whatever of the next lies under it.
    press_held = false;
    long_press = {};
    const auto [w, h] = logical_size();
    context.logical_size = {w, h};
    if (auto* park = park_of(screen)) park->resize(context);

    tooltip_expiry.reset();
    tooltip_player_expiry.reset();
    set_caption(caption_at(context.pointer[0], context.pointer[1]), context.pointer);
    // Shown only once the pointer reaches another item.
    tooltip.dismissed = true;
}

void Shell::leave_for_menu() {
    auto& sp = context.sound_player;
    // Before anything of the menu could play: its buttons stay silent.
    sp.active = false;
    stop_voice_slot();
    if (sp.audio) sp.audio->mixer.stop_group(vale_audio::ALL_GROUPS, 0);
    sp.set_music();
    sp.in_park = false;
    sp.set_music();
}

std::optional<Screen> Shell::next_screen(ScreenAction action) {
    auto& sp = context.sound_player;
    switch (action) {
        case ScreenAction::ToMainMenu:
            leave_for_menu();
            return Screen{screens::MainMenu{}};
        case ScreenAction::ToName:
            sp.active = true;
            sp.set_music();
            sp.in_park = false;
            sp.set_music();
            return Screen{screens::NameScreen{}};
        case ScreenAction::ToLocation: return Screen{screens::LocationScreen{}};
        case ScreenAction::ToMapChoice: return Screen{screens::MapChoiceScreen(context)};
        case ScreenAction::EnterPark: return Screen{std::make_unique<park::ParkView>(context)};
        case ScreenAction::OpenSavedPark: {
            std::optional<Path> path = std::exchange(context.settings.park, std::nullopt);
            if (!path) {
                auto parks = saves::list_saved_parks(context.save_dir_or_current(), false);
                if (parks.empty()) {
                    leave_for_menu();
                    return Screen{screens::MainMenu::with_message(std::string(screens::NO_SAVED_PARKS))};
                }
                path = parks.front().path;
            }
            if (auto loaded = saves::load_park_file(context, *path); !loaded) {
                leave_for_menu();
                return Screen{screens::MainMenu::with_message(loaded.error())};
            }
            return Screen{std::make_unique<park::ParkView>(context)};
        }
        case ScreenAction::Quit:
        case ScreenAction::None: return std::nullopt;
    }
    return std::nullopt;
}

std::pair<std::uint32_t, std::uint32_t> Shell::logical_size() const {
    constexpr std::pair<std::uint32_t, std::uint32_t> base{common::FRAME_WIDTH, common::FRAME_HEIGHT};
    if (!park_of(screen) || !context.settings.resizable_park_view || !window_size) return base;
    const auto [W, H] = *window_size;
    const std::uint32_t k0 = std::max(1u, std::min(W / 640, H / 480));
    const std::uint32_t u = context.settings.config.ui_scale;
    auto by_factor = [&](std::uint32_t k) {
        return std::pair{clamp_u32(W / k, 640, MAX_PARK_WIDTH), clamp_u32(H / k, 480, MAX_PARK_HEIGHT)};
    };
    if (u != 0) return by_factor(std::min(k0, u));
    if (context.touch) {
        if (W == 0 || H == 0) return base;
        const double f = std::clamp(static_cast<double>(context.pixels_per_point), 1.5, 4.0);
        const double rounded = std::round(static_cast<double>(H) / f);
        const std::uint32_t height = clamp_u32(static_cast<std::uint64_t>(rounded), 480, MAX_PARK_HEIGHT);
        const std::uint64_t width = std::uint64_t{W} * height / H;
        return {clamp_u32(width, 640, MAX_PARK_WIDTH), height};
    }
    const std::uint32_t scale = context.settings.scale;
    return by_factor(scale == 0 ? 1 : std::min(k0, scale));
}

void Shell::sync_logical_size() {
    const auto [w, h] = logical_size();
    if (context.logical_size == std::array<std::uint32_t, 2>{w, h}) return;
    context.logical_size = {w, h};
    if (auto* park = park_of(screen)) park->resize(context);
}

// ---- App ------------------------------------------------------------------

void Shell::update(vale_platform::Control& control) {
    sync_window_size(control);
    // After a stall the steps run on from where they stood; the player's
    // clock has run on by the stall's length.
    player_clock_at(control.input_now_ms);
    player_clock_read = control.input_now_ms != 0;
    update();
    player_clock_read = false;
    update_cursor(control);
}

void Shell::render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) {
    const auto [w, h] = logical_size();
    frame.resize(w, h);
    context.logical_size = {frame.width, frame.height};
    if (auto* park = park_of(screen)) park->resize(context);
    palette = context.palette;
    draw_screen(screen, frame, palette, context);
    if (tooltip.text && !tooltip.dismissed) ui8::draw_tooltip(tooltip, frame, context.fonts);
    // The 8-bit screen's questions are in this picture; the overlay's say so
    // in its pass.
    for (const OpenQuestion& q : open_questions()) {
        if (q.overlay) continue;
        if (q.covered || !context.focused)
            q.sight->out_of_sight();
        else
            q.sight->drawn();
    }
}

void Shell::overlay_ui(ImGuiContext& ui, vale_platform::Control& control) {
    context.pixels_per_point = control.pixels_per_point;
    context.insets = control.insets;
    context.input_ms = control.overlay_input_ms;
    context.overlay_seen = control.overlay_drawn && context.focused;
    player_clock_at(context.input_ms);
    cover_question();
    // The toolkit's own switch for a touch screen: the overlay lights nothing
    // by hover then, and the window loop counts only taps as first taps.
    ImGui::SetCurrentContext(&ui);
    ImGuiIO& io = ImGui::GetIO();
    if (context.touch)
        io.ConfigFlags |= ImGuiConfigFlags_IsTouchScreen;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_IsTouchScreen;
    // The settings window joins here with its own module; while it is open
    // the screens' overlays are held back.
    overlay::show_settings_window(ui, context);
    if (!context.settings_open) {
        ScreenAction action = ScreenAction::None;
        if (auto* menu = std::get_if<screens::MainMenu>(&screen)) {
            action = menu->overlay_ui(ui, context);
        } else if (auto* park = park_of(screen)) {
            action = park->overlay_ui(ui, context);
        } else if (auto* name = std::get_if<screens::NameScreen>(&screen)) {
            overlay::NameDialogState state{name->editor_open, name->editor_focus};
            overlay::show_ranger_name_dialog(state, ui, context.insets, context.ranger_name);
            name->editor_open = state.open;
            name->editor_focus = state.focus_request;
        }
        apply_action(action);
    }
    sync_logical_size();
    drop_caption_gone();
    update_cursor(control);
}

}  // namespace vale_game::shell
