#pragma once
// The advisor's player, held by the park view: it turns the simulation's
// advisor events into what is seen and heard. A peek shows one clip at the
// screen's edge with a short call and may be clicked; an appearance plays a
// scene (scene.hpp) over the park; a microphone report plays its voices one
// after the other; a remark and the kudzu remark are single sounds. All
// spoken sounds share the sound player's one voice slot, which the player
// keeps track of by the lengths `play_voice` answers.
//
// The park view, every 25 ms step and redraw:
//
//     for (auto& command : advisor.update(ctx)) advisor.play_events(dispatch_request(command), ctx);
//     ...                                      // its ticks and requests:
//     advisor.play_events(events, ctx);
//     ...                                      // a press:
//     if (advisor.scene) advisor.request_end();
//     else if (advisor.peek_hit(x, y)) advisor.peek_clicked = true;
//     ...                                      // its draw, after the panels:
//     advisor.draw(frame, ctx);
//
// Clips are loaded on first use and kept for the player's life; a clip that
// could not be had is remembered as missing and shows nothing. Times are the
// context's shell time.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "vale_game/common/context.hpp"
#include "vale_game/mallo/clip.hpp"
#include "vale_game/mallo/scene.hpp"
#include "vale_render/frame.hpp"
#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"

namespace vale_game::mallo {

// What the voice slot holds.
inline constexpr std::uint8_t VOICE_ADVISOR = 0, VOICE_SOUND = 1, VOICE_IDLE = 2;
// The voice slot is looked at no more often than this.
inline constexpr std::uint64_t VOICE_CHECK_MS = 50;

class MalloPlayer {
public:
    // Shows, plays or queues what the events of one command or tick ask for;
    // other events are ignored.
    void play_events(std::span<const vale_sim::GameEvent> events, common::GameContext& ctx);
    // One step at the context's time: serves the voice slot and moves the peek
    // and the scene on. Answers `AdvisorFlag` when a peek ended and
    // `AdvisorDone` when an appearance ended, for the park view to send.
    std::vector<vale_sim::Command> update(common::GameContext& ctx);
    void draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const;
    // Whether (x, y) lies on the shown peek clip, both ends included; never
    // while a scene runs.
    bool peek_hit(std::int32_t x, std::int32_t y) const;
    // A press while a scene runs: the advisor says goodbye and leaves.
    void request_end();
    // Plays the voices one after the other, replacing what was queued.
    void play_sound_sequence(std::span<const std::uint32_t> ids, std::uint64_t now, common::GameContext& ctx);
    // The clip of a CLIP_NAMES index, loaded once; null when it cannot be had.
    SharedClip clip_by_index(std::uint8_t index, const common::GameContext& ctx);

    // The peek.
    bool peek_active = false;
    SharedClip peek_clip;
    std::int32_t peek_x = 0, peek_y = 0;
    std::uint64_t peek_elapsed_ms = 0;
    bool peek_clicked = false;

    bool updated_before = false;
    std::uint64_t last_update_ms = 0;

    std::optional<MalloScene> scene;

    // The voice slot.
    std::uint8_t voice_kind = VOICE_IDLE;
    std::uint32_t voice_id = 0;
    std::uint64_t voice_end_ms = 0;
    std::uint64_t next_voice_check_ms = 0;

    // A microphone report's voices still to play.
    std::deque<std::uint32_t> sound_queue;
    bool sound_queue_active = false;

    // By CLIP_NAMES index; a null entry failed and is not tried again.
    std::map<std::uint8_t, SharedClip> clip_cache;

private:
    void start_voice(std::uint8_t kind, std::uint32_t id, std::uint64_t now, common::GameContext& ctx);
    void serve_voice_slot(std::uint64_t now, common::GameContext& ctx);
    void begin_appearance(const vale_sim::Appearance& appearance, common::GameContext& ctx);
    SharedClip cached_clip(std::uint8_t index) const;
};

}  // namespace vale_game::mallo
