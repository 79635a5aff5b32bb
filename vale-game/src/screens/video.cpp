/*
 * Plays the opening sequence: logo picture, intro video, title picture, second video, then the
 * main menu. On each call update compares the context's clock with the start of the stage or the
 * due time of the next frame, and moves on when the time has passed or the video has ended.
 * Decoded pixels and palette are kept in PlayingVideo, so draw can repeat the last picture between
 * frames. A video that cannot be opened does not stop the sequence; its stage is passed over at
 * the next update.
 */
#include "vale_game/screens/video.hpp"

#include <algorithm>
#include <utility>

#include "vale_base/fs.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_render/spans.hpp"

namespace vale_game::screens {

std::uint32_t video_period_ms(std::int32_t frame_rate) {
    // Positive rates are milliseconds per frame and negative ones hundredths of a millisecond, so
    // -6667 gives 66 ms; zero falls back to 100. Negating in 64 bits also covers the lowest 32-bit
    // value.
    std::int64_t ms = 100;
    if (frame_rate > 0) ms = frame_rate;
    if (frame_rate < 0) ms = -std::int64_t{frame_rate} / 100;
    // At least 1 ms is needed because next_frame advances its due time by this amount and could
    // otherwise loop without end.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(ms, 1));
}

std::optional<PlayingVideo> VideoScreen::open(const common::GameContext& ctx, std::string_view name,
                                              std::uint64_t now) {
    const auto path = ctx.find_video_file(name);
    if (!path) return std::nullopt;
    auto bytes = vale_base::fs::read_file(*path, MAX_VIDEO_BYTES);
    if (!bytes) {
        vale_base::log_warn(VIDEO_LOG_TARGET, "video {}: {}", vale_base::path_text(*path), bytes.error().message());
        return std::nullopt;
    }
    auto video = vale_smacker::SmackerVideo::open(std::move(*bytes));
    if (!video) {
        vale_base::log_warn(VIDEO_LOG_TARGET, "video {}: {}", vale_base::path_text(*path), video.error().message());
        return std::nullopt;
    }
    // These values are read before the video is moved into the struct below.
    const std::uint32_t width = video->width(), height = video->height();
    const std::uint32_t flags = video->flags();
    const std::uint32_t period = video_period_ms(video->frame_rate());
    PlayingVideo playing{
        .video = std::move(*video),
        .period_ms = period,
        .next_due = now,
        .pixels = std::vector<std::uint8_t>(std::size_t{width} * height, 0),
        .palette = {},
        .width = width,
        .height = height,
        .doubled = (flags & (vale_smacker::FLAG_INTERLACED | vale_smacker::FLAG_DOUBLED)) != 0,
    };
    // The first frame is due right away, so a picture is normally ready before the first draw.
    next_frame(playing, now);
    return playing;
}

void VideoScreen::next_frame(PlayingVideo& v, std::uint64_t now) {
    // Late calls catch up by decoding every frame that is due: with a period of 100, a due time of
    // 1000 and now at 1250, three frames are decoded and the next is due at 1300.
    while (!v.finished && now >= v.next_due) {
        auto frame = v.video.next_frame();
        if (!frame) {
            vale_base::log_warn(VIDEO_LOG_TARGET, "video: {}", frame.error().message());
            // A frame that fails to decode still uses up its time slot, and the previous picture
            // stays on show.
            v.next_due += v.period_ms;
            continue;
        }
        // A successful result without a frame means the end of the video.
        if (!*frame) {
            v.finished = true;
            break;
        }
        const auto& f = **frame;
        v.pixels.assign(f.pixels.begin(), f.pixels.end());
        std::copy_n(f.palette.begin(), std::min(f.palette.size(), v.palette.size()), v.palette.begin());
        v.has_frame = true;
        v.next_due += v.period_ms;
    }
}

ScreenAction VideoScreen::update(common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    switch (stage) {
        case VideoStage::Logo:
            if (now < stage_start + LOGO_MS) return ScreenAction::None;
            video = open(ctx, INTRO_VIDEO, now);
            stage = VideoStage::Intro;
            return ScreenAction::None;
        case VideoStage::Intro:
            if (video) {
                next_frame(*video, now);
                if (!video->finished) return ScreenAction::None;
            }
            video.reset();
            stage = VideoStage::Title;
            // The title's time counts from here, not from the start of the sequence.
            stage_start = now;
            return ScreenAction::None;
        case VideoStage::Title:
            if (now < stage_start + TITLE_MS) return ScreenAction::None;
            video = open(ctx, BOSS_VIDEO, now);
            stage = VideoStage::Boss;
            return ScreenAction::None;
        case VideoStage::Boss:
            if (!video) return ScreenAction::ToMainMenu;
            next_frame(*video, now);
            return video->finished ? ScreenAction::ToMainMenu : ScreenAction::None;
    }
    return ScreenAction::None;
}

void draw_video_picture(vale_render::FrameBuffer& frame, std::span<const std::uint8_t> pixels, std::uint32_t width,
                        std::uint32_t height, bool doubled) {
    // Too few pixels for the stated size would make the row copies below read past the end.
    if (pixels.size() < std::size_t{width} * height) return;
    const std::int64_t shown = doubled ? std::int64_t{height} * 2 : height;
    // A picture larger than the frame gives a negative origin. At width 800 in a 640 wide frame x0
    // is -80, so columns 80 to 719 are copied.
    const std::int64_t y0 = std::int64_t{frame.height} / 2 - shown / 2;
    const std::int64_t x0 = std::int64_t{frame.width} / 2 - std::int64_t{width} / 2;
    // Only the columns that land inside the frame.
    const std::int64_t first = std::max<std::int64_t>(0, -x0);
    const std::int64_t last = std::min<std::int64_t>(width, std::int64_t{frame.width} - x0);
    if (first >= last) return;
    for (std::int64_t i = std::max<std::int64_t>(0, -y0); i < shown; ++i) {
        const std::int64_t y = y0 + i;
        if (y >= frame.height) break;
        const std::int64_t row = doubled ? i / 2 : i;
        const auto* src = pixels.data() + row * width;
        std::copy(src + first, src + last, frame.pixels.begin() + y * frame.width + (x0 + first));
    }
}

void VideoScreen::draw(vale_render::FrameBuffer& frame, vale_render::Palette& palette,
                       const common::GameContext& ctx) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
    switch (stage) {
        case VideoStage::Logo:
        case VideoStage::Title: {
            const auto id = stage == VideoStage::Logo ? LOGO_BITMAP : TITLE_BITMAP;
            vale_render::blit_stored(frame, *ctx.data, id, 0, 0);
            return;
        }
        case VideoStage::Intro:
        case VideoStage::Boss:
            // With no frame decoded yet the screen stays cleared and the caller's palette is left
            // alone.
            if (!video || !video->has_frame) return;
            palette = video->palette;
            draw_video_picture(frame, video->pixels, video->width, video->height, video->doubled);
            return;
    }
}

ScreenAction VideoScreen::handle_input(const GameInput& input, common::GameContext& ctx) {
    if (input.kind != GameInputKind::Press && input.kind != GameInputKind::Key) return ScreenAction::None;
    switch (stage) {
        case VideoStage::Logo:
        case VideoStage::Intro:
            // A key or press skips the logo and intro together; the title then runs its full time,
            // since input is ignored there.
            video.reset();
            stage = VideoStage::Title;
            stage_start = ctx.time_ms;
            return ScreenAction::None;
        case VideoStage::Title: return ScreenAction::None;
        case VideoStage::Boss: return ScreenAction::ToMainMenu;
    }
    return ScreenAction::None;
}

}  // namespace vale_game::screens
