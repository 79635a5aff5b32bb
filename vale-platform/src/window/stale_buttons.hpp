#pragma once
// SDL's X11 back end keeps a mouse button down when its release went to
// another window: the focus moved, or the window was minimised or hidden,
// while the button was held. It then grabs the pointer as in a drag when the
// window has the focus again, reports no leaving, and drops the next press of
// that button as no change, passing on only its release. The window system's
// own events tell what the hand did, so this is corrected where it is learnt:
// once the hand let go of a button SDL holds (and no press of the window's
// input holds it), SDL is told the release it missed; and a press SDL drops
// all the same, because it came before that, is put back where and when it
// happened. Other back ends keep their buttons right: there this does nothing.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace vale_platform {

class StaleButtons {
public:
    // The window system's own view of the hand and of SDL's buttons, in
    // SDL's button masks; empty where the window system cannot be asked.
    struct System {
        // The buttons the hand holds, as the window system last told.
        std::function<Uint32()> hand;
        // Those SDL holds for the window now.
        std::function<Uint32()> held;
        // SDL takes the events the window system sent the window meanwhile.
        std::function<void()> pump;
        // Tells SDL the release of a button it missed.
        std::function<void(Uint8 button)> release;
    };

    // Watches the window system's events for the window; nothing where they
    // cannot be read.
    explicit StaleButtons(SDL_Window* window);
    ~StaleButtons();
    StaleButtons(const StaleButtons&) = delete;
    StaleButtons& operator=(const StaleButtons&) = delete;

    // After the events came: where the hand let go of a button SDL holds,
    // past the buttons the window's input holds as pressed, tells SDL the
    // release. Cheap when nothing is due.
    void settle(Uint32 held_by_input);
    // The hand or the window changed in a way that may leave SDL holding a
    // button the hand does not: the next `settle` compares them.
    void check() { due_ = true; }

    // The window system's events as they come (an SDL event watch), for the
    // tests that play them. Answers 1, as a watch does.
    int watch(const SDL_Event& event);

    // What is asked of the window system; tests play it.
    System system;

private:
    static int SDLCALL on_event(void* self, SDL_Event* event);

    SDL_Window* window_;
    bool due_ = false;
    // When the window last gained or lost the focus, in SDL's ticks: SDL
    // ignores a press that comes with a change of focus by itself.
    Uint32 focus_changed_ = 0;
};

}  // namespace vale_platform
