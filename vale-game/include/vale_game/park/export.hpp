#pragma once
// Printing the park view and a computer page to PNG files in the save folder:
// a fresh 8-bit picture drawn off screen, named after the ranger and the
// subject. The caller shows the outcome to the player.

#include <expected>
#include <string>
#include <string_view>

#include "vale_game/common/context.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::park {

class ParkView;
class PdaPort;

// "{name} - {title}.png" with the ranger's name kept to ASCII letters, digits,
// spaces, '-' and '_' and trimmed; "Ranger" when nothing is left.
std::string export_file_name(std::string_view ranger_name, std::string_view title);

// Creates the folder when missing and writes the frame through the palette.
// Answers the written path or the error's text.
std::expected<Path, std::string> export_png(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                                            const Path& folder, std::string_view file_name);

std::expected<Path, std::string> export_park_view(ParkView& view, common::GameContext& ctx);
// The middle 576 × 475 of the computer's page.
std::expected<Path, std::string> export_pda_page(PdaPort& pda, std::string_view title, common::GameContext& ctx);

}  // namespace vale_game::park
