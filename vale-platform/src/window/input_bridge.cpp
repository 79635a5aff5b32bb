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

// As the toolkit's back end counts turns: one notch a step.
float notches(float turn) { return turn > 0 ? 1.0f : turn < 0 ? -1.0f : 0.0f; }

}  // namespace

InputBridge::InputBridge(SDL_Window* window, ImGuiContext* context)
    : context_(context),
      wheel_hold_(*context),
      click_times_(*context),
      layout_(WindowLayout::of(window)),
      came_layout_(layout_) {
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
    // The window system's clock, as it stamps its events.
    if (!clock_seen_ || comes_after(event.common.timestamp, came_at_)) came_at_ = event.common.timestamp;
    clock_seen_ = true;
    Item item{.input = FocusGained{}, .mods = mods_, .at = came_at_};
    // Where a press, a release or a turn of the mouse happened: SDL gives
    // each the place it has the pointer at then.
    std::optional<Point> place;
    switch (event.type) {
        case SDL_KEYDOWN:
            // The modifiers as they stand after this key.
            mods_ = item.mods = mods_of(event.key.keysym.mod);
            item.input = KeyDown{event.key, std::move(text)};
            break;
        case SDL_KEYUP:
            mods_ = item.mods = mods_of(event.key.keysym.mod);
            item.input = KeyUp{event.key};
            break;
        case SDL_TEXTINPUT:
            if (event.text.text[0] == '\0') return false;
            item.input = Typed{event.text.text};
            break;
        // The mouse the window system makes of a touch is dropped: the
        // finger's own events are the ones that count.
        case SDL_MOUSEMOTION:
            sdl_pointer_ = Point{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            if (from_touch(event)) return false;
            item.input = Moved{*sdl_pointer_};
            break;
        case SDL_MOUSEWHEEL:
            if (from_touch(event)) return false;
            item.input = Turned{event.wheel};
            place = Point{static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (from_touch(event)) return false;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                item.input = ButtonDown{event.button.button};
            else
                item.input = ButtonUp{event.button.button};
            place = Point{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            break;
        case SDL_FINGERDOWN: item.input = FingerDown{event.tfinger, finger_at(event.tfinger)}; break;
        case SDL_FINGERMOTION: item.input = FingerMoved{event.tfinger, finger_at(event.tfinger)}; break;
        case SDL_FINGERUP: item.input = FingerUp{event.tfinger, finger_at(event.tfinger)}; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: item.input = FocusLost{}; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: item.input = FocusGained{}; break;
                case SDL_WINDOWEVENT_LEAVE: item.input = Left{}; break;
                case SDL_WINDOWEVENT_EXPOSED: item.input = Exposed{}; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: item.input = CutOff{.hidden = true}; break;
                default: return false;
            }
            break;
        default: return false;
    }
    // SDL follows the pointer by moves it may have had no room for (its queue
    // was full after a stall): where it has the pointer elsewhere than its
    // last move said, the move there comes first, at the input's time.
    bool repaint = false;
    if (place && sdl_pointer_ && *place != *sdl_pointer_) {
        sdl_pointer_ = place;
        repaint = came(Item{.input = Moved{*place}, .mods = mods_, .at = came_at_}, game);
    }
    const bool taken = came(std::move(item), game);
    return taken || repaint;
}

bool InputBridge::relaid(const SDL_WindowEvent& change, const WindowLayout& layout, GameSide& game) {
    ImGui::SetCurrentContext(context_);
    if (!clock_seen_ || comes_after(change.timestamp, came_at_)) came_at_ = change.timestamp;
    clock_seen_ = true;
    // On the desktop a change back to the size already laid out changes
    // nothing; on a touch screen the window changed and came back.
    if (layout == came_layout_ && !resize_ends_presses_) return false;
    came_layout_ = layout;
    return came(Item{.input = Relaid{layout}, .mods = mods_, .at = came_at_}, game);
}

bool InputBridge::release_lost(Uint8 button, GameSide& game) {
    ImGui::SetCurrentContext(context_);
    return came(Item{.input = ReleaseLost{button}, .mods = mods_, .at = came_at_}, game);
}

bool InputBridge::cut_off(GameSide& game) {
    ImGui::SetCurrentContext(context_);
    return came(Item{.input = CutOff{}, .mods = mods_, .at = came_at_}, game);
}

// An input, with the inputs that each such input brings: a press comes after
// the end of a held press of its button whose release went missing, a lifted
// finger points nowhere, and the mouse's pointer comes back once a press has
// ended before its release.
bool InputBridge::came(Item item, GameSide& game) {
    bool repaint = false;
    const auto with = [&](Input in) { return Item{.input = std::move(in), .mods = mods_, .at = came_at_}; };
    if (const auto* down = std::get_if<ButtonDown>(&item.input))
        enqueue(with(ReleaseLost{down->button}), game, repaint);
    const bool lift = std::holds_alternative<FingerUp>(item.input);
    const bool ends = std::holds_alternative<FocusLost>(item.input) || std::holds_alternative<CutOff>(item.input) ||
                      (std::holds_alternative<Relaid>(item.input) && resize_ends_presses_);
    enqueue(std::move(item), game, repaint);
    if (lift) enqueue(with(FingerAway{}), game, repaint);
    if (ends) enqueue(with(PointerBack{}), game, repaint);
    return repaint;
}

void InputBridge::enqueue(Item item, GameSide& game, bool& repaint) {
    if (queue_.empty() && take(item, game, repaint)) return;
    queue_.push_back(std::move(item));
}

bool InputBridge::take(const Item& item, GameSide& game, bool& repaint) {
    const auto p = std::visit([&](const auto& in) { return plan(in, item.mods); }, item.input);
    if (!p) return false;
    // The game acts on an input only once the overlay has seen every input
    // before it: its answer may change what the overlay shows.
    if (p->side == Side::Game && p->effect && !pass_.empty()) return false;
    Pass trial = pass_;
    const bool fits = std::all_of(p->changes.begin(), p->changes.end(), [&](const Change& c) { return trial.admit(c); });
    if (!fits) {
        // The toolkit's pointer goes where the input happens first, in a pass
        // of its own; the input is decided again after it.
        for (const Change& c : p->changes) {
            if (c.kind != Change::Kind::Move || !pass_.admit(c)) break;
            wheel_hold_.pointer_taken(c.at);
            repaint = true;
        }
        return false;
    }
    const std::optional<Point> before = pass_.pointer();
    taken_at_ = item.at;
    taken_since_pass_ = true;
    for (const Change& c : p->changes) apply(c);
    if (pass_.pointer() != before && (over_overlay(before) || over_overlay(pass_.pointer()))) repaint = true;
    const bool told = std::any_of(p->changes.begin(), p->changes.end(),
                                  [](const Change& c) { return c.kind != Change::Kind::Move; });
    if (told || p->side == Side::Overlay) repaint = true;
    game.input_at(item.at);
    std::visit([&](const auto& in) { commit(in, *p, game); }, item.input);
    if (p->effect) {
        effect_ = true;
        if (p->side != Side::Game && !p->changes.empty()) overlay_effect_ = true;
        unsettled_passes_ = 0;
    }
    return true;
}

void InputBridge::apply(const Change& c) {
    pass_.admit(c);
    ImGuiIO& io = ImGui::GetIO();
    const auto code = static_cast<std::size_t>(c.index);
    switch (c.kind) {
        case Change::Kind::Move: wheel_hold_.pointer_taken(c.at); return;
        case Change::Kind::Button:
            told_buttons_[code] = c.down;
            if (c.down) click_times_.press_taken(c.index, taken_at_);
            return;
        case Change::Kind::Cancel:
            told_buttons_.fill(false);
            click_times_.presses_cut();
            return;
        case Change::Kind::Key:
            // Escape ends a press held as the other cuts do: no first click.
            if (c.down && code == SDL_SCANCODE_ESCAPE && std::ranges::find(told_buttons_, true) != told_buttons_.end())
                click_times_.presses_cut();
            // The toolkit's key array is set from these before each pass.
            told_keys_[code] = c.down;
            told_acting_[code] = c.down && c.acts;
            told_mods_ = c.mods;
            return;
        case Change::Kind::Repeat:
            repeated_.set(code);
            told_mods_ = c.mods;
            return;
        case Change::Kind::Text: io.AddInputCharactersUTF8(c.text->c_str()); return;
        case Change::Kind::Relayout: return;
        case Change::Kind::Wheel:
            wheel_hold_.turn_taken(taken_at_);
            io.MouseWheelH += c.wheel_x;
            io.MouseWheel += c.wheel_y;
            return;
    }
}

// ---- each input: where it goes, and what it does once taken ----------------

std::optional<InputBridge::Side> InputBridge::press_side(const Press* holder, std::optional<Point> at) const {
    if (holder) return holder->side;
    if (!decidable()) return std::nullopt;
    return over_overlay(at) ? Side::Overlay : Side::Game;
}

std::optional<std::size_t> InputBridge::known(const SDL_KeyboardEvent& key) const {
    const auto code = static_cast<std::size_t>(key.keysym.scancode);
    // Keys the window system cannot name are never held by either side, nor
    // is the back key, whose handling by the game always works.
    if (code == 0 || code >= key_side_.size() || key.keysym.sym == SDLK_AC_BACK) return std::nullopt;
    return code;
}

std::optional<InputBridge::Plan> InputBridge::plan(const KeyDown& in, std::uint8_t mods) const {
    Plan p;
    const auto code = known(in.key);
    const bool held = code && key_side_[*code] != Side::None;
    if (in.key.keysym.sym == SDLK_AC_BACK) {
        p.side = Side::Game;
    } else if (held) {
        // A repeat goes where its press went.
        p.side = key_side_[*code];
    } else {
        if (!decidable()) return std::nullopt;
        p.side = keyboard_wanted() ? Side::Overlay : Side::Game;
    }
    if (p.side == Side::Game) {
        p.effect = true;
        return p;
    }
    const bool acts = code && (acting_keys_[*code] || (mods & MODS_OF_SHORTCUTS) != 0);
    // A plain key repeats only the text it types.
    if (code && !held) p.changes.push_back(Change::key(*code, true, acts, mods));
    if (code && held && acts) p.changes.push_back(Change::repeat(*code, mods));
    if (in.text) p.changes.push_back(Change::typed(*in.text, acts, mods));
    p.effect = acts;
    return p;
}

void InputBridge::commit(const KeyDown& in, const Plan& p, GameSide& game) {
    if (const auto code = known(in.key)) key_side_[*code] = p.side;
    if (p.side == Side::Game) game.key(in.key, in.text);
}

std::optional<InputBridge::Plan> InputBridge::plan(const KeyUp& in, std::uint8_t mods) const {
    Plan p;
    const auto code = known(in.key);
    // A key pressed before the window had the focus: its release still
    // reaches the game, which lets go of what it holds.
    p.side = code && key_side_[*code] != Side::None ? key_side_[*code] : Side::Game;
    if (p.side == Side::Overlay && told_keys_[*code]) p.changes.push_back(Change::key(*code, false, told_acting_[*code], mods));
    return p;
}

void InputBridge::commit(const KeyUp& in, const Plan& p, GameSide& game) {
    if (const auto code = known(in.key)) key_side_[*code] = Side::None;
    if (p.side == Side::Game) game.key(in.key, std::nullopt);
}

std::optional<InputBridge::Plan> InputBridge::plan(const Typed& in, std::uint8_t mods) const {
    if (!decidable()) return std::nullopt;
    Plan p;
    p.side = keyboard_wanted() ? Side::Overlay : Side::Game;
    if (p.side == Side::Overlay)
        p.changes.push_back(Change::typed(in.text, false, mods));
    else
        p.effect = true;
    return p;
}

void InputBridge::commit(const Typed& in, const Plan& p, GameSide& game) {
    if (p.side == Side::Game) game.text(in.text);
}

std::optional<InputBridge::Plan> InputBridge::plan(const Moved& in, std::uint8_t mods) const {
    Plan p;
    if (!presses_.empty()) {
        // The pointer is its holder's: the toolkit sees the mouse that holds
        // its press, and nowhere while the game holds one.
        const Press& holder = presses_.front();
        p.side = holder.side;
        if (holder.side == Side::Overlay && !holder.finger) p.changes.push_back(Change::move(in.at, mods));
        return p;
    }
    if (!decidable()) return std::nullopt;
    p.side = over_overlay(in.at) ? Side::Overlay : Side::Game;
    // The toolkit follows the resting mouse everywhere, to hover and to stop
    // hovering.
    p.changes.push_back(Change::move(in.at, mods));
    return p;
}

void InputBridge::commit(const Moved& in, const Plan& p, GameSide& game) {
    pointer_ = in.at;
    pointer_left_ = false;
    game_missed_pointer_ = p.side != Side::Game;
    if (p.side == Side::Game) game.pointer_moved(in.at.first, in.at.second);
}

std::optional<InputBridge::Plan> InputBridge::plan(const Turned& in, std::uint8_t mods) const {
    const auto side = press_side(presses_.empty() ? nullptr : &presses_.front(), pointer_);
    if (!side) return std::nullopt;
    Plan p;
    p.side = *side;
    if (p.side == Side::Overlay)
        p.changes.push_back(Change::turn(notches(static_cast<float>(in.wheel.x)), notches(static_cast<float>(in.wheel.y)), mods));
    return p;
}

void InputBridge::commit(const Turned& in, const Plan& p, GameSide& game) {
    if (p.side == Side::Game) game.wheel(in.wheel);
}

std::optional<InputBridge::Plan> InputBridge::plan(const ReleaseLost& in, std::uint8_t) const {
    Plan p;
    const Press* press = find_press(false, 0, in.button);
    if (!press) return p;
    p.side = press->side;
    const auto b = toolkit_button(in.button);
    if (p.side == Side::Overlay && b && told_buttons_[static_cast<std::size_t>(*b)]) p.changes.push_back(Change::cancel());
    p.effect = true;
    return p;
}

void InputBridge::commit(const ReleaseLost& in, const Plan& p, GameSide& game) {
    if (!find_press(false, 0, in.button)) return;
    erase_press(false, 0, in.button);
    if (p.side == Side::Game) game.button_cancelled(in.button);
}

std::optional<InputBridge::Plan> InputBridge::plan(const ButtonDown& in, std::uint8_t mods) const {
    Plan p;
    // Nowhere to press before the pointer was ever seen.
    if (!pointer_) return p;
    const Press* holder = other_press(false, 0, in.button);
    const auto side = press_side(holder, pointer_);
    if (!side) return std::nullopt;
    p.side = *side;
    if (p.side == Side::Overlay) {
        p.changes.push_back(Change::move(pointer_, mods));
        if (const auto b = toolkit_button(in.button)) p.changes.push_back(Change::button(*b, true, mods));
    } else if (!holder) {
        p.changes.push_back(Change::move(std::nullopt, mods));
    }
    p.effect = true;
    return p;
}

void InputBridge::commit(const ButtonDown& in, const Plan& p, GameSide& game) {
    if (p.side == Side::None) return;
    Press press;
    press.id = in.button;
    press.side = p.side;
    // Held while the game hears of it.
    presses_.push_back(press);
    if (p.side == Side::Game && !game.button(in.button, pointer_->first, pointer_->second, true))
        presses_.back().side = Side::None;
}

std::optional<InputBridge::Plan> InputBridge::plan(const ButtonUp& in, std::uint8_t mods) const {
    Plan p;
    const Press* press = find_press(false, 0, in.button);
    // A release whose press was cancelled, or never seen.
    if (!press) return p;
    p.side = press->side;
    if (p.side == Side::Overlay) {
        const auto b = toolkit_button(in.button);
        if (b && told_buttons_[static_cast<std::size_t>(*b)]) p.changes.push_back(Change::button(*b, false, mods));
    } else if (presses_.size() == 1 && !pointer_left_) {
        // The game's gesture is over: the toolkit sees the mouse resting
        // where it ended.
        p.changes.push_back(Change::move(pointer_, mods));
    }
    p.effect = true;
    return p;
}

void InputBridge::commit(const ButtonUp& in, const Plan& p, GameSide& game) {
    const Press* press = find_press(false, 0, in.button);
    if (!press) return;
    erase_press(false, 0, in.button);
    if (p.side == Side::Game) game.button(in.button, pointer_->first, pointer_->second, false);
}

std::optional<InputBridge::Plan> InputBridge::plan(const FingerDown& in, std::uint8_t mods) const {
    const SDL_TouchFingerEvent& f = in.finger;
    const Press* holder = other_press(true, f.touchId, f.fingerId);
    const auto side = press_side(holder, in.at);
    if (!side) return std::nullopt;
    Plan p;
    p.side = *side;
    const Press* driver = driving_finger();
    const bool drives = !driver || driver->is(true, f.touchId, f.fingerId);
    if (p.side == Side::Overlay && drives) {
        p.changes.push_back(Change::move(in.at, mods));
        p.changes.push_back(Change::button(0, true, mods));
    } else if (p.side == Side::Game && !holder) {
        p.changes.push_back(Change::move(std::nullopt, mods));
    }
    p.effect = true;
    return p;
}

void InputBridge::commit(const FingerDown& in, const Plan& p, GameSide& game) {
    const SDL_TouchFingerEvent& f = in.finger;
    erase_press(true, f.touchId, f.fingerId);
    Press press;
    press.finger = true;
    press.device = f.touchId;
    press.id = f.fingerId;
    press.side = p.side;
    press.drives_pointer = !driving_finger();
    press.last = f;
    presses_.push_back(press);
    if (p.side == Side::Game && !game.finger(f, TouchPhase::Started)) presses_.back().side = Side::None;
}

std::optional<InputBridge::Plan> InputBridge::plan(const FingerMoved& in, std::uint8_t mods) const {
    Plan p;
    const Press* press = find_press(true, in.finger.touchId, in.finger.fingerId);
    // A finger whose press was cancelled, or that landed elsewhere.
    if (!press) return p;
    p.side = press->side;
    if (p.side == Side::Overlay && press->drives_pointer) p.changes.push_back(Change::move(in.at, mods));
    return p;
}

void InputBridge::commit(const FingerMoved& in, const Plan& p, GameSide& game) {
    const SDL_TouchFingerEvent& f = in.finger;
    const auto it = std::ranges::find_if(presses_, [&](const Press& q) { return q.is(true, f.touchId, f.fingerId); });
    if (it == presses_.end()) return;
    it->last = f;
    if (p.side == Side::Game) game.finger(f, TouchPhase::Moved);
}

std::optional<InputBridge::Plan> InputBridge::plan(const FingerUp& in, std::uint8_t mods) const {
    Plan p;
    const Press* press = find_press(true, in.finger.touchId, in.finger.fingerId);
    if (!press) return p;
    p.side = press->side;
    if (p.side == Side::Overlay && press->drives_pointer) {
        // Lifted where it last was: a release in the same place as its last
        // move, in the pass after that move.
        p.changes.push_back(Change::move(in.at, mods));
        if (told_buttons_[0]) p.changes.push_back(Change::button(0, false, mods));
    }
    p.effect = true;
    return p;
}

void InputBridge::commit(const FingerUp& in, const Plan& p, GameSide& game) {
    const SDL_TouchFingerEvent& f = in.finger;
    if (!find_press(true, f.touchId, f.fingerId)) return;
    erase_press(true, f.touchId, f.fingerId);
    if (p.side == Side::Game) game.finger(f, TouchPhase::Ended);
}

std::optional<InputBridge::Plan> InputBridge::plan(const FingerAway&, std::uint8_t) const {
    Plan p;
    const bool driven = std::any_of(presses_.begin(), presses_.end(), [](const Press& q) {
        return q.drives_pointer || (q.side == Side::Overlay && !q.finger);
    });
    if (!driven) p.changes.push_back(Change::move(std::nullopt, 0));
    return p;
}

void InputBridge::commit(const FingerAway&, const Plan&, GameSide&) {}

// ---- the end of the presses held --------------------------------------------
//
// A press that can no longer end by its release (the focus went, the window
// was hidden, minimised, closed or suspended, or its size changed where that
// ends presses) ends here, each way alike, and leaves everything as its
// release would have, but that nothing acts:
// - the toolkit lets go of the buttons it holds as a cancel, with its pointer
//   nowhere, so that the widget under it takes no click (`ending_presses`);
// - the game hears each press it holds end as a cancel (`end_presses`);
// - once the cancel's pass is over, the toolkit's pointer comes back where
//   the mouse is, as after a release, so that the next wheel turn, hover or
//   press in place acts at once; a finger's stays nowhere, as after its lift
//   (`PointerBack`, which every such input brings behind it).
// What each way does besides (keys let go, the focus) is its own.

InputBridge::Plan InputBridge::ending_presses() const {
    Plan p;
    p.side = Side::Game;
    if (std::any_of(told_buttons_.begin(), told_buttons_.end(), [](bool down) { return down; }))
        p.changes.push_back(Change::cancel());
    p.effect = !presses_.empty();
    return p;
}

void InputBridge::end_presses(GameSide& game) {
    // The toolkit's pointer followed the first press held, or went nowhere
    // while the game held it.
    pointer_back_.reset();
    if (!presses_.empty() && !presses_.front().finger && !pointer_left_) pointer_back_ = pointer_;
    for (const Press& press : presses_) {
        if (press.side != Side::Game) continue;
        if (press.finger)
            game.finger(press.last, TouchPhase::Cancelled);
        else
            game.button_cancelled(static_cast<Uint8>(press.id));
    }
    presses_.clear();
}

// A move of the toolkit's pointer alone, after the cancel's pass: a hover,
// which acts on nothing.
std::optional<InputBridge::Plan> InputBridge::plan(const PointerBack&, std::uint8_t) const {
    Plan p;
    if (pointer_back_) p.changes.push_back(Change::move(pointer_back_, 0));
    return p;
}

void InputBridge::commit(const PointerBack&, const Plan&, GameSide&) { pointer_back_.reset(); }

// The toolkit lets go of what it holds: a press ends as a cancel, and a key
// held across a focus lost and regained is pressed afresh.
InputBridge::Plan InputBridge::letting_go() const {
    Plan p = ending_presses();
    for (std::size_t code = 0; code < told_keys_.size(); ++code)
        if (told_keys_[code]) p.changes.push_back(Change::key(code, false, told_acting_[code], 0));
    p.effect = true;
    return p;
}

std::optional<InputBridge::Plan> InputBridge::plan(const FocusLost&, std::uint8_t) const { return letting_go(); }

void InputBridge::commit(const FocusLost&, const Plan&, GameSide& game) {
    end_presses(game);
    key_side_.fill(Side::None);
    game.focus(false);
}

std::optional<InputBridge::Plan> InputBridge::plan(const CutOff&, std::uint8_t) const { return letting_go(); }

void InputBridge::commit(const CutOff& in, const Plan&, GameSide& game) {
    end_presses(game);
    // Keys the overlay held were let go; their releases, should they come,
    // go to the game, which holds nothing of them.
    for (Side& side : key_side_)
        if (side == Side::Overlay) side = Side::None;
    if (in.hidden) game.hidden();
}

// The overlay's windows may move with the window's size (a window centred):
// where later input lands is decided by the pass at the new size. The game
// hears of the change once every input before it has been taken, so that a
// pass that takes input before it lays out at the size before. On a touch
// screen the presses held end; keys held go on (their releases still come).
std::optional<InputBridge::Plan> InputBridge::plan(const Relaid&, std::uint8_t) const {
    Plan p;
    if (resize_ends_presses_) p = ending_presses();
    // A press the overlay holds through it (on the desktop) sees the new
    // layout in a pass before its release, as when the loop keeps up.
    if (p.changes.empty()) p.changes.push_back(Change::relayout());
    p.side = Side::Game;
    p.effect = true;
    return p;
}

void InputBridge::commit(const Relaid& in, const Plan&, GameSide& game) {
    if (resize_ends_presses_) end_presses(game);
    layout_ = in.layout;
    game.resized(layout_);
}

// ---- the focus coming, the pointer leaving, the window drawn again -------------

std::optional<InputBridge::Plan> InputBridge::plan(const FocusGained&, std::uint8_t) const {
    Plan p;
    p.side = Side::Game;
    return p;
}

void InputBridge::commit(const FocusGained&, const Plan&, GameSide& game) { game.focus(true); }

std::optional<InputBridge::Plan> InputBridge::plan(const Left&, std::uint8_t) const {
    Plan p;
    p.side = Side::Game;
    if (presses_.empty()) p.changes.push_back(Change::move(std::nullopt, 0));
    return p;
}

void InputBridge::commit(const Left&, const Plan&, GameSide& game) {
    pointer_left_ = true;
    game_missed_pointer_ = false;
    game.pointer_left();
}

// In its order with the input: what the player did before the window was
// drawn again was done with the picture before in sight, what they did after
// it with the one the loop presents next. So the game hears of it once the
// overlay has seen every input before it.
std::optional<InputBridge::Plan> InputBridge::plan(const Exposed&, std::uint8_t) const {
    Plan p;
    p.side = Side::Game;
    p.effect = true;
    return p;
}

void InputBridge::commit(const Exposed&, const Plan&, GameSide& game) { game.exposed(); }

// ---- around the pass -------------------------------------------------------

void InputBridge::before_new_frame() {
    ImGuiIO& io = ImGui::GetIO();
    const std::optional<Point>& at = pass_.pointer();
    io.MousePos = at ? ImVec2(at->first, at->second) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t b = 0; b < told_buttons_.size(); ++b) io.MouseDown[b] = told_buttons_[b];
    for (std::size_t code = 0; code < told_keys_.size(); ++code) io.KeysDown[code] = told_keys_[code];
    const std::uint8_t mods = pass_.mods(told_mods_);
    io.KeyShift = (mods & MOD_SHIFT) != 0;
    io.KeyCtrl = (mods & MOD_CTRL) != 0;
    io.KeyAlt = (mods & MOD_ALT) != 0;
    io.KeySuper = (mods & MOD_SUPER) != 0;
    io.DeltaTime = std::max(io.DeltaTime, MIN_TIME_STEP);
    // The back end read the window's size of now; the pass lays out at the
    // size the input it takes was made at. A minimised window stays of no
    // size, as the back end has it.
    if (io.DisplaySize.x > 0 && io.DisplaySize.y > 0 && layout_.width > 0 && layout_.height > 0) {
        io.DisplaySize = ImVec2(static_cast<float>(layout_.width), static_cast<float>(layout_.height));
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(layout_.pixel_width) / static_cast<float>(layout_.width),
                                            static_cast<float>(layout_.pixel_height) / static_cast<float>(layout_.height));
    }
    wheel_hold_.before_frame(behind(), taken_at_);
    click_times_.before_frame();
}

