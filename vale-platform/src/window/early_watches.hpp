#pragma once
// Watches that read each event before SDL queues it, and keep the window
// system's own events out of the queue. On X11 the mouse repair and the input
// times read every event of the X server (SDL_SYSWMEVENT), which SDL would
// otherwise queue beside the events it makes of it: three places of SDL's
// queue for each pointer move in place of one. SDL calls its one event filter
// ahead of its event watches, and queues nothing it turns away: the watches
// here run in it, in the order they were added, and a window system's event
// goes no further.
//
// The filter also keeps what SDL's queue has no room for. SDL drops an event
// its full queue cannot take, with no word to anyone, and a long stall brings
// more input than it holds (65,535 events: a minute of wiggling the mouse),
// after which a click, a key or a finger made in the same stall would be lost.
// So the filter lets SDL queue an event only while nothing is kept and SDL's
// queue holds fewer than `SDL_QUEUE_ROOM` events; every other event it keeps
// itself (`KeptEvents`, where hover moves merge) and turns away. SDL's queue
// followed by what is kept is then one queue in the order the events came,
// which the loop reads through the functions below, never SDL's alone; and
// since what is kept wakes no wait of SDL's, the loop waits only while
// nothing is kept. An event kept reaches no watch SDL was given
// (SDL_AddEventWatch): nothing in the program uses those.
//
// SDL takes out a change of the window's size still waiting in its queue when
// the next comes, not one kept: the loop then hears of both, each by its
// mark (`SizeMarks`).

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vale_platform {

// Adds a watch; the first one sets SDL's event filter. SDL empties its queue
// whenever its filter is set or taken away, and offers no way around it: what
// the queue holds (but the window system's events) is taken out first and
// put back after, behind anything another thread queued in between, and what
// another thread queues just before SDL empties it is lost. In this program
// only SDL's audio threads queue events from another thread (an audio device
// coming or going), and the window loop reads none of them. Answers as SDL's
// watches do; what a watch changes of the event, SDL queues or the filter
// keeps.
void add_early_watch(SDL_EventFilter watch, void* data);
// Removes it; the last one takes SDL's filter away, as the first set it, and
// puts what was kept into SDL's queue, behind what it holds, as far as it has
// room.
void remove_early_watch(SDL_EventFilter watch, void* data);

// The most events SDL's queue is let hold before the filter keeps what comes:
// SDL keeps every place its queue ever had (some 290 bytes each) for as long
// as the program runs, so a queue let fill its 65,535 places would hold on to
// 19 MB after one long stall. Far more than a hand makes between two steps of
// the loop.
inline constexpr int SDL_QUEUE_ROOM = 4096;
// The room SDL's queue is let have from now on; the tests give it none to
// play a queue that is full.
void set_sdl_queue_room(int events);

// As SDL_PushEvent; answers whether the event will be read, queued by SDL or
// kept by the filter.
bool push_event(SDL_Event& event);

// The next event, from SDL's queue or, once that is empty, what was kept;
// false when there is none. While nothing is kept, SDL takes what the window
// system sent first, as SDL_PollEvent does; while anything is, what the
// window system sends waits until it has all been read.
bool poll_event(SDL_Event& event);
// As `poll_event`, but where there is none, waits for one until `timeout_ms`
// passed (a negative one: for ever), as SDL_WaitEventTimeout does.
bool wait_event(SDL_Event& event, int timeout_ms);
// The text a key types comes as its own event right behind the press: where
// the next event is that text, it is taken, across SDL's queue into what is
// kept too. None for an empty text.
std::optional<std::string> take_key_text();
// Every event of the types from `first` to `last` waiting to be read, in order.
std::vector<SDL_Event> queued_events(Uint32 first, Uint32 last);
// Stamps with `at` the latest landing (SDL_FINGERDOWN) or lift (SDL_FINGERUP)
// of this finger that waits to be read, where it is the latest the filter
// let through of any finger: found where the filter put it, at the same cost
// however much is kept.
void restamp_finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, Uint32 at);

// The events kept now, and what they take of memory.
struct KeptSize {
    std::size_t events = 0, bytes = 0;
};
KeptSize kept_size();

}  // namespace vale_platform
