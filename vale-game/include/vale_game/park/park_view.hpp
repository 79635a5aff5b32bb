#pragma once
// The park screen, on which the game is played. The shell makes it when a
// park is entered, keeps it boxed in its screen, tells it the frame size,
// hands it every input, updates it every 25 ms step, draws it and runs its
// overlay part. Changes of the world go through the context's commands only.

#include <cstdint>
#include <optional>

#include "vale_game/caption.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/shell/screen_action.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

struct ImGuiContext;

namespace vale_game::park {

// No tool chosen.
inline constexpr std::uint8_t NO_TOOL = 255;
inline constexpr std::uint8_t TOOL_NET = 7, TOOL_BULLDOZER = 8, TOOL_MICROPHONE = 9;

class ParkView {
public:
    // Starts the park's music, places the view at the park's entrance and
    // starts the park's clocks at the context's time.
    explicit ParkView(common::GameContext& ctx);

    // Adopts the context's `logical_size`.
    void resize(common::GameContext& ctx);
    // One 25 ms step: the due simulation ticks, scrolling and the park's
    // ambient feedback. Always answers nothing.
    ScreenAction update(common::GameContext& ctx);
    void draw(vale_render::FrameBuffer& frame, common::GameContext& ctx);
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);
    // The park's share of the overlay pass (touch menu, touch picker,
    // confirmation dialogs).
    ScreenAction overlay_ui(ImGuiContext& ui, common::GameContext& ctx);
    // The caption of the control under (x, y), if any.
    std::optional<Caption> update_tooltip(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    // The window's close button: asks whether to exit, or to save first.
    void confirm_exit(common::GameContext& ctx);

    // What the shell asks of the park for its own rules:
    // The Back key: closes the touch picker's innermost question or the
    // picker, else in touch mode the message box, else the touch menu;
    // answers whether it closed something.
    bool close_for_back(common::GameContext& ctx);
    // The overlay holds the input: the touch menu or the touch picker is open,
    // or a message box is shown in touch mode.
    bool overlay_takes_input(const common::GameContext& ctx) const;
    // The chosen tool when it may show as the cursor (no menu list, message
    // box, dialog, About box or popup is open, the menu bar is hidden and the
    // touch menu closed), else NO_TOOL.
    std::uint8_t cursor_tool(const common::GameContext& ctx) const;

    // Bit d set while direction key d is held; cleared when the focus goes.
    std::uint8_t held_keys = 0;
    std::uint8_t tool = NO_TOOL;
    vale_render::Rect view_rect;
    // The map cell at the view's origin.
    std::int32_t origin_x = 0, origin_y = 0;
};

}  // namespace vale_game::park
