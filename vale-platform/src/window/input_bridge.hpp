#pragma once
// The one place that decides where each input of the window goes: to the game
// or to the overlay toolkit. The toolkit reads its input once per pass, so an
// input is decided when the pass that will apply it is the next one, from
// the state the last pass left (which window lies under the pointer then,
// whether the overlay wants the keyboard then), and an input that would be
// misread in that pass, or whose place depends on what an input before it
// does, waits in one queue with everything behind it. A burst of input then
// goes where the same input typed slowly goes, in the same order, and the
// game never hears of an input the overlay takes, nor the overlay of one the
// game takes. A press cut off before its release (the focus went, the window
// was hidden, minimised, closed or suspended) is cancelled on the side that
// held it: it activates nothing.

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vale_platform/input.hpp"

struct ImGuiContext;

namespace vale_platform {

// Where the bridge hands the game its input, in the window library's terms:
// positions in window coordinates, as the window library gives them.
class GameSide {
public:
    virtual ~GameSide() = default;
    // A key press or release with the text it typed, if any.
    virtual void key(const SDL_KeyboardEvent& key, std::optional<std::string> text) = 0;
    // Text committed without a key press of its own; never empty.
    virtual void text(const std::string& text) = 0;
    virtual void pointer_moved(float x, float y) = 0;
    virtual void pointer_left() = 0;
    virtual void button(Uint8 button, float x, float y, bool down) = 0;
    // A press that can no longer end by its release: it ends without acting.
    virtual void button_cancelled(Uint8 button) = 0;
    virtual void wheel(const SDL_MouseWheelEvent& wheel) = 0;
    // Cancelled: the finger's press was cut off.
    virtual void finger(const SDL_TouchFingerEvent& finger, TouchPhase phase) = 0;
    virtual void focus(bool gained) = 0;
};

class InputBridge {
public:
    // The toolkit's context and its SDL back end must be set up.
    InputBridge(SDL_Window* window, ImGuiContext* context);

    // One input event of the window, in the order they came: keys (a press
    // with the text it typed, which the caller joins to it), text, the mouse,
    // the wheel, fingers, and the window events of input (focus gained and
    // lost, the pointer leaving the window). Answers whether the overlay's
    // picture may change at its next pass.
    bool push(const SDL_Event& event, std::optional<std::string> text, GameSide& game);
    // The presses held now can no longer end by their release: the window was
    // hidden, minimised, closed or suspended.
    bool cut_off(GameSide& game);

    // Around the toolkit's NewFrame: what the toolkit was told since the last
    // pass, into its input state, after the back end's own reading of the
    // window system.
    void before_new_frame();
    void after_new_frame();
    // After the pass: what waited for it is decided and applied, as far as
    // the next pass can take it. Answers as `push`.
    bool after_pass(GameSide& game);

    // Whether input waits for a later pass.
    bool input_waiting() const { return !queue_.empty(); }
    // Whether a mouse button or a finger is down, as far as the inputs taken
    // tell.
    bool presses_held() const { return !presses_.empty(); }

    // The mouse buttons held (SDL_BUTTON masks) as the hand has them, and as
    // the window system has them for the window. The window system keeps a
    // button down whose release went to another window (the window lost the
    // focus or was hidden meanwhile), and then drops the next press of it as
    // a repeat: where the hand's state is known, that press is restored.
    // The hand is asked first, then the window system takes what it was sent
    // meanwhile: a release already on its way is not taken for a lost one.
    struct ButtonStates {
        Uint32 physical = 0, window = 0;
    };
    std::function<ButtonStates()> button_states = [] {
        const Uint32 physical = SDL_GetGlobalMouseState(nullptr, nullptr);
        SDL_PumpEvents();
        return ButtonStates{physical, SDL_GetMouseState(nullptr, nullptr)};
    };

private:
    using Point = std::pair<float, float>;
    enum class Side : std::uint8_t { None, Game, Overlay };

    // One input in the queue, with what it needs of the moment it came.
    struct Item {
        enum class Kind : std::uint8_t {
            KeyDown,
            KeyUp,
            Text,
            Motion,
            ButtonDown,
            ButtonUp,
            Wheel,
            FingerDown,
            FingerMotion,
            FingerUp,
            PointerAway,  // a lifted finger points nowhere
            FocusLost,
            FocusGained,
            Left,
            CutOff,
        };
        Kind kind = Kind::Text;
        SDL_Event event{};
        std::optional<std::string> text;
        std::uint8_t mods = 0;  // the modifiers held when it came (MOD_*)
        Point at{};             // the mouse's or the finger's place
    };

    // One change of what the toolkit is told.
    struct Op {
        enum class Kind : std::uint8_t { Pointer, Button, Key, Repeat, Text, Wheel };
        Kind kind = Kind::Pointer;
        std::optional<Point> at;  // Pointer: none, nowhere
        int index = 0;            // Button: the toolkit's button; Key, Repeat: the scan code
        bool down = false;
        bool acts = false;        // Key: a press the toolkit acts on, or its release
        bool own = false;         // Text: typed by the key just before it
        std::uint8_t mods = 0;
        const std::string* text = nullptr;
        const SDL_MouseWheelEvent* wheel = nullptr;

