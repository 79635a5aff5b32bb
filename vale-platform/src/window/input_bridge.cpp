#include "window/input_bridge.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "window/events.hpp"

// The bridge feeds the toolkit's input state itself and reads its internals,
// as Dear ImGui 1.86 has them: the key arrays `io.KeysDown` and
// `io.KeysDownDuration` with their typematic repeat, the context's `ActiveId`,
// popup stack, nav move request and capture override, and the windows'
// `Appearing`, `Hidden` and hover rectangles. Later versions queue input
// themselves and name all of these differently: before moving on, revisit
// this file and the overlay's use of the SDL back end (`OverlayUi::pass`
// overrides what its NewFrame reads of the mouse).
static_assert(IMGUI_VERSION_NUM == 18600, "the overlay's input bridge is written for Dear ImGui 1.86");

namespace vale_platform {

namespace {

constexpr std::uint8_t MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_SUPER = 8;
// The modifiers that change what an input does in the toolkit: all of them
// for a key it acts on, those that make a key a shortcut (and keep its text
// out of a field) for typed text, shift and ctrl for a click.
constexpr std::uint8_t MODS_OF_SHORTCUTS = MOD_CTRL | MOD_ALT | MOD_SUPER;
constexpr std::uint8_t MODS_OF_KEYS = MOD_SHIFT | MODS_OF_SHORTCUTS;
constexpr std::uint8_t MODS_OF_TEXT = MODS_OF_SHORTCUTS;
constexpr std::uint8_t MODS_OF_BUTTONS = MOD_SHIFT | MOD_CTRL;

// After an input whose effect decides where later input goes, the passes
// that may pass before that effect shows: a widget answers in one pass and
// the application shows the answer in the next, a window appears hidden in
// its first pass, and a keyboard focus asked for is taken in the pass after.
// An overlay that never settles holds input back no longer than this.
constexpr int MAX_UNSETTLED_PASSES = 4;

// The toolkit's timers and the system's repeat below need a time step.
constexpr float MIN_TIME_STEP = 1e-4f;

std::uint8_t mods_of(Uint16 mod) {
    return static_cast<std::uint8_t>(((mod & KMOD_SHIFT) ? MOD_SHIFT : 0) | ((mod & KMOD_CTRL) ? MOD_CTRL : 0) |
                                     ((mod & KMOD_ALT) ? MOD_ALT : 0) | ((mod & KMOD_GUI) ? MOD_SUPER : 0));
}

// The toolkit's mouse has the three buttons its back end knows.
std::optional<int> toolkit_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return std::nullopt;
    }
}

Uint32 button_bit(Uint8 button) { return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0; }

bool mods_agree(std::uint8_t mods, std::uint8_t fixed, std::uint8_t wanted, std::uint8_t mask) {
    return ((mods ^ wanted) & fixed & mask) == 0;
}

void fix_mods(std::uint8_t& mods, std::uint8_t& fixed, std::uint8_t wanted, std::uint8_t mask) {
    mods = static_cast<std::uint8_t>((mods & ~mask) | (wanted & mask));
    fixed |= mask;
}

}  // namespace

InputBridge::InputBridge(SDL_Window* window, ImGuiContext* context) : window_(window), context_(context) {
    // Keys that act by themselves in a text field or a window; the letters
    // of the shortcuts act only with a modifier, and space types a space.
    const ImGuiIO& io = context_->IO;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) {
        switch (key) {
            case ImGuiKey_Space:
            case ImGuiKey_A:
            case ImGuiKey_C:
            case ImGuiKey_V:
            case ImGuiKey_X:
            case ImGuiKey_Y:
            case ImGuiKey_Z: continue;
            default: break;
        }
        const int code = io.KeyMap[key];
        if (code > 0 && code < SDL_NUM_SCANCODES) acting_keys_.set(static_cast<std::size_t>(code));
    }
}

// ---- what came ---------------------------------------------------------------

