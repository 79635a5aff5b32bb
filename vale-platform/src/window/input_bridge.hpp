#pragma once
// The one place that decides where each input of the window goes: to the game
// or to the overlay toolkit. The toolkit reads its input once per pass, so an
// input is decided when the pass that will apply it is the next one, from
// the state the last pass left (which window lies under the pointer then,
// whether the overlay wants the keyboard then), and an input that would be
// misread in that pass (`Pass`), or whose place depends on what an input
// before it does, waits in one queue with everything behind it. A burst of
// input then goes where the same input typed slowly goes, in the same order,
// and the game never hears of an input the overlay takes, nor the overlay of
// one the game takes. A press, a release and a turn of the wheel act where
// SDL says they happened: where SDL followed the pointer by moves it had no
// room for, the move there comes first. What the toolkit decides by time (a double click, the
// wheel's hold) is decided at the times the input came (`ClickTimes`,
// `WheelHold`), and where it lands at the window's size it was made at: a
// change of size comes at its own place among the input (`SizeMarks`), and
// the passes before it lay out at the size before. Two things the bridge cannot know. The path a pointer takes
// between moves that share a pass: they show the toolkit only where they end,
// so what a widget decides from that path (a finger that scrolls or slides)
// is decided where the pass finds it, and a path that turns within one frame
// may be decided otherwise than the same path drawn slowly. And the time of
// input where the window system tells none (`InputTimes`): there input that
// came during a stall is timed as it was read, and two clicks a second apart
// in it are a double click. A press cut off before its release (the focus went,
// the window was hidden, minimised, closed or suspended) is cancelled on the
// side that held it: it activates nothing, and every press the game hears
// ends for it, by its release or by a cancel.

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vale_platform/input.hpp"
#include "window/click_times.hpp"
#include "window/input_pass.hpp"
#include "window/size_marks.hpp"
#include "window/wheel_hold.hpp"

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
    // Answers whether the game heard it: a press it did not hear is nobody's.
    // A release of a press it heard is always heard.
    virtual bool button(Uint8 button, float x, float y, bool down) = 0;
    // A press that can no longer end by its release: it ends without acting.
    virtual void button_cancelled(Uint8 button) = 0;
    virtual void wheel(const SDL_MouseWheelEvent& wheel) = 0;
    // Cancelled: the finger's press was cut off. Answers as `button`.
    virtual bool finger(const SDL_TouchFingerEvent& finger, TouchPhase phase) = 0;
    virtual void focus(bool gained) = 0;
    // The bridge's time (`Item::at`) of the input whose calls come next, told
    // before them: the game hears each input at the time it was made. A call
    // with no time told before it keeps the last.
    virtual void input_at(Uint32 at) { (void)at; }
    // The window's size changed: the input after this is mapped at this size.
    virtual void resized(const WindowLayout& layout) { (void)layout; }
    // The window was minimised or hidden, after the presses it cut off.
    virtual void hidden() {}
    // What the window showed was lost, and is shown again by the next picture.
    virtual void exposed() {}
    // The time on the game's own clock of an input that came at `at` by the
    // bridge's, no later than the last told with `input_at`.
    virtual std::uint64_t input_time(Uint32 at) const { return at; }
};

class InputBridge {
public:
    // The toolkit's context and its SDL back end must be set up.
    InputBridge(SDL_Window* window, ImGuiContext* context);

    // One input event of the window, in the order they came: keys (a press
    // with the text it typed, which the caller joins to it), text, the mouse,
    // the wheel, fingers, and the window events of input (focus gained and
    // lost, the pointer leaving the window, the window minimised or hidden,
    // what it showed lost).
    // Answers whether the overlay's picture may change at its next pass.
    bool push(const SDL_Event& event, std::optional<std::string> text, GameSide& game);
    // The window's size changed, at the change's own place among the input
    // (`SizeMarks`): the input before it is laid out (the passes that take
    // it, where fingers land) and mapped for the game at the size before, the
    // input after it at `layout`. Where that is the rule, it ends the presses
    // held. Answers as `push`.
    bool relaid(const SDL_WindowEvent& change, const WindowLayout& layout, GameSide& game);
    // The release of a mouse button's press held was lost (SDL had no room
    // for it): the press ends as a cancel. Answers as `push`.
    bool release_lost(Uint8 button, GameSide& game);
    // The presses and keys held now can no longer end by their release: the
    // window is closed or suspended.
    bool cut_off(GameSide& game);
    // Whether a change of the window's size ends the presses held, as touch
    // platforms end a touch whose layout moved under it: they end as cancels,
    // and keys held go on (their releases still come). SDL tells of a
    // change only to another size than the last it told: one back to the
    // size the bridge last heard of means the window changed and came back.
    void set_resize_ends_presses(bool ends) { resize_ends_presses_ = ends; }

    // Around the toolkit's NewFrame: what the toolkit was told since the last
    // pass, into its input state, after the back end's own reading of the
    // window system.
    void before_new_frame();
    void after_new_frame();
    // After the pass: what waited for it is decided and applied, as far as
    // the next pass can take it. Answers as `push`.
    bool after_pass(GameSide& game);