        static Op make(Kind kind, int index = 0, bool down = false, bool acts = false, std::uint8_t mods = 0) {
            Op op;
            op.kind = kind;
            op.index = index;
            op.down = down;
            op.acts = acts;
            op.mods = mods;
            return op;
        }
        static Op pointer(std::optional<Point> at) {
            Op op = make(Kind::Pointer);
            op.at = at;
            return op;
        }
        static Op button(int index, bool down, std::uint8_t mods) { return make(Kind::Button, index, down, false, mods); }
        static Op key(std::size_t code, bool down, bool acts, std::uint8_t mods) {
            return make(Kind::Key, static_cast<int>(code), down, acts, mods);
        }
        static Op repeat(std::size_t code, std::uint8_t mods) {
            return make(Kind::Repeat, static_cast<int>(code), true, true, mods);
        }
        static Op typed(const std::string& text, bool own, std::uint8_t mods) {
            Op op = make(Kind::Text, 0, false, false, mods);
            op.own = own;
            op.text = &text;
            return op;
        }
        static Op turn(const SDL_MouseWheelEvent& wheel) {
            Op op = make(Kind::Wheel);
            op.wheel = &wheel;
            return op;
        }
    };

    // A mouse button or a finger that is down, and who took it.
    struct Press {
        bool finger = false;
        SDL_TouchID device = 0;
        Sint64 id = 0;  // the finger, or the mouse button
        Side side = Side::Game;
        bool drives_pointer = false;    // the toolkit's mouse follows it (a finger)
        SDL_TouchFingerEvent last{};    // a finger: its last event

        bool is(bool finger_, SDL_TouchID device_, Sint64 id_) const {
            return finger == finger_ && (!finger || device == device_) && id == id_;
        }
    };

    // What the next pass takes so far, to tell what it can take more. The
    // toolkit reads the keys, its mouse and the modifiers once per pass, and
    // within a pass inserts typed text before it acts on keys; and a widget
    // knows what an input did only after the pass.
    struct Batch {
        std::bitset<SDL_NUM_SCANCODES> keys_changed;
        std::bitset<SDL_NUM_SCANCODES> keys_acted;  // changes the toolkit acts on
        bool acting_press = false;                  // a press the toolkit acts on
        std::array<bool, 3> buttons_changed{};
        // Text or a key the toolkit acts on: a click in the same pass could
        // move the keyboard's focus before the text arrives, or after.
        bool keyboard = false;
        bool wheel = false;
        std::uint8_t mods = 0, mods_fixed = 0;  // MOD_* bits the pass must see as they are
        // An input whose effect on where later inputs go is known only
        // after the pass; and one the toolkit takes, whose effect a widget
        // answers in the pass and the application shows in the one after.
        bool effect = false;
        bool overlay_effect = false;
    };

    struct Plan {
        Side side = Side::None;
        std::vector<Op> ops;
        bool effect = false;
    };

    void enqueue(Item item, GameSide& game, bool& repaint);
    // Takes the item into the next pass if it can be decided and taken now.
    bool take(const Item& item, GameSide& game, bool& repaint);
    // None: the item waits.
    std::optional<Plan> plan(const Item& item) const;
    // Whether the op can join the batch, which takes it if it can (and the
    // toolkit's pointer with it).
    static bool admit(const Op& op, Batch& batch, std::optional<Point>& pointer);
    bool fits(const std::vector<Op>& ops) const;
    void apply(const Op& op);
    void commit(const Item& item, const Plan& plan, GameSide& game);
    void cancel_presses(Plan& plan) const;
    void end_presses(GameSide& game);
    void give_pointer_back(GameSide& game);
    void check_swallowed();

    // The state the last pass left.
    bool decidable() const { return settled_ && !batch_.effect; }
    bool keyboard_wanted() const;
    bool over_overlay(std::optional<Point> at) const;
    bool window_at(float x, float y) const;
    bool popup_open() const;
    bool settled_now() const;

    Point finger_at(const SDL_TouchFingerEvent& finger) const;
    const Press* find_press(bool finger, SDL_TouchID device, Sint64 id) const;
    // The first press other than this one, whose holder the pointer is.
    const Press* other_press(bool finger, SDL_TouchID device, Sint64 id) const;
    void erase_press(bool finger, SDL_TouchID device, Sint64 id);
    // The finger the toolkit's mouse follows: the first to touch while none
    // did, as the window system's own mouse does.
    const Press* driving_finger() const;
    bool mouse_press_pending(Uint8 button) const;

    SDL_Window* window_;
    ImGuiContext* context_;
    // Keys the toolkit acts on by themselves (not by the text they type).
    std::bitset<SDL_NUM_SCANCODES> acting_keys_;

    std::deque<Item> queue_;
    Batch batch_;
    bool settled_ = true;
    int unsettled_passes_ = 0;

    // Where taken input went. Keys: the side that took each held key.
    std::array<Side, SDL_NUM_SCANCODES> key_side_{};
    std::vector<Press> presses_;  // the earliest first
    // The mouse's place as of the inputs taken, in window coordinates.
    std::optional<Point> pointer_;
    // The game missed moves of the mouse while the overlay held it.
    bool game_missed_pointer_ = false;
    // The modifiers as of the last key that came, and as of the last key
    // the toolkit was told (MOD_* bits).
    std::uint8_t mods_ = 0;
    std::uint8_t told_mods_ = 0;
    // Mouse buttons whose press was cancelled while the window system still
    // holds them, and those of them known to be up since.
    Uint32 stale_buttons_ = 0, swallowed_buttons_ = 0;

    // What the toolkit has been told.
    std::optional<Point> told_pointer_;
    std::array<bool, 3> told_buttons_{};
    std::bitset<SDL_NUM_SCANCODES> told_keys_;
    std::bitset<SDL_NUM_SCANCODES> told_acting_;  // held keys whose press the toolkit acts on
    std::bitset<SDL_NUM_SCANCODES> repeated_;     // system repeats for the next pass
};

}  // namespace vale_platform
