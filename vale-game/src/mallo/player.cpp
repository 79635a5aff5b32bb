/*
 * Plays the advisor's voices and pictures as simulation events ask for them. play_events starts a
 * peek, a scene, a report or a single remark; update moves these on by the context's clock and
 * returns commands for the simulation; draw paints the state update left behind. Scene, peek and
 * report share one voice slot, in which a running report comes before the others. A scene also
 * comes before a peek, which stands still until the scene is over. Clips are opened when an event
 * needs them, and draw uses only those already in the cache.
 */
#include "vale_game/mallo/player.hpp"

#include <algorithm>

#include "common/overloaded.hpp"
#include "vale_base/log.hpp"

namespace vale_game::mallo {

namespace {

constexpr std::int32_t FALLBACK_WIDTH = 640, FALLBACK_HEIGHT = 480;
constexpr std::uint32_t KUDZU_REMARK = sound::DISASTER_SOUNDS.kudzu;
// Where the snacks stand, from the middle of the figure and the bottom edge.
constexpr std::int32_t PICTEE_DX = 10, PICTEE_RISE = 154, CATCH_FLY_DX = -10, CATCH_FLY_RISE = 204;

struct ViewSize {
    std::int32_t w, h;
};

// The park view's size; a size too large for the drawing arithmetic counts as
// the smallest frame.
ViewSize view_size(const common::GameContext& ctx) {
    const auto w = static_cast<std::int32_t>(ctx.logical_size[0]);
    const auto h = static_cast<std::int32_t>(ctx.logical_size[1]);
    return {w < 0 ? FALLBACK_WIDTH : w, h < 0 ? FALLBACK_HEIGHT : h};
}

// A missing clip counts as size 0, so layout needs no special case for it. The cap of 1048576
// keeps the result well inside 32 bits for the position sums.
std::int32_t extent(const SharedClip& clip, bool height) {
    if (!clip) return 0;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(height ? clip->height : clip->width, 1u << 20));
}

}  // namespace

// Failures are cached as null clips too, so a missing or broken video is looked for and logged
// once instead of at each request.
SharedClip MalloPlayer::clip_by_index(std::uint8_t index, const common::GameContext& ctx) {
    if (auto it = clip_cache.find(index); it != clip_cache.end()) return it->second;
    SharedClip clip;
    if (index < CLIP_NAMES.size()) {
        if (auto path = ctx.find_video_file(CLIP_NAMES[index]))
            clip = open_clip(*path, ctx.data->palette.rgb);
        else
            vale_base::log_warn(CLIP_LOG_TARGET, "video {}: not found", CLIP_NAMES[index]);
    }
    clip_cache[index] = clip;
    return clip;
}

// Null means either that the clip was not asked for yet or that it could not be opened. Being
// const, this can't load it, so clip_by_index must have run before.
SharedClip MalloPlayer::cached_clip(std::uint8_t index) const {
    auto it = clip_cache.find(index);
    return it == clip_cache.end() ? nullptr : it->second;
}

// Takes over the slot without asking whether it is free; callers decide that. The slot counts as
// busy until now plus the length that play_voice returns.
void MalloPlayer::start_voice(std::uint8_t kind, std::uint32_t id, std::uint64_t now, common::GameContext& ctx) {
    const std::uint32_t length = ctx.sound_player.play_voice(kind == VOICE_SOUND ? sound::VOICE_FROM_SOUNDS : 0, id);
    voice_kind = kind;
    voice_id = id;
    voice_end_ms = now + length;
}

// Does nothing while the current voice runs. Otherwise it frees the slot and starts the next
// queued line, if there is one.
void MalloPlayer::serve_voice_slot(std::uint64_t now, common::GameContext& ctx) {
    if (voice_kind != VOICE_IDLE && now < voice_end_ms) return;
    voice_kind = VOICE_IDLE;
    if (sound_queue.empty()) {
        // Cleared only here, on the first check after the last line has ended, so the report still
        // holds the slot while that line is being spoken.
        sound_queue_active = false;
        return;
    }
    const std::uint32_t id = sound_queue.front();
    sound_queue.pop_front();
    start_voice(VOICE_ADVISOR, id, now, ctx);
}

// Replaces what is left of an earlier report but doesn't stop the line being spoken. An empty list
// just clears the queue.
void MalloPlayer::play_sound_sequence(std::span<const std::uint32_t> ids, std::uint64_t now, common::GameContext& ctx) {
    sound_queue.assign(ids.begin(), ids.end());
    sound_queue_active = !ids.empty();
    const std::uint64_t old = next_voice_check_ms;
    // The regular check time is kept if it is still ahead: with a check due at 1000 and now at
    // 700, the first line waits for the update at 1000 or later. If the check is already due, the
    // slot is served at once.
    next_voice_check_ms = std::max(old, now);
    if (now >= old) {
        next_voice_check_ms = now + VOICE_CHECK_MS;
        serve_voice_slot(now, ctx);
    }
}

