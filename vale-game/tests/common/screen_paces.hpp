#pragma once
// A player's acts on the sample game's screens, played through the real
// window loop (SDL's offscreen driver, Mesa's software renderer) as the game
// runs: each input through the overlay's input bridge and its passes, the
// loop running its own steps, with their waits and wake-ups, on a clock of
// the run's. Two paces: slowly, the loop handed each input as it waits at
// the time the player made it, and with a stall, the loop held in one wait
// from where the stall starts to where it ends, then taking the whole burst
// at once and running at most its cap of steps after it, the rest dropped.
// The inputs carry the times the player made them, on the window system's
// clock, whose base is not the steps' and which wraps its 32 bits in every
// run, at a point the run's bytes choose. What the player decided must come out alike: the screen, the dialogs
// and overlay windows, their rows, the tool, the menus' switches, what the
// game asked of the window, the captions, the questions asked, the
// computer's lists and letters, the message box, the park in play and the
// files saved.
//
// Some things must hold at each pace on their own, and are checked at every
// input, step and pass:
// - a caption belongs to the innermost thing shown at its point as it was
//   put up (the screen, the park, a card of the tray, the park map or the
//   computer, the menu bar or a menu, the about box, a file dialog, a
//   message box, a window of the overlay): it goes when that closes or
//   anything opens over it;
// - a question guarding the files, the park or the game takes only an
//   answer made the game's guard time or more after the first picture that
//   showed it was presented (as the loop tells, on the run's clock), or,
//   once it went out of the player's sight, after the first picture since it
//   came back (the window restored or given the focus back, or the settings
//   window, or a file dialog or the touch picker over the park's question,
//   closed), since the window system had the window drawn again (an
//   expose), or since the first touch turned the game to touch mode and the
//   park's question showed as the touch confirmation (the touch that turned
//   it answers the form it saw), whatever it answers (the Back key in touch mode takes it away
//   unanswered, and so does closing the touch picker it is asked in; the
//   window's close request puts its own question in its place, and a save
//   made in the file dialog over it its notice);
// - a park or a file is lost (the game quit from a park with nothing saved,
//   the park given up, a file overwritten or deleted) only at the answer
//   that asks for it, to the question that guards it: Yes to leave, to give
//   up, to overwrite, the touch picker's Overwrite and Delete, No to saving
//   before leaving; never No, Cancel, Back or Escape. So a question never
//   asked is seen too. A park loaded over the one in play is the open
//   dialog's choice, which asks nothing;
// - no question takes a key's repeat as its answer, however late: a key
//   held since before it opened sends nothing else;
// - in touch mode a press that dragged is no first tap of a double tap: the
//   overlay's, by the toolkit's drag threshold, nor a file dialog row's, by
//   the game's tap slop; and two presses on a row of the file dialog within
//   the double-click time, by the player's times, choose it, whatever the
//   window system's clock did between them;
// - in touch mode nothing of the overlay is drawn lit by the pointer resting
//   on it: no widget that tells it is lit, and nothing is drawn in the
//   colours of a control under the pointer, or in the accent of a scroll
//   bar but while a press that began on that bar or its content is held;
// - a caption the game puts up for a while is drawn no later than it would
//   have gone by the player's times: its time from the input or step that
//   put it up, or, for a finger held still past the long-press time and
//   lifted in the burst that brought it, from that time into the press (but
//   a card's, picked by the lift, from the lift); and
//   a caption up as the window is minimised does not stay up;
// - a finger lifted before the long-press time, by the player's times, puts
//   up no caption, and none shows while it is held short of that time (but
//   a card's, picked at the touch). Since the inputs' times are on another clock than the
//   steps', a screen that timed a press by one against the other would
//   decide alike at both paces, and wrongly: this check is what sees it.
// Slowly, where the steps see a finger held still past the long-press time,
// its caption shows before it is lifted (where it has not had its time by
// then).
//
// A run is bytes: the first picks the start (the title menu or a park, on
// the desktop or a touch screen, each with saved parks in the save folder),
// the next two where the window system's clock wraps (`Run::wrap_ms`), then
// each byte names an act, and an act aimed at a control takes the next byte
// (two for an act between two controls) as the control among those the
// screen shows as the act begins (`Shown`), so that a byte changed
// alone changes one act; after `INDEX_BYTE`, a byte names any control. The fuzz harness and the tests read runs alike.
//
// Left out is what game time alone moves: the simulation is held paused in
// every park (money by the clock, animals, mail and disasters stay still),
// and animations and what a picture exported shows are not compared. Where
// each comparison stops:
// - what the map gave (money, the objects placed, the saved files' bytes)
//   is compared after each moment at which both paces heard the player's
//   input, in the player's order, skipping a moment only one heard, and at
//   the end; it stops at the first input at which the view stood elsewhere
//   at one pace (what the steps pace under a held key or a held compass),
//   from where the two may rightly act on other cells, and from there on
//   only the files' names are compared;
// - once the game asks the window to change its size (full screen, fit,
//   minimised), the player's hand still aims at the window as it was: both
//   paces are played again up to that input and compared on that alone;
// - an answer one pace took and the other refused, since that one showed
//   the question later (after the stall, not before it), rightly parts them
//   too: both are played again up to the input before it;
// - a caption one pace showed whose whole time, by the player's times, fell
//   in a stall of the other's without input is left out of the captions
//   compared, and so is one the other put up and took down within a single
//   input.
// What must hold at each pace on its own is checked over the whole run.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vale_test_paces {

