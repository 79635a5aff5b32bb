/*
 * Checks which object, creature and map cell a screen position reports. A scene holds a catalog
 * with small hand-drawn sprites, a park and a viewport; each test places things in the park, may
 * replace the viewport, and then queries single pixels whose opacity is known from the drawings.
 * The object, the creature and the cell are separate optional answers, so one query can return all
 * of them or just some.
 */
#include <gtest/gtest.h>

#include <memory>

#include "sprite_art.hpp"
#include "vale_render/draw.hpp"
#include "vale_render/hit.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/park_builder.hpp"

using vale_formats::ObjectCategory;
using vale_render::HitResult;
using vale_render::Renderer;
using vale_render::Viewport;
using vale_sim::Creature;
using vale_sim::ObjectId;
using vale_sim::Tile;
using vale_test::CatalogBuilder;
using vale_test::ParkBuilder;

namespace {

constexpr std::uint8_t ALL = 0x7F;

// Cell (10, 10) of the view sits at (100, 21). The tree there covers columns
// 99..101 of rows 18..20 with a hole at (100, 19); a visitor on the same tile
// covers columns 99..100 of rows 18..19 but for a hole at (99, 19).
struct Scene {
    std::shared_ptr<CatalogBuilder> catalog = std::make_shared<CatalogBuilder>();
    vale_sim::ObjectType tree = 0, rock = 0, fox = 0;
    ParkBuilder park;
    // The origin tile (9, 10) sits at (60, 0), 21 below the viewport's y. One step in the first
    // coordinate moves 40 right and 21 down, which puts (10, 10) at (100, 21).
    Viewport view{60, -21, 300, 200, 9, 10};

    Scene() {
        tree = catalog->add(ObjectCategory::Tree);
        rock = catalog->add(ObjectCategory::People);
        // Clears the category bits, so that no mask can select or hide this type.
        catalog->edit(rock).record().category_byte = 0;
        fox = catalog->add(ObjectCategory::Mammal);
        // Object sprites are looked up at 5000 plus the type, and the visitor's at 5000 itself.
        // The two numbers offset the sprite's top left corner from the position: (100, 21) with
        // -1, -3 starts at (99, 18).
        catalog->sprite(5000u + tree, art::sprite({"TTT", "T.T", "TTT"}, -1, -3));
        catalog->sprite(5000u + rock, art::sprite({"R"}, 0, -1));
        catalog->sprite(5000, art::sprite({"VV", ".V"}, -1, -3));
        // 300 pixels wide, centred on its position.
        catalog->sprite(5000u + fox, art::sprite({std::string(300, 'F')}, -150, -1));
    }
    Renderer renderer() const { return Renderer(std::shared_ptr<const vale_sim::CatalogSource>(catalog)); }

    // Direction 1 draws the sprite as written above, and direction 0 mirrors it.
    ObjectId visitor(std::uint8_t direction = 1) {
        Creature c;
        c.colour_set = 0;
        c.tile = Tile{10, 10};
        c.motion.direction = direction;
        return park.creature(c);
    }
    // Reads `view` at the time of the call, so a test may change it between queries.
    HitResult hit(std::int32_t x, std::int32_t y, std::uint8_t mask = ALL) {
        return renderer().hit_test(park.park(), view, x, y, mask);
    }
};

}  // namespace

TEST(HitTest, OnlyOpaquePixelsHit) {
    Scene s;
    const ObjectId tree = s.park.object(s.tree, Tile{10, 10});
    struct Case {
        std::int32_t x, y;
        bool hit;
    };
    // The first two are opaque corners, the third is the hole, and the rest lie one pixel outside
    // on each side of the sprite.
    const Case cases[] = {{99, 18, true}, {101, 20, true}, {100, 19, false}, {98, 18, false}, {102, 19, false}, {100, 17, false}, {100, 21, false}};
    for (const Case& c : cases) {
        const HitResult r = s.hit(c.x, c.y);
        EXPECT_EQ(r.object, c.hit ? std::optional<std::uint32_t>(tree) : std::nullopt) << c.x << "," << c.y;
        EXPECT_FALSE(r.creature.has_value());
        // The cell comes from the position alone, so it is present even where the tree is missed.
        ASSERT_TRUE(r.cell.has_value());
    }
    EXPECT_EQ(s.hit(99, 18).cell, (Tile{10, 10}));
}

TEST(HitTest, ReportsTheFrontCreatureAndTheObjectTogether) {
    Scene s;
    const ObjectId tree = s.park.object(s.tree, Tile{10, 10});
    s.visitor();
    // Both visitors cover the same pixels, and the one added later is expected to be reported.
    const ObjectId front = s.visitor();
    EXPECT_EQ(s.hit(99, 18), (HitResult{tree, front, Tile{10, 10}}));
    // The tree's hole shows the visitor only.
    EXPECT_EQ(s.hit(100, 19), (HitResult{std::nullopt, front, Tile{10, 10}}));
    // A transparent visitor pixel over the tree.
    EXPECT_EQ(s.hit(99, 19), (HitResult{tree, std::nullopt, Tile{10, 10}}));
}

