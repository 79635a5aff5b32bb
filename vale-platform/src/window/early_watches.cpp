#include "window/early_watches.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "window/kept_events.hpp"

namespace vale_platform {

namespace {

struct Watches {
    // SDL may queue events from other threads; a watch may queue events of
    // its own, which come back through the filter on the same thread. SDL
    // holds its lock of the watches around the filter, and takes its queue's
    // lock after it: this one is taken between the two, and never held while
    // asking SDL for its lock of the watches.
    std::recursive_mutex lock;
    std::vector<std::pair<SDL_EventFilter, void*>> list;
    KeptEvents kept;
    int room = SDL_QUEUE_ROOM;
    // SDL's queue holds at most this many events, once counted: as many as
    // it held when last counted, and every one let through since.
    int queued_at_most = 0;
    bool counted = false;
    // The latest landing or lift of a finger the filter let through, and its
    // place among those kept, where it was kept (`restamp_finger`).
    struct Finger {
        Uint32 type = 0;
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        std::optional<std::uint64_t> kept;
    };
    std::optional<Finger> finger;
};

Watches& watches() {
    static Watches w;
    return w;
}

// What the filter did with the last event it saw on this thread: it ends
// after the filter saw what the watches queued of their own.
enum class Fate : std::uint8_t { None, Queued, Kept, Dropped };
thread_local Fate last_fate = Fate::None;

// What SDL queues though it has no room: nothing reads it.
bool unread(const SDL_Event& e) {
    return e.type == SDL_POLLSENTINEL || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESIZED);
}

// A finger whose landing or lift in SDL's queue is stamped again, and how
// many of them are queued: the last is the one to stamp.
struct Restamp {
    Uint32 type;
    SDL_TouchID touch;
    SDL_FingerID finger;
    Uint32 at;
    int queued = 0;

    bool is(const SDL_Event& e) const {
        return e.type == type && e.tfinger.touchId == touch && e.tfinger.fingerId == finger;
    }
};

int SDLCALL count_events(void* data, SDL_Event* event) {
    auto& restamp = *static_cast<Restamp*>(data);
    if (restamp.is(*event)) ++restamp.queued;
    return 1;
}

int SDLCALL stamp_last(void* data, SDL_Event* event) {
    auto& restamp = *static_cast<Restamp*>(data);
    if (restamp.is(*event) && --restamp.queued == 0) event->common.timestamp = restamp.at;
    return 1;
}

bool sdl_has_room(Watches& w) {
    if (w.counted && w.queued_at_most < w.room) return true;
    // A walk of SDL's queue, once in as many events as it has room for.
    w.queued_at_most = std::max(0, SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT));
    w.counted = true;
    return w.queued_at_most < w.room;
}

int SDLCALL filter(void*, SDL_Event* event) {
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    // By index: a watch may add or remove one (a watch's object made or gone
    // while its event is read is not expected, but must not break the walk).
    for (std::size_t i = 0; i < w.list.size(); ++i) w.list[i].first(w.list[i].second, event);
    const auto answer = [&](Fate fate) {
        last_fate = fate;
        if (fate == Fate::Queued) ++w.queued_at_most;
        return fate == Fate::Queued ? 1 : 0;
    };
    if (event->type == SDL_SYSWMEVENT) return answer(Fate::Dropped);
    // SDL's own marks of a poll's end go to its queue. So does a window's
    // change of size as SDL tells it (RESIZED), which nothing reads: SDL
    // queues the change that follows it (SIZE_CHANGED, which the loop
    // reads) only if it took this one.
    if (unread(*event)) return answer(Fate::Queued);
    std::optional<std::uint64_t> kept;
    if (w.kept.empty() && sdl_has_room(w))
        w.kept.passed(*event);
    else
        kept = w.kept.keep(*event);
    if (event->type == SDL_FINGERDOWN || event->type == SDL_FINGERUP)
        w.finger = Watches::Finger{event->type, event->tfinger.touchId, event->tfinger.fingerId, kept};
    return answer(kept ? Fate::Kept : Fate::Queued);
}

