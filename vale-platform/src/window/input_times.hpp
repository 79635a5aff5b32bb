#pragma once
// When the player made each input. SDL stamps an event with its own clock as
// it reads it from the window system, and it reads only when the loop asks:
// input that came while the loop was busy (a stall, a slow step) all carries
// the moment the loop came back, though the player made it over seconds, and
// what is decided by time (a double click, the wheel's hold) would be decided
// as if it all came at once. Where the window system tells the time of its
// input, the events SDL makes of it are stamped with that time instead, on
// SDL's clock, as SDL queues them.
//
// On X11 SDL hands each of the window system's events to the game
// (SDL_SYSWMEVENT). A core event comes before the events SDL makes of it; its
// key, button (the wheel's too), pointer motion and crossing events carry the
// X server's time of the input, which the events made of it take. An event of
// XInput2 comes after the events made of it: a finger's landing is stamped
// again with its time once that comes; pointer moves (which the server sends
// as XInput2's where it knows touch) and fingers moving and lifting keep the
// time of the input before them, as does every event without a time of its
// own (the focus, the window's size, the window shown or hidden, an event the
// game sent itself): each keeps its place in the order, and no stamp goes
// back. On every other window system SDL's own stamps stay: there input that
// comes during a stall is timed as it is read.
//
// The X server's clock is put on SDL's by an offset. The server's answer to a
// property change of the window, asked for when the watch starts, gives it,
// and is the input before the first: the answer comes ahead of any input made
// after it, so even a first burst after a stall is timed. The offset is
// lowered whenever an input would otherwise be timed after SDL read it.

#include <SDL.h>

#include <functional>
#include <optional>

namespace vale_platform {

// Whether the time `a` of an input comes after `b`, across the clock's wrap.
inline bool later(Uint32 a, Uint32 b) { return static_cast<Sint32>(a - b) > 0; }

class InputTimes {
public:
    // The window system's clock, where it tells the times of its input.
    struct System {
        // Asks for the window system's time now and answers SDL's: the window
        // system answers with a change of the property `atom` of the window
        // `window`, which carries its time of the change.
        std::function<Uint32()> ask;
        unsigned long window = 0, atom = 0;
        // The code of XInput2, whose events tell pointer moves and fingers;
        // the events of other extensions carry no time of the input.
        int xinput = -1;
    };

    // Watches the window's events (an SDL event watch); on X11 it times them
    // by the X server's clock, and asks for that clock at once.
    explicit InputTimes(SDL_Window* window);
    ~InputTimes();
    InputTimes(const InputTimes&) = delete;
    InputTimes& operator=(const InputTimes&) = delete;

    // Times the input by this window system's clock from now on, as on X11;
    // the tests play one.
    void use(System system);

    // Every event as SDL queues it: stamped with its time, where the window
    // system told it. Answers 1, as a watch does.
    int watch(SDL_Event& event);

private:
    static int SDLCALL on_event(void* self, SDL_Event* event);
    // The window system's event, and SDL's time when it read it.
    void window_system(const void* x_event, Uint32 read);
    // The X server's time `at`, read at SDL's `read`, on SDL's clock.
    Uint32 on_sdl_clock(unsigned long at, Uint32 read);

    System system_;
    // SDL's clock less the X server's: from its answer, and the least that
    // puts no input after SDL read it.
    std::optional<Uint32> offset_;
    std::optional<Uint32> asked_at_;
    // The time of the window system's event whose SDL events come now.
    std::optional<Uint32> current_;
    // The time of the latest input, which an event without one keeps.
    std::optional<Uint32> latest_;
    // A finger landed since the window system's last event: its device and
    // finger.
    struct Landing {
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
    };
    std::optional<Landing> landing_;
};

}  // namespace vale_platform
