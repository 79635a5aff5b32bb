/*
 * Paints the park as a small diamond-shaped map with one colour per cell. For each cell a shown
 * creature takes precedence over a fixed object, and an object over the terrain; the mask selects
 * which categories count. render_minimap asks minimap_cell_colour for each cell and writes the
 * answer as two pixels side by side.
 */
#include "vale_render/minimap.hpp"

#include "vale_sim/object_types.hpp"

namespace vale_render {

namespace {

constexpr std::uint8_t CATEGORY_BITS = 0x7F;
constexpr std::uint8_t VISITOR_BIT = 0x08;
// The visitor bit 0x08 together with the three animal bits 0x70. When none of them is in the mask,
// the search for creatures is skipped.
constexpr std::uint8_t CREATURE_MASK_BITS = 0x78;

constexpr std::uint8_t VISITOR_COLOUR = 255;
constexpr std::uint8_t MAMMAL_COLOUR = 39;
constexpr std::uint8_t BIRD_COLOUR = 41;
constexpr std::uint8_t REPTILE_COLOUR = 221;
constexpr std::uint8_t ALWAYS_SHOWN_COLOUR = 116;
constexpr std::uint8_t TREE_COLOUR = 163;
constexpr std::uint8_t SHRUB_COLOUR = 167;
constexpr std::uint8_t FLOWER_COLOUR = 227;
constexpr std::uint8_t PATH_COLOUR = 0;
constexpr std::uint8_t OWN_COLOURS_FACILITY_COLOUR = 143;
constexpr std::uint8_t FACILITY_COLOUR = 67;
constexpr std::uint8_t LAND_COLOUR = 116;
constexpr std::uint8_t SHALLOW_COLOUR = 186;
constexpr std::uint8_t DEEP_COLOUR = 212;

std::optional<std::uint8_t> creature_colour(std::span<const AnimationSet> sets, const vale_sim::Park& park,
                                            vale_sim::Tile tile, std::uint8_t mask) {
    // The order of the tile's list decides between creatures that share it. Stale ids and
    // creatures switched off are passed over.
    for (const vale_sim::ObjectId id : park.creatures_at(tile)) {
        const vale_sim::Creature* c = park.creature(id);
        if (!c) continue;
        if (c->object_type == vale_sim::VISITOR_TYPE) {
            if (mask & VISITOR_BIT) return VISITOR_COLOUR;
            continue;
        }
        const std::uint8_t category = set_of(sets, c->object_type).category;
        const std::uint8_t bits = category & CATEGORY_BITS;
        if (bits != 0 && (bits & mask) == 0) continue;
        // The first shown animal decides, even when it is of no single kind.
        switch (category & 0x70) {
            case 0x10: return MAMMAL_COLOUR;
            case 0x20: return BIRD_COLOUR;
            case 0x40: return REPTILE_COLOUR;
            // Ends the search without a colour, so the cell falls back to its object or terrain. A
            // category with both 0x10 and 0x20 lands here.
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> object_colour(std::span<const AnimationSet> sets, const vale_sim::Park& park,
                                          std::size_t index, std::uint8_t mask) {
    if (index >= park.cells().size() || !park.cells()[index]) return std::nullopt;
    const vale_sim::FixedObject* obj = park.object(park.cells()[index]->id);
    if (!obj) return std::nullopt;
    const AnimationSet& set = set_of(sets, obj->object_type);
    // Unlike in the draw list, an object without category bits is not painted at all: 0x80 leaves
    // 0 after masking. The test also comes before ALWAYS_SHOWN_TYPE, which therefore needs a
    // matching mask bit here.
    if ((set.category & CATEGORY_BITS & mask) == 0) return std::nullopt;
    if (obj->object_type == ALWAYS_SHOWN_TYPE) return ALWAYS_SHOWN_COLOUR;
    // Matches one exact bit. A low value of 3 fits no case and goes on to the codes below.
    switch (set.category & 15) {
        case 1: return TREE_COLOUR;
        case 2: return SHRUB_COLOUR;
        case 4: return FLOWER_COLOUR;
        default: break;
    }
    if (set.code == WATER_OBJECT_CODE) return PATH_COLOUR;
    if (set.code == OWN_COLOURS_CODE) return OWN_COLOURS_FACILITY_COLOUR;
    return FACILITY_COLOUR;
}

}  // namespace

std::uint8_t minimap_cell_colour(std::span<const AnimationSet> sets, const vale_sim::Park& park, vale_sim::Tile tile,
                                 std::uint8_t mask) {
    if (mask & CREATURE_MASK_BITS) {
        if (const auto colour = creature_colour(sets, park, tile, mask)) return *colour;
    }
    const std::size_t index = tile.cell_index();
    if (const auto colour = object_colour(sets, park, index, mask)) return *colour;
    // A cell without stored terrain counts as land.
    if (index >= park.tiles.size()) return LAND_COLOUR;
    switch (park.tiles[index].level) {
        case vale_sim::TerrainLevel::Shallow: return SHALLOW_COLOUR;
        case vale_sim::TerrainLevel::Deep: return DEEP_COLOUR;
        case vale_sim::TerrainLevel::Land: break;
    }
    return LAND_COLOUR;
}

std::vector<std::uint8_t> render_minimap(std::span<const AnimationSet> sets, const vale_sim::Park& park,
                                         std::uint8_t mask, std::uint8_t fill) {
    // Pixels outside the diamond keep the fill value.
    std::vector<std::uint8_t> image(MINIMAP_SIDE * MINIMAP_SIDE, fill);
    for (std::uint32_t index = 0; index < vale_sim::CELL_COUNT; ++index) {
        const vale_sim::Tile tile = vale_sim::Tile::from_cell_index(index);
        const std::uint8_t colour = minimap_cell_colour(sets, park, tile, mask);
        // Rows follow x + y and columns x - y, shifted by 127 so that they do not go negative for
        // y up to 127. Tile (0, 0) lands in row 0 at columns 127 and 128, and tile (3, 1) in row 4
        // at 129 and 130.
        const std::size_t row = std::size_t{tile.x} + tile.y;
        const std::size_t col = std::size_t{tile.x} + 127 - tile.y;
        image[row * MINIMAP_SIDE + col] = colour;
        // The next cell in the same row has x one higher and y one lower, which moves it two
        // columns, so pairs of pixels meet without gaps.
        image[row * MINIMAP_SIDE + col + 1] = colour;
    }
    return image;
}

}  // namespace vale_render
