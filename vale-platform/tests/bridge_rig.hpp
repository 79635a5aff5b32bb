#pragma once
// The input bridge with the overlay toolkit and the test scene, as the window
// loop drives them, but drawing nothing: passes of the overlay alone, a
// hundred times faster than the loop's redraws. It plays a script of acts
// through a model of SDL's X11 back end (`X11Queue`): slowly (the passes a
// loop runs after each event), as a backlog the passes take at once, or as
// SDL hands it over after a stall of the loop, so that the fuzz harness can
// compare them on any input; and it tells when the game heard a finger land
// or lift at another time than the script made it.

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bridge_script.hpp"
#include "vale_platform/placement.hpp"
#include "window/early_watches.hpp"
#include "window/events.hpp"
#include "window/input_clock.hpp"
#include "window/input_times.hpp"
#include "window/mouse_repair.hpp"
#include "window/overlay.hpp"
#include "window/size_marks.hpp"
#include "x11_queue.hpp"

namespace vale_test_window {

class BridgeRig final : private vale_platform::GameSide {
public:
    static constexpr int WIDTH = Script::WIDTH, HEIGHT = Script::HEIGHT;
    // After the last input, passes enough for every answer of the overlay to
    // show; and a bound no run comes near.
    static constexpr int SETTLING_PASSES = 4;
    static constexpr int MAX_PASSES = 100000;

    // SDL's video subsystem must be started.
    BridgeRig() = default;
    ~BridgeRig() override { close(); }
    BridgeRig(const BridgeRig&) = delete;
    BridgeRig& operator=(const BridgeRig&) = delete;

    // A fresh scene for each run. SDL's X11 back end reads the window
    // system's events as they come or, after a stall, at once; the hand's
    // steps, which race the loop's repair, come while the loop runs. The
    // toolkit's clock reads the time SDL read the latest input, as the loop's
    // follows the wall clock, and never the wall clock itself: passes that
    // take nothing step it by the least the toolkit steps, so a slow run's
    // many passes add up to nothing it times.
    Outcome play(const std::vector<Act>& acts, Pace pace) {
        open();
        // As the loop of a touch screen's window sets it, or a desktop's; and
        // the application tells the toolkit it runs on a touch screen, as the
        // game does in touch mode.
        const bool touch_screen = std::find(acts.begin(), acts.end(), Act::OnDesktop) == acts.end();
        overlay_->input().set_resize_ends_presses(touch_screen);
        if (touch_screen) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_IsTouchScreen;
        Script script(SDL_GetWindowID(window_), places_);
        for (const Act act : acts) script.add(act);
        const std::vector<SDL_Event>& events = script.events;
        // When each finger landed and was lifted: each has its own.
        made_.clear();
        for (const SDL_Event& e : events)
            if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP)
                made_[{e.type, e.tfinger.fingerId}] = e.common.timestamp;
        for (std::size_t i = 0; i < events.size();) {
            std::size_t end = i + 1;
            if (events[i].type == SDL_USEREVENT) {
                read(events[i].common.timestamp);
                play_hand(events[i]);
            } else {
                if (pace == Pace::Stall) {
                    while (end < events.size() && events[end].type != SDL_USEREVENT) ++end;
                } else if (events[i].type == SDL_KEYDOWN && end < events.size() && events[end].type == SDL_TEXTINPUT) {
                    // A key's text comes with the press, in the same reading.
                    ++end;
                }
                read(events[end - 1].common.timestamp);
                for (std::size_t k = i; k < end; ++k) {
                    if (hand_) hand_(events[k]);
                    x11_->send(events[k]);
                }
                take_queue();
            }
            if (pace == Pace::Slowly) settle();
            i = end;
        }
        settle();
        Outcome o = outcome_of(rec_, overlay_->input().presses_held());
        o.mistimed = mistimed_;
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
        read(0);
        layout_ = {WIDTH, HEIGHT, WIDTH, HEIGHT};
        rec_ = Recorder{};
        clock_ = {};
        mistimed_ = 0;
        for (bool Recorder::*shown : PROOF_SCENE) rec_.*shown = true;
        overlay_ = std::make_unique<vale_platform::OverlayUi>(window_, nullptr, vale_platform::OverlayFonts{}, 1.0f);
        places_ = Places::laid_out(rec_, [this] { pass(); });
        rec_.events.clear();
        // The window system's watches, in the loop's order.
        repair_ = std::make_unique<vale_platform::MouseRepair>(window_);
        times_ = std::make_unique<vale_platform::InputTimes>(window_);
        marks_ = std::make_unique<vale_platform::SizeMarks>(window_);
        hand_ = model ? model(*repair_, SDL_GetWindowID(window_)) : Hand{};
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        x11_.emplace(SDL_GetWindowID(window_), repair_->system.place);
        times_->use(x11_->clock([this] { return read_at_; }));
    }
    void close() {
        hand_ = {};
        x11_.reset();
        marks_.reset();
        times_.reset();
        repair_.reset();
        overlay_.reset();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        sdl_clock_.set(std::nullopt);
    }