void MalloPlayer::play_events(std::span<const vale_sim::GameEvent> events, common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    for (const auto& event : events) {
        std::visit(Overloaded{
                       [&](const vale_sim::ev::MalloPeek& e) {
                           const std::uint8_t index = e.video == 1   ? clip_index::PEEK_BOTTOM
                                                      : e.video == 2 ? clip_index::PEEK_HEAD
                                                                     : clip_index::PEEK_LEFT;
                           SharedClip clip = clip_by_index(index, ctx);
                           const auto [w, h] = view_size(ctx);
                           // The bottom peek is centred on the lower edge: a clip 200 wide in a
                           // view of 640 starts at x = 220. The others sit at the left edge,
                           // halfway down.
                           if (e.video == 1) {
                               peek_x = (w - extent(clip, false)) / 2;
                               peek_y = h - extent(clip, true);
                           } else {
                               peek_x = 0;
                               peek_y = (h - extent(clip, true)) / 2;
                           }
                           peek_active = true;
                           peek_clip = std::move(clip);
                           peek_elapsed_ms = 0;
                           peek_clicked = false;
                           // The call is dropped, not queued, while a report is being read; the
                           // peek itself is still shown.
                           if (!sound_queue_active) start_voice(VOICE_ADVISOR, e.call, now, ctx);
                       },
                       [&](const vale_sim::ev::MalloAppearance& e) { begin_appearance(e.appearance, ctx); },
                       [&](const vale_sim::ev::MicReport& e) { play_sound_sequence(e.lines, now, ctx); },
                       [&](const vale_sim::ev::Remark& e) {
                           if (!sound_queue_active) start_voice(VOICE_SOUND, e.sound, now, ctx);
                       },
                       [&](const vale_sim::ev::MicKudzu&) { ctx.sound_player.play_sound(KUDZU_REMARK); },
                       [](const auto&) {},
                   },
                   event);
    }
}

// Builds the whole scene as a queue: entrance, optional snack with its line, greeting, advice
// lines with their fillers, exit. The pauses between them are items of their own. Positions are
// fixed here from the present view size.
void MalloPlayer::begin_appearance(const vale_sim::Appearance& a, common::GameContext& ctx) {
    using vale_sim::Side;
    // Loaded for their effect on the cache: draw fetches body and head through cached_clip, which
    // would return null without these two calls.
    clip_by_index(clip_index::BODY, ctx);
    clip_by_index(clip_index::HEAD, ctx);
    const auto [w, h] = view_size(ctx);
    const bool bottom = a.side == Side::Bottom;
    const std::int32_t middle = (w - BODY_WIDTH) / 2;

    MalloScene s;
    {
        SharedClip enter = clip_by_index(bottom ? clip_index::ENTER_BOTTOM : clip_index::ENTER_LEFT, ctx);
        const std::int32_t y = h - extent(enter, true);
        s.queue.emplace_back(item::Clip{enter, ClipMode::Entrance, 0, std::nullopt, bottom ? middle : 0, y});
        s.queue.emplace_back(item::Pause{});
    }
    // A snack is served only when the figure comes from the bottom, as its position is reckoned
    // from the centred body.
    if (bottom && a.snack) {
        const bool pictee = *a.snack == vale_sim::Snack::Pictee;
        SharedClip snack = clip_by_index(pictee ? clip_index::SNACK_PICTEE : clip_index::SNACK_CATCH_FLY, ctx);
        s.queue.emplace_back(item::Clip{snack, ClipMode::Snack, 0, std::nullopt,
                                        middle + (pictee ? PICTEE_DX : CATCH_FLY_DX),
                                        h - (pictee ? PICTEE_RISE : CATCH_FLY_RISE)});
        s.queue.emplace_back(builtin_mallo_script(SNACK_LINE));
        s.queue.emplace_back(item::Pause{});
    }
    s.queue.emplace_back(builtin_mallo_script(a.greeting));
    s.queue.emplace_back(item::Pause{});
    for (std::size_t j = 0; j < a.lines.size(); ++j) {
        // A filler is spoken just before the line with the same index. The list of fillers may be
        // shorter than the list of lines.
        if (j < a.fillers.size() && a.fillers[j]) s.queue.emplace_back(builtin_mallo_script(*a.fillers[j]));
        s.queue.emplace_back(advice_talk_line(*ctx.data, a.lines[j]));
    }
    s.queue.emplace_back(item::Pause{});
    {
        SharedClip exit = clip_by_index(bottom ? clip_index::EXIT_BOTTOM : clip_index::EXIT_LEFT, ctx);
        const std::int32_t x = bottom ? (w - extent(exit, false)) / 2 : 0;
        s.queue.emplace_back(item::Clip{exit, ClipMode::Exit, 0, a.exit_sound, x, h - extent(exit, true)});
    }
    // Kept outside the queue, because it is spoken only when finish_early puts it there after an
    // asked end.
    s.farewell = builtin_mallo_script(a.farewell);
    s.body_x = bottom ? middle : 0;
    s.body_y = h - BODY_HEIGHT;
    s.side = a.side;
    // Replaces a scene that is still running, and with it the rest of its queue.
    scene = std::move(s);
}

