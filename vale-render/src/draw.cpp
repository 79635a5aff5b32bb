/*
 * Turns the state of a park into a list of sprites to draw and paints that list onto a frame.
 * build_draw_list walks the visible cells from the back of the scene to the front, and a
 * ListBuilder appends ground, object and creature items for each cell. List order is paint order,
 * so a later item covers an earlier one. Renderer::draw_view clears its list, has it filled, then
 * sets the shared remap table for each recoloured item before blitting it.
 */
#include "vale_render/draw.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "vale_base/int.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/object_types.hpp"

namespace vale_render {

namespace {

using vale_base::clamp_cast;
using vale_base::floor_div;
using vale_sim::MAP_SIZE;
using vale_sim::Park;
using vale_sim::TerrainLevel;

// The bridge piece for each path shape: which way the deck runs.
constexpr std::array<std::uint8_t, 16> WATER_SHAPE{2, 0, 1, 2, 0, 0, 2, 2, 1, 2, 1, 2, 2, 2, 2, 2};

// The top bit of a category byte takes no part in the visibility test.
constexpr std::uint8_t CATEGORY_BITS = 0x7F;
// Visitors are switched by this bit of the park's map categories and not by the category of their
// own set.
constexpr std::uint8_t VISITOR_BIT = 0x08;

// The store seen as a source of records, sprites and animations; it keeps the
// store alive for as long as the renderer.
class StoreSource final : public vale_sim::CatalogSource {
public:
    explicit StoreSource(game_data::SharedGameData store) : store_(std::move(store)) {}
    std::span<const vale_formats::ObjectRecord> object_records() const override { return store_->objects.records; }
    bool has_sprite(std::uint32_t id) const override { return store_->has_sprite(id); }
    const vale_formats::Sprite* sprite(std::uint32_t id) const override { return store_->sprite(id); }
    const vale_formats::AnimationDef* animation_for_kind(std::uint16_t kind) const override {
        return store_->animation_for_kind(kind);
    }

private:
    game_data::SharedGameData store_;
};

// Takes signed 64-bit values so that a coordinate of -1 is rejected before it is converted to an
// unsigned index.
bool on_map(std::int64_t v) { return v >= 0 && v < static_cast<std::int64_t>(MAP_SIZE); }

// Shown under the park's switches: uncategorised things always are.
bool shown(std::uint8_t category, std::uint8_t switches) {
    // Category 0x84 is shown when switch 0x04 is on. Category 0x80 leaves no bits, so it is shown
    // under any switches.
    const std::uint8_t bits = category & CATEGORY_BITS;
    return bits == 0 || (bits & switches) != 0;
}

// Appends the draw items for one cell at a time. It holds references to the park, the viewport and
// the output list, so it must not outlive the build_draw_list call that makes it.
class ListBuilder {
public:
    ListBuilder(std::span<const AnimationSet> sets, const Park& park, const Viewport& view, std::vector<DrawItem>& items,
                std::int64_t ax, std::int64_t ay, std::int64_t aw, std::int64_t ah)
        : sets_(sets), park_(park), view_(view), items_(items), ax_(ax), aw_(aw),
          clip_{clamp_cast<std::int32_t>(ax), clamp_cast<std::int32_t>(ay), clamp_cast<std::int32_t>(aw),
                clamp_cast<std::int32_t>(ah)},
          vegetation_(std::min<std::size_t>(static_cast<std::size_t>(park.vegetation), 2)) {}