bool InputBridge::push(const SDL_Event& event, std::optional<std::string> text, GameSide& game) {
    ImGui::SetCurrentContext(context_);
    bool repaint = false;
    Item item;
    item.event = event;
    item.mods = mods_;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            item.kind = event.type == SDL_KEYDOWN ? Item::Kind::KeyDown : Item::Kind::KeyUp;
            // The modifiers as they stand after this key.
            mods_ = item.mods = mods_of(event.key.keysym.mod);
            if (event.type == SDL_KEYDOWN) item.text = std::move(text);
            break;
        case SDL_TEXTINPUT:
            if (event.text.text[0] == '\0') return false;
            item.kind = Item::Kind::Text;
            item.text = std::string(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            // The mouse the window system makes of a touch: the finger's own
            // events are the ones that count.
            if (from_touch(event)) return false;
            check_swallowed();
            item.kind = Item::Kind::Motion;
            item.at = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            break;
        case SDL_MOUSEWHEEL:
            if (from_touch(event)) return false;
            item.kind = Item::Kind::Wheel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (from_touch(event)) return false;
            const Uint8 button = event.button.button;
            const Uint32 bit = button_bit(button);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // The window system heard this press: it holds nothing stale.
                stale_buttons_ &= ~bit;
                swallowed_buttons_ &= ~bit;
                item.kind = Item::Kind::ButtonDown;
                break;
            }
            item.kind = Item::Kind::ButtonUp;
            if (bit & stale_buttons_ && !find_press(false, 0, button) && !mouse_press_pending(button)) {
                check_swallowed();
                // The release of a click whose press the window system
                // dropped: the click is restored. Otherwise this is the
                // release of the press that was cut off.
                if (swallowed_buttons_ & bit) {
                    Item press = item;
                    press.kind = Item::Kind::ButtonDown;
                    press.event.type = SDL_MOUSEBUTTONDOWN;
                    press.event.button.state = SDL_PRESSED;
                    enqueue(std::move(press), game, repaint);
                }
                stale_buttons_ &= ~bit;
                swallowed_buttons_ &= ~bit;
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            item.kind = event.type == SDL_FINGERDOWN   ? Item::Kind::FingerDown
                        : event.type == SDL_FINGERUP ? Item::Kind::FingerUp
                                                     : Item::Kind::FingerMotion;
            item.at = finger_at(event.tfinger);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: item.kind = Item::Kind::FocusLost; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    check_swallowed();
                    item.kind = Item::Kind::FocusGained;
                    break;
                case SDL_WINDOWEVENT_LEAVE: item.kind = Item::Kind::Left; break;
                default: return false;
            }
            break;
        default: return false;
    }
    const bool lift = item.kind == Item::Kind::FingerUp;
    enqueue(std::move(item), game, repaint);
    if (lift) {
        Item away;
        away.kind = Item::Kind::PointerAway;
        enqueue(std::move(away), game, repaint);
    }
    return repaint;
}

bool InputBridge::cut_off(GameSide& game) {
    ImGui::SetCurrentContext(context_);
    bool repaint = false;
    Item item;
    item.kind = Item::Kind::CutOff;
    enqueue(std::move(item), game, repaint);
    return repaint;
}

void InputBridge::enqueue(Item item, GameSide& game, bool& repaint) {
    if (queue_.empty() && take(item, game, repaint)) return;
    queue_.push_back(std::move(item));
}

bool InputBridge::take(const Item& item, GameSide& game, bool& repaint) {
    const auto p = plan(item);
    if (!p || !fits(p->ops)) return false;
    for (const Op& op : p->ops) {
        if (op.kind == Op::Kind::Pointer) {
            if (op.at != told_pointer_ && (over_overlay(told_pointer_) || over_overlay(op.at))) repaint = true;
        } else {
            repaint = true;
        }
        apply(op);
    }
    if (p->side == Side::Overlay) repaint = true;
    commit(item, *p, game);
    if (p->effect) {
        batch_.effect = true;
        if (p->side != Side::Game && !p->ops.empty()) batch_.overlay_effect = true;
        unsettled_passes_ = 0;
    }
    return true;
}

// ---- where it goes ---------------------------------------------------------

