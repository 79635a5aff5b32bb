#pragma once
// One appearance of the advisor as a queue of items played one after the
// other by the shell's clock: his entrance clip, pauses, talk lines whose head
// and body pictures move in 125 ms steps for as long as the line's voice
// lasts, an optional snack clip and his exit clip. A press asks him to leave
// early: the item under way is cut (a pause or a wait for a voice is first
// completed), the farewell line is spoken instead of the rest, and a snack
// that was cut is eaten to its end afterwards.
//
// The scene only decides what is shown and which voice is due; the player
// (player.hpp) plays the voices and tells the scene whether one is still
// sounding.

#include <cstdint>
#include <deque>
#include <optional>
#include <variant>

#include "vale_game/mallo/clip.hpp"
#include "vale_game/mallo/scripts.hpp"
#include "vale_sim/types.hpp"

namespace vale_game::mallo {

inline constexpr std::uint64_t PAUSE_MS = 250;
// The talking figure's body picture; the head picture lies on it at the offset.
inline constexpr std::int32_t BODY_WIDTH = 196, BODY_HEIGHT = 312;
inline constexpr std::int32_t HEAD_OFFSET_X = 62, HEAD_OFFSET_Y = 42;
// The snack's line, also spoken after a cut snack has been finished.
inline constexpr std::uint32_t SNACK_LINE = 2703;

// A clip at a frame and a place.
struct ClipFrame {
    SharedClip clip;
    std::uint64_t frame = 0;
    std::int32_t x = 0, y = 0;
};
// The body and head pictures at the scene's `body_frame` and `mouth_frame`.
struct Talking {};
using SceneDisplay = std::variant<std::monostate, ClipFrame, Talking>;

enum class ClipMode : std::uint8_t { Entrance = 0, Snack = 1, SnackResumed = 2, Exit = 3 };

namespace item {
struct Clip {
    SharedClip clip;
    ClipMode mode = ClipMode::Entrance;
    std::uint64_t start_frame = 0;
    std::optional<std::uint32_t> sound;
    std::int32_t x = 0, y = 0;
};
struct Pause {};
// Plays an advisor voice and waits for its end.
struct PlayVoice {
    std::uint32_t id = 0;
};
// Clears what is shown and the kept clip.
struct Hide {};
}  // namespace item
using SceneItem = std::variant<item::Clip, item::Pause, TalkLine, item::PlayVoice, item::Hide>;

// The item under way with what it worked out when it started.
struct CurrentItem {
    SceneItem item;
    std::uint64_t duration_ms = 0;     // clips
    Track mouth_track, gesture_track;  // talk lines
};

// What one advance of the scene asks of the player.
struct SceneProgress {
    // The voice to start; when several started, the last one.
    std::optional<std::uint32_t> voice;
    bool finished = false;
};

inline constexpr std::uint8_t ENDING_RUNNING = 0, ENDING_ASKED = 1, ENDING_UNDER_WAY = 2;

struct MalloScene {
    SceneDisplay display;
    std::deque<SceneItem> queue;
    // Spoken only when the scene is ended early.
    TalkLine farewell;
    std::optional<CurrentItem> current;
    std::uint64_t current_start_ms = 0;
    std::int32_t body_x = 0, body_y = 0;
    // A snack clip left standing on its last frame.
    std::optional<ClipFrame> kept_clip;
    bool finished = false;
    std::uint8_t ending = ENDING_RUNNING;
    std::uint8_t mouth_frame = 0;
    std::uint8_t body_frame = 0;
    vale_sim::Side side = vale_sim::Side::Left;

    vale_render::Rect body_rect() const { return {body_x, body_y, BODY_WIDTH, BODY_HEIGHT}; }
    // Starts the next item at time t; answers the voice it wants started.
    std::optional<std::uint32_t> start_next(std::uint64_t t);
    // Drops what is left and queues the farewell (and the rest of a cut
    // snack); then starts the next item at t.
    std::optional<std::uint32_t> finish_early(std::uint64_t t);
};

// Moves the scene on to `now`; `voice_busy` tells whether the voice it last
// asked for still sounds.
SceneProgress advance_talk_animation(MalloScene& scene, std::uint64_t now, bool voice_busy);

}  // namespace vale_game::mallo