    // px and py are the cell's screen position. The order of the calls matters: ground is pushed
    // first, then the object, then creatures, so each covers what was pushed before it.
    void cell(std::int64_t cx, std::int64_t cy, std::int64_t px, std::int64_t py) {
        if (!on_map(cx) || !on_map(cy)) {
            edge(cx, cy, px, py);
            return;
        }
        const std::size_t index = static_cast<std::size_t>(cy) * MAP_SIZE + static_cast<std::size_t>(cx);
        // Tiles and cell slots are separate containers, and a cell missing from either is left
        // undrawn.
        if (index >= park_.tiles.size() || index >= park_.cells().size()) return;
        const vale_sim::TileTerrain& terrain = park_.tiles[index];
        const vale_sim::CellSlot& slot = park_.cells()[index];
        ground(terrain, slot.has_value(), px, py);
        if (slot) object(slot->id, terrain, cx, cy, px, py);
        // A creature may owe a strip to a cell beside its own, so each cell also looks at its four
        // neighbours.
        for (const auto& [dx, dy] : NEIGHBOURS) creatures(cx, cy, dx, dy);
    }

private:
    // Offsets from the cell being drawn to the tile where a creature stands, with the tiles
    // further back on the screen before those further forward.
    static constexpr std::array<std::pair<int, int>, 5> NEIGHBOURS{{{-1, 0}, {0, -1}, {0, 0}, {1, 0}, {0, 1}}};

    // Positions outside 32 bits are clamped to the limit. The clip starts as the whole drawn area;
    // callers that need a tighter clip, an id or a remap change items_.back() afterwards.
    void push(std::uint32_t sprite, std::int64_t x, std::int64_t y, std::uint8_t layer = LAYER_GROUND,
              bool flip = false) {
        DrawItem item;
        item.layer = layer;
        item.sprite = sprite;
        item.x = clamp_cast<std::int32_t>(x);
        item.y = clamp_cast<std::int32_t>(y);
        item.clip = clip_;
        item.flip = flip;
        items_.push_back(item);
    }

    // Draws the border around the map. One back and one front sprite serve two sides each, the
    // second side being the mirror image. Whatever is not directly beside a map cell, such as (-1,
    // -1) or anything two steps out, gets the corner sprite.
    void edge(std::int64_t cx, std::int64_t cy, std::int64_t px, std::int64_t py) {
        if (cx == -1 && on_map(cy))
            push(EDGE_BACK, px, py);
        else if (cy == -1 && on_map(cx))
            push(EDGE_BACK, px, py, LAYER_GROUND, true);
        else if (cy == MAP_SIZE && on_map(cx))
            push(EDGE_FRONT, px, py);
        else if (cx == MAP_SIZE && on_map(cy))
            push(EDGE_FRONT, px, py, LAYER_GROUND, true);
        else
            push(EDGE_CORNER, px, py);
    }

    void ground(const vale_sim::TileTerrain& terrain, bool covered, std::int64_t px, std::int64_t py) {
        // The low four bits select one of 16 consecutive water sprites.
        const std::uint32_t shape = terrain.shore & 15u;
        switch (terrain.level) {
            case TerrainLevel::Deep: push(DEEP_WATER_BASE + shape, px, py); break;
            case TerrainLevel::Shallow: push(SHALLOW_WATER_BASE + shape, px, py); break;
            case TerrainLevel::Land:
                // Land beneath an object gets no ground sprite of its own, while water is drawn
                // whether or not the cell is covered.
                if (covered) break;
                // Cold levels 1, 2 and 3 select successive sprites after COLD_GROUND_BASE, and a
                // higher level such as 5 still uses the third.
                push(park_.cold_level == 0 ? GROUND_SPRITE
                                           : COLD_GROUND_BASE + std::min<std::uint32_t>(park_.cold_level, 3),
                     px, py);
                break;
        }
    }

