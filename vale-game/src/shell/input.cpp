/*
 * Turns window events and touches into the inputs the screens act on, as a list in the order to
 * dispatch them; one event may give none, one or several. Mouse, wheel, text and key events are
 * translated from the event alone. Touches depend on what came before, so their path keeps the
 * fingers and the gesture in a state the caller passes in each time. One finger plays the pointer;
 * a second cancels that press and starts a gesture, which gives only pans until the last finger is
 * up.
 */
#include "vale_game/shell/input.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <type_traits>

#include "ui8/utf8.hpp"

namespace vale_game::shell {

namespace {

using vale_platform::InputEvent;
using vale_platform::Key;

// Control characters, below 32 and from 127 to 159, are not typed text: a tab or a line break
// inside a text yields no input.
bool typed_character(char32_t c) { return c >= 32 && !(c >= 127 && c <= 159); }

// The letters get directions of their own, apart from the arrows, so the receiver can still tell W
// from Up.
std::optional<Direction> direction_of(const Key& key) {
    switch (key.code) {
        case Key::Code::Up: return Direction::Up;
        case Key::Code::Down: return Direction::Down;
        case Key::Code::Left: return Direction::Left;
        case Key::Code::Right: return Direction::Right;
        case Key::Code::Char:
            switch (key.ch) {
                case U'w': case U'W': return Direction::W;
                case U'a': case U'A': return Direction::A;
                case U's': case U'S': return Direction::S;
                case U'd': case U'D': return Direction::D;
                default: return std::nullopt;
            }
        default: return std::nullopt;
    }
}

// One press can give two inputs: a plain W gives its typed character first, then its direction. A
// release gives at most a direction.
std::vector<GameInput> translate_key(const InputEvent::Key& k) {
    std::vector<GameInput> out;
    const bool held = k.modifiers.ctrl || k.modifiers.alt || k.modifiers.super;
    if (k.pressed) {
        if (k.key.code == Key::Code::Escape || k.key.code == Key::Code::Back) {
            out.push_back(GameInput::key(KEY_ESCAPE));
        } else if (k.key.code == Key::Code::Enter) {
            out.push_back(GameInput::key(KEY_ENTER));
        } else if (k.key.code == Key::Code::Backspace) {
            out.push_back(GameInput::key(KEY_BACKSPACE));
        } else if (k.key == Key::character(U'v') && k.modifiers.ctrl) {
            out.push_back(GameInput::key(KEY_PASTE));
        } else if (!held && k.text) {
            out = collect_typed_keys(*k.text);
        }
        // Runs before the direction is added, so only key inputs carry the repeat mark. A held
        // Backspace keeps coming, while a held arrow gives one press and one release.
        for (GameInput& in : out) in.repeat = k.repeat;
    }
    if (auto d = direction_of(k.key)) {
        // A release always passes, so a key held while Ctrl went down is
        // still let go of.
        const bool dropped = k.pressed && (k.repeat || held);
        if (!dropped) out.push_back(GameInput::direction_key(*d, k.pressed));
    }
    return out;
}

// Needs at least two points and uses the first two, however many fingers are down. The sum is
// taken in 64 bits so that it cannot overflow; halves go toward zero, so 10 and 13 give 11.
std::pair<std::int32_t, std::int32_t> midpoint(const TouchState& s) {
    const auto& a = s.points[0];
    const auto& b = s.points[1];
    return {static_cast<std::int32_t>((std::int64_t{a.x} + b.x) / 2),
            static_cast<std::int32_t>((std::int64_t{a.y} + b.y) / 2)};
}

}  // namespace

std::int32_t wheel_steps(float dy) {
    if (dy == 0.0f || !std::isfinite(dy)) return 0;
    const double rounded = std::round(std::fabs(static_cast<double>(dy)));
    const auto n = static_cast<std::int32_t>(std::clamp(rounded, 1.0, static_cast<double>(MAX_WHEEL_STEPS)));
    return dy > 0 ? -n : n;
}

std::vector<GameInput> collect_typed_keys(std::string_view text) {
    std::vector<GameInput> out;
    ui8::for_each_char(text, [&](char32_t c) {
        if (typed_character(c)) out.push_back(GameInput::key(static_cast<std::int32_t>(c)));
    });
    return out;
}

// Codes pass unfiltered, unlike typed text, so control codes get through.
std::vector<GameInput> collect_key_inputs(std::span<const std::int32_t> codes) {
    std::vector<GameInput> out;
    out.reserve(codes.size());
    for (std::int32_t c : codes) out.push_back(GameInput::key(c));
    return out;
}

// Touch events give nothing here, as they need the state kept by `translate_pointer_event`.
std::vector<GameInput> translate_window_event(const InputEvent& event) {
    return std::visit(
        [](const auto& e) -> std::vector<GameInput> {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, InputEvent::PointerMoved>) {
                return {GameInput::move(e.x, e.y)};
            } else if constexpr (std::is_same_v<T, InputEvent::PointerButton>) {
                if (e.button.kind != vale_platform::MouseButton::Kind::Left) return {};
                return {e.pressed ? GameInput::press(e.x, e.y) : GameInput::release(e.x, e.y)};
            } else if constexpr (std::is_same_v<T, InputEvent::PointerCancelled>) {
                // The screen drops what the press started, as for a finger
                // the system takes back.
                if (e.button.kind != vale_platform::MouseButton::Kind::Left) return {};
                return {GameInput::cancel()};
            } else if constexpr (std::is_same_v<T, InputEvent::Wheel>) {
                const std::int32_t n = wheel_steps(e.dy);
                if (n == 0) return {};
                return {GameInput::wheel(n)};
            } else if constexpr (std::is_same_v<T, InputEvent::Text>) {
                return collect_typed_keys(e.text);
            } else if constexpr (std::is_same_v<T, InputEvent::Key>) {
                return translate_key(e);
            } else {
                return {};
            }
        },
        event.value());
}

