#include "window/early_watches.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace vale_platform {

namespace {

struct Watches {
    // SDL may queue events from other threads; a watch may queue events of
    // its own, which come back through the filter on the same thread.
    std::recursive_mutex lock;
    std::vector<std::pair<SDL_EventFilter, void*>> list;
};

Watches& watches() {
    static Watches w;
    return w;
}

int SDLCALL filter(void*, SDL_Event* event) {
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    // By index: a watch may add or remove one (a watch's object made or gone
    // while its event is read is not expected, but must not break the walk).
    for (std::size_t i = 0; i < w.list.size(); ++i) w.list[i].first(w.list[i].second, event);
    return event->type == SDL_SYSWMEVENT ? 0 : 1;
}

// SDL empties its queue when its filter is set: what waits there is put
// back, as far as SDL lets it be (see early_watches.hpp).
void set_filter(SDL_EventFilter f) {
    std::vector<SDL_Event> waiting;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (e.type != SDL_SYSWMEVENT) waiting.push_back(e);
    SDL_SetEventFilter(f, nullptr);
    if (!waiting.empty()) SDL_PeepEvents(waiting.data(), static_cast<int>(waiting.size()), SDL_ADDEVENT, 0, 0);
}

}  // namespace

// SDL holds its own lock while it calls the filter, and takes it to set one:
// the filter is set with the watches' lock let go.
void add_early_watch(SDL_EventFilter watch, void* data) {
    Watches& w = watches();
    bool first = false;
    {
        const std::lock_guard guard(w.lock);
        first = w.list.empty();
        w.list.emplace_back(watch, data);
    }
    if (first) set_filter(&filter);
}

void remove_early_watch(SDL_EventFilter watch, void* data) {
    Watches& w = watches();
    bool last = false;
    {
        const std::lock_guard guard(w.lock);
        std::erase(w.list, std::pair{watch, data});
        last = w.list.empty();
    }
    if (last) set_filter(nullptr);
}

}  // namespace vale_platform