    // The window's size as of the input taken: the next pass lays out at it,
    // and the game maps the input it hears now at it.
    const WindowLayout& layout() const { return layout_; }
    // During a pass: when the player made the input it acts on. A widget acts
    // on a click, made when its press came; so the press of the click the
    // toolkit's primary button ends in the pass, else the latest input taken.
    Uint32 acted_on_at() const { return click_times_.click_pressed_at().value_or(taken_at_); }

    // Whether input waits for a later pass.
    bool input_waiting() const { return !queue_.empty(); }
    // When the first input still waiting came, by the window system's clock
    // (`Item::at`); none while none waits. The game has heard nothing made
    // after it.
    std::optional<Uint32> waiting_since() const {
        return queue_.empty() ? std::nullopt : std::optional<Uint32>(queue_.front().at);
    }
    // Whether input waits, or was taken but the toolkit has not seen it yet.
    bool pass_wanted() const { return !queue_.empty() || !pass_.empty(); }
    // How much waits for passes: the inputs queued, and one for the next
    // pass where it took any. A pass that takes input lowers it.
    std::size_t passes_owed() const { return queue_.size() + (pass_.empty() ? 0 : 1); }
    // Whether a mouse button or a finger is down, as far as the inputs taken
    // tell.
    bool presses_held() const { return !presses_.empty(); }
    // The mouse buttons whose presses are held (SDL's button masks).
    Uint32 mouse_buttons_held() const;

private:
    enum class Side : std::uint8_t { None, Game, Overlay };

    // The inputs, each with what it needs of the moment it came.
    struct KeyDown {
        SDL_KeyboardEvent key;
        std::optional<std::string> text;
    };
    struct KeyUp {
        SDL_KeyboardEvent key;
    };
    struct Typed {
        std::string text;
    };
    struct Moved {
        Point at;
    };
    // Comes before each press: a press of a button held still means that
    // the held one's release went missing, and it ends first, as a cancel.
    struct ReleaseLost {
        Uint8 button;
    };
    struct ButtonDown {
        Uint8 button;
    };
    struct ButtonUp {
        Uint8 button;
    };
    struct Turned {
        SDL_MouseWheelEvent wheel;
    };
    struct FingerDown {
        SDL_TouchFingerEvent finger;
        Point at;
    };
    struct FingerMoved {
        SDL_TouchFingerEvent finger;
        Point at;
    };
    struct FingerUp {
        SDL_TouchFingerEvent finger;
        Point at;
    };
    struct FingerAway {};  // a lifted finger points nowhere
    struct FocusLost {};
    struct FocusGained {};
    struct Left {};
    struct Exposed {};
    // `hidden`: the window was minimised or hidden, and the game hears so.
    struct CutOff {
        bool hidden = false;
    };
    // The window's size changed: a pass of its own lays out at the new size.
    struct Relaid {
        WindowLayout layout;
    };
    // Comes after every input that ends the presses held: once the mouse's
    // press has ended, the toolkit's pointer is where the mouse is again, as
    // after its release.
    struct PointerBack {};
    using Input =
        std::variant<KeyDown, KeyUp, Typed, Moved, ReleaseLost, ButtonDown, ButtonUp, Turned, FingerDown, FingerMoved,
                     FingerUp, FingerAway, FocusLost, FocusGained, Left, Exposed, CutOff, Relaid, PointerBack>;
    struct Item {
        Input input;
        std::uint8_t mods = 0;  // the modifiers held when it came (MOD_*)
        Uint32 at = 0;          // when it came, by the window system's clock
    };

    // Where an input goes and what the toolkit is told of it.
    struct Plan {
        Side side = Side::None;
        std::vector<Change> changes;
        // Where later inputs go depends on what this one does.
        bool effect = false;
    };

    // A mouse button or a finger that is down, and who took it.
    struct Press {
        bool finger = false;
        SDL_TouchID device = 0;
        Sint64 id = 0;  // the finger, or the mouse button
        Side side = Side::Game;
        bool drives_pointer = false;  // the toolkit's mouse follows it (a finger)
        SDL_TouchFingerEvent last{};  // a finger: its last event

        bool is(bool finger_, SDL_TouchID device_, Sint64 id_) const {
            return finger == finger_ && (!finger || device == device_) && id == id_;
        }
    };

    // Takes or queues an input that came, and the inputs it brings; answers
    // as `push`.
    bool came(Item item, GameSide& game);
    void enqueue(Item item, GameSide& game, bool& repaint);
    // Takes the item into the next pass if it can be decided and taken now.
    bool take(const Item& item, GameSide& game, bool& repaint);
    void apply(const Change& change);
    // Whether the next pass takes input that came earlier, or input waits.
    bool behind() const { return taken_since_pass_ || !queue_.empty(); }

