#pragma once
// Each change of the window's size at its own place among the input. SDL keeps
// one change of size waiting in its queue at most: a newer one takes the
// waiting one out and goes to the queue's end, behind the input that came
// between them. Input read after a stall then sees one change of size, after
// all of it, and a press held while the window changed size and back looks
// like one that nothing ended. So as SDL queues each change, a mark goes into
// the queue ahead of it, which SDL leaves where it is: the loop tells the
// input bridge of the change at its mark, and keeps the change itself for the
// picture. SDL queues every change of size this way, on every window system.
//
// A mark carries the window's size as of its change, in points and in pixels:
// SDL answers with its size of now, the last of the changes it read, and
// input made before a later change is laid out and mapped at the size it was
// made at (`WindowLayout`).

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace vale_platform {

// The window's size at one moment: in the window system's points, which
// place the input, and in the pixels of its drawable.
struct WindowLayout {
    int width = 0, height = 0;
    std::uint32_t pixel_width = 0, pixel_height = 0;

    // The window as SDL has it now.
    static WindowLayout of(SDL_Window* window);
    // Pixels per point across.
    float pixels_per_point() const;
    friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

class SizeMarks {
public:
    // Watches the window's changes of size (an early watch, ahead of SDL's
    // queue).
    explicit SizeMarks(SDL_Window* window);
    ~SizeMarks();
    SizeMarks(const SizeMarks&) = delete;
    SizeMarks& operator=(const SizeMarks&) = delete;

    // Whether changes are marked: SDL hands out a bounded number of event
    // types, and where it has none left the loop takes each change where SDL
    // queued it, as it did before marks.
    bool marking() const;

    // The change of size a mark stands for, with the mark's time, and the
    // window's size as of the change; none for any other event.
    struct Change {
        SDL_WindowEvent event;
        WindowLayout layout;
    };
    std::optional<Change> change_at(const SDL_Event& event);

    // Every event as SDL is about to queue it. Answers 1, as a watch does.
    int watch(const SDL_Event& event);

private:
    static int SDLCALL on_event(void* self, SDL_Event* event);

    SDL_Window* window_;
    Uint32 id_;
    // The sizes of the marks queued and not yet taken, by their number.
    std::deque<std::pair<Sint32, WindowLayout>> layouts_;
    Uint32 next_ = 0;
};

}  // namespace vale_platform