    void pass() {
        if (before_pass) before_pass();
        overlay_->pin_clock(read_at_ / 1000.0);
        overlay_->pass(app_, control_, 1.0f, *this, nullptr);
    }
    void settle() {
        for (int i = 0; i < MAX_PASSES && overlay_->input_waiting(); ++i) pass();
        for (int i = 0; i < SETTLING_PASSES; ++i) pass();
    }
    // SDL reads the window system at this time: the events it queues carry it.
    void read(Uint32 at) {
        read_at_ = at;
        sdl_clock_.set(at);
    }
    // The hand's step goes through the model of SDL's X11 back end, where the
    // mouse repair watches it, and the loop's repair runs where the script
    // says.
    void play_hand(const SDL_Event& op) {
        if (hand_) {
            hand_(op);
            take_queue();
        }
        if (static_cast<HandOp>(op.user.code) != HandOp::Settle) return;
        for (int round = 0; round < 4 && repair_->settle(overlay_->input().mouse_buttons_held()); ++round) take_queue();
    }
    // What SDL queued and what was kept behind it, routed as the loop routes
    // it: a change of size at its mark, a key with the text it typed.
    void take_queue() {
        SDL_Event e;
        while (vale_platform::poll_event(e)) {
            if (e.type == SDL_SYSWMEVENT || !repair_->take(e)) continue;
            if (const auto change = marks_->change_at(e)) {
                overlay_->input().relaid(change->event, change->layout, *this);
                continue;
            }
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) continue;
            std::optional<std::string> text;
            if (e.type == SDL_KEYDOWN) text = vale_platform::take_key_text();
            overlay_->input().push(e, std::move(text), *this);
        }
        x11_->taken();
    }

    // The game, as the window loop hands it its input: a frame as large as
    // the window it opens in, centred in the window at the size each input
    // was made at.
    vale_platform::Placement placement() const {
        return vale_platform::Placement::compute(WIDTH, HEIGHT, static_cast<std::uint32_t>(layout_.width),
                                                 static_cast<std::uint32_t>(layout_.height), false);
    }
    void resized(const vale_platform::WindowLayout& layout) override {
        layout_ = layout;
        hand(vale_platform::InputEvent::Resized{layout.pixel_width, layout.pixel_height});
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
        using vale_platform::TouchPhase;
        if (phase == TouchPhase::Started || phase == TouchPhase::Ended) {
            const auto made =
                made_.find({phase == TouchPhase::Started ? SDL_FINGERDOWN : SDL_FINGERUP, finger.fingerId});
            if (made != made_.end() && made->second != heard_at_) ++mistimed_;
        }
        const auto [fx, fy] = placement().window_to_frame(static_cast<double>(finger.x) * layout_.width,
                                                          static_cast<double>(finger.y) * layout_.height);
        hand(vale_platform::InputEvent::Touch{static_cast<std::uint64_t>(finger.fingerId), fx, fy, phase});
        return true;
    }
    void focus(bool gained) override { hand(vale_platform::InputEvent::Focus{gained}); }
    // The loop's clock of the input: the script's own times, as SDL reads
    // them at the pace it plays.
    void input_at(Uint32 at) override {
        heard_at_ = at;
        clock_.came(at);
    }
    std::uint64_t input_time(Uint32 at) const override { return clock_.time_of(at); }

    // Before the run's watches, so that they read its stamps as SDL's.
    SdlClock sdl_clock_;
    Uint32 read_at_ = 0;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<vale_platform::OverlayUi> overlay_;
    std::unique_ptr<vale_platform::MouseRepair> repair_;
    std::unique_ptr<vale_platform::InputTimes> times_;
    std::unique_ptr<vale_platform::SizeMarks> marks_;
    std::optional<X11Queue> x11_;
    Hand hand_;
    Recorder rec_;
    TestApp app_{rec_};
    vale_platform::InputClock clock_;
    // The script's time of each finger's landing and lift (SDL's event type
    // and the finger); the time of the input the game hears next; the
    // landings and lifts it heard at another.
    std::map<std::pair<Uint32, SDL_FingerID>, Uint32> made_;
    Uint32 heard_at_ = 0;
    int mistimed_ = 0;
    vale_platform::Control control_;
    Places places_;
    vale_platform::WindowLayout layout_{WIDTH, HEIGHT, WIDTH, HEIGHT};
};

}  // namespace vale_test_window
