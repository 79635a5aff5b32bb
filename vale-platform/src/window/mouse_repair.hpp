#pragma once
// Where SDL loses track of the mouse, the mouse is repaired where that is
// learnt. On X11 the window system's own events tell the truth:
// - SDL keeps a button down when its release went to another window (the
//   focus moved, or the window was minimised or hidden, while the button was
//   held). The overlay toolkit's back end then grabs the pointer each pass as
//   in a drag, and SDL drops the next press of that button as no change,
//   passing on only its release. Once the hand let go of a button SDL holds
//   (and no press of the window's input holds it), SDL is told the release
//   it missed. A press that comes while the hand is read, or before that
//   release reaches SDL, is the player's new press: it is never ended by the
//   release, which SDL takes for its end, nor is the player's own release of
//   it lost.
// - A press or release SDL drops as no change (it holds the button still, or
//   let go of it by the release it was told) is put back where and when it
//   happened, once SDL is seen to have dropped it: a later SDL that passes
//   the press on is not given it twice.
// - SDL takes the place where the pointer enters the window for its last
//   place and drops the move there, so the first place back is missed, and
//   its presses, releases and turns of the wheel carry the old place until
//   the pointer moves again: the move to where the pointer entered is put
//   back ahead of what SDL makes of it, and what SDL makes of a press, a
//   release or a turn takes the place the window system tells. Where the old
//   place lies outside the window (SDL followed the pointer there while it
//   held the button, as when the window came back from a minimise under a
//   press), SDL would take the next press in place for the pointer leaving,
//   and place it on the edge: SDL is then told the place by moves of its
//   own.
// - What SDL's queue has no room for, the window's event filter keeps
//   (`early_watches.hpp`), after the watch here has seen it and given it
//   its place: nothing the loop reads is lost for want of room. Should SDL
//   still drop an event it was let queue (it found no memory for it, say):
//   where it let go of a button whose release went missing, the press the
//   window's input holds would stay held. Once the hand and SDL are both
//   seen to have let go of it, with no release of it waiting, the press ends
//   as a cancel: a release that never came acts on nothing.
// On every back end, where the pointer's last move that SDL made never
// reached the loop, that move is put back once the loop has taken what
// waits.
//
// What holds, on X11: every press, release and turn of the wheel that
// reaches the window's input carries the place where the player made it,
// whatever SDL dropped, and the input acts there, after a move to it where
// the last move went elsewhere (`InputBridge`); what SDL makes of the moves
// and releases it was told never reaches the window's input, whether it
// waits in SDL's queue or among what was kept; a press whose release went
// missing ends as a cancel. On every back end: once the loop has taken what
// waits, the window's input has heard the pointer's last move, so that it
// rests where it is, though a finger moves SDL's idea of it before the next
// press.

#include <SDL.h>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace vale_platform {

class MouseRepair {
public:
    // The window system's own view of the hand and of SDL's buttons, in
    // SDL's button masks; empty where the window system cannot be asked.
    struct System {
        // The buttons the hand holds, as the window system last told.
        std::function<Uint32()> hand;
        // Where SDL has the pointer in the window now (either may be null),
        // and the buttons it holds for it.
        std::function<Uint32(int* x, int* y)> place;
        // SDL takes the events the window system sent the window meanwhile.
        std::function<void()> pump;
        // Tells SDL the release of a button it missed.
        std::function<void(Uint8 button)> release;
        // Tells SDL the pointer is at this place of the window, as a move.
        std::function<void(int x, int y)> tell_place;
    };

    // Watches the window system's events for the window; nothing where they
    // cannot be read.
    explicit MouseRepair(SDL_Window* window);
    ~MouseRepair();
    MouseRepair(const MouseRepair&) = delete;
    MouseRepair& operator=(const MouseRepair&) = delete;

    // After the events came: what SDL dropped of the last of them is put
    // back, and where the hand let go of a button SDL holds, past the
    // buttons the window's input holds as pressed, SDL is told the release.
    // Answers whether it put events to be read (into SDL's queue, or kept
    // behind it), which the loop then takes before it waits. Cheap when
    // nothing is due.
    bool settle(Uint32 held_by_input);
    // The buttons whose presses the window's input holds though their
    // release was lost, as `settle` last found them; cleared by the asking.
    Uint32 take_lost_releases() { return std::exchange(lost_, 0); }

    // The window system's events as they come (an early watch, ahead of
    // SDL's queue), and the events SDL makes of them, which it may change.
    // Answers 1, as a watch does.
    int watch(SDL_Event& event);

    // Whether an event SDL made reaches the window's input: not what SDL
    // made of a release or a place it was told.
    static bool passes(const SDL_Event& event);
    // The loop took the event: answers whether it reaches the window's
    // input.
    bool take(const SDL_Event& event);

    // What is asked of the window system; tests play it.
    System system;

private:
    // A press or a release of the window system's whose answer from SDL has
    // not been seen yet.
    struct Change {
        Uint8 button = 0;
        bool down = false;
        int x = 0, y = 0;
    };

    static int SDLCALL on_event(void* self, SDL_Event* event);
    // The window system's own events, and what SDL makes of them (X11).
    void watch_window_system(SDL_Event& event);
    // The pointer is at this place of the window, where SDL may not have it.
    void put_move(int x, int y);
    // Queues a move to this place of the window.
    void push_move(int x, int y);
    // SDL's place is made this place, where SDL has the pointer outside the
    // window.
    void correct_place(int x, int y);
    // SDL took the last change of the window system without passing it on:
    // it is put back.
    void put_back();
    // The buttons whose releases wait to be read.
    Uint32 releases_queued();

    SDL_Window* window_;
    // The hand or the window changed in a way that may leave SDL holding a
    // button the hand does not: the next `settle` compares them.
    bool due_ = false;
    // When the window last gained or lost the focus, in SDL's ticks: SDL
    // ignores a press that comes with a change of focus by itself.
    Uint32 focus_changed_ = 0;
    std::optional<Change> pending_;
    // Events were put to be read since `settle` began.
    bool queued_ = false;
    // Buttons, each in SDL's masks.
    // Pressed in the window since the hand was last read: the player holds
    // them, though the hand, read before, said not.
    Uint32 pressed_ = 0;
    // Released by a release SDL was told, which has not reached it yet: not
    // told again meanwhile.
    Uint32 in_flight_ = 0;
    // Whose release SDL was told has just reached it: the release SDL makes
    // of it, which follows at once, is marked as told. A press the hand made
    // meanwhile holds until the player's own release.
    Uint32 told_releases_ = 0;
    // Whose press SDL ignored as the click that gave the focus: their release
    // is ignored too, and is not put back.
    Uint32 focus_clicks_ = 0;
    // Held by the window's input, let go by the hand and SDL, and no
    // release of them waiting to be read.
    Uint32 lost_ = 0;
    // The places SDL was told and has not taken yet, in order; whether the
    // window system's last event was one of them, whose move SDL makes next,
    // marked as told.
    std::deque<std::pair<int, int>> telling_;
    bool told_now_ = false;
    // Where the window system's last press or release happened, which what
    // SDL makes of it next takes.
    std::optional<std::pair<int, int>> place_now_;
    // The place of the mouse's last move SDL made, and of the last the loop
    // took: they differ where the move never reached the loop.
    std::optional<std::pair<int, int>> seen_move_, taken_move_;
};

}  // namespace vale_platform