    // Runs for each visible cell whose slot names the object, so a large object arrives here
    // several times. A hidden one may leave a placeholder on each of its cells; a shown one is
    // pushed only from its anchor.
    void object(vale_sim::ObjectId id, const vale_sim::TileTerrain& terrain, std::int64_t cx, std::int64_t cy,
                std::int64_t px, std::int64_t py) {
        const vale_sim::FixedObject* obj = park_.object(id);
        if (!obj) return;
        const AnimationSet& set = set_of(sets_, obj->object_type);
        if (object_hidden(sets_, obj->object_type, park_.map_categories)) {
            const unsigned low = set.category & 15u;
            // The placeholder needs exactly one low category bit, whose position is the sprite
            // offset: a low value of 4 gives offset 2, while 0 or 3 pushes nothing.
            if (std::popcount(low) == 1) push(PLACEHOLDER_BASE + static_cast<std::uint32_t>(std::countr_zero(low)), px, py);
            return;
        }
        // Without this test a large object would be pushed again for each cell it covers. It has
        // to follow the hidden case, which wants every cell.
        if (obj->tile.x != cx || obj->tile.y != cy) return;
        // A large facility is drawn from its front corner; plants stand on their anchor.
        if (obj->size >= 2 && vale_formats::category_from_byte(set.category) >= 3) {
            // This is the screen position of the cell size - 1 steps further along x, so size 3
            // moves two half widths right and two half heights down.
            px += std::int64_t{TILE_HALF_WIDTH} * (obj->size - 1);
            py += std::int64_t{TILE_HALF_HEIGHT} * (obj->size - 1);
        }
        // The returned reference points into items_ and is good only until the next push, which
        // may move the list's storage.
        auto item = [&](std::uint32_t sprite) -> DrawItem& {
            push(sprite, px, py, LAYER_OBJECT);
            DrawItem& it = items_.back();
            it.category = set.category;
            it.id = id;
            return it;
        };

        // The same object is a path on land and a bridge over water. A path uses its shape
        // directly, while a bridge goes through the table: shape 5 gives piece 0 and shape 10
        // gives piece 1.
        if (set.code == WATER_OBJECT_CODE) {
            const std::uint32_t shape = obj->shape & 15u;
            item(terrain.level != TerrainLevel::Land ? BRIDGE_BASE + WATER_SHAPE[shape] : PATH_BASE + shape);
            return;
        }
        // A dead object has one look, whatever the vegetation.
        const std::uint32_t base = set.looks[obj->dead ? LOOK_DEAD : vegetation_];
        const std::uint8_t phase = obj->use.phase;
        if (phase == 0) {
            item(base);
            return;
        }
        // A free object shows its base and, when it is animated, alive and not a building, the
        // first frame of an idle list on top. The lists are tried in the order turn, toward, away.
        if (phase == vale_sim::USE_FREE) {
            item(base);
            if (!set.animated || obj->dead || set.building) return;
            const FrameIds& idle =
                !set.turn.empty() ? set.turn : !set.toward.empty() ? set.toward : set.away;
            // A sprite id of 0 in a frame list means that there is no picture for that step.
            if (!idle.empty() && idle.front() != 0) item(idle.front());
            return;
        }
        if (!set.animated || obj->dead) {
            item(base);
            return;
        }
        // While in use, the object may swap its base for an alternative one. The base is pushed
        // before the overlay so that the moving figure lies on top.
        item(set.alt_base.value_or(base));
        // The phase selects the list and use.value the position in it. Any phase other than 1 and
        // 2 that gets this far uses the away list.
        const FrameIds& list = phase == 1 ? set.toward : phase == 2 ? set.turn : set.away;
        const std::uint8_t frame = obj->use.value;
        // A position past the end of the list leaves just the base, without an overlay.
        if (frame >= list.size() || list[frame] == 0) return;
        DrawItem& overlay = item(list[frame]);
        overlay.remap = set.code == OWN_COLOURS_CODE ? RemapKind::Plain
                        : park_.alt_colours          ? RemapKind::Special
                                                     : RemapKind::Variant;
        overlay.variant = obj->use.colour_set;
    }

