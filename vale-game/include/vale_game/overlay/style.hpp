#pragma once
// What every overlay window shares: the colour palette, the style given to a
// window's content, the window frame, the modal pattern (a dimming backdrop
// and a centred window of fixed width), the safe area, and the small family of
// buttons and switches built on the toolkit's items. Sizes are in the
// toolkit's logical points.
//
// Dear ImGui 1.86 has one border colour and width for every state, no window
// shadows and no scroll bars that fade in: the buttons and switches here draw
// their own fill and per-state outline with the window's draw list, modal
// windows get a soft shadow drawn under them on the backdrop, and the scroll
// areas draw their own bar over the toolkit's invisible one, which still does
// the grabbing.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

struct ImGuiContext;
struct ImGuiStyle;
struct ImDrawList;
struct ImFont;

namespace vale_game::overlay {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour OVERLAY_TEXT{0xF2, 0xF5, 0xEC};
inline constexpr Colour OVERLAY_MUTED_TEXT{0xAE, 0xBE, 0xB2};
inline constexpr Colour OVERLAY_WINDOW_FILL{0x18, 0x22, 0x1C};
inline constexpr Colour OVERLAY_FIELD_FILL{0x10, 0x18, 0x13};
inline constexpr Colour OVERLAY_WIDGET_FILL{0x23, 0x31, 0x28};
inline constexpr Colour OVERLAY_HOVER_FILL{0x2E, 0x42, 0x35};
inline constexpr Colour OVERLAY_PRESSED_FILL{0x2F, 0x5C, 0x3E};
inline constexpr Colour OVERLAY_OUTLINE{0x42, 0x5C, 0x4A};
inline constexpr Colour OVERLAY_ACCENT{0x58, 0xB2, 0x68};
inline constexpr Colour OVERLAY_DANGER{0xB8, 0x44, 0x3A};
inline constexpr Colour OVERLAY_ERROR_TEXT{0xF0, 0x78, 0x6E};
inline constexpr Colour HUD_FILL{0x16, 0x1F, 0x19, 230};
inline constexpr Colour HUD_CAPTION_FILL{0x4F, 0xA0, 0x5E, 230};
inline constexpr Colour BACKDROP_COLOUR{0, 0, 0, 155};
inline constexpr Colour WHITE{255, 255, 255};

// The toolkit's colour words.
std::uint32_t to_u32(Colour c);

// Smallest size of anything the player presses.
inline constexpr float MIN_TARGET = 44.0f;
inline constexpr float BUTTON_ROUNDING = 8.0f;
inline constexpr float HUD_ROUNDING = 16.0f;

// Writes the overlay's style into the toolkit's style (every overlay window
// calls it first thing in its content).
void apply_overlay_style(ImGuiStyle& style);
// The same for the current context's style.
void apply_overlay_style();

struct Shadow {
    float offset_x = 10, offset_y = 20, blur = 15, spread = 0;
    Colour colour{0, 0, 0, 96};
};

struct WindowFrame {
    Colour fill = OVERLAY_WINDOW_FILL;
    Colour outline = OVERLAY_OUTLINE;
    float outline_width = 1.5f;
    float rounding = 12.0f;
    float inner_margin = 16.0f;
    float outer_margin = 0.0f;
    Shadow shadow;
};
WindowFrame overlay_window_frame();

struct OverlayRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }
};

// The usable screen: the screen less the insets (physical pixels, turned into
// points), never smaller than 120 × 120 points.
OverlayRect safe_area_rect(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets);

// A full-screen dimming layer behind a modal window; answers whether it was
// clicked this frame.
bool show_backdrop(ImGuiContext& ui, const char* id);

// Opens a modal window in the foreground with the overlay frame: no title bar,
// fixed, exactly `width` wide and as high as its content, placed with its
// pivot (0..1 on each axis) at (x, y). Always pair with `end_modal_window`.
void begin_modal_window(const char* title_and_id, float x, float y, float pivot_x, float pivot_y, float width);
// Answers whether the window is drawn in this pass: the toolkit keeps a
// window it makes for the first time hidden for one pass, while it fits the
// window to its content.
bool end_modal_window();

