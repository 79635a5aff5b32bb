#pragma once
// The park screen, on which the game is played. The shell makes it when a
// park is entered, keeps it boxed in its screen, tells it the frame size,
// hands it every input, updates it every 25 ms step, draws it and runs its
// overlay part.
//
// Input runs through a fixed order: the save or load dialog, the message box,
// then the advisor, the menu bar, the About box, the open popup (Park Map or
// computer), the compass, the two tool bars, the card tray and last the map.
// Every change of the world goes through `dispatch_request`; the view only
// reads the simulation. Everything runs on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vale_game/caption.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/common/services.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/overlay/file_picker.hpp"
#include "vale_game/overlay/game_menu.hpp"
#include "vale_game/park/layout.hpp"
#include "vale_game/park/pan.hpp"
#include "vale_game/park/park_map.hpp"
#include "vale_game/park/ports.hpp"
#include "vale_game/shell/screen_action.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/about_box.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_game/ui8/message_box.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"
#include "vale_render/spans.hpp"
#include "vale_render/view.hpp"
#include "vale_sim/world.hpp"

struct ImGuiContext;

namespace vale_game::park {

inline constexpr std::string_view LOG_TARGET = "vale_game::park";

// 0..6 a card category, then the three tools of the right bar; NO_TOOL none.
using ParkTool = std::uint8_t;
inline constexpr ParkTool NO_TOOL = 255;
inline constexpr ParkTool TOOL_NET = 7, TOOL_BULLDOZER = 8, TOOL_MICROPHONE = 9;
inline constexpr std::uint8_t PEOPLE_CATEGORY = 3;

inline constexpr std::uint64_t PARK_TICK_MS = 125;
inline constexpr std::uint64_t MAIL_CHECK_MS = 5000, MAIL_BLINK_MS = 500;
inline constexpr std::uint32_t MAIL_BLINKS = 15;
inline constexpr std::uint64_t BIRD_SONG_MS = 10000;
inline constexpr std::uint32_t BIRD_SONG_TRIES = 20;

// Scroll states besides a compass direction 0..7.
inline constexpr std::uint8_t SCROLL_HELD = 255, NOT_SCROLLING = 254;

enum class MessagePurpose : std::uint8_t { ExitQuestion = 0, SaveBeforeLeaving = 1, GiveUp = 2, Information = 3 };
enum class Popup : std::uint8_t { None = 0, ParkMap = 1, Computer = 2 };
enum class TouchAction : std::uint8_t { Pan = 0, ActUnlessMoved = 1, PlaceOnRelease = 2 };
enum class DragState : std::uint8_t { Pressed = 0, Dragging = 1, NoPress = 2 };
// What a finished file dialog does with its path.
enum class DialogMode : std::uint8_t { Load = 0, Save = 1, SaveThenQuit = 2 };

// The value of `SetNoPeeks`: which popup is open.
inline constexpr std::uint8_t PEEKS_NONE = 0, PEEKS_PARK_MAP = 1, PEEKS_COMPUTER = 2, PEEKS_ABOUT = 3;

inline constexpr std::array<std::string_view, 5> RIGHT_BUTTON_NAMES = {"Net", "Bulldozer", "Microphone", "Park Map",
                                                                       "Computer"};
// In bar order (CATEGORY_ORDER).
inline constexpr std::array<std::string_view, 7> CATEGORY_BAR_NAMES = {
    "Trees", "Shrubs", "Grasses and Flowers", "Mammals", "Birds", "Reptiles and Amphibians", "People Stuff"};
// Short names by category, for the touch bar.
inline constexpr std::array<std::string_view, 7> CATEGORY_SHORT_NAMES = {"Trees",   "Shrubs", "Plants",  "Buildings",
                                                                         "Mammals", "Birds",  "Reptiles"};

using ParkMessageBox = ui8::MessageBox<MessagePurpose>;

struct CardPress {
    bool on_card = false;
    std::uint64_t index = 0;
    std::int32_t start_x = 0;
    bool moved = false;
};

struct CardTray {
    std::uint8_t category = 0;
    std::vector<vale_sim::CardEntry> cards;
    std::uint64_t per_page = 1;
    std::uint64_t page = 0;
    std::uint64_t selected = 0;

    std::uint64_t pages() const;
    // The index range [first, last) of the cards on the current page.
    std::pair<std::uint64_t, std::uint64_t> shown() const;
    std::uint64_t shown_count() const { return shown().second - shown().first; }
};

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
    // The date panel, the compass, the bars, the tray and the mail icon.
    void draw_panels(vale_render::FrameBuffer& frame, common::GameContext& ctx);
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
    // The message box's question lies under something of the game that takes
    // the input before it: the desktop's file dialog, the touch picker or the
    // settings window. The player cannot see it then (`ui8::QuestionSight`).
    bool question_covered(const common::GameContext& ctx) const;
    // The chosen tool when it may show as the cursor (no menu list, message
    // box, dialog, About box or popup is open, the menu bar is hidden and the
    // touch menu closed), else NO_TOOL.
    std::uint8_t cursor_tool(const common::GameContext& ctx) const;

    // Over the compass, the date panel, a bar's button or strip target, or the tray.
    bool is_over_ui(std::int32_t x, std::int32_t y) const;
    // The desktop rule for a press or a held tool: the date panel, the shown
    // mail icon and the bars' whole rectangles (gaps included) keep it off the map.
    bool blocks_map(std::int32_t x, std::int32_t y) const;
    void close_popups(common::GameContext& ctx);
    void toggle_panels(common::GameContext& ctx);
    void select_tool(std::uint8_t button, common::GameContext& ctx);
    void press_on_map(std::int32_t x, std::int32_t y, common::GameContext& ctx);

