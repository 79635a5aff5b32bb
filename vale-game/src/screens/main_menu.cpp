#include "vale_game/screens/main_menu.hpp"

#include <utility>

// A plain stand-in for the title menu: its buttons answer their actions
// without pictures, sounds or dialogs.

namespace vale_game::screens {

namespace {

bool inside(const vale_render::Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

MainMenu MainMenu::with_message(std::string text) {
    MainMenu menu;
    menu.message = ui8::MessageBox<std::monostate>{std::move(text), ui8::MessageBoxKind::Ok, {}};
    return menu;
}

void MainMenu::draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
    if (message && !ctx.touch) message->draw(frame, ctx.fonts);
    if (file_dialog) file_dialog->draw(frame, ctx.fonts);
}

ScreenAction MainMenu::handle_input(const GameInput& input, common::GameContext& ctx) {
    if (message) {
        if (input.kind == GameInputKind::Press || input.kind == GameInputKind::Key) message.reset();
        return ScreenAction::None;
    }
    if (input.kind != GameInputKind::Press) return ScreenAction::None;
    for (const auto& b : MAIN_MENU_BUTTONS) {
        if (!inside(b.rect, input.x, input.y)) continue;
        switch (b.action) {
            case 0: return ScreenAction::ToName;
            case 1: return ScreenAction::OpenSavedPark;
            case 3: return ScreenAction::Quit;
            default: return ScreenAction::None;
        }
    }
    (void)ctx;
    return ScreenAction::None;
}

ScreenAction MainMenu::overlay_ui(ImGuiContext&, common::GameContext&) { return ScreenAction::None; }

bool MainMenu::close_dialogs(const common::GameContext& ctx) {
    if (file_picker_open) {
        file_picker_open = false;
        return true;
    }
    if (ctx.touch && message) {
        message.reset();
        return true;
    }
    return false;
}

bool MainMenu::overlay_takes_input(const common::GameContext& ctx) const {
    return file_picker_open || (ctx.touch && message.has_value());
}

}  // namespace vale_game::screens
