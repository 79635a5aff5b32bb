#pragma once
// What a player does, as the window system sends it, and what the game and
// the overlay made of it: the acts that the input bridge's burst-versus-slow
// comparison plays, in the window loop's tests and in its fuzz harness.

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "overlay_scene.hpp"
#include "vale_platform/input.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "x11_queue.hpp"

namespace vale_test_window {

namespace script_events = vale_platform::test_support;

// A keystroke as the window system sends it: the press with the text it
// types, the system's repeats while it is held, the release; with a modifier
// held around it.
struct Stroke {
    SDL_Scancode code;
    const char* text = nullptr;
    int repeats = 0;
    SDL_Scancode modifier = SDL_SCANCODE_UNKNOWN;
};

inline Uint16 mod_of(SDL_Scancode modifier) {
    switch (modifier) {
        case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
        case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
        default: return KMOD_NONE;
    }
}

// The press half (the modifier, the key, its text and repeats) or the
// release half (the key, then the modifier).
inline std::vector<SDL_Event> stroke_events(const Stroke& s, bool press) {
    const Uint16 mod = mod_of(s.modifier);
    std::vector<SDL_Event> out;
    if (press) {
        if (mod) out.push_back(script_events::key_event(true, s.modifier, mod));
        for (int r = 0; r <= s.repeats; ++r) {
            out.push_back(script_events::key_event(true, s.code, mod, r > 0));
            if (s.text) out.push_back(script_events::text_event(s.text));
        }
    } else {
        out.push_back(script_events::key_event(false, s.code, mod));
        if (mod) out.push_back(script_events::key_event(false, s.modifier));
    }
    return out;
}

// What a player does. An act's value is the byte that names it in the fuzz
// harness's input, and in the runs kept among its regressions: a value never
// moves and never passes to another act, and a new act takes a value no act
// has had, so a kept run goes on playing the acts it was found as.
enum class Act : std::uint8_t {
    MoveOn = 0,  // onto the overlay's button
    MoveField = 1,
    MoveClose = 2,  // onto the game's menu's Close button
    MoveOff = 3,    // onto the picture
    Click = 4,
    DragOn = 5,
    DragOff = 6,
    TapOn = 7,
    TapField = 8,
    TapClose = 9,
    TapOff = 10,
    FingerDragOff = 11,
    TypeA = 12,
    TypeB = 13,
    SelectAll = 14,
    Backspace = 15,
    HeldBackspace = 16,
    Left = 17,
    Enter = 18,
    Escape = 19,
    Wheel = 20,
    FocusBlink = 21,
    CutByFocus = 22,   // a press the focus takes away before its release
    CutByHiding = 23,  // a press the window's minimising takes away
    DragSlider = 24,   // pressed on the slider, moved along it and let go at once
    FlickSlider = 25,  // a finger on the slider, three quick moves, lifted
    ClickRow = 26,     // a click on the list's second row
    MoveList = 27,
    PressWheel = 28,  // a press, a wheel turn and the release, where the pointer is
    Choose = 29,      // a click on the button that opens the popup
    Pick = 30,        // a click on the popup's second choice
    RolledKeys = 31,  // two keys that act, the second pressed before the first is let go
    Commit = 32,      // text the input method commits, without a key
    LeaveHeld = 33,   // a press, the pointer leaves the window, the release
    ShiftWheel = 34,  // a wheel turn with shift held
    // Pressed at the end of the field, dragged to its start, Backspace (or
    // b) pressed, dragged back, and both let go.
    DragBackspace = 35,
    DragTypeB = 36,
    ShiftDrag = 37,   // the number dragged, shift pressed on the way and let go at the end
    WheelBack = 38,   // a notch up, then one down
    PressAgain = 39,  // a press, another of the same button (the release went missing), the release
    // On the button, pressed, cut off by the focus and let go outside; back,
    // the next press comes while the mouse repair reads the hand (on the
    // slider), or before the release it tells SDL gets there (on the
    // picture); dragged and let go. Played through the model of SDL's X11
    // back end, where a run has one.
    RaceWhileReading = 40,
    RaceBeforeRelease = 41,
    Wait = 42,  // nothing done for three seconds, as the window system's clock tells
    // The window's size changes, on a touch screen, under a press where the
    // pointer is, or under a finger held still on the slider; then the lift.
    ResizeUnderPress = 43,
    ResizeUnderFinger = 44,
    // A notch sideways that scrolls on from the start (SDL calls it a turn to
    // the left, which the toolkit takes as a turn onward); a notch down
    // followed by one sideways, two events, as a touchpad on X11 sends a
    // slanted swipe.
    WheelSideways = 45,
    WheelSlanted = 46,
    MoveStrip = 47,  // onto the strip that scrolls only sideways, in the shelf
    // Acts that take time, as the window system's clock tells: a press held
    // three seconds where the pointer is; a finger held three seconds on the
    // list; a notch down, three seconds, another; nothing done for a second,
    // less than the toolkit holds the window the wheel turned.
    LongPress = 48,
    LongTap = 49,
    WheelsApart = 50,
    Pause = 51,
    // On a touch screen, the window's size changes and changes back under a
    // press where the pointer is; then the release.
    ResizeAndBack = 52,
    // Two clicks where the pointer is, a second apart (more than the
    // toolkit's double-click time); two taps on the field, a second apart.
    ClicksApart = 53,
    TapsApart = 54,
    // The window's size changes right after a click where the pointer is, or
    // a tap on the button; a drag along the slider, or a finger's, across a
    // change of the window's size.
    ClickThenResize = 55,
    TapThenResize = 56,
    DragAcrossResize = 57,
    FingerAcrossResize = 58,
    // Anywhere in a run: the whole run plays in a desktop's window, where a
    // change of size ends no press; otherwise in a touch screen's.
    OnDesktop = 59,
    // The pointer wiggles on the picture more often than SDL's queue holds
    // and comes to rest on the overlay's button, all before the loop reads
    // any of it; the loop then takes it all before the next act. The same,
    // and a click where the pointer rests comes while the loop takes it.
    Flood = 60,
    FloodThenClick = 61,
    // The same flood, and in the same stall, a moment apart each, a click
    // where the pointer rests, a tap on the field and Escape: SDL's queue
    // has no room for them, and the window's event filter keeps them.
    FloodThenInputs = 62,
    // The same flood, and in the same stall a drag on the picture, the
    // mouse's press held over a few moves, then a finger's: each move under
    // them kept, the game deciding by their path.
    FloodThenDrags = 63,
    // The next act takes 64, with ACT_VALUES raised.
};

// A byte of the harness's input names the act whose value is the byte modulo
// ACT_VALUES, or none, and then plays nothing: most bytes the fuzzer makes
// name an act, and values are left for acts to come. A kept run holds each
// act as its own value, so that no act to come takes one of its bytes.
inline constexpr unsigned ACT_VALUES = 64;

// A switch over every act without a default: an act without a name does not
// build, nor two acts of one value. An unhandled act is an error here in every
// build, not only where warnings are errors (the pragma holds for g++ and
// clang alike); so is an act that the script does not play, below.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr const char* act_name(Act act) {
    switch (act) {
        case Act::MoveOn: return "MoveOn";
        case Act::MoveField: return "MoveField";
        case Act::MoveClose: return "MoveClose";
        case Act::MoveOff: return "MoveOff";
        case Act::Click: return "Click";
        case Act::DragOn: return "DragOn";
        case Act::DragOff: return "DragOff";
        case Act::TapOn: return "TapOn";
        case Act::TapField: return "TapField";
        case Act::TapClose: return "TapClose";
        case Act::TapOff: return "TapOff";
        case Act::FingerDragOff: return "FingerDragOff";
        case Act::TypeA: return "TypeA";
        case Act::TypeB: return "TypeB";
        case Act::SelectAll: return "SelectAll";
        case Act::Backspace: return "Backspace";
        case Act::HeldBackspace: return "HeldBackspace";
        case Act::Left: return "Left";
        case Act::Enter: return "Enter";
        case Act::Escape: return "Escape";
        case Act::Wheel: return "Wheel";
        case Act::FocusBlink: return "FocusBlink";
        case Act::CutByFocus: return "CutByFocus";
        case Act::CutByHiding: return "CutByHiding";
        case Act::DragSlider: return "DragSlider";
        case Act::FlickSlider: return "FlickSlider";
        case Act::ClickRow: return "ClickRow";
        case Act::MoveList: return "MoveList";
        case Act::PressWheel: return "PressWheel";
        case Act::Choose: return "Choose";
        case Act::Pick: return "Pick";
        case Act::RolledKeys: return "RolledKeys";
        case Act::Commit: return "Commit";
        case Act::LeaveHeld: return "LeaveHeld";
        case Act::ShiftWheel: return "ShiftWheel";
        case Act::DragBackspace: return "DragBackspace";
        case Act::DragTypeB: return "DragTypeB";
        case Act::ShiftDrag: return "ShiftDrag";
        case Act::WheelBack: return "WheelBack";
        case Act::PressAgain: return "PressAgain";
        case Act::RaceWhileReading: return "RaceWhileReading";
        case Act::RaceBeforeRelease: return "RaceBeforeRelease";
        case Act::Wait: return "Wait";
        case Act::ResizeUnderPress: return "ResizeUnderPress";
        case Act::ResizeUnderFinger: return "ResizeUnderFinger";
        case Act::WheelSideways: return "WheelSideways";
        case Act::WheelSlanted: return "WheelSlanted";
        case Act::MoveStrip: return "MoveStrip";
        case Act::LongPress: return "LongPress";
        case Act::LongTap: return "LongTap";
        case Act::WheelsApart: return "WheelsApart";
        case Act::Pause: return "Pause";
        case Act::ResizeAndBack: return "ResizeAndBack";
        case Act::ClicksApart: return "ClicksApart";
        case Act::TapsApart: return "TapsApart";
        case Act::ClickThenResize: return "ClickThenResize";
        case Act::TapThenResize: return "TapThenResize";
        case Act::DragAcrossResize: return "DragAcrossResize";
        case Act::FingerAcrossResize: return "FingerAcrossResize";
        case Act::OnDesktop: return "OnDesktop";
        case Act::Flood: return "Flood";
        case Act::FloodThenClick: return "FloodThenClick";
        case Act::FloodThenInputs: return "FloodThenInputs";
        case Act::FloodThenDrags: return "FloodThenDrags";
    }
    return nullptr;
}
#pragma GCC diagnostic pop

