#include "window/size_marks.hpp"

#include <cstdint>

namespace vale_platform {

namespace {

// The marks' type, taken once for the process: SDL hands out a bounded number.
Uint32 mark_type() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

SizeMarks::SizeMarks(SDL_Window* window) : window_(SDL_GetWindowID(window)) {
    SDL_AddEventWatch(&SizeMarks::on_event, this);
}

SizeMarks::~SizeMarks() { SDL_DelEventWatch(&SizeMarks::on_event, this); }

int SDLCALL SizeMarks::on_event(void* self, SDL_Event* event) { return static_cast<SizeMarks*>(self)->watch(*event); }

int SizeMarks::watch(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED ||
        event.window.windowID != window_ || mark_type() == static_cast<Uint32>(-1))
        return 1;
    // Queued before the change, which SDL queues once its watches saw it.
    SDL_Event mark{};
    mark.type = mark_type();
    mark.user.windowID = window_;
    mark.user.code = event.window.data1;
    mark.user.data1 = this;
    mark.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(event.window.data2));
    SDL_PushEvent(&mark);
    return 1;
}

std::optional<SDL_WindowEvent> SizeMarks::change_at(const SDL_Event& event) const {
    if (event.type != mark_type() || event.user.data1 != this) return std::nullopt;
    SDL_WindowEvent change{};
    change.type = SDL_WINDOWEVENT;
    change.timestamp = event.user.timestamp;
    change.windowID = window_;
    change.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    change.data1 = event.user.code;
    change.data2 = static_cast<Sint32>(reinterpret_cast<std::intptr_t>(event.user.data2));
    return change;
}

}  // namespace vale_platform
