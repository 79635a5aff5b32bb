/*
 * Runs a scene's queue of clips, talk lines, pauses and voices against the clock.
 * advance_talk_animation updates the current item, and when that is over start_next takes the next
 * one from the queue, so a late call can pass through several items. An asked end goes through
 * finish_early, which replaces the queue with the farewell. Nothing is played or drawn here: voice
 * ids go back to the caller, and the picture is left in display, kept_clip and the two frame
 * numbers.
 */
#include "vale_game/mallo/scene.hpp"

#include <algorithm>

#include "common/overloaded.hpp"

namespace vale_game::mallo {

namespace {

// The frame a clip begins with: 0 unless it resumes a snack that was cut short. For a resumed
// snack the clip must not be null, so callers test it first.
std::uint64_t resumed_from(const item::Clip& c) {
    return c.mode == ClipMode::SnackResumed ? std::min(c.start_frame, c.clip->last_shown_frame()) : 0;
}

}  // namespace

// GCC 12 at -O3 takes the moved scene items' variant members for possibly
// uninitialized (a false positive of its optimiser), hence the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Starts the next item as of time t, which may lie before the present, and returns the voice it
// wants. An empty queue marks the scene as finished.
std::optional<std::uint32_t> MalloScene::start_next(std::uint64_t t) {
    while (!queue.empty()) {
        SceneItem next = std::move(queue.front());
        queue.pop_front();
        // Takes no time, so it is carried out here and never becomes the current item.
        if (std::holds_alternative<item::Hide>(next)) {
            display = std::monostate{};
            kept_clip.reset();
            continue;
        }
        CurrentItem started{.item = std::move(next), .duration_ms = 0, .mouth_track = {}, .gesture_track = {}};
        std::optional<std::uint32_t> voice = std::visit(
            Overloaded{
                [](const item::Hide&) -> std::optional<std::uint32_t> { return std::nullopt; },
                [](const item::Pause&) -> std::optional<std::uint32_t> { return std::nullopt; },
                [](const item::PlayVoice& v) -> std::optional<std::uint32_t> { return v.id; },
                [&](const TalkLine& line) -> std::optional<std::uint32_t> {
                    // Both tracks set out from the frames now showing, so a script that opens with
                    // a wait holds the present pose. The mouth track comes first because its
                    // length sets that of the gesture track, and the two are later read with one
                    // index.
                    started.mouth_track = expand_step_track(line.mouth, mouth_frame);
                    started.gesture_track = build_gesture_track(line.gesture, body_frame, started.mouth_track.size());
                    return line.line_id;
                },
                [&](const item::Clip& c) -> std::optional<std::uint32_t> {
                    if (c.mode == ClipMode::Snack || c.mode == ClipMode::Exit) display = std::monostate{};
                    if (c.mode == ClipMode::Snack) kept_clip.reset();
                    // The exit cannot be cut short any more.
                    if (c.mode == ClipMode::Exit) ending = ENDING_UNDER_WAY;
                    // Counts the steps up to the last shown frame: at 100 ms a frame and last
                    // frame 9, a full run takes 900 ms and one resumed at 4 takes 500 ms. A
                    // missing clip keeps 0 and is over at once.
                    if (c.clip) started.duration_ms = c.clip->frame_ms * (c.clip->last_shown_frame() - resumed_from(c));
                    return c.sound;
                },
            },
            started.item);
        current = std::move(started);
        current_start_ms = t;
        return voice;
    }
    finished = true;
    return std::nullopt;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Drops the rest of the queue for the farewell. A snack clip that was cut short stays visible at
// its present frame meanwhile, then runs on from the next one, followed by its voice: cut at frame
// 3, it resumes at 4.
std::optional<std::uint32_t> MalloScene::finish_early(std::uint64_t t) {
    ending = ENDING_UNDER_WAY;
    queue.clear();
    queue.emplace_back(farewell);
    if (current) {
        if (const auto* c = std::get_if<item::Clip>(&current->item); c && c->mode == ClipMode::Snack) {
            const auto* shown = std::get_if<ClipFrame>(&display);
            const std::uint64_t f = shown ? shown->frame : 0;
            kept_clip = ClipFrame{c->clip, f, c->x, c->y};
            queue.emplace_back(item::Hide{});
            queue.emplace_back(item::Clip{c->clip, ClipMode::SnackResumed, f + 1, std::nullopt, c->x, c->y});
            queue.emplace_back(item::PlayVoice{SNACK_LINE});
            queue.emplace_back(item::Pause{});
        }
        // Must follow the block above, where c still points into the current item.
        current.reset();
    }
    return start_next(t);
}

SceneProgress advance_talk_animation(MalloScene& scene, std::uint64_t now, bool voice_busy) {
    SceneProgress progress;
    // If several items start in one call, the last voice wanted replaces the earlier ones.
    auto started = [&](std::optional<std::uint32_t> voice) {
        if (voice) progress.voice = voice;
    };
    while (!scene.finished) {
        if (!scene.current) {
            started(scene.start_next(now));
            continue;
        }
        CurrentItem& cur = *scene.current;
        const bool cuttable =
            std::holds_alternative<item::Clip>(cur.item) || std::holds_alternative<TalkLine>(cur.item);
        std::uint64_t restart_at = now;
        // An asked end cuts clips and talk lines at once, whereas pauses and voice waits run to
        // their end first.
        if (!(scene.ending == ENDING_ASKED && cuttable)) {
            const std::uint64_t start = scene.current_start_ms;
            // Clamped because an unsigned difference would wrap if the clock stood before the
            // start.
            const std::uint64_t m = now > start ? now - start : 0;
            if (std::holds_alternative<item::Pause>(cur.item)) {
                if (m < PAUSE_MS) break;
                // The next item starts when the pause was due to end, not at now, so late updates
                // don't stretch the scene.
                restart_at = start + PAUSE_MS;
            } else if (std::holds_alternative<item::PlayVoice>(cur.item)) {
                // A voice wanted during this call hasn't been started by the caller yet and isn't
                // part of voice_busy, so it needs its own test.
                if (voice_busy || progress.voice) break;
                restart_at = now;
            } else if (std::holds_alternative<TalkLine>(cur.item)) {
                const std::uint64_t n = cur.mouth_track.size();
                // The first step shows after one STEP_MS; until then the old picture stays. With 3
                // steps, 2 × STEP_MS gives k = 1, and the line may end from 3 × STEP_MS on, just
                // as k = 2 is set.
                if (m >= STEP_MS && m / STEP_MS - 1 < n) {
                    const std::size_t k = static_cast<std::size_t>(m / STEP_MS - 1);
                    scene.mouth_frame = cur.mouth_track[k];
                    scene.body_frame = cur.gesture_track[k];
                    scene.display = Talking{};
                }
                // The line lasts until both its track and its voice are over; the mouth rests on
                // the last frame if the voice is longer.
                if (m / STEP_MS < n || (!progress.voice && voice_busy)) break;
                restart_at = std::max(start + n * STEP_MS, now);
            } else if (const auto* c = std::get_if<item::Clip>(&cur.item)) {
                if (c->clip) {
                    const std::uint64_t last = c->clip->last_shown_frame();
                    const std::uint64_t frame = std::min(m / c->clip->frame_ms + resumed_from(*c), last);
                    scene.display = ClipFrame{c->clip, frame, c->x, c->y};
                    // A finished snack stays in view behind the items that follow.
                    if ((c->mode == ClipMode::Snack || c->mode == ClipMode::SnackResumed) && m >= cur.duration_ms)
                        scene.kept_clip = ClipFrame{c->clip, frame, c->x, c->y};
                }
                if (m < cur.duration_ms) break;
                restart_at = start + cur.duration_ms;
            }
            if (scene.ending != ENDING_ASKED) {
                scene.current.reset();
                started(scene.start_next(restart_at));
                continue;
            }
            // A completed pause or wait under an asked end: the farewell
            // begins where it ended.
            scene.current.reset();
        }
        started(scene.finish_early(restart_at));
    }
    progress.finished = scene.finished;
    return progress;
}

}  // namespace vale_game::mallo
