/*
 * Follows a park on its way to pixels. Animation sets, built by hand or from a catalogue, say
 * which sprites a type uses; the draw list pairs them with positions, clips and remaps in
 * back-to-front order; the renderer then paints that list into a frame. Most tests stop at the
 * list and recognise a look by its number, such as 5000 + type for the green one. Cells are
 * written x first, but Tile takes y first, so Tile{30, 20} is cell (20, 30).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.hpp"
#include "sprite_art.hpp"
#include "vale_render/draw.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/park_builder.hpp"

using fx::Sets;
using fx::draw_list;
using fx::of_layer;
using fx::position_of;
using fx::sprites_at;
using fx::view_at;
using vale_formats::AnimationDef;
using vale_formats::FrameRange;
using vale_formats::ObjectCategory;
using vale_render::AnimationSet;
using vale_render::FrameIds;
using vale_render::DrawItem;
using vale_render::FrameBuffer;
using vale_render::LAYER_CREATURE;
using vale_render::LAYER_GROUND;
using vale_render::LAYER_OBJECT;
using vale_render::NO_SPRITE;
using vale_render::Rect;
using vale_render::RemapKind;
using vale_render::RemapTable;
using vale_render::Renderer;
using vale_render::Viewport;
using vale_sim::Creature;
using vale_sim::FixedObject;
using vale_sim::Park;
using vale_sim::TerrainLevel;
using vale_sim::Tile;
using vale_test::CatalogBuilder;
using vale_test::ParkBuilder;

namespace {

// Bits shared by a set's category and the park's map_categories. A set may carry several of them
// or none, and both cases have rules of their own in the tests below.
constexpr std::uint8_t TREES = 1 << 0;
constexpr std::uint8_t SHRUBS = 1 << 1;
constexpr std::uint8_t PEOPLE = 1 << 3;
constexpr std::uint8_t MAMMALS = 1 << 4;

// Takes x before y, the opposite of Tile, and indexes row by row with 128 tiles to a row.
vale_sim::TileTerrain& terrain(Park& park, std::uint32_t x, std::uint32_t y) { return park.tiles[y * 128 + x]; }

// Leaves use at its default, which the draw list treats as a free object: the autumn case further
// down still gets the frame of an object that nobody uses.
FixedObject fixed(vale_sim::ObjectType type, Tile tile, std::uint8_t shape = 0) {
    FixedObject object;
    object.object_type = type;
    object.tile = tile;
    object.shape = shape;
    return object;
}

}  // namespace

// ---------------------------------------------------------------- the walk

TEST(DrawList, WalksTheCellsThatCanReachTheAreaBackToFront) {
    const Sets sets;
    const Park park;
    // The cells listed here lie between 5 and 26 on both axes, well inside the map, so no edge
    // sprites mix with the plain ground.
    const auto items = draw_list(sets.list, park, view_at(10, 10));
    // Rows -3..24 and columns -8..7 of the lattice, every other point.
    ASSERT_EQ(items.size(), 28u * 16u / 2u);
    // A lattice column is cx - cy and a row is cx + cy, counted from the origin cell, so both are
    // odd or both even. Row -3 therefore starts at column -7 and row 24 ends at column 6. The list
    // goes much further below the area than above it, since a tall sprite stands up from its
    // position.
    EXPECT_EQ(items.front().x, -7 * 40);
    EXPECT_EQ(items.front().y, -3 * 21 + 21);
    EXPECT_EQ(items.back().x, 6 * 40);
    EXPECT_EQ(items.back().y, 24 * 21 + 21);
    for (std::size_t i = 1; i < items.size(); ++i) {
        // The comparison is strict, so it also rules out two items at the same position.
        const bool ordered = items[i - 1].y < items[i].y || (items[i - 1].y == items[i].y && items[i - 1].x < items[i].x);
        ASSERT_TRUE(ordered) << "item " << i;
    }
    for (const DrawItem& item : items) {
        EXPECT_EQ(item.sprite, vale_render::GROUND_SPRITE);
        // The clip is the visible area and not the bounds of the sprite, even for cells whose
        // position lies far outside.
        EXPECT_EQ(item.clip.x, 0);
        EXPECT_EQ(item.clip.width, 80);
        EXPECT_EQ(item.clip.height, 42);
    }
}

TEST(DrawList, AnAreaOutsideTheViewportAddsNothing) {
    const Sets sets;
    const Park park;
    // The viewport covers pixels 50 to 149 on both axes. The first area ends at column 49 and the
    // second begins at 150, so each misses by one pixel; the last one is the single pixel in the
    // far corner.
    const Viewport view = view_at(10, 10, 100, 100, 50, 50);
    EXPECT_TRUE(draw_list(sets.list, park, view, Rect{0, 0, 50, 500}).empty());
    EXPECT_TRUE(draw_list(sets.list, park, view, Rect{150, 60, 10, 10}).empty());
    EXPECT_TRUE(draw_list(sets.list, park, view, Rect{60, 60, 0, 10}).empty());
    EXPECT_FALSE(draw_list(sets.list, park, view, Rect{149, 149, 1, 1}).empty());
}

// On land an object takes the place of the ground, so its cell yields one item. On water the
// ground stays and must come first, or it would cover the object. Cold levels from 1 to 3 pick
// 3209 + level, and a higher one is held at 3: level 9 gives 3212.
TEST(DrawList, GroundOfEachTerrain) {
    struct Case {
        const char* name;
        std::function<void(Park&)> setup;
        std::vector<std::uint32_t> sprites;
    };
    Sets sets;
    const auto tree = sets.add(TREES);
    const Case cases[] = {
        {"land", [](Park&) {}, {3001}},
        {"cold 1", [](Park& p) { p.cold_level = 1; }, {3210}},
        {"cold 3", [](Park& p) { p.cold_level = 3; }, {3212}},
        {"cold beyond 3", [](Park& p) { p.cold_level = 9; }, {3212}},
        {"deep", [](Park& p) { terrain(p, 20, 30) = {true, TerrainLevel::Deep, 9}; }, {3029}},
        {"shallow", [](Park& p) { terrain(p, 20, 30) = {true, TerrainLevel::Shallow, 3}; }, {3043}},
        {"land under an object",
         [&](Park& p) { p.add_object_if_free(fixed(tree, Tile{30, 20})); },
         {5000u + tree}},
        {"water under an object",
         [&](Park& p) {
             terrain(p, 20, 30) = {true, TerrainLevel::Shallow, 3};
             p.add_object_if_free(fixed(tree, Tile{30, 20}));
         },
         {3043, 5000u + tree}},
    };
    for (const Case& c : cases) {
        Park park;
        c.setup(park);
        // The tested cell is made the origin cell, so its position is certain to lie in the list's
        // range.
        const Viewport view = view_at(20, 30);
        const auto items = draw_list(sets.list, park, view);
        EXPECT_EQ(sprites_at(items, position_of(view, 20, 30)), c.sprites) << c.name;
    }
}

TEST(DrawList, CellsBeyondTheMapShowItsEdge) {
    struct Case {
        std::int32_t cx, cy;
        std::uint32_t sprite;
        bool flip;
    };
    // One step off the map along a single axis gives a side sprite: 3401 before the map and 3402
    // behind it, mirrored when cy is -1 or cx is 128. Off on both axes, or two steps away as in
    // (-2, 5), gives the corner sprite 3400.
    const Case cases[] = {
        {-1, -1, 3400, false}, {-1, 0, 3401, false},  {-1, 127, 3401, false}, {0, -1, 3401, true},
        {127, -1, 3401, true}, {5, 128, 3402, false}, {128, 5, 3402, true},   {128, 128, 3400, false},
        {-1, 128, 3400, false}, {-2, 5, 3400, false}, {5, 129, 3400, false},  {200, -50, 3400, false},
    };
    const Sets sets;
    const Park park;
    for (const Case& c : cases) {
        const Viewport view = view_at(c.cx, c.cy);
        const auto items = draw_list(sets.list, park, view);
        const auto at = position_of(view, c.cx, c.cy);
        ASSERT_EQ(sprites_at(items, at), std::vector<std::uint32_t>{c.sprite}) << c.cx << "," << c.cy;
        const auto it = std::find_if(items.begin(), items.end(), [&](const DrawItem& i) { return i.x == at.x && i.y == at.y; });
        // Safe to read through the iterator, because the assertion above has already found exactly
        // one item at this position.
        EXPECT_EQ(it->flip, c.flip) << c.cx << "," << c.cy;
        EXPECT_EQ(it->layer, LAYER_GROUND);
    }
}

TEST(DrawList, AFarCameraShowsOnlyCornersAndNeverWraps) {
    const Sets sets;
    const Park park;
    // Offsets are added to cell numbers already at the 32-bit limits. A sum that wrapped round
    // could come out on the other side of the map, or on it, and show something other than a
    // corner.
    for (const auto& [cx, cy] : {std::pair{INT32_MAX, INT32_MAX}, std::pair{INT32_MIN, INT32_MIN}, std::pair{INT32_MAX, INT32_MIN}}) {
        // The screen position is at its limits too: x starts 100 below INT32_MAX while the view is
        // 200 wide, so its right edge lies past the 32-bit range.
        const auto items = draw_list(sets.list, park, view_at(cx, cy, 200, 100, INT32_MAX - 100, INT32_MIN));
        EXPECT_FALSE(items.empty());
        for (const DrawItem& item : items) EXPECT_EQ(item.sprite, vale_render::EDGE_CORNER);
    }
}

// ---------------------------------------------------------------- fixed objects

TEST(DrawList, LargeFacilitiesAndAnimalsAreDrawnFromTheirFrontCell) {
    struct Case {
        const char* name;
        std::uint8_t category;
        std::uint8_t size;
        std::int32_t cx, cy;  // the cell whose position the object takes
    };
    // A footprint grows towards higher cx and lower cy, so the cell lowest on the screen is (x +
    // size - 1, y): for size 3 at (10, 10) that is (12, 10). A set whose one category is trees
    // stays on its own tile, but adding a second category brings the shift back. Size 0 behaves
    // like size 1.
    const Case cases[] = {
        {"3x3 people stuff", PEOPLE, 3, 12, 10},
        {"3x3 tree", TREES, 3, 10, 10},
        {"2x2 mammal", MAMMALS, 2, 11, 10},
        {"2x2 of several categories", TREES | SHRUBS, 2, 11, 10},
        {"2x2 of no category", 0, 2, 11, 10},
        {"1x1 people stuff", PEOPLE, 1, 10, 10},
        {"size 0", PEOPLE, 0, 10, 10},
    };
    for (const Case& c : cases) {
        Sets sets;
        const auto type = sets.add(c.category);
        ParkBuilder park;
        const auto id = park.object(type, Tile{10, 10}, c.size);
        // A viewport away from the screen's corner makes sure that its x and y are part of the
        // item's position.
        const Viewport view = view_at(8, 8, 400, 300, 100, 50);
        const auto objects = of_layer(draw_list(sets.list, park.park(), view), LAYER_OBJECT);
        // The footprint spans up to nine cells, yet the object must be listed once, not once for
        // each cell.
        ASSERT_EQ(objects.size(), 1u) << c.name;
        const auto at = position_of(view, c.cx, c.cy);
        EXPECT_EQ(objects[0].x, at.x) << c.name;
        EXPECT_EQ(objects[0].y, at.y) << c.name;
        EXPECT_EQ(objects[0].id, id) << c.name;
        EXPECT_EQ(objects[0].category, c.category) << c.name;
    }
}

TEST(DrawList, PathsOnLandAndBridgesOnWater) {
    struct Case {
        TerrainLevel level;
        std::uint8_t shape;
        std::uint32_t sprite;
    };
    // On water the sprite shows the direction of the neighbours: bit 1 alone gives 38651, bits 2
    // and 8 give 38652, and none or all four give 38653. On land it is 3060 plus the low four bits
    // of the shape, so 0x1F is read as 15 and gives 3075.
    const Case cases[] = {
        {TerrainLevel::Shallow, 0, 38653}, {TerrainLevel::Shallow, 1, 38651}, {TerrainLevel::Deep, 2, 38652},
        {TerrainLevel::Deep, 10, 38652},   {TerrainLevel::Shallow, 15, 38653}, {TerrainLevel::Land, 5, 3065},
        {TerrainLevel::Land, 0x1F, 3075},
    };
    Sets sets;
    // This code is what makes an object follow the terrain; without it the set would show its
    // ordinary looks.
    const auto path = sets.add(PEOPLE, vale_render::WATER_OBJECT_CODE);
    for (const Case& c : cases) {
        Park park;
        terrain(park, 10, 10).level = c.level;
        park.add_object_if_free(fixed(path, Tile{10, 10}, c.shape));
        const auto objects = of_layer(draw_list(sets.list, park, view_at(10, 10)), LAYER_OBJECT);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].sprite, c.sprite) << "shape " << int(c.shape);
        EXPECT_EQ(objects[0].remap, RemapKind::Plain);
    }
}

// A hidden object of one category leaves 3300 plus the number of its category bit on the cells it
// covers: 3300 for trees (bit 0), 3303 for people (bit 3). One of several categories leaves
// nothing at all, not even ground. Objects with no category, with just bit 0x80, or of the always
// shown type stay visible when the filter is 0.
TEST(DrawList, HiddenCategoriesLeavePlaceholders) {
    Sets sets;
    const auto hut = sets.add(PEOPLE);
    const auto tree = sets.add(TREES);
    const auto mixed = sets.add(TREES | SHRUBS);
    const auto plain = sets.add(0);
    const auto predator_only = sets.add(0x80);
    while (sets.list.size() < vale_render::ALWAYS_SHOWN_TYPE) sets.add(0);
    // Types are handed out in order, so after the padding loop this add returns exactly
    // ALWAYS_SHOWN_TYPE. Its tree category would otherwise hide it.
    const auto always = sets.add(TREES);
    const auto mammal = sets.add(MAMMALS);

    ParkBuilder b;
    b.object(hut, Tile{10, 10}, 2);
    // Tile is y first, so this tree stands on cell (14, 10) and the mixed object below on cell
    // (10, 14).
    b.object(tree, Tile{10, 14});
    b.object(mixed, Tile{14, 10});
    const auto plain_id = b.object(plain, Tile{14, 14});
    const auto predator_id = b.object(predator_only, Tile{12, 12});
    const auto always_id = b.object(always, Tile{6, 6});
    b.creature(mammal, Tile{8, 8});
    b.visitor(Tile{9, 9});
    Park& park = b.park();
    park.map_categories = 0;

    const Viewport view = view_at(0, 0, 1600, 1000, 500, 0);
    const auto items = draw_list(sets.list, park, view);
    // The hut covers (10, 10), (11, 10), (10, 9) and (11, 9): a placeholder on each.
    for (const auto& [cx, cy] : {std::pair{10, 10}, std::pair{11, 10}, std::pair{10, 9}, std::pair{11, 9}})
        EXPECT_EQ(sprites_at(items, position_of(view, cx, cy)), std::vector<std::uint32_t>{3303}) << cx << "," << cy;
    EXPECT_EQ(sprites_at(items, position_of(view, 14, 10)), std::vector<std::uint32_t>{3300});
    EXPECT_TRUE(sprites_at(items, position_of(view, 10, 14)).empty());

    std::vector<std::uint32_t> shown;
    // Placeholders must not be on the object layer, or the ids of the hidden objects would appear
    // in this list.
    for (const DrawItem& item : of_layer(items, LAYER_OBJECT)) shown.push_back(item.id);
    // The list runs by screen position, so the ids are sorted to match the order in which the
    // objects were added.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{plain_id, predator_id, always_id}));
    EXPECT_TRUE(of_layer(items, LAYER_CREATURE).empty());

    // A visitor is shown with the people category, although the set of type 0 carries no category
    // itself.
    park.map_categories = PEOPLE;
    const auto with_people = draw_list(sets.list, park, view);
    ASSERT_EQ(of_layer(with_people, LAYER_CREATURE).size(), 1u);
    EXPECT_TRUE(of_layer(with_people, LAYER_CREATURE)[0].visitor);
    park.map_categories = MAMMALS;
    const auto with_mammals = of_layer(draw_list(sets.list, park, view), LAYER_CREATURE);
    // The count is left open because an animal may be listed as several strips.
    ASSERT_FALSE(with_mammals.empty());
    for (const DrawItem& item : with_mammals) EXPECT_FALSE(item.visitor);
}

// A free object (phase 255) shows its base look and then the first frame of turn, toward or away,
// whichever list is the first with frames. While in use it shows the alternative base and then one
// frame: toward for phase 1, turn for 2 and away for any other tested phase except 0. Death, or a
// set that is not animated, leaves a base look alone.
TEST(DrawList, ObjectLooksByPhaseSeasonAndDeath) {
    struct Item {
        std::uint32_t sprite;
        RemapKind remap = RemapKind::Plain;
        std::uint8_t variant = 0;
        bool operator==(const Item&) const = default;
    };
    struct Case {
        const char* name;
        std::function<void(AnimationSet&, FixedObject&, Park&)> setup;
        std::vector<Item> items;
    };
    // Type 0 is the visitor that Sets starts with, so the one set added later gets type 1 and its
    // green look is 5001.
    constexpr std::uint32_t T = 1;
    constexpr std::uint32_t BASE = 5000 + T;
    // The 7 is the variant. It must reach the moving frame's item but not the base item, which
    // keeps variant 0.
    auto phase = [](std::uint8_t p, std::uint8_t frame = 0) {
        return [=](AnimationSet&, FixedObject& o, Park&) { o.use = {p, 7, frame}; };
    };
    // Entering with frame 1 takes toward[1] = 902 on top of 950; frame 2 is past that list and
    // leaves 950 alone. A frame id of 0 means there is no sprite and adds no item. A set with its
    // own code keeps plain colours, though the variant is still passed on.
    const Case cases[] = {
        {"free, not animated", [](AnimationSet& s, FixedObject&, Park&) { s.animated = false; }, {{BASE}}},
        {"phase 0", phase(0), {{BASE}}},
        {"free shows the first turn frame", phase(255), {{BASE}, {921}}},
        {"free building", [](AnimationSet& s, FixedObject&, Park&) { s.building = true; }, {{BASE}}},
        {"free without turn frames",
         [](AnimationSet& s, FixedObject&, Park&) { s.turn.clear(); }, {{BASE}, {901}}},
        {"free with only away frames",
         [](AnimationSet& s, FixedObject&, Park&) { s.turn.clear(), s.toward.clear(); }, {{BASE}, {911}}},
        {"free whose first frame is 0", [](AnimationSet& s, FixedObject&, Park&) { s.turn = {0, 922}; }, {{BASE}}},
        {"entering", phase(1, 1), {{950}, {902, RemapKind::Variant, 7}}},
        {"in use", phase(2, 1), {{950}, {922, RemapKind::Variant, 7}}},
        {"leaving", phase(3, 0), {{950}, {911, RemapKind::Variant, 7}}},
        {"any other phase", phase(9, 0), {{950}, {911, RemapKind::Variant, 7}}},
        {"frame past the list", phase(1, 2), {{950}}},
        {"frame id 0", [](AnimationSet& s, FixedObject& o, Park&) { s.toward = {0, 902}, o.use = {1, 7, 0}; }, {{950}}},
        {"no alternative base",
         [](AnimationSet& s, FixedObject& o, Park&) { s.alt_base.reset(), o.use = {1, 7, 0}; },
         {{BASE}, {901, RemapKind::Variant, 7}}},
        {"own colours", [](AnimationSet& s, FixedObject& o, Park&) { s.code = 3, o.use = {1, 7, 0}; },
         {{950}, {901, RemapKind::Plain, 7}}},
        {"special colours", [](AnimationSet&, FixedObject& o, Park& p) { p.alt_colours = true, o.use = {1, 7, 0}; },
         {{950}, {901, RemapKind::Special, 7}}},
        {"in use, not animated", [](AnimationSet& s, FixedObject& o, Park&) { s.animated = false, o.use = {2, 7, 0}; },
         {{BASE}}},
        {"dead in use", [](AnimationSet&, FixedObject& o, Park&) { o.dead = true, o.use = {2, 7, 0}; }, {{4000 + T}}},
        {"dead and free", [](AnimationSet&, FixedObject& o, Park&) { o.dead = true; }, {{4000 + T}}},
        {"autumn", [](AnimationSet&, FixedObject&, Park& p) { p.vegetation = vale_sim::Vegetation::Autumn; },
         {{6000 + T}, {921}}},
        {"winter", [](AnimationSet&, FixedObject& o, Park& p) { p.vegetation = vale_sim::Vegetation::Winter, o.use.phase = 0; },
         {{7000 + T}}},
    };
    for (const Case& c : cases) {
        Sets sets;
        AnimationSet set = fx::plain_set(T, PEOPLE);
        set.animated = true;
        set.toward = {901, 902};
        set.away = {911};
        set.turn = {921, 922};
        set.alt_base = 950;
        FixedObject object = fixed(T, Tile{10, 10});
        Park park;
        // The edits must come before sets.add, which takes its set by value; a later change to the
        // local one would not reach the list.
        c.setup(set, object, park);
        sets.add(set);
        park.add_object_if_free(object);

        std::vector<Item> got;
        for (const DrawItem& item : of_layer(draw_list(sets.list, park, view_at(10, 10)), LAYER_OBJECT))
            got.push_back({item.sprite, item.remap, item.variant});
        EXPECT_EQ(got, c.items) << c.name;
    }
}

// ---------------------------------------------------------------- creatures

namespace {

// The creature items of a park with one creature, seen through a wide viewport
// that shows tile (10, 10) at (320, 289).
std::vector<DrawItem> creature_items(Sets& sets, const Creature& creature, Rect area = {0, 0, 2000, 2000},
                                     std::function<void(Park&)> setup = {}) {
    // The setup runs once the creature is in the park, so a test can change park-wide settings
    // such as alt_colours just before the list is built.
    ParkBuilder b;
    b.creature(creature);
    if (setup) setup(b.park());
    return of_layer(draw_list(sets.list, b.park(), view_at(2, 10, 960, 480, 0, 100), area), LAYER_CREATURE);
}

// The progress keeps its default, which puts the creature right on the cell's position, as
// progress 24 does.
Creature at_centre(vale_sim::ObjectType type, std::uint8_t direction = 1, std::uint8_t moving = 0) {
    Creature c;
    c.object_type = type;
    c.tile = Tile{10, 10};
    c.motion = {moving, direction, 0};
    return c;
}

}  // namespace

TEST(DrawList, AnimalsAreDrawnInStripsFromTheCellsAroundThem) {
    struct Case {
        const char* name;
        std::uint8_t direction;
        Rect area;
        std::vector<std::pair<std::int32_t, std::int32_t>> bands;  // clip x and width, in list order
    };
    // Facing right, the strips reach from 120 left of x = 320 to 120 right of it, split at 280 and
    // 320; facing left they are mirrored about 320. An area starting at 330 drops the two strips
    // that end by 320 and cuts the third to 330..429.
    const Case cases[] = {
        {"facing right", 1, {0, 0, 2000, 2000}, {{200, 80}, {280, 40}, {320, 120}}},
        {"facing left", 0, {0, 0, 2000, 2000}, {{360, 80}, {320, 40}, {200, 120}}},
        {"cut to the area", 1, {330, 0, 100, 2000}, {{330, 100}}},
        {"cut on both sides", 1, {250, 0, 20, 2000}, {{250, 20}}},
    };
    Sets sets;
    const auto fox = sets.add(MAMMALS);
    for (const Case& c : cases) {
        const auto items = creature_items(sets, at_centre(fox, c.direction), c.area);
        std::vector<std::pair<std::int32_t, std::int32_t>> bands;
        for (const DrawItem& item : items) {
            bands.emplace_back(item.clip.x, item.clip.width);
            EXPECT_EQ(item.x, 320) << c.name;
            EXPECT_EQ(item.y, 289) << c.name;
            // Strips divide the animal across only; each keeps the full height of the viewport.
            EXPECT_EQ(item.clip.y, 100) << c.name;
            EXPECT_EQ(item.clip.height, 480) << c.name;
            EXPECT_EQ(item.sprite, 5000u + fox) << c.name;
            EXPECT_EQ(item.category, MAMMALS) << c.name;
            EXPECT_FALSE(item.visitor) << c.name;
        }
        EXPECT_EQ(bands, c.bands) << c.name;
    }
}

TEST(DrawList, VisitorsAndSimpleAnimalsAreDrawnWholeFromTheirOwnTile) {
    Sets sets;
    AnimationSet simple = fx::plain_set(1, MAMMALS);
    simple.animated = true;
    simple.simple = true;
    const auto bird = sets.add(simple);
    AnimationSet not_animated = fx::plain_set(2, MAMMALS);
    not_animated.simple = true;  // only an animated set can be simple
    const auto stiff = sets.add(not_animated);

    for (const vale_sim::ObjectType type : {vale_sim::ObjectType{0}, bird}) {
        // The area starts at y = 90 but the viewport at 100, so of its 60 rows the last 50 remain.
        // The single clip shows that the sprite was not split.
        const auto items = creature_items(sets, at_centre(type), Rect{300, 90, 50, 60});
        ASSERT_EQ(items.size(), 1u) << type;
        EXPECT_EQ(items[0].clip.x, 300);
        EXPECT_EQ(items[0].clip.y, 100);
        EXPECT_EQ(items[0].clip.width, 50);
        EXPECT_EQ(items[0].clip.height, 50);
        EXPECT_EQ(items[0].visitor, type == 0);
    }
    // This set is marked simple without being animated, so it is still split into three strips.
    EXPECT_EQ(creature_items(sets, at_centre(stiff)).size(), 3u);
}

TEST(DrawList, CreaturePositionFollowsProgress) {
    struct Case {
        std::uint8_t progress;
        std::int32_t x, y;
    };
    // The offset from the tile's middle is (progress - 24) * 40 / 24 across and |progress - 24| *
    // 21 / 24 upwards, cut to whole pixels. Progress 12 gives 20 left and 10 up, hence (300, 279).
    // Values past 48 run on along the same line: 255 gives 385 across and 202 up.
    const Case cases[] = {{24, 320, 289}, {0, 280, 268}, {48, 360, 268}, {12, 300, 279}, {30, 330, 284}, {255, 705, 87}};
    Sets sets;
    for (const Case& c : cases) {
        Creature visitor = at_centre(0);
        visitor.progress = c.progress;
        const auto items = creature_items(sets, visitor);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].x, c.x) << int(c.progress);
        EXPECT_EQ(items[0].y, c.y) << int(c.progress);
    }
}

TEST(DrawList, CreaturesFaceByTheirDirection) {
    struct Case {
        std::uint8_t moving, direction;
        bool flip;
    };
    // With moving at 1 the direction is a turn number, and 5 to 8 face left. The other tested
    // values of moving go by parity, with even directions facing left, so {2, 0} is flipped.
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {0, 2, true}, {0, 3, false}, {1, 1, false},
                          {1, 4, false}, {1, 5, true}, {1, 8, true},  {3, 6, true},  {2, 0, true}};
    Sets sets;
    for (const Case& c : cases) {
        const auto items = creature_items(sets, at_centre(0, c.direction, c.moving));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].flip, c.flip) << int(c.moving) << "/" << int(c.direction);
    }
}

TEST(DrawList, VisitorColoursFromTheirColourSet) {
    struct Case {
        std::optional<std::uint8_t> colour_set;
        bool alt_colours;
        RemapKind remap;
    };
    // Colour set 0 counts as no colour set, even when the park has its special colours on. Set 108
    // is passed on as it is; bringing it into range is left to apply_remap.
    const Case cases[] = {{std::nullopt, false, RemapKind::Plain},
                          {0, false, RemapKind::Plain},
                          {0, true, RemapKind::Plain},
                          {5, false, RemapKind::Variant},
                          {108, false, RemapKind::Variant},
                          {5, true, RemapKind::Special}};
    Sets sets;
    for (const Case& c : cases) {
        Creature visitor = at_centre(0);
        visitor.colour_set = c.colour_set;
        const auto items = creature_items(sets, visitor, {0, 0, 2000, 2000}, [&](Park& p) { p.alt_colours = c.alt_colours; });
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].remap, c.remap) << int(c.colour_set.value_or(255)) << c.alt_colours;
        // Besides leaving the variant of a plain item open, this condition keeps the optional from
        // being read while it is empty.
        if (c.remap != RemapKind::Plain) {
            EXPECT_EQ(items[0].variant, *c.colour_set);
        }
    }
}

TEST(DrawList, CreatureSpritesComeFromTheirAnimation) {
    Sets sets;
    AnimationSet walker = fx::plain_set(1, MAMMALS);
    walker.animated = true;
    walker.simple = true;
    walker.away = {700, 701};
    const auto animal = sets.add(walker);
    // With two sets in the list this is type 7, which has no set. Its creature is still listed, in
    // three strips like any animal that is not simple, but with NO_SPRITE.
    const auto unknown = static_cast<vale_sim::ObjectType>(sets.list.size() + 5);

    // Direction 0 uses the away frames, and the sprite changes between progress 2 and 3.
    Creature c = at_centre(animal, 0);
    c.progress = 2;
    EXPECT_EQ(creature_items(sets, c).at(0).sprite, 700u);
    c.progress = 3;
    EXPECT_EQ(creature_items(sets, c).at(0).sprite, 701u);
    c.motion.direction = 1;  // toward: no frames, so the green look
    EXPECT_EQ(creature_items(sets, c).at(0).sprite, 5000u + animal);
    const auto beyond = creature_items(sets, at_centre(unknown));
    ASSERT_EQ(beyond.size(), 3u);
    for (const DrawItem& item : beyond) EXPECT_EQ(item.sprite, NO_SPRITE);
}

// ---------------------------------------------------------------- colour remaps

TEST(ApplyRemap, WritesTheVariantAndSpecialColours) {
    struct Case {
        RemapKind kind;
        std::uint8_t variant;
        std::vector<std::pair<int, int>> entries;  // index, value
    };
    // Variants repeat after 108: 108 gives the colours of 0, and 215 those of 107. Variant 0 is no
    // identity, since it still moves colours 210, 244 and 57.
    const Case cases[] = {
        {RemapKind::Variant, 0, {{144, 144}, {142, 142}, {140, 140}, {210, 244}, {244, 242}, {57, 55}, {115, 115}, {117, 117}, {119, 119}}},
        {RemapKind::Variant, 108, {{144, 144}, {142, 142}, {140, 140}, {210, 244}, {244, 242}, {57, 55}, {115, 115}, {117, 117}, {119, 119}}},
        {RemapKind::Variant, 40, {{144, 74}, {142, 71}, {140, 80}, {210, 68}, {244, 66}, {57, 102}, {115, 118}, {117, 119}, {119, 101}}},
        {RemapKind::Variant, 107, {{144, 179}, {142, 177}, {140, 176}, {210, 100}, {244, 101}, {57, 35}, {115, 130}, {117, 132}, {119, 133}}},
        {RemapKind::Variant, 215, {{144, 179}, {142, 177}, {140, 176}, {210, 100}, {244, 101}, {57, 35}, {115, 130}, {117, 132}, {119, 133}}},
        {RemapKind::Special, 40, {{144, 237}, {142, 238}, {140, 239}, {210, 240}, {244, 241}, {57, 211}, {115, 243}, {116, 244}, {117, 245}}},
        {RemapKind::Plain, 40, {}},
    };
    for (const Case& c : cases) {
        RemapTable table;
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
        // Starting from the identity table makes the comparison cover the entries that are not
        // listed too: these must stay as they were.
        RemapTable expected = table;
        for (const auto& [index, value] : c.entries) expected[index] = static_cast<std::uint8_t>(value);
        vale_render::apply_remap(table, c.kind, c.variant);
        EXPECT_EQ(table, expected) << int(c.kind) << "/" << int(c.variant);
    }
}

// One table is used for all three calls without a reset. Each kind must therefore restore the
// entries that only the other one writes: 119 belongs to Variant and 116 to Special.
TEST(ApplyRemap, NoKindSeesWhatTheOtherLeftBehind) {
    RemapTable table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    vale_render::apply_remap(table, RemapKind::Variant, 40);  // 119 → 101
    vale_render::apply_remap(table, RemapKind::Special, 0);
    EXPECT_EQ(table[119], 119);
    EXPECT_EQ(table[116], 244);
    vale_render::apply_remap(table, RemapKind::Variant, 0);
    EXPECT_EQ(table[116], 116);
}

// ---------------------------------------------------------------- drawing

namespace {

// A catalogue whose ground is a 2 × 1 sprite on the cell's position, with a tree
// and a visitor of their own colours.
struct Painted {
    // Shared, because each renderer holds on to the same catalogue that a test may still add types
    // to.
    std::shared_ptr<CatalogBuilder> catalog = std::make_shared<CatalogBuilder>();
    vale_sim::ObjectType tree = 0;

    Painted() {
        tree = catalog->add(ObjectCategory::Tree);
        // The ground fills columns x - 1 and x of row y - 1, and the tree rows y - 3 and y - 2.
        // They never overlap, so a pixel in row y - 1 tells whether the ground was drawn under the
        // tree.
        catalog->sprite(vale_render::GROUND_SPRITE, art::sprite({"gg"}, -1, -1));
        catalog->sprite(5000u + tree, art::sprite({"T", "T"}, 0, -3));
        // The visitor wears colours 119 and 116, which the remaps change.
        catalog->sprite(5000, art::sprite({"\x77\x74"}, 0, -5));
    }
    Renderer renderer() const { return Renderer(std::shared_ptr<const vale_sim::CatalogSource>(catalog)); }
};

}  // namespace

TEST(DrawView, DrawsOnlyInsideTheViewport) {
    Painted p;
    Renderer renderer = p.renderer();
    const Park park;
    FrameBuffer frame(12, 8);
    // Cell (10, 10) sits at (5, 4), its ground on columns 4 and 5 of row 3;
    // the view starts at column 5 and ends with row 3.
    renderer.draw_view(frame, park, Viewport{5, -17, 6, 21, 10, 10});
    // Column 4 of the ground is cut off by the left side of the view. Neighbouring cells are 40
    // pixels apart across, so none of their ground falls into these six columns.
    FrameBuffer expected(12, 8);
    expected.set_pixel(5, 3, 'g');
    EXPECT_EQ(frame, expected);
    EXPECT_FALSE(renderer.items().empty());
}

TEST(DrawView, AViewportOffTheFrameDrawsNothing) {
    Painted p;
    Renderer renderer = p.renderer();
    const Park park;
    // The views lie to the right of the 12 by 8 frame, to its left (ending at -10), just below it,
    // and in the last case have no width.
    for (const Viewport view : {Viewport{20, 0, 50, 50, 0, 0}, Viewport{-60, 0, 50, 50, 0, 0}, Viewport{0, 8, 10, 10, 0, 0},
                                Viewport{0, 0, 0, 8, 0, 0}}) {
        FrameBuffer frame(12, 8);
        renderer.draw_view(frame, park, view);
        EXPECT_EQ(frame, FrameBuffer(12, 8));
        // The same list must come out empty, not merely paint nothing, so no cells are walked for
        // a view that cannot be seen.
        EXPECT_TRUE(renderer.items().empty());
    }
}

TEST(DrawView, ObjectsReplaceTheGroundAndMissingSpritesAreSkipped) {
    Painted p;
    const auto shrub = p.catalog->add(ObjectCategory::Shrub);  // no sprite at all
    Renderer renderer = p.renderer();
    ParkBuilder b;
    b.object(p.tree, Tile{10, 10});
    // Tile is y first, so this is cell (11, 10), one step down and right of the tree.
    b.object(shrub, Tile{10, 11});
    FrameBuffer frame(80, 60);
    renderer.draw_view(frame, b.park(), Viewport{0, 0, 80, 60, 10, 10});
    // The tree's cell (10, 10) at (0, 21): the tree on rows 18 and 19 and no
    // ground on row 20. The shrub's cell (11, 10) at (40, 42) shows nothing;
    // the ground of cell (11, 9) at (80, 21) reaches column 79.
    EXPECT_EQ(frame.pixels[18 * 80 + 0], 'T');
    EXPECT_EQ(frame.pixels[19 * 80 + 0], 'T');
    // This is where the ground of the tree's cell would be; the object has replaced it in the
    // list.
    EXPECT_EQ(frame.pixels[20 * 80 + 0], 0);
    // Columns 39 and 40 of row 41 would hold the ground of the shrub's cell. It is replaced
    // although the shrub has no sprite to show instead.
    EXPECT_EQ(frame.pixels[41 * 80 + 39], 0);
    EXPECT_EQ(frame.pixels[41 * 80 + 40], 0);
    EXPECT_EQ(frame.pixels[20 * 80 + 79], 'g');
}

// The renderer is used for both parks in turn, and each picture must match that of a fresh
// renderer. Without a full restore between remaps, the 101 written for colour 119 would show up in
// the special picture, or the 244 written for 116 in the plain one.
TEST(DrawView, TheSameParkAlwaysDrawsTheSamePicture) {
    Painted p;
    Creature visitor;
    visitor.colour_set = 40;
    visitor.tile = Tile{10, 10};
    // Direction 1 is not mirrored, which keeps the two pixels on columns 0 and 1. Mirrored about x
    // = 0 they would land on -1 and -2, outside the frame.
    visitor.motion.direction = 1;
    ParkBuilder plain_visitor;
    plain_visitor.creature(visitor);  // a Variant remap writes 119 → 101
    ParkBuilder special_visitor;
    special_visitor.creature(visitor);
    special_visitor.park().alt_colours = true;  // a Special remap writes 116 → 244
    const Viewport view{0, 0, 80, 42, 10, 10};

    auto draw = [&](Renderer& renderer, const Park& park) {
        FrameBuffer frame(80, 42);
        renderer.draw_view(frame, park, view);
        return frame;
    };
    Renderer fresh = p.renderer();
    const FrameBuffer special_alone = draw(fresh, special_visitor.park());
    Renderer fresh2 = p.renderer();
    const FrameBuffer variant_alone = draw(fresh2, plain_visitor.park());

    Renderer reused = p.renderer();
    draw(reused, plain_visitor.park());
    EXPECT_EQ(draw(reused, special_visitor.park()), special_alone);
    EXPECT_EQ(draw(reused, plain_visitor.park()), variant_alone);
    // The visitor stands at (0, 21): its colours at row 16.
    EXPECT_EQ(special_alone.pixels[16 * 80 + 0], 119);
    EXPECT_EQ(special_alone.pixels[16 * 80 + 1], 244);
    EXPECT_EQ(variant_alone.pixels[16 * 80 + 0], 101);
    EXPECT_EQ(variant_alone.pixels[16 * 80 + 1], 116);
}

// ---------------------------------------------------------------- animation sets

TEST(AnimationSets, LooksFallBackToTheSpritesThatExist) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> bases;  // of the sprites present besides 5000
        std::array<std::uint32_t, 4> looks;
    };
    // The looks are green, autumn, winter and dead. Missing autumn falls back to green, and
    // missing winter to whatever autumn shows. A missing dead look takes the winter sprite only if
    // that exists itself: with autumn alone it is 5001, not 6001. Green is used even when its
    // sprite is absent.
    const Case cases[] = {
        {"none present", {}, {5001, 5001, 5001, 5001}},
        {"all four", {6000, 7000, 4000}, {5001, 6001, 7001, 4001}},
        {"autumn only", {6000}, {5001, 6001, 6001, 5001}},
        {"winter only", {7000}, {5001, 5001, 7001, 7001}},
        {"dead only", {4000}, {5001, 5001, 5001, 4001}},
    };
    for (const Case& c : cases) {
        CatalogBuilder catalog;
        const auto type = catalog.add(ObjectCategory::Tree);
        // The expected looks are written out for type 1, so any other number would make the table
        // meaningless.
        ASSERT_EQ(type, 1);
        for (const auto base : c.bases) catalog.sprite(base + type, art::sprite({"x"}));
        EXPECT_EQ(vale_render::build_set(catalog, type).looks, c.looks) << c.name;
    }
}

// Frame ranges include both ends and are joined in order, so {2, 4} and {0, 0} on base 9000 give
// 9002, 9003, 9004 and 9000. Loop frames are used for turning only where no turn frames are given:
// the stall has both and takes its own.
TEST(AnimationSets, OnePerTypeWithRecordsAndAnimations) {
    CatalogBuilder catalog;
    const auto tree = catalog.add(ObjectCategory::Tree);
    const auto stall = catalog.add(ObjectCategory::People);
    catalog.edit(stall).code(3).record().category_byte = 0x88;
    AnimationDef walk;
    walk.base_id = 9000;
    walk.toward_frames = std::vector<FrameRange>{{2, 4}, {0, 0}};
    walk.away_frames = std::vector<FrameRange>{{10, 11}};
    walk.loop_frames = std::vector<FrameRange>{{20, 21}};
    walk.speed = 0;
    walk.simple = 0;
    catalog.animation(0, walk);
    AnimationDef building = walk;
    building.building = true;
    building.turn_frames = std::vector<FrameRange>{{30, 30}};
    building.alt_base = 777;
    building.speed = 6;
    building.simple = 2;
    // Adding turn frame 30 to this base passes the 32-bit range, so the id is held at 0xFFFFFFFF
    // instead of wrapping to a small, valid looking one.
    building.base_id = 0xFFFFFFF0;
    catalog.animation(stall, building);

    const auto sets = vale_render::build_sets(catalog);
    ASSERT_EQ(sets.size(), 3u);
    const AnimationSet& visitor = sets[0];
    EXPECT_TRUE(visitor.animated);
    EXPECT_EQ(visitor.toward, (FrameIds{9002, 9003, 9004, 9000}));
    EXPECT_EQ(visitor.away, (FrameIds{9010, 9011}));
    EXPECT_EQ(visitor.turn, (FrameIds{9020, 9021}));  // loop frames stand in
    // A speed of 0 becomes a period of 1, which keeps it usable as a divisor.
    EXPECT_EQ(visitor.period, 1u);
    EXPECT_FALSE(visitor.simple);
    EXPECT_EQ(visitor.code, 0);
    EXPECT_EQ(visitor.category, 0);

    EXPECT_FALSE(sets[tree].animated);
    EXPECT_TRUE(sets[tree].toward.empty());
    EXPECT_EQ(sets[tree].category, 1);

    const AnimationSet& s = sets[stall];
    EXPECT_TRUE(s.building);
    EXPECT_TRUE(s.simple);
    EXPECT_EQ(s.period, 6u);
    EXPECT_EQ(s.alt_base, 777u);
    EXPECT_EQ(s.turn, (FrameIds{0xFFFFFFFF}));  // saturates
    EXPECT_EQ(s.code, 3);
    EXPECT_EQ(s.category, 0x88);

    // Types past the last set get an empty one, up to the highest 16-bit type, so a lookup needs
    // no range check of its own.
    EXPECT_EQ(vale_render::set_of(sets, 3).looks[0], NO_SPRITE);
    EXPECT_EQ(vale_render::set_of(sets, 65535).category, 0);
}

// Four billion ids of 4 bytes would take 16 GB, so FrameIds has to keep the ranges and work out an
// id when it is asked for. The second list has 2^32 frames, one more than a 32-bit size can count.
TEST(AnimationSets, AnEnormousFrameRangeCostsNoMemory) {
    CatalogBuilder catalog;
    AnimationDef walk;
    walk.base_id = 1000;
    walk.toward_frames = std::vector<FrameRange>{{0, 4000000000u}, {5, 6}};
    walk.turn_frames = std::vector<FrameRange>{{0, 4294967295u}};
    catalog.animation(0, walk);
    const AnimationSet set = vale_render::build_sets(catalog)[0];
    ASSERT_EQ(set.toward.size(), 4000000003u);
    EXPECT_EQ(set.toward[0], 1000u);
    // Index 4000000000 is the last of the first range, as both ends count; the next index starts
    // the second range at 1000 + 5.
    EXPECT_EQ(set.toward[4000000000u], 4000001000u);
    EXPECT_EQ(set.toward[4000000001u], 1005u);
    EXPECT_EQ(set.toward[4000000002u], 1006u);
    EXPECT_EQ(set.turn.size(), 4294967296u);
    EXPECT_EQ(set.turn[4294967295u], 0xFFFFFFFFu);  // saturates
    vale_sim::Creature turning;
    turning.motion.moving = 1;
    turning.motion.direction = 2;  // the second quarter of the turn frames
    // A quarter of 2^32 frames is 1073741824, and the second quarter starts at that index.
    EXPECT_EQ(vale_render::pick_frame(set, turning), 1000u + 1073741824u);
}

// A moving creature picks one of four equal blocks of the turn list by its direction and a frame
// within it by its step. A still one picks by progress / period, wrapped to the length of the
// list: facing 0 reads away, where 17 / 8 = 2 wraps to index 0 and gives 300.
TEST(PickFrame, TurnsAndStillPoses) {
    AnimationSet set;
    set.animated = true;
    set.turn = {100, 101, 102, 103, 104, 105, 106, 107};  // blocks of 2
    set.toward = {200, 201, 202};
    set.away = {300, 301};
    set.period = 8;
    struct Case {
        const char* name;
        std::function<void(AnimationSet&)> edit;
        std::uint8_t moving, direction, step, progress;
        std::optional<std::uint32_t> frame;
    };
    const auto none = [](AnimationSet&) {};
    // Turn 3 starts at index 4, so step 1 gives 105. If the turn frame is 0 or the list is empty,
    // the first toward or away frame is used whatever the progress: at 24 the away list would
    // otherwise give 301. Facings 2 and 3 count down from 48, so 40 gives (48 - 40) / 8 = 1, and
    // progress past 48 is held at the first frame.
    const Case cases[] = {
        {"turn 1, first step", none, 1, 1, 0, 24, 100},
        {"turn 1, step held at the block's end", none, 1, 1, 5, 24, 101},
        {"turn 0 counts as turn 1", none, 1, 0, 1, 24, 101},
        {"turn 3", none, 1, 3, 1, 24, 105},
        {"turn 5", none, 1, 5, 0, 24, 106},
        {"turn 6", none, 1, 6, 0, 24, 100},
        {"turn 9 uses the first block", none, 1, 9, 1, 24, 101},
        {"missing turn frame, toward", [](AnimationSet& s) { s.turn = {100, 101, 0, 103, 104, 105, 106, 107}; }, 1, 2, 0, 24, 200},
        {"missing turn frame, away", [](AnimationSet& s) { s.turn = {100, 101, 102, 103, 104, 105, 0, 107}; }, 1, 5, 0, 24, 300},
        {"short turn list", [](AnimationSet& s) { s.turn = {150, 151, 152}; }, 1, 7, 3, 24, 150},
        {"no turn frames", [](AnimationSet& s) { s.turn.clear(); }, 1, 4, 0, 24, 300},
        {"no turn frames, beyond 8", [](AnimationSet& s) { s.turn.clear(); }, 1, 12, 0, 24, 200},
        {"nothing to fall back on", [](AnimationSet& s) { s.turn.clear(), s.away.clear(); }, 1, 4, 0, 24, std::nullopt},
        {"facing 0", none, 0, 0, 0, 17, 300},
        {"facing 0, later", none, 0, 0, 0, 8, 301},
        {"facing 1", none, 0, 1, 0, 20, 202},
        {"facing 2 runs backwards", none, 0, 2, 0, 40, 201},
        {"facing 3 past the tile", none, 0, 3, 0, 50, 300},
        {"empty list", [](AnimationSet& s) { s.toward.clear(); }, 0, 1, 0, 20, std::nullopt},
        {"period 0 counts as 1", [](AnimationSet& s) { s.period = 0; }, 0, 1, 0, 4, 201},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so a cleared list does not carry over to the next one.
        AnimationSet s = set;
        c.edit(s);
        Creature creature;
        creature.motion = {c.moving, c.direction, c.step};
        creature.progress = c.progress;
        EXPECT_EQ(vale_render::pick_frame(s, creature), c.frame) << c.name;
    }
}
