#pragma once
// The overlay toolkit (Dear ImGui with its SDL2 and OpenGL 3 back ends) inside
// the window loop: it sees the window's events before the application, takes
// the presses that land on its windows with all that follows them and the
// keyboard while it wants it, runs one pass with `App::overlay_ui` in every
// redraw of a shown window and draws its output over the frame when the loop
// presents it, which it does when the frame or the overlay's drawing changed.
// A press the application takes is never the toolkit's: while it is held the
// toolkit sees the pointer nowhere. The game's cursor is kept: the toolkit
// never sets the window's cursor by itself, and its own cursor shows only
// over its windows.

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vale_platform/window.hpp"

struct ImDrawData;

namespace vale_platform {

class OverlayUi {
public:
    // Needs the window's OpenGL context current. No settings file is written.
    OverlayUi(SDL_Window* window, SDL_GLContext context, OverlayFonts fonts, float pixels_per_point);
    ~OverlayUi();
    OverlayUi(const OverlayUi&) = delete;
    OverlayUi& operator=(const OverlayUi&) = delete;

    struct Routing {
        bool consumed = false;
        bool repaint = false;
    };
    // The window's events go to the toolkit in the order they came, as far
    // as they are its own (see `tell`). Pointer events are consumed as
    // `route_pointer` decides, keyboard events while it wants them (the back
    // key never is).
    Routing on_window_event(const SDL_Event& event);

    struct Output {
        ImDrawData* draw_data = nullptr;
        bool has_primitives = false;
        bool repaint_now = false;
        // What the pass drew (see `describe_drawing`); empty when it drew
        // nothing. Valid until the next pass.
        std::span<const std::byte> drawing;
    };
    Output pass(App& app, Control& control, float pixels_per_point);
    // Draws the pass's output over the present pass's pixels.
    void paint(const Output& output);

    struct After {
        bool reapply_app_cursor = false;
        bool repaint_now = false;
    };
    // After every pass, presented or not: the toolkit's cursor over its
    // windows, the game's elsewhere.
    After handle_platform_output(const Output& output);

    bool wants_pointer() const;
    bool wants_keyboard() const;
    // Whether the overlay holds input back for a later pass: the loop asks
    // for one at once, or the input would wait for an unrelated event.
    bool input_waiting() const { return !held_.empty(); }
    // Whether the pointer is the overlay's: a press it took is held, a popup
    // is open, or the pointer rests on a window of the last pass. Once it is
    // not, the application may learn where the pointer went meanwhile.
    bool holds_pointer() const;

private:
    void build_fonts(float pixels_per_point);

    // One change of what the toolkit is told: a window event for its back
    // end (keys, text, wheel, focus), where it sees the pointer (none:
    // nowhere), or a button of its mouse going down or up.
    struct Input {
        enum class Kind : std::uint8_t { Event, Pointer, Button };
        Kind kind = Kind::Event;
        SDL_Event event{};
        std::optional<std::pair<float, float>> at;
        int button = 0;
        bool down = false;

        static Input of(const SDL_Event& event) {
            Input i;
            i.event = event;
            return i;
        }
        static Input pointer(std::optional<std::pair<float, float>> at) {
            Input i;
            i.kind = Kind::Pointer;
            i.at = at;
            return i;
        }
        static Input button_change(int button, bool down) {
            Input i;
            i.kind = Kind::Button;
            i.button = button;
            i.down = down;
            return i;
        }
    };
    // The toolkit reads the keys and its mouse once per pass, and within a
    // pass inserts typed text before it acts on keys. So an input waits for
    // a later pass when the toolkit would misread it in this one: a second
    // change of a key or a button (a press and its release would cancel out
    // and the tap be lost), a second key press, repeats included (a text
    // field acts on one), text behind a press other than its own key's
    // (Backspace then `c` would come out as `c` then Backspace), a pointer
    // move behind a button change (the click belongs where it happened).
    // Once one input waits, all that follow wait behind it: the toolkit sees
    // them in the order they came.
    void tell(const Input& input);
    bool must_wait(const Input& input) const;
    void apply(const Input& input);
    void release_held_input();
    // After the back end's own reading of the window system: the pointer,
    // the buttons and the keys' repeats as the events the toolkit was given
    // have them.
    void tell_input_state();
    // What a pointer event tells the toolkit, once routed.
    void follow_pointer(const SDL_Event& event, bool overlay);
    // A press goes to the overlay when it lands on a window of the last pass
    // or a popup is open, judged by where it lands: the toolkit's own answer
    // dates from the last pass, which a finger jumping from elsewhere, or a
    // mouse moved since, has left behind. Its moves and release go where it
    // went. While a press is held, the pointer is its holder's, as the
    // toolkit has it: later presses follow it, and so do the mouse's moves.
    // With nothing held, the toolkit's answer stands.
    bool route_pointer(const SDL_Event& event);
    // Whether a window drawn in the last pass takes a press at this point.
    bool window_at(float x, float y) const;
    bool game_holds_pointer() const { return !presses_.empty() && !presses_.front().overlay; }

    SDL_Window* window_;
    ImGuiContext* context_;
    OverlayFonts fonts_;
    float font_scale_ = 0.0f;
    // Font textures made so far: a new one may take the name of the one it
    // replaces, and still shows other glyphs.
    std::uint32_t fonts_made_ = 0;
    // Whether the last pass drew anything, and what.
    bool drew_last_frame_ = false;
    std::vector<std::byte> drawing_;
    // Where the window's events last put the pointer (the mouse or the first
    // finger), in window coordinates.
    std::optional<std::pair<float, float>> pointer_;
    std::array<SDL_Cursor*, 9> cursors_{};

    // What the toolkit has been told. By scan code: down, changed since the
    // last pass.
    std::bitset<SDL_NUM_SCANCODES> keys_down_;
    std::bitset<SDL_NUM_SCANCODES> keys_changed_;
    // Held keys the system repeated since the last pass. The window system
    // also reports two quick taps of one key as a press and its repeat, so a
    // repeat acts once as the toolkit's own repeat of the key: Backspace
    // typed twice in a burst deletes twice, while a key held down still
    // counts as one press where only presses count.
    std::bitset<SDL_NUM_SCANCODES> keys_repeated_;
    // Key presses since the last pass, and whether the last input told was
    // one (the text that follows is that key's own).
    int key_presses_ = 0;
    bool key_just_pressed_ = false;
    std::optional<std::pair<float, float>> told_pointer_;
    std::array<bool, 3> buttons_down_{};
    std::array<bool, 3> buttons_changed_{};
    std::deque<Input> held_;

    // A mouse button or a finger that is down, and whether the overlay took it.
    struct Press {
        bool finger = false;
        SDL_TouchID device = 0;
        Sint64 id = 0;  // the finger, or the mouse button
        bool overlay = false;
    };
    // The earliest first.
    std::vector<Press> presses_;
    // The finger that stands for the toolkit's mouse: the first to touch
    // while none did, as the window system's own mouse follows.
    std::optional<std::pair<SDL_TouchID, SDL_FingerID>> pointer_finger_;
};

// Puts into `out` everything of a pass's output that decides the pixels it
// paints (vertices, indices, clip rectangles, textures, the display's size,
// position and scale) and the number of font textures made so far: two
// drawings paint the same exactly when their descriptions are equal. Cheaper
// than painting: the overlay's few thousand vertices are copied once.
void describe_drawing(const ImDrawData& data, std::uint32_t fonts_made, std::vector<std::byte>& out);

}  // namespace vale_platform
