#pragma once
// The modal question or notice of the 8-bit interface: a raised box centred in
// the screen with one or more lines of text and one to three buttons. The box
// only lays out, draws and maps input to a button; what the answer means is
// the owner's business, told by the payload the owner keeps in the box.
//
// Owners hold an optional box ("open" means present), send it every press and
// key first while it is open, and drop it on any answer but NO_BUTTON. The
// layout is computed afresh for every draw and press, so a change of the
// screen size moves the box.
//
// A question that guards an overwrite, a delete or the loss of the park takes
// only an answer the player made once it had been on the screen for
// QUESTION_GUARD_MS (`QuestionSight`, the one place this rule is kept): a
// press or a key made sooner (the third click of a triple click that opened
// it with its first two, a Return typed twice, a key pressed while the game
// was stalled and the screen still showed what was there before) answers
// nothing, and the question stays. The touch forms of these questions (the
// overlay's confirmation dialog and file picker) keep the same rules.
//
// No box, question or notice, takes a key's repeat: a key held down answers
// once, by its press, or not at all, and a key held since before the box
// opened answers nothing until it is let go and pressed again.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/game_input.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::ui8 {

enum class MessageBoxKind : std::uint8_t { Ok = 0, YesNo = 1, YesNoCancel = 2 };

enum class MessageBoxButton : std::uint8_t { Ok = 0, Yes = 1, No = 2, Cancel = 3, None = 255 };

std::string_view button_label(MessageBoxButton button);
// The kind's buttons, left to right.
std::span<const MessageBoxButton> buttons_of(MessageBoxKind kind);

// The double-click time: an answer made sooner after the question came into
// sight was made before the player could have read it.
inline constexpr std::uint64_t QUESTION_GUARD_MS = 500;

// When a question that guards came into the player's sight, on the clock of
// the inputs' times (`GameInput::time_ms`). It counts as seen from the moment
// the first picture that showed it was presented, and takes only an answer
// made QUESTION_GUARD_MS after that moment or later, whatever else the
// answer's time says: input made while the game was stalled, before the
// question was ever drawn, answers nothing however late it was made. It
// goes out of sight, and is seen again only from a later picture, whenever
// the player cannot see it: while something of the game lies over it (the
// desktop's file dialog, the touch picker, the settings window), while the
// window is minimised or hidden, from the moment the window loses the focus
// until it has it back (as a browser restarts the delay of its prompts), and
// whenever the window system lost what the window showed (an expose: after a
// restore the window manager draws the window again only a moment later).
// A question drawn in another form (the 8-bit box as the touch
// confirmation, once the first touch turns the game to touch mode) is shown
// anew too. Whoever draws the question says so (`drawn`); the shell says
// when the picture is on the screen (`shown`) and when it went out of sight.
// A notice guards nothing and takes any answer.
class QuestionSight {
public:
    static QuestionSight question() { return QuestionSight(true); }
    static QuestionSight notice() { return QuestionSight(false); }

    bool guards() const { return guards_; }
    // It is in the picture being drawn, where the player can see it.
    void drawn() { drawn_ = true; }
    // The player cannot see it now.
    void out_of_sight() {
        drawn_ = false;
        seen_at_.reset();
    }
    // The picture drawn last is on the screen from `at` at the latest.
    void shown(std::uint64_t at) {
        if (drawn_ && !seen_at_) seen_at_ = at;
        drawn_ = false;
    }
    // Since when it has been in sight; none while it is not.
    std::optional<std::uint64_t> seen_at() const { return seen_at_; }
    // Whether an answer made at `made_at` comes late enough.
    bool takes(std::uint64_t made_at) const {
        return !guards_ || (seen_at_ && made_at >= *seen_at_ && made_at - *seen_at_ >= QUESTION_GUARD_MS);
    }

private:
    explicit QuestionSight(bool guards) : guards_(guards) {}

    std::optional<std::uint64_t> seen_at_;
    bool drawn_ = false;
    bool guards_ = true;
};

inline constexpr std::int32_t MESSAGE_BUTTON_WIDTH = 75;
inline constexpr std::int32_t MESSAGE_BUTTON_HEIGHT = 23;
// From one button's left edge to the next one's.
inline constexpr std::int32_t MESSAGE_BUTTON_PITCH = 83;

struct MessageBoxLayout {
    struct Button {
        vale_render::Rect rect;
        MessageBoxButton button = MessageBoxButton::None;
    };
    vale_render::Rect box;
    std::vector<Button> buttons;
};

// The box centred in the area (x, y, w, h).
MessageBoxLayout message_box_layout(std::string_view text, MessageBoxKind kind, vale_render::Rect area,
                                    const BitmapFonts& fonts);
// Draws the box centred in the whole frame.
void draw_message_box(std::string_view text, MessageBoxKind kind, vale_render::FrameBuffer& frame,
                      const BitmapFonts& fonts);
// The first button holding the point, or None.
MessageBoxButton message_box_button_at(std::string_view text, MessageBoxKind kind, vale_render::Rect area,
                                       const BitmapFonts& fonts, std::int32_t x, std::int32_t y);
// Enter the first button, Escape the way out (OK, No or Cancel), a letter the
// first button whose label starts with it; otherwise None.
MessageBoxButton message_box_key_to_button(MessageBoxKind kind, std::int32_t code);

// The box with what its owner needs to act on the answer.
template <class Payload>
struct MessageBox {
    // "|" separates lines.
    std::string text;
    MessageBoxKind kind = MessageBoxKind::Ok;
    Payload payload{};
    // A question that guards, or a notice (`QuestionSight`).
    QuestionSight sight = QuestionSight::notice();

    MessageBoxLayout layout(vale_render::Rect area, const BitmapFonts& fonts) const {
        return message_box_layout(text, kind, area, fonts);
    }
    void draw(vale_render::FrameBuffer& frame, const BitmapFonts& fonts) const {
        draw_message_box(text, kind, frame, fonts);
    }
    // The owner passes (0, 0, logical width, logical height) of its screen.
    MessageBoxButton button_at(vale_render::Rect area, const BitmapFonts& fonts, std::int32_t x, std::int32_t y) const {
        return message_box_button_at(text, kind, area, fonts, x, y);
    }
    MessageBoxButton key_to_button(std::int32_t code) const { return message_box_key_to_button(kind, code); }
    // The answer of an input: a press by the button under it, a key's press
    // by `key_to_button`; None for any other input, a key's repeat, and one
    // made before the question had been in sight long enough.
    MessageBoxButton answer(const GameInput& input, vale_render::Rect area, const BitmapFonts& fonts) const {
        if (!sight.takes(input.time_ms)) return MessageBoxButton::None;
        if (input.kind == GameInputKind::Press) return button_at(area, fonts, input.x, input.y);
        if (input.kind == GameInputKind::Key && !input.repeat) return key_to_button(input.x);
        return MessageBoxButton::None;
    }
};

}  // namespace vale_game::ui8