enum class Start : std::uint8_t { TitleMenu = 0, Park = 1, TouchTitleMenu = 2, TouchPark = 3 };
inline constexpr std::uint8_t START_COUNT = 4;

enum class Act : std::uint8_t {
    Move,         // the pointer onto the control
    Click,        // press and release on it
    DoubleClick,  // two clicks 0.12 s apart
    HeldClick,    // a press held 0.6 s
    Drag,         // a press on one control, moved onto another and released there
    Tap,          // a finger's tap (the first touch turns the game to touch mode)
    LongPress,    // a finger held still 0.6 s
    FingerDrag,   // a finger swiped from one control to another in 0.08 s
    WheelUp,
    WheelDown,
    Escape,
    Enter,
    Back,
    Backspace,
    TypeA,
    TypeY,
    TypeN,
    Paste,              // Ctrl+V
    TapLeft,            // the Left arrow pressed and let go
    HoldUp,             // the Up arrow held 0.5 s
    FocusCut,           // the window loses the focus and gets it back
    Pause,              // 0.3 s without input
    Wait,               // a second without input
    TripleClick,        // three clicks 0.12 s apart
    SplitDoubleClick,   // a click on one control and one on another 0.12 s later, then Escape
    ShortHold,          // a finger held just short of the long-press time
    LongHold,           // a finger held just past it
    PressAcrossEnter,   // a press held while Return is typed, released where it was
    TouchAcrossEscape,  // a finger held while Escape is typed, lifted where it landed
    FocusCutPress,      // a press, the focus lost, the release elsewhere, the focus back
    FocusCutTouch,      // the same with a finger
    Resize,             // the window takes its next size
    ResizeInPress,      // a press held while the window takes its next size
    ResizeInTouch,      // the same with a finger
    RepeatBackspace,    // Backspace held 0.7 s, the system repeating it
    RepeatDown,         // the Down arrow held 0.7 s, the system repeating it
    StallStarts,        // with a stall, the loop reads nothing from here
    StallEnds,          // with a stall, the loop takes the burst here
    HoldThenSwipe,      // a finger held still past the long-press time, then swiped onto another control
    SlowDoubleClick,    // two clicks whose presses are 0.6 s apart, just past the double-click time
    SwipeThenTap,       // a quick swipe from one control to another, then a tap where it began 0.1 s later
    HoldEnter,          // Return held a second, the system repeating it
    HoldEscape,         // Escape held a second, the system repeating it
    CloseWindow,        // the window manager asks the window to close
    MinimiseRestore,    // the window minimised, restored half a second later, and drawn again by the window manager 0.2 s after that
    HeldThroughStall,   // a finger held still 3.5 s, the loop stalled from 0.2 s to 3.2 s into it with no input
    FloodThenDrag,      // in one stall, 300 pointer moves with no press, then a drag of 20 moves between two controls
    Expose,             // the window system has the window drawn again (another window lay over it)
    COUNT,
};