std::optional<InputBridge::Plan> InputBridge::plan(const Item& item) const {
    using K = Item::Kind;
    Plan p;
    // The side a press goes to: with another held, its holder's; otherwise
    // the side it lands on, as the last pass left it.
    const auto press_side = [&](const Press* holder, std::optional<Point> at) -> std::optional<Side> {
        if (holder) return holder->side;
        if (!decidable()) return std::nullopt;
        return over_overlay(at) ? Side::Overlay : Side::Game;
    };
    switch (item.kind) {
        case K::KeyDown: {
            const SDL_KeyboardEvent& key = item.event.key;
            const auto code = static_cast<std::size_t>(key.keysym.scancode);
            // Keys the window system cannot name are never held by either side.
            const bool known = code > 0 && code < key_side_.size();
            const bool held = known && key_side_[code] != Side::None;
            if (key.keysym.sym == SDLK_AC_BACK) {
                // The game's Back handling always works.
                p.side = Side::Game;
            } else if (held) {
                // A repeat goes where its press went.
                p.side = key_side_[code];
            } else {
                if (!decidable()) return std::nullopt;
                p.side = keyboard_wanted() ? Side::Overlay : Side::Game;
            }
            if (p.side == Side::Game) {
                p.effect = true;
                return p;
            }
            const bool acts = known && (acting_keys_[code] || (item.mods & MODS_OF_SHORTCUTS) != 0);
            // A plain key repeats only the text it types.
            if (known && !held) p.ops.push_back(Op::key(code, true, acts, item.mods));
            if (known && held && acts) p.ops.push_back(Op::repeat(code, item.mods));
            if (item.text) p.ops.push_back(Op::typed(*item.text, acts, item.mods));
            p.effect = acts;
            return p;
        }
        case K::KeyUp: {
            const SDL_KeyboardEvent& key = item.event.key;
            const auto code = static_cast<std::size_t>(key.keysym.scancode);
            const bool known = code > 0 && code < key_side_.size();
            // A key pressed before the window had the focus: its release
            // still reaches the game, which lets go of what it holds.
            p.side = known && key_side_[code] != Side::None && key.keysym.sym != SDLK_AC_BACK ? key_side_[code]
                                                                                              : Side::Game;
            if (p.side == Side::Overlay && told_keys_[code])
                p.ops.push_back(Op::key(code, false, told_acting_[code], item.mods));
            return p;
        }
        case K::Text:
            if (!decidable()) return std::nullopt;
            p.side = keyboard_wanted() ? Side::Overlay : Side::Game;
            if (p.side == Side::Overlay)
                p.ops.push_back(Op::typed(*item.text, false, item.mods));
            else
                p.effect = true;
            return p;
        case K::Motion:
            if (!presses_.empty()) {
                // The pointer is its holder's: the toolkit sees the mouse
                // that holds its press, and nowhere while the game holds one.
                const Press& holder = presses_.front();
                p.side = holder.side;
                if (holder.side == Side::Overlay && !holder.finger) p.ops.push_back(Op::pointer(item.at));
                return p;
            }
            if (!decidable()) return std::nullopt;
            p.side = over_overlay(item.at) ? Side::Overlay : Side::Game;
            // The toolkit follows the resting mouse everywhere, to hover and
            // to stop hovering.
            p.ops.push_back(Op::pointer(item.at));
            return p;
        case K::Wheel: {
            const auto side = press_side(presses_.empty() ? nullptr : &presses_.front(), pointer_);
            if (!side) return std::nullopt;
            p.side = *side;
            if (p.side == Side::Overlay) p.ops.push_back(Op::turn(item.event.wheel));
            return p;
        }
        case K::ButtonDown: {
            // Nowhere to press before the pointer was ever seen.
            if (!pointer_) return p;
            const Uint8 button = item.event.button.button;
            const Press* holder = other_press(false, 0, button);
            const auto side = press_side(holder, pointer_);
            if (!side) return std::nullopt;
            p.side = *side;
            if (p.side == Side::Overlay) {
                p.ops.push_back(Op::pointer(pointer_));
                if (const auto b = toolkit_button(button)) p.ops.push_back(Op::button(*b, true, item.mods));
            } else if (!holder) {
                p.ops.push_back(Op::pointer(std::nullopt));
            }
            p.effect = true;
            return p;
        }
        case K::ButtonUp: {
            const Uint8 button = item.event.button.button;
            const Press* press = find_press(false, 0, button);
            // A release whose press was cancelled, or never seen.
            if (!press) return p;
            p.side = press->side;
            if (p.side == Side::Overlay) {
                const auto b = toolkit_button(button);
                if (b && told_buttons_[static_cast<std::size_t>(*b)]) p.ops.push_back(Op::button(*b, false, item.mods));
            } else if (presses_.size() == 1) {
                // The game's gesture is over: the toolkit sees the mouse
                // resting where it ended.
                p.ops.push_back(Op::pointer(pointer_));
            }
            p.effect = true;
            return p;
        }
        case K::FingerDown: {
            const SDL_TouchFingerEvent& f = item.event.tfinger;
            const Press* holder = other_press(true, f.touchId, f.fingerId);
            const auto side = press_side(holder, item.at);
            if (!side) return std::nullopt;
            p.side = *side;
            const Press* driver = driving_finger();
            const bool drives = !driver || driver->is(true, f.touchId, f.fingerId);
            if (p.side == Side::Overlay && drives) {
                p.ops.push_back(Op::pointer(item.at));
                p.ops.push_back(Op::button(0, true, item.mods));
            } else if (p.side == Side::Game && !holder) {
                p.ops.push_back(Op::pointer(std::nullopt));
            }
            p.effect = true;
            return p;
        }
        case K::FingerMotion:
        case K::FingerUp: {
            const SDL_TouchFingerEvent& f = item.event.tfinger;
            const Press* press = find_press(true, f.touchId, f.fingerId);
            // A finger whose press was cancelled, or that landed elsewhere.
            if (!press) return p;
            p.side = press->side;
            if (p.side == Side::Overlay && press->drives_pointer) {
                p.ops.push_back(Op::pointer(item.at));
                if (item.kind == K::FingerUp && told_buttons_[0]) p.ops.push_back(Op::button(0, false, item.mods));
            }
            p.effect = item.kind == K::FingerUp;
            return p;
        }
        case K::PointerAway: {
            const bool driven = std::any_of(presses_.begin(), presses_.end(), [](const Press& q) {
                return q.drives_pointer || (q.side == Side::Overlay && !q.finger);
            });
            if (!driven) p.ops.push_back(Op::pointer(std::nullopt));
            return p;
        }
        case K::FocusLost:
            cancel_presses(p);
            // The toolkit lets go of every key, in this pass: a key held
            // across a focus lost and regained is pressed afresh.
            for (std::size_t code = 0; code < told_keys_.size(); ++code)
                if (told_keys_[code]) p.ops.push_back(Op::key(code, false, told_acting_[code], 0));
            p.effect = true;
            return p;
        case K::CutOff:
            cancel_presses(p);
            p.effect = true;
            return p;
        case K::FocusGained: return p;
        case K::Left:
            if (presses_.empty()) p.ops.push_back(Op::pointer(std::nullopt));
            return p;
    }
    return p;
}