    // dx and dy lead from the cell being drawn to the tile searched, and are passed on because
    // they decide which strip of the creature belongs to this cell.
    void creatures(std::int64_t cx, std::int64_t cy, int dx, int dy) {
        const std::int64_t tx = cx + dx;
        const std::int64_t ty = cy + dy;
        // cell_at takes the y coordinate first. A neighbour without a tile has no creatures to
        // offer.
        const auto tile = vale_sim::cell_at(ty, tx);
        if (!tile) return;
        for (const vale_sim::ObjectId id : park_.creatures_at(*tile)) {
            if (const vale_sim::Creature* c = park_.creature(id)) creature(id, *c, tx, ty, dx, dy);
        }
    }

    // Pushes at most one item: the part of the creature that belongs to the cell being drawn. tx
    // and ty are the creature's own tile, so its position comes out the same from whichever cell
    // asks, and just the clip differs.
    void creature(vale_sim::ObjectId id, const vale_sim::Creature& c, std::int64_t tx, std::int64_t ty, int dx,
                  int dy) {
        const bool visitor = c.object_type == vale_sim::VISITOR_TYPE;
        const AnimationSet& set = set_of(sets_, c.object_type);
        if (visitor ? (park_.map_categories & VISITOR_BIT) == 0 : !shown(set.category, park_.map_categories)) return;

        const vale_sim::Facing facing = c.motion.facing();
        // When the low bit of moving is set, the turn value decides the mirroring; otherwise the
        // facing does, with both y directions mirrored.
        const bool flip = (c.motion.moving & 1) ? c.motion.turn() >= 5
                                                : (facing == vale_sim::Facing::MinusY || facing == vale_sim::Facing::PlusY);
        const std::int64_t a = tx - view_.cell_x;
        const std::int64_t b = ty - view_.cell_y;
        // The screen x of the creature's own tile, equal to the px that cell() receives when that
        // tile is drawn.
        const std::int64_t qx = view_.x + (a - b) * TILE_HALF_WIDTH;

        // A creature is drawn in vertical strips from the cells around its
        // tile, so that each strip lands between the things in front of it
        // and behind it.
        std::int64_t band_left = ax_;
        std::int64_t band_right = ax_ + aw_;
        if (visitor || (set.animated && set.simple)) {
            // Visitors and simple animated creatures are drawn whole, once, from their own tile.
            if (dx != 0 || dy != 0) return;
        } else {
            // With w as TILE_HALF_WIDTH, an unflipped creature has strips from qx - 3w to qx - w,
            // on to qx, and on to qx + 3w. They meet without gap or overlap, so no column is
            // painted twice. A flipped creature mirrors these about qx and takes them from the y
            // neighbours instead of the x neighbours.
            std::int64_t from = 0;
            std::int64_t to = 0;
            if (dx == -1 && dy == 0 && !flip) {
                from = qx, to = qx + 3 * TILE_HALF_WIDTH;
            } else if (dx == 0 && dy == -1 && flip) {
                from = qx - 3 * TILE_HALF_WIDTH, to = qx;
            } else if (dx == 0 && dy == 0) {
                from = flip ? qx : qx - TILE_HALF_WIDTH;
                to = from + TILE_HALF_WIDTH;
            } else if (dx == 1 && dy == 0 && !flip) {
                from = qx - 3 * TILE_HALF_WIDTH, to = qx - TILE_HALF_WIDTH;
            } else if (dx == 0 && dy == 1 && flip) {
                from = qx + TILE_HALF_WIDTH, to = qx + 3 * TILE_HALF_WIDTH;
            } else {
                return;
            }
            band_left = std::max(from, ax_);
            band_right = std::min(to, ax_ + aw_);
        }
        // Leaves before the push, so a strip outside the drawn area adds no item and the clip
        // width below is positive.
        if (band_right <= band_left) return;

        std::uint32_t sprite = set.looks[vegetation_];
        // The look chosen by vegetation remains the fallback when no animation frame is found.
        if (set.animated) sprite = pick_frame(set, c).value_or(sprite);

        const int progress = c.progress;
        // Progress 24 adds nothing to x. Progress 0 gives -120 / 3, or 40 pixels left, and 48
        // gives 40 pixels right.
        const std::int64_t x = qx + static_cast<std::int16_t>(5 * progress - 120) / 3;
        // The lift is zero at progress 24 and grows to both sides: at 0 or 48 it is 24 * 7 = 168,
        // shifted down to 21 pixels.
        const std::int64_t y = view_.y + (a + b) * TILE_HALF_HEIGHT + TILE_HALF_HEIGHT - ((std::abs(progress - 24) * 7) >> 3);

        push(sprite, x, y, LAYER_CREATURE, flip);
        DrawItem& item = items_.back();
        item.category = set.category;
        item.visitor = visitor;
        item.id = id;
        // Only the horizontal extent is narrowed to the strip; the vertical extent stays that of
        // the drawn area.
        item.clip = Rect{clamp_cast<std::int32_t>(band_left), clip_.y, clamp_cast<std::int32_t>(band_right - band_left),
                         clip_.height};
        // A missing or zero colour set leaves the visitor in the sprite's own colours.
        if (visitor && c.colour_set && *c.colour_set != 0) {
            item.remap = park_.alt_colours ? RemapKind::Special : RemapKind::Variant;
            item.variant = *c.colour_set;
        }
    }

