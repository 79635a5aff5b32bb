// A press cut off by the focus, a minimise or a hide is over for good: the
// next press acts where and when it happens, as a first press would, though
// SDL's X11 back end went on holding the button whose release went elsewhere,
// and lost the place where the pointer came back into the window. The window
// system is played as that back end has it (seen in SDL 2.26 under X with a
// window manager): SDL keeps the button down and drops the next press of it
// as no change, passing on only its release; it drops the move to where the
// pointer enters and gives its buttons the place it had before; while the
// window system's own events tell of every press of the window, of where the
// pointer entered, and of the hand's release, wherever it happened.

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bridge_script.hpp"
#include "window_fixture.hpp"

// Last: the window system's headers name common words.
#include <SDL_syswm.h>
#include <X11/extensions/XI2.h>

namespace {

using namespace vale_test_window;
// The window system's headers name a type Window too.
using CutOff = vale_test_window::Window;

// The hand on the left button, and SDL's X11 back end between it and the
// window.
class X11Hand {
public:
    X11Hand(WindowState& state, bool raw_events) : state_(state), raw_events_(raw_events) {
        vale_platform::MouseRepair::System& system = state.mouse_repair()->system;
        system.hand = [this] { return hand_; };
        system.place = [this](int* x, int* y) {
            if (x) *x = static_cast<int>(sdl_at_.x);
            if (y) *y = static_cast<int>(sdl_at_.y);
            return sdl_;
        };
        system.pump = [] {};
        // Sent to the window itself: SDL takes it as any release.
        system.release = [this](Uint8 button) {
            if (button != SDL_BUTTON_LEFT) return;
            wm(ButtonRelease);
            if (sdl_) up();
        };
    }

    // The pointer moves within the window: SDL follows it.
    void move(ImVec2 to) {
        at_ = sdl_at_ = to;
        push(motion(to));
    }
    // The pointer comes into the window at this place: SDL drops the move.
    void enter(ImVec2 to) {
        at_ = to;
        XEvent e{};
        e.xcrossing.type = EnterNotify;
        e.xcrossing.x = static_cast<int>(to.x);
        e.xcrossing.y = static_cast<int>(to.y);
        send(e);
    }
    void press() {
        hand_ = SDL_BUTTON_LMASK;
        // What SDL sees first, then what it makes of it: nothing, when it
        // holds the button still.
        wm(ButtonPress);
        if (!sdl_) {
            sdl_ = SDL_BUTTON_LMASK;
            push(button_at(true));
        }
    }
    // The release goes to the window only where it is shown and has the pointer.
    void release(bool to_window) {
        hand_ = 0;
        if (raw_events_) raw(XI_RawButtonRelease);
        if (!to_window) return;
        wm(ButtonRelease);
        if (sdl_) up();
    }
    // The window system's own event first, then what SDL makes of it.
    void window(Uint8 which) {
        XEvent e{};
        switch (which) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                e.xfocus.type = which == SDL_WINDOWEVENT_FOCUS_GAINED ? FocusIn : FocusOut;
                e.xfocus.mode = NotifyNormal;
                e.xfocus.detail = NotifyNonlinear;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: e.type = UnmapNotify; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: e.type = MapNotify; break;
            default: break;
        }
        if (e.type) send(e);
        push(window_event(state_, which));
    }

private:
    // SDL's button events carry the place SDL has.
    SDL_Event button_at(bool down) const {
        return test_support::button_event(down, SDL_BUTTON_LEFT, false, static_cast<int>(sdl_at_.x),
                                          static_cast<int>(sdl_at_.y));
    }
    void up() {
        sdl_ = 0;
        push(button_at(false));
    }
    void wm(int type) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.button = Button1;
        e.xbutton.x = static_cast<int>(at_.x);
        e.xbutton.y = static_cast<int>(at_.y);
        send(e);
    }
    void raw(int evtype) {
        XEvent e{};
        e.xcookie.type = GenericEvent;
        e.xcookie.evtype = evtype;
        send(e);
    }
    static void send(const XEvent& x) {
        SDL_SysWMmsg msg{};
        SDL_VERSION(&msg.version);
        msg.subsystem = SDL_SYSWM_X11;
        msg.msg.x11.event = x;
        SDL_Event e{};
        e.type = SDL_SYSWMEVENT;
        e.syswm.msg = &msg;
        push(e);
    }

    WindowState& state_;
    bool raw_events_;
    Uint32 hand_ = 0, sdl_ = 0;
    ImVec2 at_{}, sdl_at_{};  // where the pointer is, and where SDL has it
};

enum class Cut : std::uint8_t { Focus, Minimise, Hide };
enum class Target : std::uint8_t { Button, Row, Slider, MapTap, MapHold, MapPan };

