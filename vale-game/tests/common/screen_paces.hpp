#pragma once
// A player's acts on the sample game's screens through the shell, played at
// two paces: slowly, with the game's 25 ms steps run between the inputs up to
// the time of each, and as after a stall, every input handled at once at the
// times the player made them and then the steps of the whole span. What the
// player decided must come out alike: the screen, the dialog open and its
// row, the tool, what was placed where, the park in play and the files saved.
//
// A run is bytes: the first picks the start (the title menu or a park, each
// with saved parks in the save folder), then each byte names an act, and an
// act aimed at a control takes the next byte (two for a drag) as the control,
// by index in `targets()`. The fuzz harness and the tests read runs alike.
//
// Left out is what game time alone moves: the simulation is held paused in
// every park (money by the clock, animals, mail and disasters stay still), so
// the world changes only by what the player does, and captions and
// animations are not compared, nor what a picture exported shows. What the
// steps pace under a held key or a held compass (the view) is not compared
// either; where it made the view stand elsewhere when a later input came, the
// two paces may rightly act on other cells, and what the map gave (money,
// objects, a message, the saved parks' bytes) is then left out too.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vale_platform/input.hpp"

namespace vale_test_paces {

enum class Start : std::uint8_t { TitleMenu = 0, Park = 1 };
inline constexpr std::uint8_t START_COUNT = 2;

enum class Act : std::uint8_t {
    Move,         // the pointer onto the control
    Click,        // press and release on it
    DoubleClick,  // two clicks 0.12 s apart
    HeldClick,    // a press held 0.6 s
    Drag,         // a press on one control, moved onto another and released there
    Tap,          // a finger's tap (the first touch turns the game to touch mode)
    LongPress,    // a finger held still 0.6 s
    FingerDrag,   // a finger from one control to another
    WheelUp,
    WheelDown,
    Escape,
    Enter,
    Back,
    Backspace,
    TypeA,
    TypeY,
    TypeN,
    Paste,     // Ctrl+V
    TapLeft,   // the Left arrow pressed and let go
    HoldUp,    // the Up arrow held 0.5 s
    FocusCut,  // the window loses the focus and gets it back
    Pause,     // 0.3 s without input
    Wait,      // a second without input
    COUNT,
};

// Acts and the control each aims at, as indexes in `targets()`.
struct Step {
    Act act = Act::Move;
    std::uint8_t target = 0, to = 0;
    friend bool operator==(const Step&, const Step&) = default;
};

struct Run {
    Start start = Start::TitleMenu;
    std::vector<Step> steps;
    friend bool operator==(const Run&, const Run&) = default;
};

// A control or a point of a screen, in frame pixels of the 640 × 480 frame.
// A menu item is reached through its menu's title, clicked first.
struct Target {
    std::string name;
    std::int32_t x = 0, y = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> title;
};

const std::vector<Target>& targets();
std::uint8_t target_named(std::string_view name);

// At most this many acts are played of a run, so that each stays fast.
inline constexpr std::size_t MAX_STEPS = 48;

Run run_of(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> bytes_of(const Run& run);
std::string describe(const Run& run);

// The platform's inputs of a run, each at the time the player made it, in
// milliseconds from the start.
std::vector<vale_platform::InputEvent> inputs_of(const Run& run);

enum class Pace : std::uint8_t { Slowly, AfterStall };

struct Placed {
    std::uint64_t id = 0;
    std::uint32_t type = 0;
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Placed&, const Placed&) = default;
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
    // The park.
    std::uint8_t tool = 255;
    std::uint8_t popup = 0;
    std::uint8_t pda_page = 0;
    bool about_open = false;
    bool menu_open = false;
    std::size_t open_menu = 0;
    std::optional<std::pair<std::uint8_t, std::uint64_t>> tray;  // category, selected card
    bool panels_hidden = false;
    std::uint8_t map_categories = 0;
    std::string park_ranger;
    std::int64_t money = 0;
    std::vector<Placed> objects;
    // The files of the save folder, by name, with a hash of their bytes.
    std::vector<std::pair<std::string, std::uint64_t>> files;
    // Where the view stood at each input: not compared, it tells whether
    // what the map gave can be.
    std::vector<std::pair<std::int32_t, std::int32_t>> view_at_inputs;
};

// Runs written by hand that reach each screen, its dialogs and its controls:
// the fuzzer's seeds, which play alike at both paces.
std::vector<std::pair<std::string, Run>> hand_written_runs();
// A run of `steps` acts drawn at random from `seed`, aimed at any control.
Run random_run(std::uint32_t seed, std::size_t steps);

// What differs between the two outcomes in what the player decided, each
// line naming the field; empty when they agree.
std::vector<std::string> differences(const Outcome& slow, const Outcome& after_stall);
std::string describe(const Outcome& outcome);

// Plays the run from its start state, built afresh for each play, with the
// save folder as the start left it.
Outcome play(const Run& run, Pace pace);

// Both paces; the differences, with a report of the run and both outcomes
// when there are any.
struct Verdict {
    std::vector<std::string> differences;
    std::string report;
};
Verdict play_both(const Run& run);

}  // namespace vale_test_paces
