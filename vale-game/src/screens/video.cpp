#include "vale_game/screens/video.hpp"

// Until the videos are decoded here the stages are walked without them, as
// when the files are missing: logo, title picture, then the main menu.

namespace vale_game::screens {

std::optional<PlayingVideo> VideoScreen::open(const common::GameContext&, std::string_view, std::uint64_t) {
    return std::nullopt;
}

void VideoScreen::next_frame(PlayingVideo&, std::uint64_t) {}

ScreenAction VideoScreen::update(common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    switch (stage) {
        case VideoStage::Logo:
            if (now < stage_start + LOGO_MS) return ScreenAction::None;
            video = open(ctx, INTRO_VIDEO, now);
            stage = VideoStage::Intro;
            return ScreenAction::None;
        case VideoStage::Intro:
            if (video && !video->finished) return ScreenAction::None;
            video.reset();
            stage = VideoStage::Title;
            stage_start = now;
            return ScreenAction::None;
        case VideoStage::Title:
            if (now < stage_start + TITLE_MS) return ScreenAction::None;
            video = open(ctx, BOSS_VIDEO, now);
            stage = VideoStage::Boss;
            return ScreenAction::None;
        case VideoStage::Boss:
            if (video && !video->finished) return ScreenAction::None;
            return ScreenAction::ToMainMenu;
    }
    return ScreenAction::None;
}

void VideoScreen::draw(vale_render::FrameBuffer& frame, vale_render::Palette&, const common::GameContext&) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
}

ScreenAction VideoScreen::handle_input(const GameInput& input, common::GameContext& ctx) {
    if (input.kind != GameInputKind::Press && input.kind != GameInputKind::Key) return ScreenAction::None;
    switch (stage) {
        case VideoStage::Logo:
        case VideoStage::Intro:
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
