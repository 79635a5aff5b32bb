/*
 * Finds which object and which creature show an opaque pixel at a point on the screen. It builds
 * the same draw list as the painter for a one-pixel area and searches it from the last item back,
 * so the topmost match wins. The cell under the point is reported separately, whether or not a
 * sprite is hit.
 */
#include <vector>

#include "vale_render/draw.hpp"
#include "vale_render/hit.hpp"
#include "vale_sim/grid.hpp"

namespace vale_render {

namespace {

// Visitors answer to bit 0x08 alone. For the rest, a category without any of its low seven bits is
// eligible under every mask.
bool eligible(const DrawItem& item, std::uint8_t mask) {
    if (item.visitor) return (mask & 0x08) != 0;
    const std::uint8_t bits = item.category & 0x7F;
    return bits == 0 || (bits & mask) != 0;
}

bool inside(const Rect& r, std::int64_t x, std::int64_t y) {
    return x >= r.x && x < std::int64_t{r.x} + r.width && y >= r.y && y < std::int64_t{r.y} + r.height;
}

// Whether the sprite drawn at the item's position shows an opaque pixel at
// (x, y), placed exactly as the blit places it.
bool opaque_at(const vale_formats::Sprite& sprite, const DrawItem& item, std::int64_t x, std::int64_t y) {
    const std::int64_t width = sprite.width;
    const std::int64_t left = item.flip ? std::int64_t{item.x} - sprite.x_offset - width : std::int64_t{item.x} + sprite.x_offset;
    const std::int64_t top = std::int64_t{item.y} + sprite.y_offset;
    if (x < left || x >= left + width || y < top || y >= top + sprite.height) return false;
    const std::int64_t sx = item.flip ? left + width - 1 - x : x - left;
    const std::size_t at = static_cast<std::size_t>((y - top) * width + sx);
    // The mask is read under the same rule as in drawing: just the value 1 is opaque, and a pixel
    // beyond a short mask counts as clear.
    return at < sprite.mask.size() && sprite.mask[at] == 1;
}

}  // namespace

HitResult Renderer::hit_test(const vale_sim::Park& park, const Viewport& view, std::int32_t x, std::int32_t y,
                             std::uint8_t mask) const {
    HitResult result;
    const Cell cell = screen_to_cell(view, x, y);
    result.cell = vale_sim::cell_at(cell.y, cell.x);

    std::vector<DrawItem> items;
    build_draw_list(sets_, park, view, Rect{x, y, 1, 1}, items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (result.object && result.creature) break;
        const DrawItem& item = *it;
        std::optional<std::uint32_t>* slot = nullptr;
        if (item.layer == LAYER_OBJECT)
            slot = &result.object;
        else if (item.layer == LAYER_CREATURE)
            slot = &result.creature;
        // A filled slot is never overwritten, which keeps the topmost hit. The clip test matters
        // for creatures, whose items each show one strip of the sprite.
        if (!slot || slot->has_value() || !eligible(item, mask) || !inside(item.clip, x, y)) continue;
        const vale_formats::Sprite* sprite = source_->sprite(item.sprite);
        if (sprite && opaque_at(*sprite, item, x, y)) *slot = item.id;
    }
    return result;
}

}  // namespace vale_render