// {the focus lost and the release made outside, minimised and released while
// hidden, hidden} × {an overlay button, a list row, a slider, a tap, a hold and
// a pan on the map}, with the hand's release seen where it happened (the
// window system's raw events) or only once the window is back, and the next
// press right after the window is back: moved onto the place after the focus
// came back, or moved there while the window was away.
TEST_F(CutOff, ThePressAfterItActsWhereAndWhenItHappens) {
    const ImVec2 map(500, 400);
    for (const bool raw_events : {true, false}) {
        WindowState& state =
            open_afresh({&Recorder::show_overlay, &Recorder::panel_field, &Recorder::panel_widgets});
        settle();
        X11Hand hand(state, raw_events);
        for (const Cut cut : {Cut::Focus, Cut::Minimise, Cut::Hide}) {
            for (const Target target :
                 {Target::Button, Target::Row, Target::Slider, Target::MapTap, Target::MapHold, Target::MapPan}) {
                SCOPED_TRACE(std::string(raw_events ? "corrected when the hand let go" : "put back at the press") +
                             ", cut " + std::to_string(static_cast<int>(cut)) + ", target " +
                             std::to_string(static_cast<int>(target)));
                rec_.resumes = rec_.chooses = 0;
                rec_.level = 50;
                rec_.chosen_row = -1;
                // The press cut off lies on another of the overlay's buttons.
                const ImVec2 first = target == Target::Button ? rec_.choose_centre : rec_.button_centre;
                hand.move(first);
                pump();
                state.redraw();
                hand.press();
                pump();
                state.redraw();
                // The loop runs on while the window is away: it hears the
                // hand let go where the window system tells it.
                const Uint8 away = cut == Cut::Focus      ? SDL_WINDOWEVENT_FOCUS_LOST
                                   : cut == Cut::Minimise ? SDL_WINDOWEVENT_MINIMIZED
                                                          : SDL_WINDOWEVENT_HIDDEN;
                hand.window(away);
                pump();
                hand.release(false);
                if (raw_events) pump();
                if (cut == Cut::Minimise) hand.window(SDL_WINDOWEVENT_RESTORED);
                if (cut == Cut::Hide) hand.window(SDL_WINDOWEVENT_SHOWN);
                hand.window(SDL_WINDOWEVENT_FOCUS_GAINED);
                // Later than a click that gives the focus, which SDL ignores.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                const ImVec2 at = target == Target::Button   ? rec_.button_centre
                                  : target == Target::Row    ? rec_.row_centre
                                  : target == Target::Slider ? ImVec2(rec_.slider_left.x + rec_.slider_width / 2,
                                                                      rec_.slider_left.y)
                                                             : map;
                if (cut == Cut::Focus)
                    hand.move(at);
                else
                    hand.enter(at);
                hand.press();
                rec_.events.clear();
                settle();
                // Held: a press on the map is the game's at once; a slider follows.
                const auto buttons = events_of<InputEvent::PointerButton>();
                const bool on_map = target == Target::MapTap || target == Target::MapHold || target == Target::MapPan;
                if (on_map) {
                    EXPECT_EQ(buttons, (std::vector<InputEvent::PointerButton>{{{}, 500, 400, true}}));
                } else {
                    EXPECT_TRUE(buttons.empty());
                }
                ImVec2 end = at;
                if (target == Target::Slider || target == Target::MapPan) {
                    end = ImVec2(at.x + 40, at.y);
                    hand.move(end);
                    settle();
                    if (target == Target::Slider) {
                        EXPECT_GT(rec_.level, 60) << "the slider follows while held";
                    }
                }
                hand.release(true);
                settle();
                EXPECT_EQ(rec_.resumes, target == Target::Button ? 1 : 0);
                EXPECT_EQ(rec_.chooses, 0) << "the button held before the cut-off acted";
                EXPECT_EQ(rec_.chosen_row, target == Target::Row ? 1 : -1);
                if (on_map) {
                    const auto x = static_cast<std::int32_t>(end.x), y = static_cast<std::int32_t>(end.y);
                    EXPECT_EQ(events_of<InputEvent::PointerButton>(),
                              (std::vector<InputEvent::PointerButton>{{{}, 500, 400, true}, {{}, x, y, false}}));
                    const auto moves = events_of<InputEvent::PointerMoved>();
                    EXPECT_TRUE(!moves.empty() && moves.back() == (InputEvent::PointerMoved{x, y, true}));
                }
                EXPECT_EQ(unended_presses(rec_.events), 0);
                EXPECT_FALSE(state.overlay()->input().presses_held());
                EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
            }
        }
    }
}

}  // namespace
