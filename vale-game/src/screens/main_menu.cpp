/*
 * Runs the main menu: its picture and buttons, and the message box or file chooser that may lie on
 * top. The message, file_dialog and file_picker members are the shared state, and while one of
 * them is set the buttons show no hover. Outside touch mode, messages and the file dialog are
 * drawn into the frame and answered through handle_input. In touch mode, messages and the file
 * picker go through overlay_ui instead. Either chooser stores the chosen path in the settings
 * before asking for the saved park to be opened.
 */
#include "vale_game/screens/main_menu.hpp"

#include <utility>

#include <fmt/format.h>

#include "vale_game/overlay/dialogs.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_render/spans.hpp"

namespace vale_game::screens {

namespace {

bool inside(const vale_render::Rect& r, std::int32_t x, std::int32_t y) {
    // The right and bottom edges are excluded, so a pixel on the border of two adjoining
    // rectangles belongs to only one.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

std::optional<std::size_t> button_at(std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < MAIN_MENU_BUTTONS.size(); ++i) {
        if (inside(MAIN_MENU_BUTTONS[i].rect, x, y)) return i;
    }
    return std::nullopt;
}

vale_render::Rect screen_rect(const common::GameContext& ctx) {
    return {0, 0, static_cast<std::int32_t>(ctx.logical_size[0]), static_cast<std::int32_t>(ctx.logical_size[1])};
}

}  // namespace

MainMenu MainMenu::with_message(std::string text) {
    MainMenu menu;
    menu.message = ui8::MessageBox<std::monostate>{std::move(text), ui8::MessageBoxKind::Ok, {}};
    return menu;
}

std::optional<std::size_t> MainMenu::hovered(const common::GameContext& ctx) const {
    // An open dialog covers the buttons, so none of them may light up beneath it.
    if (message || file_dialog || file_picker) return std::nullopt;
    return button_at(ctx.pointer[0], ctx.pointer[1]);
}

void MainMenu::draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
    vale_render::blit_stored(frame, *ctx.data, MAIN_MENU_BITMAP, 0, 0);
    const auto hover = hovered(ctx);
    for (std::size_t i = 0; i < MAIN_MENU_BUTTONS.size(); ++i) {
        const auto& b = MAIN_MENU_BUTTONS[i];
        // Comparing the optional with an index is false when nothing is hovered, so no separate
        // check is needed.
        ui8::draw_label(frame,
                        ui8::Label{b.rect, std::string(b.label), hover == i ? HOVER_COLOUR : LABEL_COLOUR,
                                   MAIN_MENU_FONT, ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, true},
                        ctx.fonts);
    }
    // In touch mode overlay_ui shows the message, and drawing it here as well would show it twice.
    if (message && !ctx.touch) message->draw(frame, ctx.fonts);
    if (file_dialog) file_dialog->draw(frame, ctx.fonts);
}

ScreenAction MainMenu::handle_input(const GameInput& input, common::GameContext& ctx) {
    // The dialog is asked before the message and the buttons and returns on every path, so one
    // input never reaches two of them.
    if (file_dialog) {
        const auto outcome = file_dialog->handle_input(input, screen_rect(ctx), ctx.fonts, ctx.touch);
        if (outcome.is_open()) return ScreenAction::None;
        if (const auto* path = outcome.chosen()) {
            // The path is copied into the settings before the dialog is destroyed, because
            // OpenSavedPark relies on the value stored there.
            ctx.settings.park = *path;
            file_dialog.reset();
            return ScreenAction::OpenSavedPark;
        }
        // The dialog closed without a choice, so the menu simply carries on.
        file_dialog.reset();
        return ScreenAction::None;
    }
    if (message) {
        if (message->answer(input, screen_rect(ctx), ctx.fonts) != ui8::MessageBoxButton::None) message.reset();
        return ScreenAction::None;
    }
    if (input.kind != GameInputKind::Press) return ScreenAction::None;
    const auto index = button_at(input.x, input.y);
    if (!index) return ScreenAction::None;
    auto& sound = ctx.sound_player;
    switch (MAIN_MENU_BUTTONS[*index].action) {
        case 0:
            sound.play_sound(BUTTON_SOUND);
            // A new game begins with the default name, difficulty and climate, so choices from an
            // earlier pass through the setup screens do not linger.
            ctx.ranger_name = common::DEFAULT_RANGER_NAME;
            ctx.difficulty = 0;
            ctx.climate = common::DEFAULT_CLIMATE;
            sound.active = true;
            sound.set_music();
            return ScreenAction::ToName;
        case 1:
            sound.play_sound(BUTTON_SOUND);
            if (ctx.touch) {
                file_picker = overlay::FilePicker::open_load(ctx.save_dir_or_current());
            } else {
                file_dialog = ui::FileDialog::open_load(ctx.save_dir_or_current());
            }
            return ScreenAction::None;
        case 2: {
            sound.play_sound(BUTTON_SOUND);
            std::string_view path;
            // The path is only shown in the message, and it stays empty when there is no ini file
            // or no such entry.
            if (ctx.game_ini) path = ctx.game_ini->get("TUTORIAL", "path").value_or("");
            message = ui8::MessageBox<std::monostate>{
                fmt::format("Cannot launch the tutorial ({}).  Check the ini file.", path), ui8::MessageBoxKind::Ok, {}};
            return ScreenAction::None;
        }
        case 3: sound.play_sound(EXIT_SOUND); return ScreenAction::Quit;
        default: return ScreenAction::None;
    }
}

ScreenAction MainMenu::overlay_ui(ImGuiContext& ui, common::GameContext& ctx) {
    // An open picker is shown even if touch mode was switched off meanwhile,
    // since it holds the input until it is answered.
    if (file_picker) {
        const auto outcome = file_picker->show(ui, ctx.insets, ctx.input_ms, ctx.overlay_seen);
        if (outcome.is_open()) return ScreenAction::None;
        // The choice is copied out before the picker is reset, so nothing below depends on a
        // pointer obtained from it.
        std::optional<Path> chosen;
        if (const Path* path = outcome.chosen()) chosen = *path;
        file_picker.reset();
        if (!chosen) return ScreenAction::None;
        ctx.settings.park = *chosen;
        return ScreenAction::OpenSavedPark;
    }
    // From here on the overlay serves touch mode alone; otherwise messages belong to draw and
    // handle_input.
    if (!ctx.touch) return ScreenAction::None;
    if (message) {
        if (overlay::show_confirm_dialog(ui, ctx.insets, message->text, message->kind,
                                         message->sight.takes(ctx.input_ms)) != ui8::MessageBoxButton::None) {
            message.reset();
        }
        return ScreenAction::None;
    }
    if (!file_dialog) overlay::settings_button(ui, ctx.insets, ctx.settings_open);
    return ScreenAction::None;
}

bool MainMenu::close_dialogs(const common::GameContext& ctx) {
    if (file_picker) {
        // A true result from close_question leaves the picker open; otherwise the picker itself is
        // closed. Either way the request counts as handled.
        if (!file_picker->close_question()) file_picker.reset();
        return true;
    }
    if (ctx.touch && message) {
        message.reset();
        return true;
    }
    return false;
}

bool MainMenu::overlay_takes_input(const common::GameContext& ctx) const {
    // This mirrors the order in overlay_ui: a picker holds the input in either mode, a message
    // only in touch mode.
    return file_picker.has_value() || (ctx.touch && message.has_value());
}

}  // namespace vale_game::screens
