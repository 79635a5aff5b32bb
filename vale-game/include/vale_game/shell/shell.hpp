#pragma once
// The application that the window loop drives (and the headless runner drives
// directly): it owns the game context and the current screen and walks the
// screen machine from the logo to the park. Screens answer `ScreenAction`s;
// the shell builds the next screen with the sound changes of leaving one. It
// runs the fixed 25 ms step, chooses the frame size, draws the screen and then
// the caption, runs the overlay pass, takes the window's events (focus, size,
// suspension, close) and turns input into `GameInput` records for the screen,
// and publishes its cursor and window requests through the `Control`.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vale_game/caption.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/shell/input.hpp"
#include "vale_game/shell/screen.hpp"
#include "vale_game/ui8/tooltip.hpp"
#include "vale_platform/window.hpp"

namespace vale_game::shell {

inline constexpr std::string_view LOG_TARGET = "vale_game::shell";
inline constexpr std::uint64_t STEP_MS = 25;
// A touch held this long without moving shows the caption of its point.
inline constexpr std::uint64_t LONG_PRESS_MS = 450;
// How long a touch caption, or one a screen asked for, stays up.
inline constexpr std::uint64_t CAPTION_MS = 2500;
// A drag ends a pending long press.
inline constexpr std::int64_t LONG_PRESS_SLOP_SQUARED = TAP_SLOP_SQUARED;
inline constexpr std::uint32_t MAX_PARK_WIDTH = 1920, MAX_PARK_HEIGHT = 1200;

struct LongPress {
    bool pending = false;
    std::int32_t x = 0, y = 0;
    // The game time of the press, which the steps count on from while it is
    // held, and the time the player made it, which its lift is judged by.
    std::uint64_t time_ms = 0;
    std::uint64_t pressed_at = 0;
    // The caption shown is the one this press put up, and the press is still
    // held: cancelled, it takes the caption with it.
    bool captioned = false;
};

// Cursor ids of the park tools 0 … 9 (the seven card categories, Net,
// Bulldozer, Microphone).
inline constexpr std::array<std::uint16_t, 10> TOOL_CURSORS{50, 51, 52, 56, 53, 54, 55, 30, 31, 32};

class Shell final : public vale_platform::App {
public:
    // Opens the saved park of the settings at once when one is named (or the
    // main menu with the failure), else starts the logo.
    explicit Shell(common::GameContext context);

    // vale_platform::App
    void handle_input(const vale_platform::InputEvent& event, vale_platform::Control& control) override;
    void update(vale_platform::Control& control) override;
    void render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) override;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size() const override { return logical_size(); }
    void overlay_ui(ImGuiContext& ui, vale_platform::Control& control) override;
    void shown(std::uint64_t at_ms) override;

    // Where nothing presents pictures (the headless runner): the screen as it
    // stands now is on the screen from `at_ms`, the overlay's questions too.
    void shown_as_it_stands(std::uint64_t at_ms);

    // One 25 ms step of game time.
    void update();
    // One translated input record, from the window or a script.
    void dispatch_input(const GameInput& input);
    // The frame size wanted now.
    std::pair<std::uint32_t, std::uint32_t> logical_size() const;
    void apply_action(ScreenAction action);
    // The screen an action leads to; none for Quit.
    std::optional<Screen> next_screen(ScreenAction action);
    // Publishes the cursor and the one-shot window requests.
    void update_cursor(vale_platform::Control& control);
    // The caption a screen offers at a point.
    std::optional<Caption> caption_at(std::int32_t x, std::int32_t y);

    common::GameContext context;
    // A caption with a time goes when either clock says its time is up: the
    // steps' (`context.time_ms`), as it showed while the steps ran, or the
    // player's (`player_ms`), as it would have shown played slowly, however
    // late the game read the input that put it up, or whatever steps a stall
    // left out.
    std::optional<std::uint64_t> tooltip_expiry;
    std::optional<std::uint64_t> tooltip_player_expiry;
    // The time now on the player's clock (`GameInput::time_ms`) as far as the
    // game knows: the latest of the inputs' times and of the window loop's
    // readings of that clock (`Control::input_now_ms`).
    std::uint64_t player_ms = 0;
    // The window loop read the player's clock for the step running: a press
    // held is timed by it alone. A step run without the loop's reading (the
    // headless runner's) times it by the steps.
    bool player_clock_read = false;
    ui8::Tooltip tooltip;
    // The `id` of the caption in `tooltip`, and the point it is the caption of.
    std::uint32_t tooltip_id = 0;
    std::array<std::int32_t, 2> tooltip_point{};
    LongPress long_press;
    TouchState touch_state;
    // The screen heard a press whose release or cancel it has not heard.
    bool press_held = false;
    Screen screen;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window_size;
    // Called whenever a caption is put up or taken down, so that a test can
    // follow the captions as they come and go within one input.
    std::function<void()> caption_changed;

private:
    // Leaving for the main menu: silences the menu and stops every voice and the music.
    void leave_for_menu();
    // Stores the wanted frame size in the context when it changed, telling the park.
    void sync_logical_size();
    // Adopts the window size of the control record when it changed.
    void sync_window_size(const vale_platform::Control& control);
    void window_event(const vale_platform::InputEvent& event);
    void lose_focus();
    // Ends the press held before its release, as a cancel (see events.cpp).
    void end_press();
    // The Back key's innermost open element; answers whether one was closed.
    bool back_key();
    // The overlay holds the input, so the screen must not see it.
    bool screen_input_held() const;
    // The caption of the point `at`, or none.
    void set_caption(std::optional<Caption> caption, std::array<std::int32_t, 2> at);
    void hide_caption();
    // Shown until `until` by the steps' clock, and `player_until` by the
    // player's; one whose time is up by the player's clock shows not at all.
    // Answers whether it shows.
    bool show_caption_until(std::optional<Caption> caption, std::array<std::int32_t, 2> at, std::uint64_t until,
                            std::uint64_t player_until);
    // The player's clock reads at least `t`: a caption whose time is up by it goes.
    void player_clock_at(std::uint64_t t);
    // A caption lasts only as long as its screen offers it at its point: it
    // goes when the popup, tray or menu it belongs to closes, or another
    // opens over it, however that came about.
    void drop_caption_gone();
    // A question that guards, open now (`ui8::QuestionSight`): whether the
    // overlay draws it (else the 8-bit screen does), and whether something of
    // the game lies over it.
    struct OpenQuestion {
        ui8::QuestionSight* sight = nullptr;
        bool overlay = false;
        bool covered = false;
    };
    std::vector<OpenQuestion> open_questions();
    // The first touch: the game goes to touch mode for the rest of the run.
    // Answers the questions open before, in the form they were drawn in.
    std::vector<OpenQuestion> switch_to_touch();
    // The questions drawn now in another form than `before` are shown anew.
    void shown_in_new_form(const std::vector<OpenQuestion>& before);
    // Before an input or an overlay pass is handled: a question the player
    // cannot see then (something of the game lies over it, or the window has
    // not the focus) goes out of sight, and is seen again only from a later
    // picture; the input that uncovers it so answers nothing.
    void cover_question();
    // Every question goes out of sight (the window was minimised or hidden,
    // or what it showed was lost).
    void questions_out_of_sight();
    // The caption of the long press's point, held long enough; `player_until`
    // when its time is up by the player's clock.
    void show_long_press_caption(std::uint64_t player_until);
    void stop_voice_slot();
};

}  // namespace vale_game::shell
