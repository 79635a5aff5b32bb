#pragma once
// The start-up sequence as one screen that walks four stages: the logo
// picture, the intro video, the title picture and the boss video, then asks
// for the main menu. Only the videos' pictures are shown. The stage machine
// runs on the shell's 25 ms clock; videos are decoded in the update steps and
// drawing only copies the last decoded frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vale_game/common/context.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/shell/screen_action.hpp"
#include "vale_render/frame.hpp"
#include "vale_smacker/smacker.hpp"

namespace vale_game::screens {

inline constexpr std::string_view VIDEO_LOG_TARGET = "vale_game::video";
inline constexpr std::string_view INTRO_VIDEO = "INTRO.SMK";
inline constexpr std::string_view BOSS_VIDEO = "BOSS.SMK";
inline constexpr std::uint64_t LOGO_MS = 2000;
inline constexpr std::uint64_t TITLE_MS = 200;
inline constexpr std::uint32_t LOGO_BITMAP = 1, TITLE_BITMAP = 2;
// A start-up video larger than this is not read: it could only be damaged.
inline constexpr std::size_t MAX_VIDEO_BYTES = std::size_t{1} << 30;

enum class VideoStage : std::uint8_t { Logo = 0, Intro = 1, Title = 2, Boss = 3 };

// One open video and the last frame decoded from it.
struct PlayingVideo {
    vale_smacker::SmackerVideo video;
    // Between frames, at least 1.
    std::uint32_t period_ms = 1;
    // Shell time at which the next frame is due.
    std::uint64_t next_due = 0;
    // width × height palette indexes, row by row.
    std::vector<std::uint8_t> pixels;
    vale_render::Palette palette{};
    std::uint32_t width = 0, height = 0;
    // Interlaced or doubled: each stored row is shown twice.
    bool doubled = false;
    bool has_frame = false;
    bool finished = false;
};

class VideoScreen {
public:
    // At the logo stage, begun at shell time `now`.
    explicit VideoScreen(std::uint64_t now = 0) : stage_start(now) {}

    // Finds the named video in the game directory, reads and opens it, and
    // decodes its first frame; nothing when it is missing or cannot be opened.
    static std::optional<PlayingVideo> open(const common::GameContext& ctx, std::string_view name,
                                            std::uint64_t now);
    // Decodes every frame due by `now`, one after the other: a late update
    // catches up by decoding each overdue frame, never by dropping one.
    static void next_frame(PlayingVideo& video, std::uint64_t now);

    // One 25 ms step of the stage machine.
    ScreenAction update(common::GameContext& ctx);
    // The stage's picture; a video frame also replaces the frame's palette.
    void draw(vale_render::FrameBuffer& frame, vale_render::Palette& palette, const common::GameContext& ctx) const;
    // A press or a key skips the logo or the intro to the title picture and
    // ends the boss video; everything else is ignored.
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);

    VideoStage stage = VideoStage::Logo;
    // Shell time at which the logo or the title picture began.
    std::uint64_t stage_start = 0;
    // The intro's or the boss's video, when it opened.
    std::optional<PlayingVideo> video;
};

}  // namespace vale_game::screens

namespace vale_game::screens {

// Milliseconds between frames for a header's frame-rate field: positive is
// milliseconds, negative units of 10 µs, 0 means 100 ms; never below 1.
std::uint32_t video_period_ms(std::int32_t frame_rate);

// Copies a decoded picture centred into the frame, each stored row twice when
// doubled; what falls outside the frame is left out.
void draw_video_picture(vale_render::FrameBuffer& frame, std::span<const std::uint8_t> pixels, std::uint32_t width,
                        std::uint32_t height, bool doubled);

}  // namespace vale_game::screens
