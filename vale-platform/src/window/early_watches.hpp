#pragma once
// Watches that read each event before SDL queues it, and keep the window
// system's own events out of the queue. On X11 the mouse repair and the input
// times read every event of the X server (SDL_SYSWMEVENT), which SDL would
// otherwise queue beside the events it makes of it: three places of SDL's
// queue for each pointer move in place of one, so that after a stall SDL ran
// out of places, and dropped input the player made, three times as soon. SDL
// calls its one event filter ahead of its event watches, and queues nothing
// it turns away: the watches here run in it, in the order they were added,
// and a window system's event goes no further. An event the filter turns
// away reaches no SDL event watch.

#include <SDL.h>

namespace vale_platform {

// Adds a watch; the first one sets SDL's event filter. SDL empties its queue
// whenever its filter is set or taken away, and offers no way around it: what
// the queue holds (but the window system's events) is taken out first and
// put back after, behind anything another thread queued in between, and what
// another thread queues just before SDL empties it is lost. In this program
// only SDL's audio threads queue events from another thread (an audio device
// coming or going), and the window loop reads none of them. Answers as SDL's
// watches do; what a watch changes of the event, SDL queues.
void add_early_watch(SDL_EventFilter watch, void* data);
// Removes it; the last one takes SDL's filter away, as the first set it.
void remove_early_watch(SDL_EventFilter watch, void* data);

}  // namespace vale_platform