// The height of a scroll area that starts at the cursor of a fixed-size
// window: the room left down to the foot of the window's content, less the
// items that come after the area (their heights, each with the toolkit's item
// spacing before it). Never less than one touch target, so that a very low
// window still shows a strip of the area to drag.
float fitted_scroll_height(std::initializer_list<float> items_below = {});

// The bar of a scroll area: 10 wide against the area's right edge, 4 points
// from the content, its handle never shorter than 36.
inline constexpr float SCROLL_BAR_WIDTH = 10.0f;
inline constexpr float SCROLL_BAR_INNER_MARGIN = 4.0f;
inline constexpr float SCROLL_HANDLE_MIN_LENGTH = 36.0f;
// How far a press on a scroll area's content moves up or down before it
// scrolls the area instead of pressing what it began on (as on the PDA lists).
inline constexpr float DRAG_SCROLL_THRESHOLD = 8.0f;

// Dormant: the pointer is elsewhere; active: the pointer is over the area or
// a press is scrolling it; dragged: the handle is held.
enum class ScrollBarState { Dormant, Active, Dragged };
struct ScrollBarLook {
    float track_opacity = 0, handle_opacity = 0;
};
ScrollBarLook scroll_bar_look(ScrollBarState state);

struct ScrollBarRects {
    OverlayRect track, handle;
};
// The bar along the right edge `right` from `top` to `bottom` of an area that
// shows `visible` points of `content`, scrolled down by `scroll`.
ScrollBarRects scroll_bar_rects(float right, float top, float bottom, float visible, float content, float scroll);

// A vertical scroll area of a touch window, as wide as the room left and
// `height` high, at the cursor. `end_scroll_area` (always called, whatever
// this answers) gives the area its drag and its bar: a press on the content
// decides at the first frame it is `DRAG_SCROLL_THRESHOLD` from where it came
// down, by the larger of its two distances. Up or down, it scrolls the content
// with the pointer, and the widget it began on is let go, so that the release
// clicks nothing; sideways, it stays its widget's (a slider's). Where there is
// nothing to scroll every press stays its widget's. A press belongs to the
// window it began in: one the area was not drawn for ends there, and an area
// that shows again starts with none.
bool begin_scroll_area(const char* id, float height);
void end_scroll_area();

// A slider of whole numbers from `min` to `max`, shown with `format`; answers
// whether `value` changed. Made in a scroll area (a touch window's), it
// changes nothing while a press on it is undecided, whether or not the area
// can scroll at the current size: a press that goes up or down (by the area's
// rule) scrolls the area if it can and leaves the value as it was, one that
// goes sideways is followed from then on, one lifted before either sets the
// value where it was lifted, and one cut off sets nothing. Anywhere else it is
// the toolkit's slider, set at the press.
bool overlay_slider(const char* label, int& value, int min, int max, const char* format);

// Escape went down this frame. Asked by each window that answers Escape, in
// every frame it is shown: the overlay then has the keyboard.
bool escape_pressed();

// The buttons answer whether they were activated (clicked) this frame.
bool overlay_button(std::string_view text, float min_width);
bool overlay_primary_button(std::string_view text, float min_width);
bool overlay_danger_button(std::string_view text, float min_width);
// Muted text on the widget fill, for the way out of a three-button question.
bool overlay_muted_button(std::string_view text, float min_width);
// Flips `value` and sets `changed` when activated. Its name is the row's,
// pushed by the caller, so that `value` may be a copy made for each pass.
void on_off_switch(bool& value, bool& changed);
// The label at the left, the switch at the right end of the row.
void switch_row(std::string_view label, bool& value, bool& changed);
bool segment_button(std::string_view text, bool chosen, float width);
// A floating touch button; `caption` gives the tool-caption look.
bool hud_button(std::string_view text, float min_width, bool caption = false);
// A section heading: strong, body size, muted.
void section_label(std::string_view text);

}  // namespace vale_game::overlay