static_assert(
    [] {
        for (unsigned v = ACT_VALUES; v < 256; ++v)
            if (act_name(static_cast<Act>(v)) != nullptr) return false;
        return true;
    }(),
    "every act's value lies below ACT_VALUES");

inline void PrintTo(Act act, std::ostream* os) { *os << act_name(act); }

inline std::optional<Act> act_named_by(std::uint8_t byte) {
    const auto act = static_cast<Act>(byte % ACT_VALUES);
    if (act_name(act) == nullptr) return std::nullopt;
    return act;
}

// Every act, by value.
inline const std::vector<Act> ALL_ACTS = [] {
    std::vector<Act> all;
    for (unsigned v = 0; v < ACT_VALUES; ++v)
        if (const auto act = act_named_by(static_cast<std::uint8_t>(v))) all.push_back(*act);
    return all;
}();

// Longer runs find nothing shorter ones do not, at a slower pace.
inline constexpr std::size_t MAX_ACTS = 48;

// The acts an input of the fuzz harness plays, and an input that plays acts,
// each as its own value.
inline std::vector<Act> acts_of(const std::uint8_t* data, std::size_t size) {
    std::vector<Act> acts;
    for (std::size_t i = 0; i < size && acts.size() < MAX_ACTS; ++i)
        if (const auto act = act_named_by(data[i])) acts.push_back(*act);
    return acts;
}

