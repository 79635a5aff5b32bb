// Window events and touch phases turned into game input records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vale_game/shell/input.hpp"

using namespace vale_game;
using namespace vale_game::shell;
using vale_platform::InputEvent;
using vale_platform::Key;
using vale_platform::Modifiers;
using vale_platform::MouseButton;
using vale_platform::TouchPhase;

namespace {

using Inputs = std::vector<GameInput>;

// The key and the text it typed are separate, because translation draws on both: shift+W carries
// the key 'w' with the text "W" and gives key('W') plus the direction W. The defaults describe a
// fresh press without modifiers.
InputEvent key(Key k, std::optional<std::string> text, Modifiers mods = {}, bool pressed = true, bool repeat = false) {
    return InputEvent::Key{std::move(text), k, mods, pressed, repeat};
}

// A key record typed by a held key's repeat.
GameInput repeated(GameInput in) {
    in.repeat = true;
    return in;
}

// The flags are positional: shift, ctrl, alt, then a fourth that stays false throughout these
// tests.
constexpr Modifiers CTRL{false, true, false, false};
constexpr Modifiers ALT{false, false, true, false};

}  // namespace

// A press can give a typed key record followed by a direction record. A repeat gives only the
// typed one, so a held arrow adds nothing. Alt silences the press but not the release, so a
// direction held before Alt went down cannot stay stuck on.
TEST(InputTranslation, Keys) {
    struct Case {
        const char* what;
        InputEvent event;
        Inputs want;
    };
    // Ctrl+V becomes the control code 22, 'v' (118) minus 96, while Ctrl+C gives nothing. Enter
    // comes with the text "\r" and must still give a single 13. In committed text the control
    // characters drop out: tab, 0x7F and U+0085, which is the two bytes C2 85.
    const Case cases[] = {
        {"escape", key(Key::named(Key::Code::Escape), std::nullopt), {GameInput::key(27)}},
        {"back", key(Key::named(Key::Code::Back), std::nullopt), {GameInput::key(27)}},
        {"enter", key(Key::named(Key::Code::Enter), "\r"), {GameInput::key(13)}},
        {"backspace", key(Key::named(Key::Code::Backspace), std::nullopt), {GameInput::key(8)}},
        {"ctrl+v", key(Key::character(U'v'), "v", CTRL), {GameInput::key(22)}},
        {"ctrl+c", key(Key::character(U'c'), "c", CTRL), {}},
        {"typed x", key(Key::character(U'x'), "x"), {GameInput::key('x')}},
        {"a key without text", key(Key::named(Key::Code::F), std::nullopt), {}},
        {"w", key(Key::character(U'w'), "w"), {GameInput::key('w'), GameInput::direction_key(Direction::W, true)}},
        {"shift+W",
         key(Key::character(U'w'), "W", {true, false, false, false}),
         {GameInput::key('W'), GameInput::direction_key(Direction::W, true)}},
        {"alt+w pressed", key(Key::character(U'w'), "w", ALT), {}},
        {"alt+w released",
         key(Key::character(U'w'), std::nullopt, ALT, false),
         {GameInput::direction_key(Direction::W, false)}},
        {"d released", key(Key::character(U'd'), "d", {}, false), {GameInput::direction_key(Direction::D, false)}},
        {"up", key(Key::named(Key::Code::Up), std::nullopt), {GameInput::direction_key(Direction::Up, true)}},
        {"up repeated", key(Key::named(Key::Code::Up), std::nullopt, {}, true, true), {}},
        {"enter repeated", key(Key::named(Key::Code::Enter), "\r", {}, true, true), {repeated(GameInput::key(13))}},
        {"w repeated", key(Key::character(U'w'), "w", {}, true, true), {repeated(GameInput::key('w'))}},
        {"up released",
         key(Key::named(Key::Code::Up), std::nullopt, {}, false),
         {GameInput::direction_key(Direction::Up, false)}},
        {"right", key(Key::named(Key::Code::Right), std::nullopt), {GameInput::direction_key(Direction::Right, true)}},
        {"typed é", key(Key::character(U'é'), "\xC3\xA9"), {GameInput::key(233)}},
        {"committed text with a tab",
         InputEvent::Text{"a\tb\x7f\xC2\x85z"},
         {GameInput::key('a'), GameInput::key('b'), GameInput::key('z')}},
    };
    for (const Case& c : cases) EXPECT_EQ(translate_window_event(c.event), c.want) << c.what;
}