// Acts and the control each aims at, as indexes in `targets()`.
struct Step {
    Act act = Act::Move;
    std::uint8_t target = 0, to = 0;
    // Read from bytes: the control was named by its index in `targets()`,
    // after `INDEX_BYTE`, not among those shown.
    bool target_by_index = false, to_by_index = false;
    friend bool operator==(const Step&, const Step&) = default;
};

struct Run {
    Start start = Start::TitleMenu;
    std::vector<Step> steps;
    // Where, in milliseconds into the run, the window system's clock wraps
    // its 32 bits: two bytes, the first in tenths of a second.
    std::uint16_t wrap_ms = 200;
    // Read from bytes, each step's controls are indexes among those its
    // screen shows as it begins, which playing the run slowly resolves to
    // indexes in `targets()`; else they are those already.
    bool local = false;
    friend bool operator==(const Run&, const Run&) = default;
};

// A control or a point of a screen, where the player finds it in the window
// at each of the window's sizes, on the desktop and on a touch screen (whose
// park shows another frame at some sizes): an 8-bit control where its screen
// lays it out in the frame shown at that size, an overlay widget where the
// loop laid it out at that size. A menu item is reached through its menu's
// title, clicked first.
struct Target {
    std::string name;
    // Window pixels, by the window's size and then the desktop or a touch
    // screen (`place_index`).
    std::vector<std::pair<std::int32_t, std::int32_t>> at;
    std::optional<std::uint8_t> title;
};

// The 8-bit screens' controls, then the widgets of the overlay's windows
// (the touch bar and game menu, the settings, the touch file picker in both
// modes, the touch name editor), found once by their labels as the loop lays
// them out at each of the window's sizes, then the message box's buttons,
// the desktop settings window and the touch picker's overwrite question.
const std::vector<Target>& targets();
std::uint8_t target_named(std::string_view name);

// The controls a step's byte chooses among, as indexes in `targets()`: those
// of what is shown on top (a byte below `ANYWHERE_BYTE`, modulo their
// count), the points anywhere over the frame (from `ANYWHERE_BYTE`), and
// the controls of the screen under the windows and dialogs on top (from
// `UNDER_BYTE`), where the player may aim before it closes.
struct Shown {
    std::vector<std::uint8_t> controls, anywhere, under;
};
inline constexpr std::uint8_t ANYWHERE_BYTE = 128, UNDER_BYTE = 192;
// Followed by a byte, a control by its index in `targets()`, shown or not:
// how a run aims where its screen shows nothing.
inline constexpr std::uint8_t INDEX_BYTE = 255;
std::uint8_t target_of(const Shown& shown, std::uint8_t byte);
// The byte that chooses the control, if it is among those shown.
std::optional<std::uint8_t> byte_of(const Shown& shown, std::uint8_t target);

// At most this many acts are played of a run, so that each stays fast.
inline constexpr std::size_t MAX_STEPS = 48;

Run run_of(const std::uint8_t* data, std::size_t size);
// The run's bytes; those of a run of `targets()`' indexes are found by
// playing it slowly.
std::vector<std::uint8_t> bytes_of(const Run& run);
std::string describe(const Run& run);

enum class Pace : std::uint8_t { Slowly, AfterStall };

