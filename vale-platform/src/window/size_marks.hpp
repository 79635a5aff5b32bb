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

#include <SDL.h>

#include <optional>

namespace vale_platform {

class SizeMarks {
public:
    // Watches the window's changes of size (an SDL event watch).
    explicit SizeMarks(SDL_Window* window);
    ~SizeMarks();
    SizeMarks(const SizeMarks&) = delete;
    SizeMarks& operator=(const SizeMarks&) = delete;

    // The change of size a mark stands for, with the mark's time; none for
    // any other event.
    std::optional<SDL_WindowEvent> change_at(const SDL_Event& event) const;

    // Every event as SDL queues it. Answers 1, as a watch does.
    int watch(const SDL_Event& event);

private:
    static int SDLCALL on_event(void* self, SDL_Event* event);

    Uint32 window_;
};

}  // namespace vale_platform