// A press the overlay holds ends with the pointer nowhere, so that the widget
// under it takes the release for a cancel, not a click.
void InputBridge::cancel_presses(Plan& p) const {
    if (std::none_of(told_buttons_.begin(), told_buttons_.end(), [](bool down) { return down; })) return;
    p.ops.push_back(Op::pointer(std::nullopt));
    for (std::size_t b = 0; b < told_buttons_.size(); ++b)
        if (told_buttons_[b]) p.ops.push_back(Op::button(static_cast<int>(b), false, 0));
}

// ---- what the next pass can take -------------------------------------------

bool InputBridge::admit(const Op& op, Batch& b, std::optional<Point>& pointer) {
    const auto code = static_cast<std::size_t>(op.index);
    const bool any_button = std::any_of(b.buttons_changed.begin(), b.buttons_changed.end(), [](bool c) { return c; });
    switch (op.kind) {
        case Op::Kind::Pointer:
            // A click belongs where it happened, and a wheel turn to the
            // window under the pointer then.
            if (op.at == pointer) return true;
            if (any_button || b.wheel) return false;
            pointer = op.at;
            return true;
        case Op::Kind::Button:
            // A press and its release in one pass would cancel out.
            if (b.buttons_changed[code] || b.keyboard) return false;
            if (!mods_agree(b.mods, b.mods_fixed, op.mods, MODS_OF_BUTTONS)) return false;
            fix_mods(b.mods, b.mods_fixed, op.mods, MODS_OF_BUTTONS);
            b.buttons_changed[code] = true;
            return true;
        case Op::Kind::Key:
        case Op::Kind::Repeat: {
            // A key the toolkit acts on changes once per pass, and presses it
            // acts on come one per pass: it reads the keys once and acts on
            // them in its own order, not theirs. A repeat is such a press.
            const bool repeat = op.kind == Op::Kind::Repeat;
            const bool acting_press = repeat || (op.acts && op.down);
            if (b.keys_acted[code] || ((op.acts || repeat) && b.keys_changed[code])) return false;
            if (acting_press) {
                if (b.acting_press || any_button || !mods_agree(b.mods, b.mods_fixed, op.mods, MODS_OF_KEYS))
                    return false;
                fix_mods(b.mods, b.mods_fixed, op.mods, MODS_OF_KEYS);
                b.acting_press = b.keyboard = true;
            }
            b.keys_changed.set(code);
            if (op.acts || repeat) b.keys_acted.set(code);
            return true;
        }
        case Op::Kind::Text:
            // The toolkit inserts text before it acts on keys.
            if ((b.acting_press && !op.own) || any_button) return false;
            if (!mods_agree(b.mods, b.mods_fixed, op.mods, MODS_OF_TEXT)) return false;
            fix_mods(b.mods, b.mods_fixed, op.mods, MODS_OF_TEXT);
            b.keyboard = true;
            return true;
        case Op::Kind::Wheel: b.wheel = true; return true;
    }
    return false;
}

