#pragma once
// The toolkit's double and triple clicks, decided at the times of the input.
// Dear ImGui 1.86 counts a press as the next click of a run (two select a
// word in a text field, three its line) when it comes within its double-click
// time of the click before, by its frame clock, which runs with the passes:
// after a stall, passes that take input of several seconds follow each other
// at once, and two clicks a second apart would be a double click (a word
// selected, and the next letter typed over it). So for the pass that takes a
// press, the toolkit's time of the click before is set as long before that
// pass as the press came after that click, by the input's times (`InputTimes`).
// The toolkit then decides as at the press's own time, and counts on from
// there. A press cut off before its release (the focus went, the window was
// hidden, minimised or relaid, or Escape came while it was held) clicked
// nothing: the next press is a first click, however soon it comes. On a touch
// screen (the toolkit's `ImGuiConfigFlags_IsTouchScreen`, which the
// application sets) only a tap is a first click: a press that dragged past the
// toolkit's drag threshold (a selection, a scroll, a slider moved) is not, and
// the tap after it at the place it began is a first click again. Elsewhere a
// drag counts as the toolkit counts it.
//
// The pass that takes a click's release also tells when its press came
// (`click_pressed_at`): what a widget acts on at the click was made then.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <optional>

struct ImGuiContext;

namespace vale_platform {

class ClickTimes {
public:
    explicit ClickTimes(ImGuiContext& context) : g_(context) {}

    // The next pass takes a press of the toolkit's button `button` (0 to 2)
    // that came at `at`.
    void press_taken(int button, Uint32 at);
    // The toolkit's presses held were cut off; the toolkit has taken them.
    void presses_cut();
    // Around the toolkit's NewFrame.
    void before_frame();
    void after_frame();
    // After the NewFrame of a pass in which the toolkit's primary button let
    // go of its press: when that press came. None in other passes.
    std::optional<Uint32> click_pressed_at() const { return released_press_; }

private:
    // The toolkit counts the next press as a first click.
    void forget_click(std::size_t button);

    ImGuiContext& g_;
    // For each button: the time of the press the next pass takes, of the
    // toolkit's last click, and of the press it holds or held last.
    std::array<std::optional<Uint32>, 3> pressed_at_{}, clicked_at_{}, held_at_{};
    std::optional<Uint32> released_press_;
};

}  // namespace vale_platform