// Traced for two fingers: the first down gives a move and a press, the second a cancel, and their
// movement pans. Lifting one gives nothing, nor does moving the one left; lifting that ends the
// gesture without a release, since the press was already cancelled.
std::vector<GameInput> translate_pointer_event(TouchState& s, std::uint64_t id, vale_platform::TouchPhase phase,
                                               std::int32_t x, std::int32_t y) {
    using vale_platform::TouchPhase;
    auto find = [&]() {
        return std::find_if(s.points.begin(), s.points.end(), [&](const TouchPoint& p) { return p.id == id; });
    };
    std::vector<GameInput> out;
    switch (phase) {
        case TouchPhase::Started: {
            // A second start for a known id moves its point; a duplicate would count as another
            // finger and begin a gesture.
            if (auto it = find(); it != s.points.end()) {
                it->x = x, it->y = y;
            } else {
                s.points.push_back({id, x, y});
            }
            if (s.points.size() == 1) {
                if (!s.gesture) out = {GameInput::move(x, y), GameInput::press(x, y)};
            } else {
                // Only the step into the gesture cancels; a third finger just sets the midpoint
                // afresh.
                if (!s.gesture) {
                    s.gesture = true;
                    out.push_back(GameInput::cancel());
                }
                std::tie(s.midpoint_x, s.midpoint_y) = midpoint(s);
                s.midpoint_valid = true;
            }
            break;
        }
        case TouchPhase::Moved: {
            auto it = find();
            // A finger may be unknown because `Shell::end_press` forgot it while it was still
            // down; its moves then do nothing.
            if (it == s.points.end()) break;
            it->x = x, it->y = y;
            if (!s.gesture) {
                out.push_back(GameInput::move(x, y));
            } else if (s.points.size() >= 2) {
                // Each pan is the change since the last midpoint: with fingers at x 100 and 200,
                // moving the second to 220 takes the midpoint from 150 to 160 and pans by 10.
                // Without a valid midpoint this move only sets one.
                const auto [mx, my] = midpoint(s);
                if (s.midpoint_valid && (mx != s.midpoint_x || my != s.midpoint_y))
                    out.push_back(GameInput::pan(mx - s.midpoint_x, my - s.midpoint_y));
                s.midpoint_x = mx, s.midpoint_y = my;
                s.midpoint_valid = true;
            }
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            std::erase_if(s.points, [&](const TouchPoint& p) { return p.id == id; });
            if (!s.gesture) {
                // A finger the system takes back must not act where it was.
                out.push_back(phase == TouchPhase::Cancelled ? GameInput::cancel() : GameInput::release(x, y));
            } else if (s.points.empty()) {
                s.gesture = false;
                s.midpoint_valid = false;
            } else if (s.points.size() == 1) {
                s.midpoint_valid = false;
            } else {
                // The first two points may now be other fingers, so the midpoint starts afresh;
                // otherwise the next move would pan by the jump between the pairs.
                std::tie(s.midpoint_x, s.midpoint_y) = midpoint(s);
                s.midpoint_valid = true;
            }
            break;
        }
    }
    return out;
}

}  // namespace vale_game::shell