TEST(HitTest, PlacesAMirroredSpriteAsTheBlitDoes) {
    Scene s;
    const ObjectId visitor = s.visitor(0);  // facing 0 is drawn mirrored
    // Mirrored, the sprite covers columns 99..100 with source column 0 at 100.
    EXPECT_EQ(s.hit(100, 18).creature, visitor);
    EXPECT_EQ(s.hit(99, 18).creature, visitor);
    EXPECT_EQ(s.hit(100, 19).creature, std::nullopt);
    // Row 19 is what proves the mirroring, because row 18 is opaque in both columns either way.
    // Its transparent source column 0 now lies at 100 and the opaque one at 99.
    EXPECT_EQ(s.hit(99, 19).creature, visitor);
}

TEST(HitTest, MaskSelectsCategoriesAndVisitors) {
    Scene s;
    const ObjectId tree = s.park.object(s.tree, Tile{10, 10});
    const ObjectId visitor = s.visitor();
    struct Case {
        std::uint8_t mask;
        bool tree, visitor;
    };
    // Pixel (99, 18) is opaque in both sprites, so only the mask decides. Bit 0x01 selects trees
    // and 0x08 visitors; 0x76 is every other bit of 0x7F.
    const Case cases[] = {{0, false, false}, {0x01, true, false}, {0x08, false, true}, {0x09, true, true}, {0x76, false, false}};
    for (const Case& c : cases) {
        const HitResult r = s.hit(99, 18, c.mask);
        EXPECT_EQ(r.object, c.tree ? std::optional<std::uint32_t>(tree) : std::nullopt) << int(c.mask);
        EXPECT_EQ(r.creature, c.visitor ? std::optional<std::uint32_t>(visitor) : std::nullopt) << int(c.mask);
    }
}

TEST(HitTest, UncategorisedThingsAreHitWithAnyMask) {
    Scene s;
    s.view = Viewport{100, 0, 200, 200, 9, 9};
    const ObjectId rock = s.park.object(s.rock, Tile{9, 9});  // cell (9, 9) sits at (100, 21)
    EXPECT_EQ(s.hit(100, 20, 0).object, rock);
    EXPECT_EQ(s.hit(100, 20, 0x7F).object, rock);
}

TEST(HitTest, CreaturesAreHitOnlyWithinTheirStrips) {
    Scene s;
    Creature fox;
    fox.object_type = s.fox;
    fox.tile = Tile{10, 10};
    fox.motion.direction = 1;
    // Four steps of (40, 21) from tile (6, 10) at (0, 21) give (160, 105). The sprite is one row
    // high with offset -1, hence row 104 in the queries.
    s.view = Viewport{0, 0, 640, 200, 6, 10};  // tile (10, 10) at (160, 105)
    const ObjectId id = s.park.creature(fox);
    EXPECT_EQ(s.hit(160, 104).creature, id);
    EXPECT_EQ(s.hit(41, 104).creature, id);
    EXPECT_EQ(s.hit(279, 104).creature, id);
    // The sprite reaches 150 pixels to each side, its strips only 120.
    EXPECT_EQ(s.hit(39, 104).creature, std::nullopt);
    // The sprite itself covers columns 10..309, so 39, 280 and 300 are opaque pixels that must
    // still miss. The strips cover 40..279.
    EXPECT_EQ(s.hit(280, 104).creature, std::nullopt);
    EXPECT_EQ(s.hit(300, 104).creature, std::nullopt);
}

TEST(HitTest, NothingOutsideTheViewportAndNoCellOffTheMap) {
    Scene s;
    s.park.object(s.tree, Tile{10, 10});
    // The view spans columns 100..199 and rows 0..18, which cuts through the tree at columns
    // 99..101 and rows 18..20.
    s.view = Viewport{100, 0, 100, 19, 10, 10};
    const HitResult below = s.hit(99, 19);  // on the tree, but below and left of the view
    EXPECT_EQ(below.object, std::nullopt);
    // Leaving the viewport suppresses things but not the cell, which is still worked out from the
    // position.
    EXPECT_TRUE(below.cell.has_value());
    EXPECT_EQ(s.hit(101, 18).object.has_value(), true);

    s.view = Viewport{100, 0, 100, 100, 0, 0};
    EXPECT_EQ(s.hit(60, -21).cell, std::nullopt);  // the cell (-1, 0)
    EXPECT_EQ(s.hit(-5000, -5000).cell, std::nullopt);
    s.view = Viewport{0, 0, 100, 100, 127, 127};
    // The last tile of the map is still valid; the next query steps just past it.
    EXPECT_EQ(s.hit(0, 0).cell, (Tile{127, 127}));
    EXPECT_EQ(s.hit(0, 21).cell, std::nullopt);  // (128, 128), never a wrapped tile
}