std::vector<vale_sim::Command> MalloPlayer::update(common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    const bool was = updated_before;
    const std::uint64_t prev = last_update_ms;
    updated_before = true;
    // Recorded during scenes too, so a peek that was held back resumes without counting the time
    // the scene took.
    last_update_ms = now;

    // Served before the scene moves on, so that voice_busy below reflects a voice that has just
    // ended or begun.
    if (now >= next_voice_check_ms) {
        next_voice_check_ms = now + VOICE_CHECK_MS;
        serve_voice_slot(now, ctx);
    }

    std::vector<vale_sim::Command> out;
    if (scene) {
        // Report voices don't count as busy. A scene running beside a report is therefore paced by
        // its tracks alone, and its own voices are dropped below.
        const bool voice_busy = !sound_queue_active && voice_kind != VOICE_IDLE && now < voice_end_ms;
        const SceneProgress progress = advance_talk_animation(*scene, now, voice_busy);
        if (progress.voice && !sound_queue_active) start_voice(VOICE_ADVISOR, *progress.voice, now, ctx);
        if (progress.finished) {
            scene.reset();
            out.emplace_back(vale_sim::cmd::AdvisorDone{});
        }
    } else if (peek_active) {
        if (was && now >= prev) peek_elapsed_ms += now - prev;
        // A peek ends on a click, at once if its clip is missing, or when its last shown frame is
        // due: with 100 ms a frame and last frame 9, after 900 ms. The flag tells the simulation
        // whether it was clicked.
        if (peek_clicked || !peek_clip || peek_elapsed_ms >= peek_clip->frame_ms * peek_clip->last_shown_frame()) {
            out.emplace_back(vale_sim::cmd::AdvisorFlag{static_cast<std::uint8_t>(peek_clicked ? 1 : 0)});
            peek_clicked = false;
            peek_clip.reset();
            peek_active = false;
        }
    }
    return out;
}

void MalloPlayer::draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const {
    if (!scene) {
        if (peek_active && peek_clip) {
            // Held at the last shown frame, because the elapsed time can run past it before update
            // ends the peek, and blit_clip_frame would wrap round to the start.
            const std::uint64_t f = std::min(peek_elapsed_ms / peek_clip->frame_ms, peek_clip->last_shown_frame());
            blit_clip_frame(*peek_clip, frame, f, peek_x, peek_y);
        }
        return;
    }
    const auto* shown = std::get_if<ClipFrame>(&scene->display);
    // The kept picture goes down first and leaves out the body's area and that of the moving clip.
    // Otherwise it would show through their transparent pixels.
    if (const auto& kept = scene->kept_clip; kept && kept->clip) {
        std::optional<vale_render::Rect> over;
        if (shown && shown->clip)
            over = vale_render::Rect{shown->x, shown->y, extent(shown->clip, false), extent(shown->clip, true)};
        blit_clip_frame(*kept->clip, frame, kept->frame, kept->x, kept->y, scene->body_rect(), over);
    }
    if (shown && shown->clip) {
        blit_clip_frame(*shown->clip, frame, shown->frame, shown->x, shown->y);
    } else if (std::holds_alternative<Talking>(scene->display)) {
        const auto [w, h] = view_size(ctx);
        const std::int32_t bx = scene->side == vale_sim::Side::Bottom ? (w - BODY_WIDTH) / 2 : 0;
        const std::int32_t by = h - BODY_HEIGHT;
        // The body comes before the head, which is laid over it. If one of the clips is missing,
        // the other is still drawn.
        if (const SharedClip body = cached_clip(clip_index::BODY))
            blit_clip_frame(*body, frame, scene->body_frame, bx, by);
        if (const SharedClip head = cached_clip(clip_index::HEAD))
            blit_clip_frame(*head, frame, scene->mouth_frame, bx + HEAD_OFFSET_X, by + HEAD_OFFSET_Y);
    }
}

bool MalloPlayer::peek_hit(std::int32_t x, std::int32_t y) const {
    // A running scene hides the peek, so it can't be hit then.
    if (scene || !peek_active || !peek_clip) return false;
    const std::int64_t right = std::int64_t{peek_x} + extent(peek_clip, false);
    const std::int64_t bottom = std::int64_t{peek_y} + extent(peek_clip, true);
    return peek_x <= x && x <= right && peek_y <= y && y <= bottom;
}

// Only marks the wish; the next advance_talk_animation acts on it. Once an ending is under way,
// further requests change nothing.
void MalloPlayer::request_end() {
    if (scene && scene->ending == ENDING_RUNNING) scene->ending = ENDING_ASKED;
}

}  // namespace vale_game::mallo
