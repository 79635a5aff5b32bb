#pragma once
// When the player made each input. SDL stamps each event with its own clock
// as it reads it, and it reads only when the loop asks: input made over the
// seconds of a stall would carry one moment, and what is decided by time (a
// double click, the wheel's hold) would be decided as if it all came at once.
// On X11 the X server tells the time of its input, and the events SDL makes
// of it are stamped with that time, put on SDL's clock.
//
// Each event of the X server comes to the watch (`add_early_watch`) around
// the events SDL makes of it: a core event (a key, a button or the wheel, a
// pointer move, a crossing) before them, and they take its time; an event of
// XInput2 (pointer moves, on any server with XInput 2.2, and fingers) after
// them, so they keep the time of the input before, but a finger's landing
// and its lift, stamped again once their time comes (the moves of a finger
// are many, and each would walk SDL's queue). A close the window manager
// asks for comes at the time of the player's act that asked for it (a click
// on the frame's button, a key), which its request tells. Every other event
// (the focus, the window's size, an event the game sent itself) keeps the
// time of the input before it too: no stamp goes back; but a quit (a signal
// to end), which no input made, keeps SDL's own, the moment it was read, so
// that an input the player made before it cannot answer what it asks.
// Elsewhere SDL's own stamps stay, and input that came during a stall is
// timed as it was read.
//
// The offset between the clocks comes first from the server's answer to a
// property change of the window, asked for as the watch starts, which comes
// ahead of any input made after it; and it is lowered whenever an input would
// otherwise be timed after SDL read it. It is never raised: where the
// server's clock runs slower than SDL's (a clock slewed by 500 ppm at most),
// the stamps fall behind SDL's clock by the drift over the time the window is
// open (43 s a day at most). Nothing compares a stamp with SDL's clock, only
// stamps with each other, whose gaps the drift changes by as little.

#include <SDL.h>

#include <functional>
#include <optional>

namespace vale_platform {

// How far the time of an input may go back behind the latest: SDL's own
// stamps of the input it read before the window system's clock was known
// run ahead of the times that follow by the moments the answer took.
inline constexpr Uint32 MAX_STEP_BACK_MS = 60 * 60 * 1000;

// Whether the time `t` of an input comes after `latest`, the latest time
// before it, on SDL's clock, which wraps every 49.7 days: a time at most
// MAX_STEP_BACK_MS behind the latest is earlier, any other later, so that
// input weeks after the last still counts as later.
inline bool comes_after(Uint32 t, Uint32 latest) { return t != latest && latest - t > MAX_STEP_BACK_MS; }

class InputTimes {
public:
    // The window system's clock, where it tells the times of its input.
    struct System {
        // Asks the window system for its time and answers SDL's time of the
        // asking: the window system answers with a change of the property
        // `atom` of the window `window`, which carries its time of the change.
        std::function<Uint32()> ask_time;
        unsigned long window = 0, atom = 0;
        // The code of XInput2, whose events tell pointer moves and fingers;
        // the events of other extensions carry no time of the input.
        int xinput = -1;
        // The window manager's request to close the window
        // (WM_PROTOCOLS, WM_DELETE_WINDOW), which carries the time of the
        // player's act that asked for it.
        unsigned long protocols = 0, delete_window = 0;
    };

    // Watches the window's events (an early watch, ahead of SDL's queue); on
    // X11 it times them by the X server's clock, and asks for that clock at
    // once.
    explicit InputTimes(SDL_Window* window);
    ~InputTimes();
    InputTimes(const InputTimes&) = delete;
    InputTimes& operator=(const InputTimes&) = delete;

    // Times the input by this window system's clock from now on, as on X11;
    // the tests play one, where no other thread queues events.
    void use(System system);

    // Every event as SDL is about to queue it: stamped with its time, where
    // the window system told it. Answers 1, as a watch does.
    int watch(SDL_Event& event);

private:
    static int SDLCALL on_event(void* self, SDL_Event* event);
    // Asks the window system for its time, where it tells one.
    void ask_time();
    // Reads the window system's event, which SDL read at its time `read`.
    void read_window_system_event(const void* x_event, Uint32 read);
    // The X server's time `at`, read at SDL's `read`, on SDL's clock.
    Uint32 on_sdl_clock(unsigned long at, Uint32 read);

    System system_;
    // SDL's clock less the X server's: from its answer, and the least that
    // puts no input after SDL read it.
    std::optional<Uint32> offset_;
    std::optional<Uint32> asked_at_;
    // The time of the latest input: of the window system's event whose SDL
    // events come now, which they take, or of one before it, which an event
    // without a time of its own keeps.
    std::optional<Uint32> latest_;
    // A finger landed or was lifted (SDL's event type) since the window
    // system's last event.
    struct Finger {
        Uint32 type = 0;
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
    };
    std::optional<Finger> finger_;
};

}  // namespace vale_platform