struct Placed {
    std::uint64_t id = 0;
    std::uint32_t type = 0;
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// What the map gave so far.
struct MapGiven {
    std::int64_t money = 0;
    std::vector<Placed> objects;
    // The files of the save folder, by name, with a hash of a park's bytes.
    std::vector<std::pair<std::string, std::uint64_t>> files;
    friend bool operator==(const MapGiven&, const MapGiven&) = default;
};

struct Outcome {
    std::string screen;
    bool quit = false;
    std::string ranger_name;
    std::uint8_t difficulty = 0, climate = 0;
    bool touch = false;
    bool settings_open = false;
    bool name_editor_open = false;
    // The title menu's message and file dialog, or the park's.
    std::optional<std::string> message;
    bool dialog_open = false;
    bool dialog_saves = false;
    std::optional<std::size_t> dialog_row;
    std::size_t dialog_scroll = 0;
    std::string dialog_name;
    bool overwrite_asked = false;
    // The touch file picker, the title menu's or the park's.
    std::string picker;
    // The park.
    std::uint8_t tool = 255;
    std::uint8_t popup = 0;
    std::uint8_t pda_page = 0;
    // A hash of the computer's page as it draws: its list's scroll and
    // selection, the letter open.
    std::uint64_t pda_picture = 0;
    // The inbox: each letter with whether it was read and answered.
    std::string mail;
    bool about_open = false;
    bool menu_open = false;
    std::size_t open_menu = 0;
    bool touch_menu_open = false;
    std::optional<std::pair<std::uint8_t, std::uint64_t>> tray;  // category, selected card
    bool panels_hidden = false;
    std::uint8_t map_categories = 0;
    std::string park_ranger;
    // The menus' switches: sound, background sounds, the advisor, disasters.
    std::string switches;
    // What the game asked of the window: full screen, fit, and how often to
    // be minimised.
    bool fullscreen = false, fit = false;
    std::size_t minimise_requests = 0;
    // The caption showing at the end where it stays while the pointer rests
    // (one put up for a while goes by game time), and each caption that
    // showed, in order, as the game put it up; one that a single input put
    // up and took down again showed for no step and no redraw, and is kept
    // apart: the other pace may rightly show it for a while.
    std::optional<std::string> caption;
    std::vector<std::string> captions;
    std::vector<std::string> fleeting_captions;
    // Each question that guards the files, the park or the game, as it
    // opened.
    std::vector<std::string> questions;
    // When the player made the input at which the game first asked the window
    // to change its size (full screen, fit, minimised): the player aims at
    // the window as it was, and from there on the paces may rightly hit
    // other things.
    std::optional<std::uint64_t> window_changed_at;
    MapGiven map;
    // Each input the game heard, by when the player made it, with where the
    // view stood as it came and what the map had given once the game handled
    // it: the paces are compared input by input of the player's, up to the
    // first where the view stood elsewhere, from where the two may rightly
    // act on other cells.
    struct Heard {
        std::uint64_t at = 0;
        std::pair<std::int32_t, std::int32_t> view;
        MapGiven map;
    };
    std::vector<Heard> heard;
    // What did not hold at this pace.
    std::vector<std::string> broken;
    // When, in milliseconds into the run, each picture was presented; each
    // question was answered; and the player made an input while a question
    // was up that had not been on the screen half a second.
    std::vector<std::uint64_t> presents, answered_at, unseen_inputs;
    // Beside `captions`, from when to when each would show by the player's
    // times, for one the game shows for a while.
    std::vector<std::optional<std::pair<std::uint64_t, std::uint64_t>>> caption_times;
    // From when to when, in milliseconds into the run, the loop was held
    // with no input made.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> quiet_stalls;
    // Played slowly: the run with each control resolved to its index in
    // `targets()`, its bytes, and the controls it aimed at that their
    // screen did not show, which its bytes cannot name.
    Run resolved;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> aimed_off;
};

// Runs written by hand that reach each screen, its dialogs and its controls,
// each aimed at controls its screen shows: the fuzzer's seeds, which play
// alike at both paces.
std::vector<std::pair<std::string, Run>> hand_written_runs();
// A run of `steps` acts drawn at random from `seed`, as bytes would be: each
// aimed at a control its screen shows.
Run random_run(std::uint32_t seed, std::size_t steps);

// What differs between the two outcomes in what the player decided, each
// line naming the field, and what did not hold at either pace; empty when
// all is well.
std::vector<std::string> differences(const Outcome& slow, const Outcome& after_stall);
std::string describe(const Outcome& outcome);

// Plays the run from its start state, built afresh for each play, with the
// save folder as the start left it; with `until`, only the inputs the player
// made up to that many milliseconds into the run.
Outcome play(const Run& run, Pace pace, std::optional<std::uint64_t> until = std::nullopt);

// Both paces (played again up to the input at which the game asked the
// window to change its size, where it did at either, or before an answer one
// took and the other refused as unseen, for the comparison alone: what must
// hold at each pace is judged over the whole run); the differences, with a
// report of the run and both outcomes when there are any.
struct Verdict {
    std::vector<std::string> differences;
    std::string report;
    // As the slow play found them.
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> aimed_off;
};
Verdict play_both(const Run& run);

}  // namespace vale_test_paces