    // Tools and requests.
    void apply_tool(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    void run_menu_command(std::uint8_t id, common::GameContext& ctx);
    void open_file_dialog(DialogMode mode, common::GameContext& ctx);
    ScreenAction finish_file_dialog(DialogMode mode, const Path& path, common::GameContext& ctx);
    // A question (any purpose but Information) takes no answer made before
    // the player had it in sight long enough (`ui8::QuestionSight`).
    void show_message(std::string text, ui8::MessageBoxKind kind, MessagePurpose purpose);
    // The snapshot the touch menu and the touch bar show this frame.
    overlay::MenuState menu_state(const common::GameContext& ctx) const;

    // The card tray.
    void open_category(std::uint8_t category, common::GameContext& ctx);
    void close_card_tray();
    bool click_card_tray(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    std::optional<vale_sim::ObjectType> selected_card_object(std::uint8_t category, const common::GameContext& ctx) const;
    // The shown card slot under a point.
    std::optional<std::uint64_t> card_tray_hits(std::int32_t x, std::int32_t y) const;
    void draw_card_tray(vale_render::FrameBuffer& frame, common::GameContext& ctx);

    // The Park Map.
    void open_park_map(common::GameContext& ctx);
    void close_park_map(common::GameContext& ctx);

    vale_render::Viewport viewport() const;
    PanelLayout panels() const { return panel_layout(view_rect); }
    // The facility sound waiting in `facility_sound` once such a facility in
    // use is on screen (it is then cleared).
    std::optional<std::uint32_t> visible_facility_sound(const vale_sim::Park& park);
    // An interface picture at its point; a picture the store lacks is left out.
    void draw_sprite(vale_render::FrameBuffer& frame, const common::GameContext& ctx, std::uint32_t id, std::int32_t x,
                     std::int32_t y);

    ui8::MenuBar menu_bar;
    std::unique_ptr<AdvisorPort> advisor;
    std::optional<CardPress> card_press;
    std::optional<ui::FileDialog> file_dialog;
    DialogMode dialog_mode = DialogMode::Load;
    // In touch mode saving and loading use the overlay's picker instead.
    std::optional<overlay::FilePicker> file_picker;
    DialogMode picker_mode = DialogMode::Load;
    std::unique_ptr<PdaPort> pda;
    std::optional<ui8::AboutBox> about;
    std::optional<ParkMessageBox> message_box;
    Popup popup = Popup::None;
    std::optional<ParkMapPopup> park_map;
    std::uint64_t banked_ms = 0;
    std::uint64_t mail_seen = 0;
    std::uint64_t mail_check_at = 0;
    std::uint32_t blinks_left = 0;
    std::uint64_t next_blink_at = 0;
    bool mail_icon_on = false;
    Rect view_rect;
    // The map cell at the view's origin.
    std::int32_t origin_x = 0, origin_y = 0;
    std::optional<CardTray> tray;
    // Page and selection of each category's tray when it closed.
    std::map<std::uint8_t, std::pair<std::uint64_t, std::uint64_t>> tray_memory;
    std::uint64_t bird_song_at = 0;
    std::uint32_t rng = 1;
    std::uint64_t next_tick_at = 0;
    std::uint64_t last_update_ms = 0;
    // A facility sound waiting until such a facility in use is on screen.
    std::optional<std::pair<std::uint32_t, vale_sim::ObjectType>> facility_sound;
    PanRest pan_rest;
    std::int32_t press_x = 0, press_y = 0;
    std::int32_t drag_x = 0, drag_y = 0;
    TouchAction touch_action = TouchAction::Pan;
    DragState drag_state = DragState::NoPress;
    vale_render::Cell drag_cell;
    ParkTool drag_tool = NO_TOOL;
    bool panels_hidden = false;
    bool touch_menu_open = false;
    std::uint8_t scroll_dir = NOT_SCROLLING;
    ParkTool tool = NO_TOOL;
    // Bit d set while direction key d is held; cleared when the focus goes.
    std::uint8_t held_keys = 0;
    std::u32string typed;
    common::SentViewRect sent_view;
    // The interface pictures' runs, built once each: the panels are redrawn
    // every frame over the park.
    vale_render::SpanCache sprite_spans;

private:
    ScreenAction answer_message_box(ui8::MessageBoxButton button, common::GameContext& ctx);
    ScreenAction press(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    void release(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    void move(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    void key(std::int32_t code, common::GameContext& ctx);
    void pan_by(float dx, float dy, common::GameContext& ctx);
    bool park_map_press(std::int32_t x, std::int32_t y, common::GameContext& ctx);
    void park_map_drag(std::int32_t x, std::int32_t y);
    void close_pda(common::GameContext& ctx);
    void turn_tray_page(std::uint64_t page, common::GameContext& ctx);
    void drop_free_items(common::GameContext& ctx);
    bool outline_wanted(const common::GameContext& ctx) const;
    bool scroll_allowed(const common::GameContext& ctx) const;
    void update_mail(common::GameContext& ctx);
    void update_bird_song(common::GameContext& ctx);
};

// The footprint side of a type as placement uses it: a visitor facility's
// building size (at least 1), else 1.
std::uint8_t footprint_size(const vale_sim::Catalog& catalog, vale_sim::ObjectType type);

}  // namespace vale_game::park
