#pragma once
// Whenever SDL asks Xlib for the X server's events and Xlib has none left,
// Xlib reads all the server has sent: after a long stall, the whole burst at
// once (a fast mouse sends a thousand moves a second, each two events of
// XInput2). Each event takes a place of Xlib's queue, some 220 bytes,
// which Xlib keeps for reuse as long as the connection lasts, so that the
// memory a burst took stayed with the game for good. Once the loop has read
// what came, the places Xlib keeps past a few are given back, and the memory
// they took goes back to the system.

#include <SDL.h>

namespace vale_platform {

class XEventMemory {
public:
    // Nothing where the window is not on X11.
    explicit XEventMemory(SDL_Window* window);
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