bool InputBridge::fits(const std::vector<Op>& ops) const {
    Batch b = batch_;
    std::optional<Point> pointer = told_pointer_;
    return std::all_of(ops.begin(), ops.end(), [&](const Op& op) { return admit(op, b, pointer); });
}

void InputBridge::apply(const Op& op) {
    admit(op, batch_, told_pointer_);
    ImGuiIO& io = ImGui::GetIO();
    const auto code = static_cast<std::size_t>(op.index);
    switch (op.kind) {
        case Op::Kind::Pointer: return;
        case Op::Kind::Button: told_buttons_[code] = op.down; return;
        case Op::Kind::Key:
            // The toolkit's key array is set from these before each pass.
            told_keys_[code] = op.down;
            told_acting_[code] = op.down && op.acts;
            told_mods_ = op.mods;
            return;
        case Op::Kind::Repeat:
            repeated_.set(code);
            told_mods_ = op.mods;
            return;
        case Op::Kind::Text: io.AddInputCharactersUTF8(op.text->c_str()); return;
        case Op::Kind::Wheel:
            // As the toolkit's back end counts turns: one notch a step.
            if (op.wheel->x > 0) io.MouseWheelH += 1;
            if (op.wheel->x < 0) io.MouseWheelH -= 1;
            if (op.wheel->y > 0) io.MouseWheel += 1;
            if (op.wheel->y < 0) io.MouseWheel -= 1;
            return;
    }
}

void InputBridge::commit(const Item& item, const Plan& p, GameSide& game) {
    using K = Item::Kind;
    const bool to_game = p.side == Side::Game;
    switch (item.kind) {
        case K::KeyDown: {
            const auto code = static_cast<std::size_t>(item.event.key.keysym.scancode);
            if (code > 0 && code < key_side_.size() && item.event.key.keysym.sym != SDLK_AC_BACK)
                key_side_[code] = p.side;
            if (to_game) game.key(item.event.key, item.text);
            return;
        }
        case K::KeyUp: {
            const auto code = static_cast<std::size_t>(item.event.key.keysym.scancode);
            if (code > 0 && code < key_side_.size() && item.event.key.keysym.sym != SDLK_AC_BACK)
                key_side_[code] = Side::None;
            if (to_game) game.key(item.event.key, std::nullopt);
            return;
        }
        case K::Text:
            if (to_game) game.text(*item.text);
            return;
        case K::Motion:
            pointer_ = item.at;
            game_missed_pointer_ = !to_game;
            if (to_game) game.pointer_moved(item.at.first, item.at.second);
            return;
        case K::Wheel:
            if (to_game) game.wheel(item.event.wheel);
            return;
        case K::ButtonDown: {
            if (p.side == Side::None) return;
            const Uint8 button = item.event.button.button;
            // Still held: its release never came.
            erase_press(false, 0, button);
            Press press;
            press.id = button;
            press.side = p.side;
            presses_.push_back(press);
            if (to_game) game.button(button, pointer_->first, pointer_->second, true);
            return;
        }
        case K::ButtonUp: {
            if (p.side == Side::None) return;
            const Uint8 button = item.event.button.button;
            erase_press(false, 0, button);
            if (to_game && pointer_) game.button(button, pointer_->first, pointer_->second, false);
            return;
        }
        case K::FingerDown: {
            const SDL_TouchFingerEvent& f = item.event.tfinger;
            erase_press(true, f.touchId, f.fingerId);
            Press press;
            press.finger = true;
            press.device = f.touchId;
            press.id = f.fingerId;
            press.side = p.side;
            press.drives_pointer = !driving_finger();
            press.last = f;
            presses_.push_back(press);
            if (to_game) game.finger(f, TouchPhase::Started);
            return;
        }
        case K::FingerMotion:
        case K::FingerUp: {
            if (p.side == Side::None) return;
            const SDL_TouchFingerEvent& f = item.event.tfinger;
            if (item.kind == K::FingerMotion)
                std::ranges::find_if(presses_, [&](const Press& q) { return q.is(true, f.touchId, f.fingerId); })
                    ->last = f;
            else
                erase_press(true, f.touchId, f.fingerId);
            if (to_game) game.finger(f, item.kind == K::FingerUp ? TouchPhase::Ended : TouchPhase::Moved);
            return;
        }
        case K::PointerAway: return;
        case K::FocusLost:
            end_presses(game);
            key_side_.fill(Side::None);
            game.focus(false);
            return;
        case K::CutOff: end_presses(game); return;
        case K::FocusGained: game.focus(true); return;
        case K::Left:
            pointer_.reset();
            game_missed_pointer_ = false;
            game.pointer_left();
            return;
    }
}

