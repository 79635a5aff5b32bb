#pragma once
// Small parks and hand-made animation sets for the park drawing tests: cell
// positions, and the draw-list items found at a position or of a layer.

#include <cstdint>
#include <span>
#include <vector>

#include "vale_render/anim.hpp"
#include "vale_render/draw.hpp"
#include "vale_render/view.hpp"
#include "vale_sim/park.hpp"

namespace fx {

using vale_render::AnimationSet;
using vale_render::DrawItem;
using vale_render::Rect;
using vale_render::Viewport;
using vale_sim::ObjectType;

// A set that looks like 5000 + t (green), 6000 + t, 7000 + t and 4000 + t (dead).
inline AnimationSet plain_set(ObjectType type, std::uint8_t category, std::uint16_t code = 0) {
    AnimationSet set;
    set.looks = {5000u + type, 6000u + type, 7000u + type, 4000u + type};
    set.category = category;
    set.code = code;
    return set;
}

// Sets by type; type 0 is the visitor.
struct Sets {
    std::vector<AnimationSet> list{plain_set(0, 0)};

    ObjectType add(std::uint8_t category, std::uint16_t code = 0) {
        const auto type = static_cast<ObjectType>(list.size());
        list.push_back(plain_set(type, category, code));
        return type;
    }
    ObjectType add(AnimationSet set) {
        list.push_back(std::move(set));
        return static_cast<ObjectType>(list.size() - 1);
    }
    AnimationSet& operator[](ObjectType type) { return list[type]; }
};

// A viewport of the given size at the screen origin whose origin cell is (cx, cy).
inline Viewport view_at(std::int32_t cx, std::int32_t cy, std::int32_t width = 80, std::int32_t height = 42,
                        std::int32_t x = 0, std::int32_t y = 0) {
    return Viewport{x, y, width, height, cx, cy};
}

inline std::vector<DrawItem> draw_list(std::span<const AnimationSet> sets, const vale_sim::Park& park,
                                       const Viewport& view, const Rect& area) {
    std::vector<DrawItem> items;
    vale_render::build_draw_list(sets, park, view, area, items);
    return items;
}

// The whole viewport as the area.
inline std::vector<DrawItem> draw_list(std::span<const AnimationSet> sets, const vale_sim::Park& park,
                                       const Viewport& view) {
    return draw_list(sets, park, view, Rect{view.x, view.y, view.width, view.height});
}

inline vale_render::Point position_of(const Viewport& view, std::int32_t cx, std::int32_t cy) {
    return vale_render::cell_position(view, cx, cy);
}

// Sprites of the items drawn at the cell's position, in list order.
inline std::vector<std::uint32_t> sprites_at(std::span<const DrawItem> items, vale_render::Point at) {
    std::vector<std::uint32_t> out;
    for (const DrawItem& item : items)
        if (item.x == at.x && item.y == at.y) out.push_back(item.sprite);
    return out;
}

inline std::vector<DrawItem> of_layer(std::span<const DrawItem> items, std::uint8_t layer) {
    std::vector<DrawItem> out;
    for (const DrawItem& item : items)
        if (item.layer == layer) out.push_back(item);
    return out;
}

}  // namespace fx