TEST(InputTranslation, PointerAndWheel) {
    EXPECT_EQ(translate_window_event(InputEvent::PointerMoved{3, 4, true}), (Inputs{GameInput::move(3, 4)}));
    EXPECT_EQ(translate_window_event(InputEvent::PointerLeft{}), Inputs{});
    // Empty braces leave the button at its default, which presses and releases; Right and Other
    // give no record.
    EXPECT_EQ(translate_window_event(InputEvent::PointerButton{{}, 5, 6, true}), (Inputs{GameInput::press(5, 6)}));
    EXPECT_EQ(translate_window_event(InputEvent::PointerButton{{}, 5, 6, false}), (Inputs{GameInput::release(5, 6)}));
    EXPECT_EQ(translate_window_event(InputEvent::PointerButton{{MouseButton::Kind::Right, 0}, 5, 6, true}), Inputs{});
    EXPECT_EQ(translate_window_event(InputEvent::PointerButton{{MouseButton::Kind::Other, 3}, 5, 6, true}), Inputs{});
    for (const InputEvent& e : {InputEvent(InputEvent::Focus{true}), InputEvent(InputEvent::Resized{1, 2}),
                                InputEvent(InputEvent::Suspended{}), InputEvent(InputEvent::Resumed{}),
                                InputEvent(InputEvent::CloseRequested{})})
        EXPECT_EQ(translate_window_event(e), Inputs{});

    // The step count has the opposite sign to dy and is rounded with halves away from zero: -2.5
    // gives 3, -2.4 gives 2. A small non-zero turn still counts as one step (0.4 gives -1), 37 is
    // capped at -20, and infinities and NaN count as no turn.
    struct Wheel {
        float dy;
        std::int32_t steps;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Wheel wheels[] = {{0.4f, -1}, {37.0f, -20}, {-2.5f, 3}, {-2.4f, 2}, {1.5f, -2},
                            {0.0f, 0},  {inf, 0},     {-inf, 0},  {std::nanf(""), 0}};
    for (const Wheel& w : wheels) {
        Inputs want;
        // Zero steps means no record at all, not a wheel record of zero.
        if (w.steps != 0) want.push_back(GameInput::wheel(w.steps));
        // The sideways 3.0 is the same in each row and must never show up in the result.
        EXPECT_EQ(translate_window_event(InputEvent::Wheel{3.0f, w.dy}), want) << w.dy;
    }
}

// A second finger cancels the first one's press and starts a gesture, which lasts until the last
// finger lifts. That is why finger 2, left alone, gives no mouse input when it moves or ends.
TEST(InputTranslation, TouchSequences) {
    struct Step {
        std::uint64_t id;
        TouchPhase phase;
        std::int32_t x, y;
        Inputs want;
        // The state after the step: finger count, gesture, midpoint valid, midpoint.
        std::size_t fingers;
        bool gesture, valid;
        // Rows before the first gesture leave these out, as the state still holds zeros.
        std::int32_t mx = 0, my = 0;
    };
    // The midpoint is that of the first two fingers held, rounded down here: (15, 20) and (35, 41)
    // give (25, 30). Moving finger 2 to x 45 makes it (30, 30), hence pan(5, 0). When finger 1
    // lifts, the pair becomes (45, 41) and (0, 0), so the midpoint jumps to (22, 20) without a
    // pan. With one finger left it is marked invalid but keeps its old numbers.
    const Step steps[] = {
        {1, TouchPhase::Started, 10, 20, {GameInput::move(10, 20), GameInput::press(10, 20)}, 1, false, false},
        {1, TouchPhase::Moved, 15, 20, {GameInput::move(15, 20)}, 1, false, false},
        {9, TouchPhase::Moved, 99, 99, {}, 1, false, false},
        {2, TouchPhase::Started, 35, 41, {GameInput::cancel()}, 2, true, true, 25, 30},
        {2, TouchPhase::Moved, 45, 41, {GameInput::pan(5, 0)}, 2, true, true, 30, 30},
        {2, TouchPhase::Moved, 45, 41, {}, 2, true, true, 30, 30},
        {3, TouchPhase::Started, 0, 0, {}, 3, true, true, 30, 30},
        {1, TouchPhase::Moved, 5, 10, {GameInput::pan(-5, -5)}, 3, true, true, 25, 25},
        {1, TouchPhase::Ended, 5, 10, {}, 2, true, true, 22, 20},
        {3, TouchPhase::Ended, 0, 0, {}, 1, true, false, 22, 20},
        {2, TouchPhase::Moved, 60, 60, {}, 1, true, false, 22, 20},
        {2, TouchPhase::Ended, 60, 60, {}, 0, false, false, 22, 20},
        // The gesture is over: one finger is the mouse again.
        {4, TouchPhase::Started, 7, 8, {GameInput::move(7, 8), GameInput::press(7, 8)}, 1, false, false, 22, 20},
        // The system took the touch back: it must not act as a release.
        {4, TouchPhase::Cancelled, 7, 8, {GameInput::cancel()}, 0, false, false, 22, 20},
        // A touch never seen still releases where it ended.
        {8, TouchPhase::Ended, 70, 80, {GameInput::release(70, 80)}, 0, false, false, 22, 20},
    };
    // One state runs through the whole table, so each row depends on those before it and their
    // order matters.
    TouchState state;
    int n = 0;
    for (const Step& s : steps) {
        // This call changes the state, so it has to come before the checks on it.
        EXPECT_EQ(translate_pointer_event(state, s.id, s.phase, s.x, s.y), s.want) << "step " << n;
        EXPECT_EQ(state.points.size(), s.fingers) << "step " << n;
        EXPECT_EQ(state.gesture, s.gesture) << "step " << n;
        EXPECT_EQ(state.midpoint_valid, s.valid) << "step " << n;
        EXPECT_EQ(state.midpoint_x, s.mx) << "step " << n;
        EXPECT_EQ(state.midpoint_y, s.my) << "step " << n;
        ++n;
    }
}

// The x coordinates add up to twice the 32-bit maximum less 2, which does not fit in 32 bits, yet
// half of it, big - 1, does. The y coordinates do the same on the negative side.
TEST(InputTranslation, MidpointSumsDoNotOverflow) {
    TouchState state;
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    (void)translate_pointer_event(state, 1, TouchPhase::Started, big, -big);
    (void)translate_pointer_event(state, 2, TouchPhase::Started, big - 2, -big + 2);
    EXPECT_EQ(state.midpoint_x, big - 1);
    EXPECT_EQ(state.midpoint_y, -big + 1);
}

TEST(InputTranslation, KeyCodeLists) {
    const std::int32_t codes[] = {27, 13, 'a'};
    EXPECT_EQ(collect_key_inputs(codes), (Inputs{GameInput::key(27), GameInput::key(13), GameInput::key('a')}));
    // The four UTF-8 bytes are one code point above 0xFFFF, so they must give one record, not four
    // and not a surrogate pair.
    EXPECT_EQ(collect_typed_keys("\xF0\x9F\x8C\xB2"), (Inputs{GameInput::key(0x1F332)}));
}