    std::span<const AnimationSet> sets_;
    const Park& park_;
    const Viewport& view_;
    std::vector<DrawItem>& items_;
    std::int64_t ax_, aw_;
    Rect clip_;
    // Index into the looks of a set, capped at 2 so that a larger park value still selects one of
    // the first three.
    std::size_t vegetation_;
};

// Integer line over every octant, both end points included.
template <class Plot>
void line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Plot&& plot) {
    const std::int64_t dx = std::abs(x1 - x0);
    // Kept negative so that a single error term can serve both axes. From (0, 0) to (3, 1) the
    // error starts at 3 - 1 = 2 and the points are (0, 0), (1, 0), (2, 1) and (3, 1).
    const std::int64_t dy = -std::abs(y1 - y0);
    const std::int64_t sx = x0 < x1 ? 1 : -1;
    const std::int64_t sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        plot(x0, y0);
        // Tested after plotting, so a line whose ends coincide still plots its one point.
        if (x0 == x1 && y0 == y1) break;
        // Both tests need the error as it was before this step, hence the copy. When both pass,
        // the step is diagonal.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

// ALWAYS_SHOWN_TYPE is exempt from the switches, whatever its category.
bool object_hidden(std::span<const AnimationSet> sets, vale_sim::ObjectType type, std::uint8_t map_categories) {
    return type != ALWAYS_SHOWN_TYPE && !shown(set_of(sets, type).category, map_categories);
}

// Appends to items without clearing them, and adds nothing when the area and the viewport do not
// overlap. Both rectangles are in frame coordinates.
void build_draw_list(std::span<const AnimationSet> sets, const Park& park, const Viewport& view, const Rect& area,
                     std::vector<DrawItem>& items) {
    const std::int64_t ax = std::max(view.x, area.x);
    const std::int64_t ay = std::max(view.y, area.y);
    const std::int64_t aw = std::min(std::int64_t{area.x} + area.width, std::int64_t{view.x} + view.width) - ax;
    const std::int64_t ah = std::min(std::int64_t{area.y} + area.height, std::int64_t{view.y} + view.height) - ay;
    if (aw < 1 || ah < 1) return;

    // Sprites reach up to 3 rows below and 22 rows above their cell, 8 columns
    // right and 5 left of it.
    const std::int64_t top = ay - view.y;
    const std::int64_t left = ax - view.x;
    const std::int64_t row_first = floor_div<std::int64_t>(top, TILE_HALF_HEIGHT) - 3;
    const std::int64_t row_last = floor_div<std::int64_t>(top + ah, TILE_HALF_HEIGHT) + 22;
    const std::int64_t col_first = floor_div<std::int64_t>(left, TILE_HALF_WIDTH) - 8;
    const std::int64_t col_last = floor_div<std::int64_t>(left + aw, TILE_HALF_WIDTH) + 5;

    ListBuilder builder(sets, park, view, items, ax, ay, aw, ah);
    // Rows run down the screen, so things nearer the viewer are pushed later and cover those
    // behind.
    for (std::int64_t row = row_first; row <= row_last; ++row) {
        // Only lattice points with row + column even are cells.
        std::int64_t col = col_first + ((row + col_first) & 1);
        // Steps of two keep row + column even. The bit test above also works for negative sums:
        // row -3 with col_first -8 gives -11, which is odd, so the row starts at -7.
        for (; col <= col_last; col += 2) {
            // Undoes the projection in which column is x - y and row is x + y, both relative to
            // the viewport's cell. Row 3 and column 1 give the cell 2 further in x and 1 further
            // in y; the halves are exact because the sums are even.
            builder.cell(view.cell_x + (row + col) / 2, view.cell_y + (row - col) / 2,
                         view.x + col * TILE_HALF_WIDTH, view.y + row * TILE_HALF_HEIGHT + TILE_HALF_HEIGHT);
        }
    }
}

// Rewrites only a fixed set of entries, so the table must start out mapping each index to itself.
// Plain returns at once, because draw_view passes no table for such items.
void apply_remap(RemapTable& table, RemapKind kind, std::uint8_t variant) {
    if (kind == RemapKind::Plain) return;
    // Each kind writes an entry that the other leaves alone; restore both so
    // that the picture never depends on what was drawn before.
    table[116] = 116;
    table[119] = 119;
    if (kind == RemapKind::Special) {
        constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 9> SPECIAL{
            {{144, 237}, {142, 238}, {140, 239}, {210, 240}, {244, 241}, {57, 211}, {115, 243}, {116, 244}, {117, 245}}};
        for (const auto& [from, to] : SPECIAL) table[from] = to;
        return;
    }
    constexpr std::array<std::array<std::uint8_t, 3>, 6> CLOTHES{{
        {144, 142, 140}, {149, 147, 146}, {74, 71, 80}, {214, 211, 209}, {155, 157, 159}, {179, 177, 176}}};
    constexpr std::array<std::array<std::uint8_t, 2>, 6> TRIM{{{244, 242}, {68, 66}, {236, 238}, {52, 55}, {61, 60}, {100, 101}}};
    constexpr std::array<std::uint8_t, 3> HAIR{55, 102, 35};
    constexpr std::array<std::array<std::uint8_t, 3>, 3> SKIN{{{115, 117, 119}, {118, 119, 101}, {130, 132, 133}}};
    // The variant is a number in mixed radix: 6 clothes by 6 trims by 3 hair and skin pairs make
    // 108. Variant 200 wraps to 92, which selects clothes 5, trim 0 and pair 2.
    const unsigned v = variant % 108u;
    const auto& clothes = CLOTHES[v / 18];
    table[144] = clothes[0];
    table[142] = clothes[1];
    table[140] = clothes[2];
    const auto& trim = TRIM[(v / 3) % 6];
    table[210] = trim[0];
    table[244] = trim[1];
    table[57] = HAIR[v % 3];
    // Shares its index with the hair, so a hair colour always comes with the same skin.
    const auto& skin = SKIN[v % 3];
    table[115] = skin[0];
    table[117] = skin[1];
    table[119] = skin[2];
}

// Outlines a square of size by size cells as a diamond. The cell given is the lowest on the
// screen, and a larger size grows the outline upwards and to both sides. Size 0 is treated as 1.
void draw_tile_outline(FrameBuffer& frame, const Viewport& view, std::int32_t cx, std::int32_t cy, std::uint8_t size) {
    const std::int64_t m = std::max<std::int64_t>(size, 1);
    const std::int64_t a = std::int64_t{cx} - view.cell_x;
    const std::int64_t b = std::int64_t{cy} - view.cell_y;
    const std::int64_t left = view.x + (a - b - m) * TILE_HALF_WIDTH;
    // The right edge is the last column included, hence the -1: for size 1 the outline is exactly
    // two half widths wide.
    const std::int64_t right = view.x + (a - b + m) * TILE_HALF_WIDTH - 1;
    const std::int64_t top = view.y + (a + b - 2 * m) * TILE_HALF_HEIGHT + TILE_HALF_HEIGHT;
    const std::int64_t bottom = view.y + (a + b) * TILE_HALF_HEIGHT + 20;
    // The middles are taken from the offsets, before the viewport's origin is added.
    const std::int64_t mid_x = view.x + ((left - view.x) + (right - view.x)) / 2;
    // Halving offsets keeps the rounding the same for a given cell wherever the viewport lies on
    // the frame.
    const std::int64_t mid_y = view.y + ((top - view.y) + (bottom - view.y)) / 2;

    const std::int64_t x0 = std::max<std::int64_t>(view.x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(view.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{view.x} + view.width, frame.width);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{view.y} + view.height, frame.height);
    if (x1 <= x0 || y1 <= y0) return;
    // Clipping is done per pixel, so corners outside the view do not bend the visible part of a
    // side.
    auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x >= x0 && x < x1 && y >= y0 && y < y1) frame.set_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), OUTLINE_COLOUR);
    };
    const std::array<std::pair<std::int64_t, std::int64_t>, 5> corners{
        {{mid_x, top}, {right, mid_y}, {mid_x, bottom}, {left, mid_y}, {mid_x, top}}};
    // The top corner is listed twice to close the diamond. Corners shared by two sides are plotted
    // twice with the same colour.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        line(corners[i].first, corners[i].second, corners[i + 1].first, corners[i + 1].second, plot);
}