void InputBridge::after_new_frame() {
    wheel_hold_.after_frame(behind(), taken_at_);
    click_times_.after_frame();
    taken_since_pass_ = false;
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
    if ((settled_now() && !overlay_effect_) || unsettled_passes_ >= MAX_UNSETTLED_PASSES) {
        settled_ = true;
    } else {
        settled_ = false;
        ++unsettled_passes_;
    }
    pass_ = Pass(pass_.pointer());
    effect_ = overlay_effect_ = false;
    bool repaint = false;
    while (!queue_.empty() && take(queue_.front(), game, repaint)) queue_.pop_front();
    if (queue_.empty() && decidable()) give_pointer_back(game);
    return repaint;
}

// Once the overlay lets the mouse go, the game learns where it went meanwhile.
void InputBridge::give_pointer_back(GameSide& game) {
    if (!game_missed_pointer_ || !pointer_ || pointer_left_ || !presses_.empty() || over_overlay(pointer_)) return;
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

Point InputBridge::finger_at(const SDL_TouchFingerEvent& finger) const {
    // SDL tells a finger's place across the window as it was when it came.
    return {finger.x * static_cast<float>(came_layout_.width), finger.y * static_cast<float>(came_layout_.height)};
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

Uint32 InputBridge::mouse_buttons_held() const {
    Uint32 held = 0;
    for (const Press& q : presses_)
        if (!q.finger && q.id >= 1 && q.id <= 32) held |= SDL_BUTTON(static_cast<Uint32>(q.id));
    return held;
}

const InputBridge::Press* InputBridge::driving_finger() const {
    const auto it = std::ranges::find_if(presses_, [](const Press& q) { return q.drives_pointer; });
    return it == presses_.end() ? nullptr : &*it;
}

}  // namespace vale_platform
