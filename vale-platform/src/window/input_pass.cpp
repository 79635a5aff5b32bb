#include "window/input_pass.hpp"

namespace vale_platform {

namespace {

using Class = Pass::Class;
constexpr std::size_t CLASSES = static_cast<std::size_t>(Class::Count);

// Whether a change waits for the next pass behind a change of the given class
// taken into this pass before it. The toolkit's own queue trickles its input
// by these rules:
// - a pointer move waits behind a button change, a wheel turn, a key press
//   the toolkit acts on and text: a click belongs where it happened, a wheel
//   turn to the window under the pointer then, and the toolkit handles the
//   mouse before the keyboard within a pass, so a key or text that came
//   before a move (during a drag-select, say) would act where the move ends;
// - a button change waits behind a pointer move, a wheel turn and another
//   button change: a press and its release in one pass would cancel out, and
//   a drag's last move would be lost to its release;
// - a wheel turn waits behind a pointer move, a button change, another turn
//   and a key press the toolkit acts on: the toolkit decides once a pass
//   which window a turn goes to (the one it holds for the wheel, or the one
//   under the pointer), and would decide a second turn at the first one's
//   time, a turn the other way would cancel the first out where an edge
//   would have stopped it, and of a vertical and a horizontal turn it would
//   hold the window the vertical one scrolled in the end, not the one
//   turned; and it handles the mouse before the keyboard, so a turn would
//   act before a key that came first;
// - text waits behind a button change, a pointer move, a wheel turn and a key
//   press it acts on (but for the text of that very key): within a pass the
//   toolkit inserts text before it acts on keys.
// Besides: keyboard input and a click share no pass (the click may move the
// keyboard's focus before the text arrives, or after); key presses the
// toolkit acts on come one per pass, as it acts on them in its own order,
// not theirs; and a key it does not act on only types its text, so its
// changes hold nothing back.
constexpr bool W = true, o = false;
constexpr std::array<std::array<bool, CLASSES>, CLASSES> WAITS{{
    //          earlier: Move Button Wheel Press Text Key
    /* Move   */ {o, W, W, W, W, o},
    /* Button */ {W, W, W, W, W, o},
    /* Wheel  */ {W, W, W, W, o, o},
    /* Press  */ {o, W, o, W, o, o},
    /* Text   */ {W, W, W, W, o, o},
    /* Key    */ {o, o, o, o, o, o},
}};

// The modifiers a change needs the pass to see as they were when it came:
// all of them for a key press the toolkit acts on, and for a move of the
// pointer (a drag goes faster with shift, slower with alt; a modifier's own
// key carries no modifiers, so a move before it would otherwise be read with
// it); those of the shortcuts for text; shift and ctrl, which change what a
// click or a wheel turn does.
struct Kind {
    Class cls;
    std::uint8_t mods;
};

Kind kind_of(const Change& c) {
    switch (c.kind) {
        case Change::Kind::Move: return {Class::Move, c.at ? ALL_MODS : std::uint8_t{0}};
        case Change::Kind::Button: return {Class::Button, MOD_SHIFT | MOD_CTRL};
        case Change::Kind::Cancel: return {Class::Button, 0};
        case Change::Kind::Key:
            if (c.acts && c.down) return {Class::Press, MOD_SHIFT | MODS_OF_SHORTCUTS};
            return {Class::Key, 0};
        case Change::Kind::Repeat: return {Class::Press, MOD_SHIFT | MODS_OF_SHORTCUTS};
        case Change::Kind::Text: return {Class::Text, MODS_OF_SHORTCUTS};
        case Change::Kind::Wheel: return {Class::Wheel, MOD_SHIFT | MOD_CTRL};
        // A widget held (a slider) moves to where the pointer lies in the new
        // layout: what a move does, and a release waits for it.
        case Change::Kind::Relayout: return {Class::Move, 0};
    }
    return {Class::Key, 0};
}

}  // namespace

// Each change names what it sets; the rest keeps its default.
Change Change::move(std::optional<Point> at, std::uint8_t mods) {
    Change c;
    c.at = at;
    c.mods = mods;
    return c;
}

Change Change::button(int index, bool down, std::uint8_t mods) {
    Change c = key(static_cast<std::size_t>(index), down, false, mods);
    c.kind = Kind::Button;
    return c;
}

Change Change::cancel() {
    Change c;
    c.kind = Kind::Cancel;
    return c;
}

Change Change::key(std::size_t code, bool down, bool acts, std::uint8_t mods) {
    Change c;
    c.kind = Kind::Key;
    c.index = static_cast<int>(code);
    c.down = down;
    c.acts = acts;
    c.mods = mods;
    return c;
}

Change Change::repeat(std::size_t code, std::uint8_t mods) {
    Change c = key(code, true, true, mods);
    c.kind = Kind::Repeat;
    return c;
}

Change Change::typed(const std::string& text, bool own, std::uint8_t mods) {
    Change c;
    c.kind = Kind::Text;
    c.text = &text;
    c.own = own;
    c.mods = mods;
    return c;
}

Change Change::relayout() {
    Change c;
    c.kind = Kind::Relayout;
    return c;
}

Change Change::turn(float x, float y, std::uint8_t mods) {
    Change c;
    c.kind = Kind::Wheel;
    c.wheel_x = x;
    c.wheel_y = y;
    c.mods = mods;
    return c;
}

bool Pass::admit(const Change& c) {
    if (c.kind == Change::Kind::Move && c.at == pointer_) return true;
    const auto [cls, mask] = kind_of(c);
    const auto row = static_cast<std::size_t>(cls);
    for (std::size_t earlier = 0; earlier < CLASSES; ++earlier) {
        if (!classes_[earlier] || !WAITS[row][earlier]) continue;
        const bool own_text = cls == Class::Text && c.own && earlier == static_cast<std::size_t>(Class::Press);
        if (!own_text) return false;
    }
    const bool keyed = c.kind == Change::Kind::Key || c.kind == Change::Kind::Repeat;
    const auto code = static_cast<std::size_t>(c.index);
    // A key the toolkit acts on changes once per pass.
    const bool acting = keyed && (c.acts || c.kind == Change::Kind::Repeat);
    if (keyed && (acting_[code] || (acting && keys_[code]))) return false;
    if ((mods_ ^ c.mods) & mods_fixed_ & mask) return false;

    mods_ = static_cast<std::uint8_t>((mods_ & ~mask) | (c.mods & mask));
    mods_fixed_ |= mask;
    classes_.set(row);
    if (keyed) {
        keys_.set(code);
        if (acting) acting_.set(code);
    }
    if (c.kind == Change::Kind::Move) pointer_ = c.at;
    if (c.kind == Change::Kind::Cancel) pointer_.reset();
    return true;
}

}  // namespace vale_platform