// The game's presses end as cancels; the overlay's ended in the plan.
void InputBridge::end_presses(GameSide& game) {
    for (const Press& press : presses_) {
        if (press.side == Side::Game) {
            if (press.finger)
                game.finger(press.last, TouchPhase::Cancelled);
            else
                game.button_cancelled(static_cast<Uint8>(press.id));
        }
        // Its release, should it come, ends nothing; should it go to the
        // window that took the focus, the window system keeps the button down.
        if (!press.finger) stale_buttons_ |= button_bit(static_cast<Uint8>(press.id));
    }
    presses_.clear();
}

void InputBridge::check_swallowed() {
    if (!stale_buttons_) return;
    const ButtonStates states = button_states();
    // Up for the hand, down for the window system: the next press of it is
    // dropped as a repeat.
    swallowed_buttons_ |= stale_buttons_ & ~states.physical & states.window;
}

// ---- around the pass -------------------------------------------------------

void InputBridge::before_new_frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = told_pointer_ ? ImVec2(told_pointer_->first, told_pointer_->second) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t b = 0; b < told_buttons_.size(); ++b) io.MouseDown[b] = told_buttons_[b];
    for (std::size_t code = 0; code < told_keys_.size(); ++code) io.KeysDown[code] = told_keys_[code];
    const auto mods = static_cast<std::uint8_t>((batch_.mods & batch_.mods_fixed) | (told_mods_ & ~batch_.mods_fixed));
    io.KeyShift = (mods & MOD_SHIFT) != 0;
    io.KeyCtrl = (mods & MOD_CTRL) != 0;
    io.KeyAlt = (mods & MOD_ALT) != 0;
    io.KeySuper = (mods & MOD_SUPER) != 0;
    io.DeltaTime = std::max(io.DeltaTime, MIN_TIME_STEP);
}

void InputBridge::after_new_frame() {
    // One source of repeats, the system's: its delay and rate, or none where
    // the desktop turned them off. A repeat it sent acts once in this pass as
    // the toolkit's own repeat would (a held key is not pressed afresh where
    // only presses count), and the toolkit's own clock never reaches its
    // repeat.
    ImGuiIO& io = ImGui::GetIO();
    for (std::size_t code = 0; code < told_keys_.size(); ++code) {
        float& held_for = io.KeysDownDuration[code];
        if (!io.KeysDown[code] || held_for <= 0.0f) continue;
        held_for = repeated_[code] ? io.KeyRepeatDelay + std::min(io.DeltaTime, io.KeyRepeatRate) / 2
                                   : std::min(held_for, io.KeyRepeatDelay);
    }
    repeated_.reset();
}