    // One pair for each input: where it goes (none: it waits) and, once
    // taken, what it does to the bridge and the game.
    std::optional<Plan> plan(const KeyDown& in, std::uint8_t mods) const;
    void commit(const KeyDown& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const KeyUp& in, std::uint8_t mods) const;
    void commit(const KeyUp& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const Typed& in, std::uint8_t mods) const;
    void commit(const Typed& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const Moved& in, std::uint8_t mods) const;
    void commit(const Moved& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const ReleaseLost& in, std::uint8_t mods) const;
    void commit(const ReleaseLost& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const ButtonDown& in, std::uint8_t mods) const;
    void commit(const ButtonDown& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const ButtonUp& in, std::uint8_t mods) const;
    void commit(const ButtonUp& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const Turned& in, std::uint8_t mods) const;
    void commit(const Turned& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const FingerDown& in, std::uint8_t mods) const;
    void commit(const FingerDown& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const FingerMoved& in, std::uint8_t mods) const;
    void commit(const FingerMoved& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const FingerUp& in, std::uint8_t mods) const;
    void commit(const FingerUp& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const FingerAway& in, std::uint8_t mods) const;
    void commit(const FingerAway& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const FocusLost& in, std::uint8_t mods) const;
    void commit(const FocusLost& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const FocusGained& in, std::uint8_t mods) const;
    void commit(const FocusGained& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const Left& in, std::uint8_t mods) const;
    void commit(const Left& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const Exposed& in, std::uint8_t mods) const;
    void commit(const Exposed& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const CutOff& in, std::uint8_t mods) const;
    void commit(const CutOff& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const Relaid& in, std::uint8_t mods) const;
    void commit(const Relaid& in, const Plan& p, GameSide& game);
    std::optional<Plan> plan(const PointerBack& in, std::uint8_t mods) const;
    void commit(const PointerBack& in, const Plan& p, GameSide& game);

    // The side a press goes to: with another held, its holder's; otherwise
    // the side it lands on, as the last pass left it. None: not yet known.
    std::optional<Side> press_side(const Press* holder, std::optional<Point> at) const;
    // Every end of the presses held before their release: the toolkit lets
    // go of its buttons, the game hears its presses cancelled, and the
    // mouse's pointer comes back (see input_bridge.cpp).
    Plan ending_presses() const;
    void end_presses(GameSide& game);
    // The same, and the toolkit lets go of the keys it holds.
    Plan letting_go() const;
    void give_pointer_back(GameSide& game);

    // The state the last pass left.
    bool decidable() const { return settled_ && !effect_; }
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
    // The key's code, where the window system can name it.
    std::optional<std::size_t> known(const SDL_KeyboardEvent& key) const;

    ImGuiContext* context_;
    // Keys the toolkit acts on by themselves (not by the text they type).
    std::bitset<SDL_NUM_SCANCODES> acting_keys_;

    std::deque<Item> queue_;
    // What the next pass takes so far; whether it holds an input whose
    // effect on where later inputs go shows only after the pass, and one the
    // toolkit takes, which a widget answers in the pass and the application
    // shows in the one after.
    Pass pass_;
    bool effect_ = false, overlay_effect_ = false;
    bool settled_ = true;
    int unsettled_passes_ = 0;

    // Where taken input went. Keys: the side that took each held key.
    std::array<Side, SDL_NUM_SCANCODES> key_side_{};
    std::vector<Press> presses_;  // the earliest first
    // The mouse's place as of the inputs taken, in window coordinates; kept
    // when it leaves the window, where a press or release without a move
    // before it happens.
    std::optional<Point> pointer_;
    // Where SDL has the pointer as of the latest move that came, the first
    // finger's mouse's too: the place it gives its presses, releases and
    // turns, unless it followed the pointer by moves it did not pass on.
    std::optional<Point> sdl_pointer_;
    bool pointer_left_ = false;
    // The game missed moves of the mouse while the overlay held it.
    bool game_missed_pointer_ = false;
    // The modifiers as of the last key that came, and as of the last key
    // the toolkit was told (MOD_*).
    std::uint8_t mods_ = 0;
    std::uint8_t told_mods_ = 0;

    // What the toolkit has been told.
    std::array<bool, 3> told_buttons_{};
    std::bitset<SDL_NUM_SCANCODES> told_keys_;
    std::bitset<SDL_NUM_SCANCODES> told_acting_;  // held keys whose press the toolkit acts on
    std::bitset<SDL_NUM_SCANCODES> repeated_;     // system repeats for the next pass

    // The window system's time of the latest input that came, and of the
    // input taken last; whether input was taken since the last pass.
    Uint32 came_at_ = 0, taken_at_ = 0;
    bool clock_seen_ = false;
    bool taken_since_pass_ = false;
    WheelHold wheel_hold_;
    ClickTimes click_times_;

    // Whether a change of the window's size ends the presses held. Where the
    // mouse goes back to once its press has ended before its release.
    bool resize_ends_presses_ = false;
    std::optional<Point> pointer_back_;
    // The window's size as of the input taken, and as of the latest that came
    // (where a finger's place in the window is read).
    WindowLayout layout_, came_layout_;
};

}  // namespace vale_platform