bool anything_kept() {
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    return !w.kept.empty();
}

// SDL empties its queue when its filter is set: what waits there is put
// back, as far as SDL lets it be (see early_watches.hpp), and what was kept
// behind it.
void set_filter(SDL_EventFilter f) {
    std::vector<SDL_Event> waiting;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (e.type != SDL_SYSWMEVENT) waiting.push_back(e);
    {
        Watches& w = watches();
        const std::lock_guard guard(w.lock);
        for (const SDL_Event& kept : w.kept.take_all()) waiting.push_back(kept);
        w.counted = false;
        w.finger.reset();
        // A new window's input holds nothing yet.
        if (f) w.kept.forget_held();
    }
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

void set_sdl_queue_room(int events) {
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    w.room = events;
}

bool push_event(SDL_Event& event) {
    last_fate = Fate::None;
    const int pushed = SDL_PushEvent(&event);
    return pushed == 1 || std::exchange(last_fate, Fate::None) == Fate::Kept;
}

bool poll_event(SDL_Event& event) {
    if (!anything_kept()) {
        if (SDL_PollEvent(&event)) return true;
        // Pumping the window system may have brought more than SDL had room for.
        if (!anything_kept()) return false;
    }
    // Everything SDL queued came before what was kept, what it queued past
    // its mark of a poll's end too. SDL is not pumped meanwhile: what the
    // window system sends waits for what was kept to be read.
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    if (w.kept.empty()) return false;
    event = w.kept.take();
    return true;
}

bool wait_event(SDL_Event& event, int timeout_ms) {
    if (anything_kept()) return poll_event(event);
    return (timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms)) == 1;
}

std::optional<std::string> take_key_text() {
    // What SDL queues whatever is kept (its marks of a poll's end, RESIZED)
    // may lie between a press it queued and its text kept behind: nothing
    // reads them, and the text is looked for past them. Of each there is
    // one at most waiting.
    SDL_Event ahead[4];
    const int queued = SDL_PeepEvents(ahead, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    int next = 0;
    while (next < queued && unread(ahead[next])) ++next;
    SDL_Event text;
    if (next < queued) {
        if (ahead[next].type != SDL_TEXTINPUT) return std::nullopt;
        // The first text SDL queued: nothing ahead of it is one.
        SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    } else {
        if (queued == 4) return std::nullopt;
        Watches& w = watches();
        const std::lock_guard guard(w.lock);
        if (w.kept.empty() || w.kept.front().type != SDL_TEXTINPUT) return std::nullopt;
        text = w.kept.take();
    }
    if (text.text.text[0] == '\0') return std::nullopt;
    return std::string(text.text.text);
}

std::vector<SDL_Event> queued_events(Uint32 first, Uint32 last) {
    std::vector<SDL_Event> events;
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last);
    if (count > 0) {
        events.resize(static_cast<std::size_t>(count));
        const int got = SDL_PeepEvents(events.data(), count, SDL_PEEKEVENT, first, last);
        events.resize(static_cast<std::size_t>(std::max(got, 0)));
    }
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    for (const SDL_Event& e : w.kept.events())
        if (e.type >= first && e.type <= last) events.push_back(e);
    return events;
}

void restamp_finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, Uint32 at) {
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    if (!w.finger || w.finger->type != type || w.finger->touch != touch || w.finger->finger != finger) return;
    if (w.finger->kept) {
        if (SDL_Event* kept = w.kept.at(*w.finger->kept)) kept->common.timestamp = at;
        return;
    }
    // Queued by SDL, whose queue is walked once to count this finger's
    // landings (or lifts), and once to stamp the last; it holds no more
    // than its room.
    Restamp restamp{type, touch, finger, at};
    SDL_FilterEvents(&count_events, &restamp);
    SDL_FilterEvents(&stamp_last, &restamp);
}

KeptSize kept_size() {
    Watches& w = watches();
    const std::lock_guard guard(w.lock);
    return {w.kept.size(), w.kept.bytes()};
}

}  // namespace vale_platform