bool InputBridge::after_pass(GameSide& game) {
    ImGui::SetCurrentContext(context_);
    // What a widget answered in this pass shows in the next one: a window the
    // answer closes is still there now.
    const bool answered = batch_.overlay_effect;
    if ((settled_now() && !answered) || unsettled_passes_ >= MAX_UNSETTLED_PASSES) {
        settled_ = true;
    } else {
        settled_ = false;
        ++unsettled_passes_;
    }
    batch_ = Batch{};
    bool repaint = false;
    while (!queue_.empty() && take(queue_.front(), game, repaint)) queue_.pop_front();
    if (queue_.empty() && settled_) give_pointer_back(game);
    return repaint;
}

// Once the overlay lets the mouse go, the game learns where it went meanwhile.
void InputBridge::give_pointer_back(GameSide& game) {
    if (!game_missed_pointer_ || !pointer_ || !presses_.empty() || over_overlay(pointer_)) return;
    game_missed_pointer_ = false;
    game.pointer_moved(pointer_->first, pointer_->second);
}

// ---- the state the last pass left ------------------------------------------

bool InputBridge::keyboard_wanted() const {
    // As the toolkit reckons it at its next NewFrame: what a window asked
    // for, else an active widget that is still there, or a modal popup.
    const ImGuiContext& g = *context_;
    if (g.WantCaptureKeyboardNextFrame != -1) return g.WantCaptureKeyboardNextFrame != 0;
    const bool active =
        g.ActiveId != 0 && !(g.ActiveIdIsAlive != g.ActiveId && g.ActiveIdPreviousFrame == g.ActiveId);
    return active || ImGui::GetTopMostPopupModal() != nullptr;
}

bool InputBridge::popup_open() const { return context_->OpenPopupStack.Size > 0; }

// An open popup closes at a press anywhere else: the press is the overlay's.
bool InputBridge::over_overlay(std::optional<Point> at) const {
    return popup_open() || (at && window_at(at->first, at->second));
}

bool InputBridge::window_at(float x, float y) const {
    const ImGuiContext& g = *context_;
    for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        // The toolkit's own hover test: a window the player may resize
        // answers a little beyond its edges.
        ImRect area = window->OuterRectClipped;
        const bool fixed = (window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_AlwaysAutoResize |
                                             ImGuiWindowFlags_NoResize)) != 0;
        area.Expand(fixed || !g.IO.ConfigWindowsResizeFromEdges ? g.Style.TouchExtraPadding : g.WindowsHoverPadding);
        if (area.Contains(ImVec2(x, y))) return true;
    }
    return false;
}

bool InputBridge::settled_now() const {
    const ImGuiContext& g = *context_;
    for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active || (window->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoMouseInputs))) continue;
        // Shown for the first time: its place and size are known once it
        // has been laid out.
        if (window->Appearing || window->Hidden) return false;
    }
    // A keyboard focus asked for is taken in the next pass.
    return !g.NavMoveSubmitted && !g.NavMoveForwardToNextFrame;
}

// ---- small helpers ---------------------------------------------------------

InputBridge::Point InputBridge::finger_at(const SDL_TouchFingerEvent& finger) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {finger.x * static_cast<float>(w), finger.y * static_cast<float>(h)};
}

const InputBridge::Press* InputBridge::find_press(bool finger, SDL_TouchID device, Sint64 id) const {
    const auto it = std::ranges::find_if(presses_, [&](const Press& q) { return q.is(finger, device, id); });
    return it == presses_.end() ? nullptr : &*it;
}

const InputBridge::Press* InputBridge::other_press(bool finger, SDL_TouchID device, Sint64 id) const {
    const auto it = std::ranges::find_if(presses_, [&](const Press& q) { return !q.is(finger, device, id); });
    return it == presses_.end() ? nullptr : &*it;
}

void InputBridge::erase_press(bool finger, SDL_TouchID device, Sint64 id) {
    std::erase_if(presses_, [&](const Press& q) { return q.is(finger, device, id); });
}

const InputBridge::Press* InputBridge::driving_finger() const {
    const auto it = std::ranges::find_if(presses_, [](const Press& q) { return q.drives_pointer; });
    return it == presses_.end() ? nullptr : &*it;
}

bool InputBridge::mouse_press_pending(Uint8 button) const {
    return std::any_of(queue_.begin(), queue_.end(), [&](const Item& i) {
        return i.kind == Item::Kind::ButtonDown && i.event.button.button == button;
    });
}

}  // namespace vale_platform
