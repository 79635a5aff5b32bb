/*
 * Saves what the player is looking at as PNG files in the save folder. The park view export and
 * the printed page export both draw into a fresh frame buffer, leaving the screen's own frame
 * alone, and hand it to export_png, which makes the folder, converts the pixels through the
 * palette and returns either the path written or an error text ready to show.
 */
#include "vale_game/park/export.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "vale_game/park/park_view.hpp"
#include "vale_platform/picture.hpp"

namespace vale_game::park {

inline constexpr std::uint32_t PRINTED_PAGE_WIDTH = 576, PRINTED_PAGE_HEIGHT = 475;

// Drops characters outside plain letters, digits, space, hyphen and underscore, so "O'Neil/2"
// becomes "ONeil2". The title goes in unfiltered, so callers must pass one that can stand in a
// file name.
std::string export_file_name(std::string_view ranger_name, std::string_view title) {
    std::string name;
    for (const char c : ranger_name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '-' || c == '_';
        if (keep) name.push_back(c);
    }
    const auto first = name.find_first_not_of(' ');
    // A name of spaces alone has no first character to keep and becomes empty, which the next line
    // replaces. For "  Ann " first is 2 and the last letter is at 4, giving a length of 3.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.empty()) name = "Ranger";
    return fmt::format("{} - {}.png", name, title);
}

std::expected<Path, std::string> export_png(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                                            const Path& folder, std::string_view file_name) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists is not an error here, so repeated exports pass this check.
    if (error) return std::unexpected(fmt::format("creating {}: {}", folder.string(), error.message()));
    const Path path = folder / Path(std::string(file_name));
    const auto written =
        vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette));
    if (!written) return std::unexpected(written.error().message());
    return path;
}

std::expected<Path, std::string> export_park_view(ParkView& view, common::GameContext& ctx) {
    vale_render::FrameBuffer frame(ctx.logical_size[0], ctx.logical_size[1]);
    const auto viewport = view.viewport();
    ctx.renderer.draw_view(frame, ctx.simulation.world().park, viewport);
    switch (view.popup) {
        // The side panels go into the picture when no popup is open; with a popup, the popup is
        // drawn over the map instead.
        case Popup::None: view.draw_panels(frame, ctx); break;
        case Popup::ParkMap:
            if (view.park_map) view.park_map->draw(frame, viewport, ctx, view.sprite_spans);
            break;
        case Popup::Computer:
            if (view.pda) view.pda->draw(frame, ctx);
            break;
    }
    return export_png(frame, ctx.palette, ctx.save_dir_or_current(),
                      export_file_name(ctx.park_ranger_name(), "Park View"));
}

std::expected<Path, std::string> export_pda_page(PdaPort& pda, std::string_view title, common::GameContext& ctx) {
    vale_render::FrameBuffer page(640, 480);
    pda.draw_page(page, ctx);
    vale_render::FrameBuffer picture(PRINTED_PAGE_WIDTH, PRINTED_PAGE_HEIGHT);
    for (std::uint32_t i = 0; i < PRINTED_PAGE_HEIGHT; ++i) {
        for (std::uint32_t j = 0; j < PRINTED_PAGE_WIDTH; ++j) {
            // Cuts the printed area out of the 640 by 480 page: columns 32 to 607 and rows 2 to
            // 476, so both ends stay inside the page.
            picture.pixels[i * PRINTED_PAGE_WIDTH + j] = page.pixels[(2 + i) * 640 + 32 + j];
        }
    }
    return export_png(picture, ctx.palette, ctx.save_dir_or_current(),
                      export_file_name(ctx.park_ranger_name(), title));
}

}  // namespace vale_game::park
