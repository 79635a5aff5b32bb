#pragma once
// Whenever SDL asks Xlib for the X server's events and Xlib has none left,
// Xlib reads all the server has sent: after a long stall, the whole burst at
// once (a fast mouse sends a thousand moves a second). Each event takes a
// place of Xlib's queue, some 220 bytes, and its data as much again, which
// Xlib keeps for reuse as long as the connection lasts, so that the memory a
// burst took stayed with the game for good. Once the loop has read what
// came, the places Xlib keeps past a few are given back, and the memory they
// took goes back to the system.
//
// SDL asks the server for XInput2's raw moves of the pointer on the root
// window, besides the moves on its window: an event more for each move, and
// read only in SDL's relative mouse mode, which the game never turns on (and
// to mark SDL's global mouse state stale, which the mouse repair reads only
// for its buttons, whose raw presses and releases still mark it). So the
// server is told to send them no more: a burst takes a third less.

#include <SDL.h>

namespace vale_platform {

class XEventMemory {
public:
    // Nothing where the window is not on X11. Stops the raw moves SDL asked
    // for.
    explicit XEventMemory(SDL_Window* window);
    // Whether the server sends the raw moves of the pointer on the root
    // window to SDL's connection.
    bool raw_moves_sent() const;
    // Cheap when Xlib keeps only a few places.
    void give_back();
    // The places Xlib keeps now.
    int places_kept() const;

    // Past this many, the places Xlib keeps are given back: far more than a
    // step of the loop takes but after a stall.
    static constexpr int KEPT_PLACES = 1024;

private:
    // The window's connection (an X Display).
    void* display_ = nullptr;
};

}  // namespace vale_platform