inline std::vector<std::uint8_t> bytes_of(const std::vector<Act>& acts) {
    std::vector<std::uint8_t> bytes;
    for (const Act a : acts) bytes.push_back(static_cast<std::uint8_t>(a));
    return bytes;
}

// What the hand does through the model of SDL's X11 back end: an event of
// SDL's user type whose code is the step, and whose data are the place, or
// the window event.
enum class HandOp : std::int32_t {
    Move,
    Press,
    ReleaseAway,  // let go while the window is away: only the raw event tells
    Release,
    Window,
    PressWhileReading,
    PressBeforeRelease,
    Settle,  // the loop's repair after the events came, as at its catch-up
    // The loop takes what SDL queued (there is room again), its repair yet
    // to run.
    Read,
};

inline SDL_Event hand_op(HandOp op, ImVec2 at = {}, int which = 0) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = static_cast<Sint32>(op);
    e.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(which ? which : static_cast<int>(at.x)));
    e.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(at.y));
    return e;
}

// Where the acts happen, once the scene is laid out.
// What the proof's scene shows: the overlay's window with its widgets and
// text field, and the game's menu that Escape opens in its stead.
inline constexpr std::array<bool Recorder::*, 6> PROOF_SCENE{
    &Recorder::show_overlay,   &Recorder::panel_field,         &Recorder::panel_widgets,
    &Recorder::menu_on_escape, &Recorder::menu_replaces_panel, &Recorder::panel_centred};

struct Places {
    ImVec2 on, field, close, off{500, 400};
    ImVec2 slider, row, list, choose, pick, amount, strip;
    float slider_width = 0, field_width = 0;

    // Where the menu's Close button and the popup's choice lie, once laid
    // out by three passes each; then both closed again.
    template <class Pass>
    static Places laid_out(Recorder& r, Pass pass) {
        for (bool* one_shot : {&r.menu_open, &r.show_pick, &r.hide_pick}) {
            *one_shot = true;
            for (int i = 0; i < 3; ++i) pass();
            r.menu_open = false;
        }
        return of(r);
    }

    static Places of(const Recorder& r) {
        Places p;
        p.on = r.button_centre;
        p.field = r.panel_field_centre;
        p.field_width = r.panel_field_width;
        p.amount = r.amount_centre;
        p.close = r.close_centre;
        p.slider = r.slider_left;
        p.slider_width = r.slider_width;
        p.row = r.row_centre;
        p.list = r.list_centre;
        p.choose = r.choose_centre;
        p.pick = r.pick_centre;
        p.strip = r.strip_centre;
        return p;
    }
};

// One input of the window, with the text its key typed when it is a key
// press (the window loop joins the text that comes right behind a press to
// it).
struct Input {
    SDL_Event event;
    std::optional<std::string> text;
};

class Script {
public:
    // The size of the window the script plays into, as it opens.
    static constexpr int WIDTH = 640, HEIGHT = 480;
    // The size it changes to and back.
    static constexpr int LARGER_WIDTH = 800, LARGER_HEIGHT = 600;

    Script(Uint32 window, Places places) : window_(window), places_(places) {}

    void add(Act act);

    // The events, as the window system sends them.
    std::vector<SDL_Event> events;
    // The same, a key's text joined to its press.
    std::vector<Input> inputs() const;

private:
    // Stamped with the window system's time, which only waiting moves on.
    void add(SDL_Event e) {
        e.common.timestamp = time_;
        events.push_back(e);
    }
    void move(ImVec2 at) { add(script_events::motion_event(static_cast<int>(at.x), static_cast<int>(at.y))); }
    void stroke(const Stroke& s) {
        for (const bool press : {true, false})
            for (const SDL_Event& e : stroke_events(s, press)) add(e);
    }
    void drag_across_field(const Stroke& s) {
        const ImVec2 end(places_.field.x + places_.field_width / 2 - 8, places_.field.y);
        move(end);
        add(script_events::button_event(true));
        move(ImVec2(places_.field.x - places_.field_width / 2 + 2, places_.field.y));
        for (const SDL_Event& e : stroke_events(s, true)) add(e);
        move(end);
        for (const SDL_Event& e : stroke_events(s, false)) add(e);
        add(script_events::button_event(false));
    }
    // The race between the mouse repair and the next press, after a press
    // cut off by the focus.
    void race(HandOp op, ImVec2 at) {
        add(hand_op(HandOp::Move, places_.on));
        add(hand_op(HandOp::Press));
        add(hand_op(HandOp::Window, {}, SDL_WINDOWEVENT_FOCUS_LOST));
        add(hand_op(HandOp::ReleaseAway));
        add(hand_op(HandOp::Window, {}, SDL_WINDOWEVENT_FOCUS_GAINED));
        add(hand_op(HandOp::Move, at));
        add(hand_op(op));
        add(hand_op(HandOp::Settle));
        add(hand_op(HandOp::Move, ImVec2(at.x + 30, at.y)));
        add(hand_op(HandOp::Release));
        add(hand_op(HandOp::Settle));
    }
    // SDL queues the first moves until its queue is full, and then follows
    // the rest without queuing them, onto the overlay's button.
    void flood() {
        move(places_.off);
        move(ImVec2(places_.off.x + 20, places_.off.y + 10));
        SDL_Event filled{};
        filled.type = QUEUE_FILLED;
        add(filled);
        move(places_.off);
        move(places_.on);
    }
    void click_at(ImVec2 at) {
        move(at);
        add(script_events::button_event(true));
        add(script_events::button_event(false));
    }
    SDL_Event window_event(Uint8 which) const { return script_events::window_event(window_, which); }
    // A change to a size other than the window's last, back and forth
    // between a larger one and the size it opened with.
    SDL_Event resized() {
        SDL_Event e = window_event(SDL_WINDOWEVENT_SIZE_CHANGED);
        larger_ = !larger_;
        e.window.data1 = larger_ ? LARGER_WIDTH : WIDTH;
        e.window.data2 = larger_ ? LARGER_HEIGHT : HEIGHT;
        return e;
    }
    // Across the window as large as it is then.
    SDL_Event finger(Uint32 type, SDL_FingerID id, ImVec2 at) const {
        return script_events::finger_event(type, id, at.x, at.y, larger_ ? LARGER_WIDTH : WIDTH,
                                           larger_ ? LARGER_HEIGHT : HEIGHT);
    }
    // A finger that lands at `from`, passes the points between and lifts at
    // `to`, with the mouse the window system makes of it; what happens while
    // it is held comes straight after it lands, and it lifts `held_ms` later.
    // The window's size changes after its first `resize_after` moves (0: as
    // soon as it landed), where it has that many.
    void tap(ImVec2 from, ImVec2 to, std::vector<ImVec2> between = {}, const std::vector<SDL_Event>& held = {},
             Uint32 held_ms = 0, int resize_after = -1);

