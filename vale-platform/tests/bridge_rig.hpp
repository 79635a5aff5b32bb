#pragma once
// The input bridge with the overlay toolkit and the test scene, as the window
// loop drives them, but drawing nothing: passes of the overlay alone, a
// hundred times faster than the loop's redraws. It plays a script of acts
// slowly (the passes a loop runs after each event) or in one burst, so that
// the fuzz harness can compare the two on any input.

#include <SDL.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <vector>

#include "bridge_script.hpp"
#include "vale_platform/placement.hpp"
#include "window/events.hpp"
#include "window/mouse_repair.hpp"
#include "window/overlay.hpp"

namespace vale_test_window {

class BridgeRig final : private vale_platform::GameSide {
public:
    static constexpr int WIDTH = Script::WIDTH, HEIGHT = Script::HEIGHT;
    // After the last input, passes enough for every answer of the overlay to
    // show; and a bound no run comes near.
    static constexpr int SETTLING_PASSES = 4;
    static constexpr int MAX_PASSES = 100000;
    // The toolkit's clock steps by this in every pass, whatever the wall clock
    // says, so that no run depends on how fast the machine is. Tiny: a slow
    // run has many more passes than the same run in a burst, and passes that
    // take no input must not add up to anything the toolkit times (it lets
    // go of the window the wheel turned after 2 s), or the two would differ
    // by their count of passes alone; the input's own times are the window
    // system's, which the bridge follows. The bridge's least step, too.
    static constexpr float TIME_STEP = 1e-4f;

    // SDL's video subsystem must be started.
    BridgeRig() = default;
    ~BridgeRig() override { close(); }
    BridgeRig(const BridgeRig&) = delete;
    BridgeRig& operator=(const BridgeRig&) = delete;

    // A fresh scene for each run: a pass after each event as slow input has,
    // until no input waits (and a window the overlay opens has settled), or
    // every event at once.
    Outcome play(const std::vector<Act>& acts, bool burst) {
        open();
        Script script(SDL_GetWindowID(window_), places_);
        for (const Act act : acts) script.add(act);
        for (const Input& in : script.inputs()) {
            feed(in);
            if (!burst) settle();
        }
        settle();
        Outcome o = outcome_of(rec_, overlay_->input().presses_held());
        close();
        return o;
    }

    bool ok() const { return window_ != nullptr; }

    // Plays the steps of the hand (`HandOp`) through a model of SDL's X11
    // back end, made for each run over the run's mouse repair and window.
    // Without one, those steps do nothing.
    using Hand = std::function<bool(const SDL_Event&)>;
    std::function<Hand(vale_platform::MouseRepair&, Uint32 window)> model;
    // Called before each pass of a run, with the toolkit's context current.
    std::function<void()> before_pass;

private:
    void open() {
        close();
        window_ = SDL_CreateWindow("bridge", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_HIDDEN);
        if (!window_) return;
        rec_ = Recorder{};
        for (bool Recorder::*shown : PROOF_SCENE) rec_.*shown = true;
        overlay_ = std::make_unique<vale_platform::OverlayUi>(window_, nullptr, vale_platform::OverlayFonts{}, 1.0f);
        // As the loop of a touch screen's window sets it.
        overlay_->input().set_resize_ends_presses(true);
        overlay_->pin_time_step(TIME_STEP);
        places_ = Places::laid_out(rec_, [this] { pass(); });
        rec_.events.clear();
        repair_ = std::make_unique<vale_platform::MouseRepair>(window_);
        hand_ = model ? model(*repair_, SDL_GetWindowID(window_)) : Hand{};
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void close() {
        hand_ = {};
        repair_.reset();
        overlay_.reset();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    void pass() {
        if (before_pass) before_pass();
        overlay_->pass(app_, control_, 1.0f, *this, nullptr);
    }
    void settle() {
        for (int i = 0; i < MAX_PASSES && overlay_->input_waiting(); ++i) pass();
        for (int i = 0; i < SETTLING_PASSES; ++i) pass();
    }
    // As the window loop routes the window system's events. The model's go
    // through SDL's queue, where the mouse repair watches them, and the
    // loop's repair runs where the script says; all that a step of the hand
    // makes comes at the step's time.
    void feed(const Input& in) {
        if (in.event.type != SDL_USEREVENT) {
            overlay_->input().push(in.event, in.text, *this);
            return;
        }
        if (!hand_) return;
        hand_(in.event);
        const Uint32 at = in.event.common.timestamp;
        take_queue(at);
        if (static_cast<HandOp>(in.event.user.code) != HandOp::Settle) return;
        for (int round = 0; round < 4 && repair_->settle(overlay_->input().mouse_buttons_held()); ++round)
            take_queue(at);
    }
    void take_queue(Uint32 at) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            e.common.timestamp = at;
            if (e.type != SDL_SYSWMEVENT && repair_->passes(e)) overlay_->input().push(e, std::nullopt, *this);
        }
    }

    // The game, as the window loop hands it its input: a window as large as
    // its frame.
    vale_platform::Placement placement() const {
        return vale_platform::Placement::compute(WIDTH, HEIGHT, WIDTH, HEIGHT, false);
    }
    void hand(const vale_platform::InputEvent& event) { app_.handle_input(event, control_); }
    void key(const SDL_KeyboardEvent& key, std::optional<std::string> text) override {
        hand(vale_platform::map_key_event(key, std::move(text)));
    }
    void text(const std::string& text) override { hand(vale_platform::InputEvent::Text{text}); }
    void pointer_moved(float x, float y) override { hand(vale_platform::map_pointer(placement(), x, y)); }
    void pointer_left() override { hand(vale_platform::InputEvent::PointerLeft{}); }
    bool button(Uint8 button, float x, float y, bool down) override {
        const auto at = vale_platform::map_pointer(placement(), x, y);
        hand(vale_platform::InputEvent::PointerButton{vale_platform::map_button(button), at.x, at.y, down});
        return true;
    }
    void button_cancelled(Uint8 button) override {
        hand(vale_platform::InputEvent::PointerCancelled{vale_platform::map_button(button)});
    }
    void wheel(const SDL_MouseWheelEvent& wheel) override { hand(vale_platform::map_wheel(wheel)); }
    bool finger(const SDL_TouchFingerEvent& finger, vale_platform::TouchPhase phase) override {
        const auto [fx, fy] = placement().window_to_frame(static_cast<double>(finger.x) * WIDTH,
                                                          static_cast<double>(finger.y) * HEIGHT);
        hand(vale_platform::InputEvent::Touch{static_cast<std::uint64_t>(finger.fingerId), fx, fy, phase});
        return true;
    }
    void focus(bool gained) override { hand(vale_platform::InputEvent::Focus{gained}); }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<vale_platform::OverlayUi> overlay_;
    std::unique_ptr<vale_platform::MouseRepair> repair_;
    Hand hand_;
    Recorder rec_;
    TestApp app_{rec_};
    vale_platform::Control control_;
    Places places_;
};

}  // namespace vale_test_window
