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
// no answer the player made before they could see it: a press or key made
// within QUESTION_GUARD_MS of the input from which it could be seen (the
// third click of a triple click that opened it with its first two, a Return
// typed twice) answers nothing, and the question stays. It is judged by the
// times the player made the inputs, so a burst read at once after a stall is
// judged as the same inputs read as they came. The touch forms of these
// questions (the overlay's confirmation dialog and file picker) keep the same
// rules.
//
// A question can be seen from the input that opened it, unless something of
// the game lies over it and takes the input first (the desktop's file dialog,
// the touch file picker, the settings window): then it takes nothing while
// covered, and is seen from the input after which nothing covers it (the
// Escape, the Cancel or the close that uncovered it), one rule for every
// cover and both modes. Its owner says when it is covered.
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

// The double-click time: an answer made sooner after the question's opening
// input was made before the question could be seen.
inline constexpr std::uint64_t QUESTION_GUARD_MS = 500;

// Whether an answer made at `made_at` comes late enough after a question
// seen from an input made at `seen_from` (both on the input clock,
// `GameInput::time_ms`).
bool answer_seen(std::uint64_t seen_from, std::uint64_t made_at);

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
    // A question that guards: when the player made the input from which it
    // could be seen (the one that opened it, or the one that uncovered it).
    // None: a notice, which takes any answer.
    std::optional<std::uint64_t> seen_from{};

    // Whether an answer made at this time is taken.
    bool takes_answer_made_at(std::uint64_t made_at) const { return !seen_from || answer_seen(*seen_from, made_at); }
    // Something of the game lay over the question while the input made at
    // `at` was handled: it is seen from that input on, at the earliest.
    void covered_at(std::uint64_t at) {
        if (seen_from) seen_from = std::max(*seen_from, at);
    }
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
    // made too soon.
    MessageBoxButton answer(const GameInput& input, vale_render::Rect area, const BitmapFonts& fonts) const {
        if (!takes_answer_made_at(input.time_ms)) return MessageBoxButton::None;
        if (input.kind == GameInputKind::Press) return button_at(area, fonts, input.x, input.y);
        if (input.kind == GameInputKind::Key && !input.repeat) return key_to_button(input.x);
        return MessageBoxButton::None;
    }
};

}  // namespace vale_game::ui8