Renderer::Renderer(game_data::SharedGameData store)
    : Renderer(std::shared_ptr<const vale_sim::CatalogSource>(std::make_shared<StoreSource>(std::move(store)))) {}

// The sets are built from the stored pointer because the parameter has already been moved from.
// The source must not be null, as it is dereferenced here.
Renderer::Renderer(std::shared_ptr<const vale_sim::CatalogSource> source)
    : source_(std::move(source)), sets_(build_sets(*source_)) {
    // Starts as the identity, so indices that apply_remap does not touch keep their colour.
    for (std::size_t i = 0; i < remap_table_.size(); ++i) remap_table_[i] = static_cast<std::uint8_t>(i);
}

void Renderer::draw_view(FrameBuffer& frame, const Park& park, const Viewport& view) {
    const std::int64_t x0 = std::max(view.x, 0);
    const std::int64_t y0 = std::max(view.y, 0);
    // A viewport wholly outside the frame would give a negative size; zero makes build_draw_list
    // add nothing. A view at x -10 with width 50 on a frame 100 wide gives x0 0 and w 40.
    const std::int64_t w = std::max<std::int64_t>(std::min<std::int64_t>(std::int64_t{view.x} + view.width, frame.width) - x0, 0);
    const std::int64_t h = std::max<std::int64_t>(std::min<std::int64_t>(std::int64_t{view.y} + view.height, frame.height) - y0, 0);
    items_.clear();
    build_draw_list(sets_, park, view,
                    Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), clamp_cast<std::int32_t>(w),
                         clamp_cast<std::int32_t>(h)},
                    items_);
    for (const DrawItem& item : items_) {
        const vale_formats::Sprite* sprite = source_->sprite(item.sprite);
        if (!sprite) continue;
        const SpriteSpans& spans = span_cache_.spans_for(item.sprite, *sprite);
        // One table serves all items, so it must be set for this item before the blit reads it.
        apply_remap(remap_table_, item.remap, item.variant);
        const BlitOptions options{item.remap == RemapKind::Plain ? nullptr : &remap_table_, item.clip, item.flip};
        blit_spans(frame, *sprite, spans, item.x, item.y, options);
    }
}

}  // namespace vale_render
