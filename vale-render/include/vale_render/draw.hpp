#pragma once
// Drawing the park: one back-to-front walk of the diamond grid turns the
// visible cells into a list of sprite items, which is then painted in order.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "game_data/store.hpp"
#include "vale_render/anim.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"
#include "vale_render/hit.hpp"
#include "vale_render/spans.hpp"
#include "vale_render/view.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/park.hpp"

namespace vale_render {

// Ground sprites.
inline constexpr std::uint32_t GROUND_SPRITE = 3001;
inline constexpr std::uint32_t COLD_GROUND_BASE = 3209;
inline constexpr std::uint32_t DEEP_WATER_BASE = 3020;
inline constexpr std::uint32_t SHALLOW_WATER_BASE = 3040;
// What stands in for an object of a hidden category, plus the category.
inline constexpr std::uint32_t PLACEHOLDER_BASE = 3300;
// The map's edge: the corners beyond it, and its two kinds of side.
inline constexpr std::uint32_t EDGE_CORNER = 3400;
inline constexpr std::uint32_t EDGE_BACK = 3401;
inline constexpr std::uint32_t EDGE_FRONT = 3402;
// A water object (a path) on water and on land, plus its shape.
inline constexpr std::uint32_t BRIDGE_BASE = 38651;
inline constexpr std::uint32_t PATH_BASE = 3060;
// The object type that no category switch hides.
inline constexpr vale_sim::ObjectType ALWAYS_SHOWN_TYPE = 193;
inline constexpr std::uint16_t WATER_OBJECT_CODE = 1;
// Objects of this code draw their visitors in their own colours.
inline constexpr std::uint16_t OWN_COLOURS_CODE = 3;
inline constexpr std::uint8_t OUTLINE_COLOUR = 251;

enum class RemapKind : std::uint8_t { Variant = 0, Special = 1, Plain = 2 };

enum DrawLayer : std::uint8_t { LAYER_GROUND = 0, LAYER_OBJECT = 1, LAYER_CREATURE = 2 };

struct DrawItem {
    std::uint8_t layer = LAYER_GROUND;
    // The type's category byte (objects and creatures).
    std::uint8_t category = 0;
    bool visitor = false;
    // The object or creature id (objects and creatures).
    std::uint32_t id = 0;
    std::uint32_t sprite = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    Rect clip;
    RemapKind remap = RemapKind::Plain;
    std::uint8_t variant = 0;
    bool flip = false;
};

// Appends, in painting order, the items of every cell whose sprites may reach
// `area` inside the viewport. Types beyond `sets` draw with the empty set.
void build_draw_list(std::span<const AnimationSet> sets, const vale_sim::Park& park, const Viewport& view,
                     const Rect& area, std::vector<DrawItem>& items);

// Whether the park's category switches hide a fixed object of this type: it
// belongs to a category and none of its categories is shown. Such an object
// is drawn as placeholders and never hit.
bool object_hidden(std::span<const AnimationSet> sets, vale_sim::ObjectType type, std::uint8_t map_categories);

// Writes the colours of a remapped item into the table. Every item starts from
// the same table whatever was drawn before it.
void apply_remap(RemapTable& table, RemapKind kind, std::uint8_t variant);

// The outline of the size × size footprint whose front cell is (cx, cy), in
// colour 251, inside the viewport only. Size 0 counts as 1.
void draw_tile_outline(FrameBuffer& frame, const Viewport& view, std::int32_t cx, std::int32_t cy, std::uint8_t size);

class Renderer {
public:
    // Over the shared store.
    explicit Renderer(game_data::SharedGameData store);
    // Over any source of records, sprites and animations.
    explicit Renderer(std::shared_ptr<const vale_sim::CatalogSource> source);
    static Renderer new_(game_data::SharedGameData store) { return Renderer(std::move(store)); }

    // Draws the park inside the viewport (cut to the frame).
    void draw_view(FrameBuffer& frame, const vale_sim::Park& park, const Viewport& view);

    // The topmost object and creature whose opaque pixel is under (x, y) among
    // the categories of `mask` (bit 3 also selects visitors; uncategorised
    // things always count), and the cell under the point.
    HitResult hit_test(const vale_sim::Park& park, const Viewport& view, std::int32_t x, std::int32_t y,
                       std::uint8_t mask) const;

    std::span<const AnimationSet> sets() const { return sets_; }
    // The list of the last draw_view.
    std::span<const DrawItem> items() const { return items_; }
    const RemapTable& remap_table() const { return remap_table_; }
    const SpanCache& span_cache() const { return span_cache_; }

private:
    std::shared_ptr<const vale_sim::CatalogSource> source_;
    std::vector<AnimationSet> sets_;
    std::vector<DrawItem> items_;
    RemapTable remap_table_{};
    SpanCache span_cache_;
};

}  // namespace vale_render