    // Longer than the toolkit holds the window the wheel last turned (2 s);
    // and half that hold, which two pauses reach.
    static constexpr Uint32 WAIT_MS = 3000, PAUSE_MS = 1000;
    // A moment between inputs made one after another, so that each has a
    // time of its own.
    static constexpr Uint32 APART_MS = 100;

    Uint32 window_;
    Places places_;
    SDL_FingerID finger_ = 100;
    Uint32 time_ = 0;
    bool larger_ = false;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
inline void Script::add(Act act) {
    const ImVec2 slider_mid(places_.slider.x + places_.slider_width / 2, places_.slider.y);
    switch (act) {
        case Act::MoveOn: move(places_.on); return;
        case Act::MoveField: move(places_.field); return;
        case Act::MoveClose: move(places_.close); return;
        case Act::MoveOff: move(places_.off); return;
        case Act::Click:
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            return;
        case Act::DragOn:
        case Act::DragOff:
            add(script_events::button_event(true));
            move(act == Act::DragOn ? places_.on : places_.off);
            add(script_events::button_event(false));
            return;
        case Act::TapOn: tap(places_.on, places_.on); return;
        case Act::TapField: tap(places_.field, places_.field); return;
        case Act::TapClose: tap(places_.close, places_.close); return;
        case Act::TapOff: tap(places_.off, places_.off); return;
        case Act::FingerDragOff: tap(places_.field, places_.off); return;
        case Act::TypeA: stroke({SDL_SCANCODE_A, "a"}); return;
        case Act::TypeB: stroke({SDL_SCANCODE_B, "b"}); return;
        case Act::SelectAll: stroke({SDL_SCANCODE_A, nullptr, 0, SDL_SCANCODE_LCTRL}); return;
        case Act::Backspace: stroke({SDL_SCANCODE_BACKSPACE}); return;
        case Act::HeldBackspace: stroke({SDL_SCANCODE_BACKSPACE, nullptr, 2}); return;
        case Act::Left: stroke({SDL_SCANCODE_LEFT}); return;
        case Act::Enter: stroke({SDL_SCANCODE_RETURN}); return;
        case Act::Escape: stroke({SDL_SCANCODE_ESCAPE}); return;
        case Act::Wheel: add(script_events::wheel_event(1.0f)); return;
        case Act::FocusBlink:
            add(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
            add(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
            return;
        case Act::CutByFocus:
            add(script_events::button_event(true));
            add(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
            add(script_events::button_event(false));
            add(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
            return;
        case Act::CutByHiding:
            add(script_events::button_event(true));
            add(window_event(SDL_WINDOWEVENT_MINIMIZED));
            add(window_event(SDL_WINDOWEVENT_RESTORED));
            return;
        case Act::DragSlider:
            move(slider_mid);
            add(script_events::button_event(true));
            move(ImVec2(slider_mid.x + places_.slider_width / 4, slider_mid.y));
            add(script_events::button_event(false));
            return;
        case Act::FlickSlider:
            tap(ImVec2(slider_mid.x - 20, slider_mid.y), ImVec2(slider_mid.x + 60, slider_mid.y),
                {ImVec2(slider_mid.x, slider_mid.y), ImVec2(slider_mid.x + 30, slider_mid.y)});
            return;
        case Act::ClickRow: click_at(places_.row); return;
        case Act::MoveList: move(places_.list); return;
        case Act::PressWheel:
            add(script_events::button_event(true));
            add(script_events::wheel_event(-1.0f));
            add(script_events::button_event(false));
            return;
        case Act::Choose: click_at(places_.choose); return;
        case Act::Pick: click_at(places_.pick); return;
        case Act::RolledKeys:
            add(script_events::key_event(true, SDL_SCANCODE_LEFT));
            add(script_events::key_event(true, SDL_SCANCODE_BACKSPACE));
            add(script_events::key_event(false, SDL_SCANCODE_LEFT));
            add(script_events::key_event(false, SDL_SCANCODE_BACKSPACE));
            return;
        case Act::Commit: add(script_events::text_event("\xc3\xa9")); return;
        case Act::LeaveHeld:
            add(script_events::button_event(true));
            add(window_event(SDL_WINDOWEVENT_LEAVE));
            add(script_events::button_event(false));
            return;
        case Act::ShiftWheel:
            add(script_events::key_event(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
            add(script_events::wheel_event(1.0f));
            add(script_events::key_event(false, SDL_SCANCODE_LSHIFT));
            return;
        case Act::DragBackspace: drag_across_field({SDL_SCANCODE_BACKSPACE}); return;
        case Act::DragTypeB: drag_across_field({SDL_SCANCODE_B, "b"}); return;
        case Act::ShiftDrag:
            move(places_.amount);
            add(script_events::button_event(true));
            move(ImVec2(places_.amount.x + 20, places_.amount.y));
            add(script_events::key_event(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
            move(ImVec2(places_.amount.x + 40, places_.amount.y));
            add(script_events::key_event(false, SDL_SCANCODE_LSHIFT));
            add(script_events::button_event(false));
            return;
        case Act::WheelBack:
            add(script_events::wheel_event(1.0f));
            add(script_events::wheel_event(-1.0f));
            return;
        case Act::PressAgain:
            add(script_events::button_event(true));
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            return;
        case Act::RaceWhileReading: race(HandOp::PressWhileReading, slider_mid); return;
        case Act::RaceBeforeRelease: race(HandOp::PressBeforeRelease, places_.off); return;
        case Act::Wait: time_ += WAIT_MS; return;
        case Act::ResizeUnderPress:
            add(script_events::button_event(true));
            add(resized());
            add(script_events::button_event(false));
            return;
        case Act::ResizeUnderFinger: tap(slider_mid, slider_mid, {}, {}, 0, 0); return;
        case Act::WheelSideways: add(script_events::wheel_event(0.0f, -1.0f)); return;
        case Act::WheelSlanted:
            add(script_events::wheel_event(-1.0f));
            add(script_events::wheel_event(0.0f, -1.0f));
            return;
        case Act::MoveStrip: move(places_.strip); return;
        case Act::LongPress:
            add(script_events::button_event(true));
            time_ += WAIT_MS;
            add(script_events::button_event(false));
            return;
        case Act::LongTap: tap(places_.list, places_.list, {}, {}, WAIT_MS); return;
        case Act::WheelsApart:
            add(script_events::wheel_event(-1.0f));
            time_ += WAIT_MS;
            add(script_events::wheel_event(-1.0f));
            return;
        case Act::Pause: time_ += PAUSE_MS; return;
        case Act::ResizeAndBack:
            add(script_events::button_event(true));
            add(resized());
            add(resized());
            add(script_events::button_event(false));
            return;
        case Act::ClicksApart:
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            time_ += PAUSE_MS;
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            return;
        case Act::TapsApart:
            tap(places_.field, places_.field);
            time_ += PAUSE_MS;
            tap(places_.field, places_.field);
            return;
        case Act::ClickThenResize:
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            add(resized());
            return;
        case Act::TapThenResize:
            tap(places_.on, places_.on);
            add(resized());
            return;
        case Act::DragAcrossResize:
            move(slider_mid);
            add(script_events::button_event(true));
            move(ImVec2(slider_mid.x + places_.slider_width / 8, slider_mid.y));
            add(resized());
            move(ImVec2(slider_mid.x + places_.slider_width / 4, slider_mid.y));
            add(script_events::button_event(false));
            return;
        case Act::FingerAcrossResize:
            tap(slider_mid, ImVec2(slider_mid.x + places_.slider_width / 4, slider_mid.y),
                {ImVec2(slider_mid.x + places_.slider_width / 8, slider_mid.y)}, {}, 0, 1);
            return;
        case Act::OnDesktop: return;
        case Act::Flood:
            flood();
            add(hand_op(HandOp::Settle));
            return;
        case Act::FloodThenClick:
            flood();
            add(hand_op(HandOp::Read));
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            add(hand_op(HandOp::Settle));
            return;
        case Act::FloodThenInputs:
            flood();
            time_ += APART_MS;
            add(script_events::button_event(true));
            add(script_events::button_event(false));
            time_ += APART_MS;
            tap(places_.field, places_.field);
            time_ += APART_MS;
            stroke({SDL_SCANCODE_ESCAPE});
            add(hand_op(HandOp::Settle));
            return;
        case Act::FloodThenDrags: {
            flood();
            const ImVec2 from(places_.off.x - 80, places_.off.y - 40);
            const auto along = [&](int step) { return ImVec2(from.x + 12 * step, from.y + 6 * step); };
            time_ += APART_MS;
            move(from);
            add(script_events::button_event(true));
            for (int step = 1; step <= 6; ++step) {
                time_ += APART_MS / 10;
                move(along(step));
            }
            add(script_events::button_event(false));
            time_ += APART_MS;
            tap(from, along(6), {along(1), along(2), along(3), along(4), along(5)});
            add(hand_op(HandOp::Settle));
            return;
        }
    }
}
#pragma GCC diagnostic pop

inline void Script::tap(ImVec2 from, ImVec2 to, std::vector<ImVec2> between, const std::vector<SDL_Event>& held,
                        Uint32 held_ms, int resize_after) {
    const SDL_FingerID id = ++finger_;
    const auto x = [](ImVec2 p) { return static_cast<int>(p.x); };
    const auto y = [](ImVec2 p) { return static_cast<int>(p.y); };
    add(script_events::motion_event(x(from), y(from), true));
    add(script_events::button_event(true, SDL_BUTTON_LEFT, true, x(from), y(from)));
    add(finger(SDL_FINGERDOWN, id, from));
    for (const SDL_Event& e : held) add(e);
    if (resize_after == 0) add(resized());
    between.push_back(to);
    ImVec2 last = from;
    int moves = 0;
    for (const ImVec2 at : between) {
        if (at.x == last.x && at.y == last.y) continue;
        add(script_events::motion_event(x(at), y(at), true));
        add(finger(SDL_FINGERMOTION, id, at));
        last = at;
        if (++moves == resize_after) add(resized());
    }
    time_ += held_ms;
    add(script_events::button_event(false, SDL_BUTTON_LEFT, true, x(to), y(to)));
    add(finger(SDL_FINGERUP, id, to));
}

inline std::vector<Input> Script::inputs() const {
    std::vector<Input> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        Input in{events[i], std::nullopt};
        if (events[i].type == SDL_KEYDOWN && i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT)
            in.text = events[++i].text.text;
        out.push_back(in);
    }
    return out;
}

// The next press racing the mouse repair, where a run has the model of
// SDL's X11 back end (the window loop's tests play the race in a table of
// their own).
inline const std::vector<Act> RACE_RUN{Act::RaceWhileReading, Act::Click, Act::RaceBeforeRelease, Act::MoveOn,
                                       Act::Click};

// Runs that show each rule of the bridge at work.
inline const std::vector<std::pair<const char*, std::vector<Act>>> HAND_WRITTEN_RUNS = [] {
    using A = Act;
    return std::vector<std::pair<const char*, std::vector<Act>>>{
        {"typed into the field, Enter, then to the game", {A::MoveField, A::Click, A::TypeA, A::Enter, A::TypeB}},
        {"a click into the field, then a key", {A::MoveField, A::Click, A::TypeB}},
        {"the wheel onto the window and off it", {A::MoveOn, A::Wheel, A::MoveOff, A::Wheel}},
        {"Escape opens the game's menu, which takes the next", {A::MoveOff, A::Escape, A::TypeA, A::Escape, A::TypeB}},
        {"the menu's Close, then keys to the game", {A::Escape, A::MoveClose, A::Click, A::TypeA}},
        {"select all and type over it",
         {A::MoveField, A::Click, A::TypeA, A::TypeB, A::SelectAll, A::Backspace, A::TypeB}},
        {"a held Backspace", {A::TapField, A::TypeA, A::TypeB, A::TypeA, A::HeldBackspace, A::Left, A::TypeB}},
        {"a press and a finger held while the window's size changes",
         {A::MoveOn, A::ResizeUnderPress, A::ResizeUnderFinger, A::TapOn, A::MoveList, A::ResizeUnderPress}},
        {"presses cut off",
         {A::MoveOn, A::CutByFocus, A::MoveOff, A::CutByHiding, A::MoveOn, A::CutByHiding, A::Click}},
        {"taps and drags across the edge",
         {A::TapOn, A::TapOff, A::MoveOff, A::DragOn, A::MoveOn, A::DragOff, A::FingerDragOff}},
        {"the focus lost and regained while typing",
         {A::TapField, A::TypeA, A::FocusBlink, A::TypeB, A::Enter, A::TypeA}},
        {"a slider dragged and flicked", {A::DragSlider, A::FlickSlider, A::DragSlider}},
        {"a row chosen, the list turned, a press and a turn", {A::ClickRow, A::MoveList, A::Wheel, A::PressWheel}},
        {"a popup opened and a choice picked, then Escape", {A::Choose, A::Pick, A::Choose, A::Escape, A::TypeA}},
        {"a click, a wheel turn and Escape", {A::MoveList, A::Click, A::Wheel, A::Escape}},
        {"keys rolled over in the field", {A::TapField, A::TypeA, A::TypeB, A::RolledKeys, A::Commit, A::TypeA}},
        {"the game's press held as the pointer leaves", {A::MoveOff, A::LeaveHeld, A::Click, A::MoveOn, A::LeaveHeld}},
        {"the wheel with shift, on the window and off it", {A::MoveList, A::ShiftWheel, A::MoveOff, A::ShiftWheel}},
        {"keys and text while a drag selects",
         {A::TapField, A::TypeA, A::TypeB, A::DragBackspace, A::TypeA, A::TypeB, A::DragTypeB}},
        {"shift pressed while dragging a number", {A::ShiftDrag, A::ShiftDrag}},
        {"the wheel turned back and forth", {A::MoveList, A::WheelBack, A::Wheel, A::WheelBack}},
        {"a press whose release went missing, on the window and off it",
         {A::Choose, A::MoveOn, A::PressAgain, A::MoveOff, A::PressAgain}},
        {"a click on a field, a move onto a button, a key, a click", {A::TapField, A::MoveOn, A::TypeA, A::Click}},
        {"the wheel sideways and slanted on the list, then on the strip",
         {A::MoveList, A::WheelSideways, A::WheelSlanted, A::MoveStrip, A::WheelSideways, A::WheelSideways}},
        {"a long press, turns seconds apart, a pause, a turn and a long tap on the list",
         {A::MoveList, A::LongPress, A::WheelsApart, A::Pause, A::Wheel, A::LongTap}},
        {"over the strip, the wheel turns the shelf, sideways or with shift the strip",
         {A::MoveStrip, A::PressWheel, A::MoveOff, A::MoveStrip, A::WheelSideways, A::MoveOff, A::MoveStrip,
          A::ShiftWheel}},
        {"clicks and taps into typed text a second apart, then a letter",
         {A::MoveField, A::Click, A::TypeA, A::TypeB, A::ClicksApart, A::TypeA, A::TapsApart, A::TypeB}},
        {"the window's size changed and back under a press on the button and on the picture",
         {A::MoveOn, A::ResizeAndBack, A::MoveOff, A::ResizeAndBack, A::MoveOn, A::Click}},
        {"on the desktop, a click on the button then a resize, a drag along the slider across one",
         {A::OnDesktop, A::MoveOn, A::ClickThenResize, A::DragAcrossResize, A::MoveOn, A::ClickThenResize,
          A::DragAcrossResize}},
        {"on a touch screen, a tap then a resize, a finger along the slider across one",
         {A::TapThenResize, A::FingerAcrossResize, A::TapThenResize, A::DragAcrossResize}},
        {"after more moves than SDL's queue holds, clicks, a turn, and a tap then a drag, none moved first",
         {A::FloodThenClick, A::MoveList, A::Flood, A::Wheel, A::Flood, A::TapOff, A::DragOff, A::Flood, A::Click}},
        {"a click, a tap, Escape and keys made in the stall of a flood",
         {A::FloodThenInputs, A::TypeA, A::Escape, A::MoveField, A::FloodThenInputs, A::TypeB, A::Enter}},
        {"drags of the mouse and a finger on the picture in the stall of a flood",
         {A::FloodThenDrags, A::Click, A::FloodThenDrags}},
        {"on the desktop, drags on the picture in the stall of a flood",
         {A::OnDesktop, A::FloodThenDrags, A::MoveOn, A::FloodThenDrags}},
    };
}();

// A run of acts drawn at random.
inline std::vector<Act> random_acts(unsigned seed, std::size_t count) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(ALL_ACTS.size()) - 1);
    std::vector<Act> acts(count);
    for (Act& a : acts) a = ALL_ACTS[static_cast<std::size_t>(pick(rng))];
    return acts;
}

// The acts that put a finger on the window, those that use the mouse (the
// model's hand included), and those of the mouse that act where it rests, with
// no move before them; as the events each sends tell.
enum class Hand : std::uint8_t { Finger, Mouse, MouseAtRest };

inline std::vector<Act> acts_by(Hand hand) {
    const auto of_finger = [](const SDL_Event& e) { return e.type == SDL_FINGERDOWN; };
    const auto moves = [](const SDL_Event& e) {
        return (e.type == SDL_MOUSEMOTION && e.motion.which != SDL_TOUCH_MOUSEID) ||
               (e.type == SDL_USEREVENT && static_cast<HandOp>(e.user.code) == HandOp::Move);
    };
    const auto of_mouse = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: return e.button.which != SDL_TOUCH_MOUSEID;
            case SDL_MOUSEWHEEL: return e.wheel.which != SDL_TOUCH_MOUSEID;
            default: return moves(e);
        }
    };
    std::vector<Act> acts;
    for (const Act act : ALL_ACTS) {
        Script script(0, Places{});
        script.add(act);
        const auto& events = script.events;
        const auto first_of_mouse = std::find_if(events.begin(), events.end(), of_mouse);
        const bool mouse = first_of_mouse != events.end();
        const bool fits = hand == Hand::Finger ? std::any_of(events.begin(), events.end(), of_finger)
                          : hand == Hand::Mouse ? mouse
                                                : mouse && !moves(*first_of_mouse);
        if (fits) acts.push_back(act);
    }
    return acts;
}

// A run in which a finger and the mouse take turns, as on a touch screen with
// a mouse beside it: one act in three a finger's, the others the mouse's, and
// the act straight after a finger's one of the mouse where it rests, while the
// toolkit's pointer is still where the finger left it: four such pairs in a
// run of sixteen, where a run drawn from all acts has about one in twenty-four.
inline std::vector<Act> mixed_acts(unsigned seed, std::size_t count) {
    static const std::vector<Act> fingers = acts_by(Hand::Finger), mouse = acts_by(Hand::Mouse),
                                  resting = acts_by(Hand::MouseAtRest);
    std::mt19937 rng(seed);
    std::vector<Act> acts(count);
    bool after_finger = false;
    for (Act& a : acts) {
        const std::vector<Act>& from = after_finger ? resting : rng() % 3 == 0 ? fingers : mouse;
        a = from[rng() % from.size()];
        after_finger = &from == &fingers;
    }
    return acts;
}

// How the window's input reaches the loop.
enum class Pace : std::uint8_t {
    // Each event read as it comes, and taken by the passes before the next.
    Slowly,
    // Each event read as it comes, with its own stamp, and all taken at once,
    // as when the passes fall behind.
    Backlog,
    // All read at once after a stall of the loop: SDL stamps every event with
    // the moment it reads them, the window system's own times ride alongside,
    // and a change of size takes out the one still waiting (`X11Queue`).
    Stall,
};

inline void PrintTo(Pace pace, std::ostream* os) {
    *os << (pace == Pace::Slowly ? "slowly" : pace == Pace::Backlog ? "in a backlog" : "after a stall");
}

// The paces that take input at once, which must end as slow input does.
inline constexpr std::array<Pace, 2> AT_ONCE{Pace::Backlog, Pace::Stall};

// What the game and the overlay made of a run of input.
struct Outcome {
    // What the game received, but for where the pointer went with none of
    // its mouse's presses held: the path of a press held is the game's to
    // decide by (a drag that plants along its way).
    std::vector<std::string> game;
    int resumes = 0, wheels = 0, shifted_wheels = 0, menu_escapes = 0, menu_closes = 0;
    bool menu_open = false;
    std::string panel;
    int level = 0, amount = 0, chosen_row = -1, list_scroll = 0, picked = 0;
    int list_scroll_x = 0, shelf_scroll = 0, strip_scroll_x = 0;
    // A press or a key still held, by the bridge or the toolkit, once all is over.
    bool held = false;
    // Presses the game heard that never ended for it, by a release or a cancel.
    int unended = 0;
    // When the input of each click on the button and each Escape the overlay
    // took was made, as its pass was told.
    std::vector<std::uint64_t> acted_at;
    // Landings and lifts of fingers the game heard at another time than the
    // player made them (where the run knows when that was).
    int mistimed = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "game:";
    for (const std::string& g : o.game) *os << " [" << g << "]";
    *os << "; resumes " << o.resumes << ", wheels " << o.wheels << " (" << o.shifted_wheels << " shifted), menu "
        << (o.menu_open ? "open" : "closed") << ", menu escapes " << o.menu_escapes << ", closes " << o.menu_closes
        << ", panel \"" << o.panel << "\", level " << o.level << ", amount " << o.amount << ", row " << o.chosen_row
        << ", list scroll " << o.list_scroll << " (sideways " << o.list_scroll_x << "), shelf scroll " << o.shelf_scroll
        << ", strip scroll " << o.strip_scroll_x << ", picked " << o.picked << (o.held ? ", held" : "") << ", unended "
        << o.unended << ", mistimed " << o.mistimed << ", acted at";
    for (const std::uint64_t at : o.acted_at) *os << " " << at;
}

inline std::string describe(const vale_platform::InputEvent& event) {
    using vale_platform::InputEvent;
    return std::visit(
        [](const auto& e) -> std::string {
            using T = std::decay_t<decltype(e)>;
            using std::to_string;
            if constexpr (std::is_same_v<T, InputEvent::Key>) {
                return "key " + to_string(static_cast<int>(e.key.code)) + ":" + to_string(e.key.ch) +
                       (e.pressed ? " down" : " up") + (e.repeat ? " repeat" : "") + (e.text ? " " + *e.text : "") +
                       (e.modifiers.ctrl ? " ctrl" : "") + (e.modifiers.shift ? " shift" : "");
            } else if constexpr (std::is_same_v<T, InputEvent::Text>) {
                return "text " + e.text;
            } else if constexpr (std::is_same_v<T, InputEvent::PointerButton>) {
                return "button " + to_string(e.x) + "," + to_string(e.y) + (e.pressed ? " down" : " up");
            } else if constexpr (std::is_same_v<T, InputEvent::PointerCancelled>) {
                return "button cancelled";
            } else if constexpr (std::is_same_v<T, InputEvent::Wheel>) {
                return "wheel " + to_string(e.dy);
            } else if constexpr (std::is_same_v<T, InputEvent::Touch>) {
                return "touch " + to_string(e.id) + " " + to_string(e.x) + "," + to_string(e.y) + " " +
                       to_string(static_cast<int>(e.phase));
            } else if constexpr (std::is_same_v<T, InputEvent::Focus>) {
                return e.gained ? "focus gained" : "focus lost";
            } else if constexpr (std::is_same_v<T, InputEvent::Exposed>) {
                return "exposed";
            } else {
                return "";
            }
        },
        event.value());
}

// Presses the game heard without their end: a mouse button ends by its
// release or a cancel, a finger by its lifting or a cancel.
inline int unended_presses(const std::vector<vale_platform::InputEvent>& events) {
    using vale_platform::InputEvent;
    using vale_platform::TouchPhase;
    const auto mouse = [](const vale_platform::MouseButton& b) {
        return std::pair{false, (std::uint64_t{static_cast<std::uint8_t>(b.kind)} << 16) | b.other};
    };
    std::map<std::pair<bool, std::uint64_t>, int> held;
    for (const InputEvent& e : events) {
        if (const auto* b = e.get<InputEvent::PointerButton>()) {
            held[mouse(b->button)] = b->pressed ? 1 : 0;
        } else if (const auto* c = e.get<InputEvent::PointerCancelled>()) {
            held[mouse(c->button)] = 0;
        } else if (const auto* t = e.get<InputEvent::Touch>()) {
            held[std::pair{true, t->id}] = t->phase == TouchPhase::Started || t->phase == TouchPhase::Moved ? 1 : 0;
        }
    }
    int unended = 0;
    for (const auto& [key, down] : held) unended += down;
    return unended;
}

// The outcome of a run, from what the scene recorded and what stays held.
inline Outcome outcome_of(const Recorder& r, bool held) {
    Outcome o;
    int pressed = 0;
    for (const vale_platform::InputEvent& e : r.events) {
        if (const auto* b = e.get<vale_platform::InputEvent::PointerButton>())
            pressed = std::max(0, pressed + (b->pressed ? 1 : -1));
        if (e.get<vale_platform::InputEvent::PointerCancelled>()) pressed = std::max(0, pressed - 1);
        if (const auto* m = e.get<vale_platform::InputEvent::PointerMoved>(); m && pressed > 0)
            o.game.push_back("move " + std::to_string(m->x) + "," + std::to_string(m->y));
        if (std::string d = describe(e); !d.empty()) o.game.push_back(std::move(d));
    }
    o.resumes = r.resumes;
    o.wheels = r.overlay_wheels;
    o.shifted_wheels = r.shifted_wheels;
    o.menu_escapes = r.menu_escapes;
    o.menu_closes = r.menu_closes;
    o.menu_open = r.menu_open;
    o.panel = r.panel_name;
    o.level = r.level;
    o.amount = r.amount;
    o.chosen_row = r.chosen_row;
    o.list_scroll = static_cast<int>(r.list_scroll);
    o.list_scroll_x = static_cast<int>(r.list_scroll_x);
    o.shelf_scroll = static_cast<int>(r.shelf_scroll);
    o.strip_scroll_x = static_cast<int>(r.strip_scroll_x);
    o.picked = r.picked;
    const ImGuiIO& io = ImGui::GetIO();
    o.held = held || std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool d) { return d; }) ||
             std::any_of(std::begin(io.KeysDown), std::end(io.KeysDown), [](bool d) { return d; });
    o.unended = unended_presses(r.events);
    o.acted_at = r.acted_at;
    return o;
}

}  // namespace vale_test_window
