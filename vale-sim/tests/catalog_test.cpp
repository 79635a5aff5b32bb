/*
 * Checks the tables that a catalog derives from object records, sprites and animations when it is
 * built. Each test fills a CatalogBuilder, calls build() and compares a finished table. Type ids
 * start at 1 and follow the order of add(), so the expected numbers depend on that order. Type 0
 * has no record, yet it has a slot in the food masks and can have an animation, the visitor's.
 */
#include "vale_sim/catalog.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "vale_test/sim/catalog_builder.hpp"

namespace {

using vale_formats::ObjectCategory;
using vale_sim::Catalog;
using vale_sim::ObjectType;
using vale_sim::Tile;
using vale_test::CatalogBuilder;

// Type n is the record at index n − 1. Type 0 and the first id past the end both give null.
TEST(Catalog, RecordLookupIsOneBased) {
    CatalogBuilder builder;
    builder.add(ObjectCategory::Shrub, "first");
    builder.add(ObjectCategory::Bird, "second");
    const Catalog catalog = builder.build();
    EXPECT_EQ(catalog.object_type(0), nullptr);
    ASSERT_NE(catalog.object_type(1), nullptr);
    EXPECT_EQ(catalog.object_type(1)->name, "first");
    EXPECT_EQ(catalog.object_type(2)->name, "second");
    EXPECT_EQ(catalog.object_type(3), nullptr);
    EXPECT_EQ(catalog.get(2)->name, "second");
    EXPECT_EQ(catalog.get(0), nullptr);
    EXPECT_EQ(catalog.get(3), nullptr);
    // Cut down to 16 bits this id would become 1 and find the first record; the lookup has to
    // compare the full value.
    EXPECT_EQ(catalog.get(65536 + 1), nullptr);
    EXPECT_EQ(catalog.types, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(catalog.records, std::vector<vale_formats::ObjectRecord>(builder.records()));
}

// A chain is followed while the next stage is another existing tree. It ends at a tree with no
// next stage, one that names itself, one that names no record, or at the first type that is not a
// tree. Only trees get an entry, so the shrub is no key.
TEST(Catalog, TreesMapToTheEndOfTheirGrowthChain) {
    CatalogBuilder b;
    const ObjectType seedling = b.add(ObjectCategory::Tree);  // 1 → 2 → 3
    const ObjectType sapling = b.add(ObjectCategory::Tree);
    const ObjectType grown = b.add(ObjectCategory::Tree);
    const ObjectType own = b.add(ObjectCategory::Tree);  // names itself
    const ObjectType to_shrub = b.add(ObjectCategory::Tree);  // → a shrub, whose own chain is not followed
    const ObjectType shrub = b.add(ObjectCategory::Shrub).spawn_type(1);
    const ObjectType dangling = b.add(ObjectCategory::Tree);  // names no record
    const ObjectType loop_a = b.add(ObjectCategory::Tree);  // a loop of two
    const ObjectType loop_b = b.add(ObjectCategory::Tree);
    const ObjectType zero = b.add(ObjectCategory::Tree);
    // Links are set afterwards because a stage can name a type whose id is known only once it has
    // been added.
    b.edit(seedling).next_stage(sapling);
    b.edit(sapling).next_stage(grown);
    b.edit(own).next_stage(own);
    b.edit(to_shrub).next_stage(shrub);
    b.edit(dangling).next_stage(70000);
    b.edit(loop_a).next_stage(loop_b);
    b.edit(loop_b).next_stage(loop_a);
    const Catalog catalog = b.build();
    const std::map<ObjectType, ObjectType> expected = {
        {seedling, grown}, {sapling, grown}, {grown, grown},       {own, own},
        {to_shrub, shrub}, {dangling, dangling}, {zero, zero},
        // The step bound (ten records, so ten steps) ends a loop where it began.
        {loop_a, loop_a}, {loop_b, loop_b},
    };
    EXPECT_EQ(catalog.final_stage, expected);
}

// Of all these types only with_card qualifies. The others lack a card, name a type with another
// code, name themselves, or name a type that does not exist.
TEST(Catalog, AliasNeedsACardAndACodeSixSpawnType) {
    CatalogBuilder b;
    const ObjectType target = b.add(ObjectCategory::Mammal).code(vale_sim::ALIAS_CODE);  // 1
    const ObjectType plain_target = b.add(ObjectCategory::Mammal).code(5);             // 2
    const ObjectType with_card = b.add(ObjectCategory::Mammal).spawn_type(target);
    b.add(ObjectCategory::Mammal).spawn_type(target).card(false);
    b.add(ObjectCategory::Mammal).spawn_type(plain_target);
    b.add(ObjectCategory::People);
    b.edit(target).spawn_type(target);  // names itself
    b.add(ObjectCategory::Flower).spawn_type(99);
    const Catalog catalog = b.build();
    EXPECT_EQ(catalog.alias, (std::map<ObjectType, ObjectType>{{with_card, target}}));
    EXPECT_EQ(catalog.alias_of, (std::map<ObjectType, ObjectType>{{target, with_card}}));
}

// alias keeps both entries, but alias_of has room for one type for each target, so the later
// record overwrites the earlier. The categories need not match: here a tree stands for a bird.
TEST(Catalog, LaterAliasOfTheSameTargetWins) {
    CatalogBuilder b;
    const ObjectType target = b.add(ObjectCategory::Bird).code(vale_sim::ALIAS_CODE);
    const ObjectType first = b.add(ObjectCategory::Bird).spawn_type(target);
    const ObjectType second = b.add(ObjectCategory::Tree).spawn_type(target);
    const Catalog catalog = b.build();
    EXPECT_EQ(catalog.alias, (std::map<ObjectType, ObjectType>{{first, target}, {second, target}}));
    EXPECT_EQ(catalog.alias_of, (std::map<ObjectType, ObjectType>{{target, second}}));
}

TEST(Catalog, ResourceFlagsHaveOneByteForEachSprite) {
    CatalogBuilder b;
    // Without a card the lowest byte stays 0 until sprite 8000 + t is added. The second type keeps
    // the builder's default and has that byte set from the start.
    const ObjectType t = b.add(ObjectCategory::Reptile).card(false);
    b.add(ObjectCategory::Reptile);
    struct Case {
        std::uint32_t sprite;
        std::uint32_t flags;
    };
    const Case cases[] = {{8000u + t, 0x00000001u}, {6000u + t, 0x00000100u}, {7000u + t, 0x00010000u}, {4000u + t, 0x01000000u}};
    for (const auto& c : cases) {
        // A copy for each case, so that sprites do not add up from one case to the next.
        CatalogBuilder one = b;
        one.sprite(c.sprite, {});
        EXPECT_EQ(one.build().resource_flags.at(t), c.flags) << "sprite " << c.sprite;
    }
    // A sprite that exists but cannot be decoded still counts: only presence matters.
    b.broken_sprite(4000u + t).sprite(6000u + t, {}).sprite(7000u + t, {});
    const Catalog catalog = b.build();
    // Sprites 6000, 7000 and 4000 + t fill the three upper bytes; 8000 + t is still absent, so the
    // lowest is 0.
    EXPECT_EQ(catalog.resource_flags.at(t), 0x01010100u);
    EXPECT_EQ(catalog.resource_flags.at(2), 0x00000001u);
    EXPECT_EQ(catalog.resource_flags.size(), 2u);
}

TEST(Catalog, AnimationsOfTheVisitorAndOfEveryTypeThatHasOne) {
    CatalogBuilder b;
    vale_formats::AnimationDef visitor;
    visitor.base_id = 100;
    b.animation(0, visitor);
    b.add(ObjectCategory::People).entry_tile(1, 2);
    b.add(ObjectCategory::People);
    const Catalog catalog = b.build();
    ASSERT_EQ(catalog.animations.size(), 2u);
    EXPECT_EQ(catalog.animations.at(0).base_id, 100u);
    ASSERT_NE(catalog.animation(1), nullptr);
    EXPECT_EQ(catalog.animation(1)->entry_tile, (vale_formats::XyPair{1, 2}));
    // A type without an animation gives null and takes no entry in the map.
    EXPECT_EQ(catalog.animation(2), nullptr);
}

// The list is indexed by type with an unused 0 in front, so four records give five values and an
// empty catalog still gives one. The mask with only the top bit set must survive unsigned.
TEST(Catalog, FoodMasksByTypeLeavePeopleAtZero) {
    CatalogBuilder b;
    b.add(ObjectCategory::Flower).food_mask(0x11);
    b.add(ObjectCategory::People);
    b.add(ObjectCategory::Mammal).food_mask(0x80000000u);
    b.add(ObjectCategory::Tree).food_mask(0x4);
    EXPECT_EQ(b.build().food_masks, (std::vector<std::uint32_t>{0, 0x11, 0, 0x80000000u, 0x4}));
    EXPECT_EQ(CatalogBuilder{}.build().food_masks, std::vector<std::uint32_t>{0});
}

// Sprite 14000 + n gives layout n, for n from 0 to 25. A pixel at row r and column c becomes
// Tile{r, c}, listed row by row.
TEST(Catalog, AlienLayoutsTakeTheMarkedPixelsInsideTheMap) {
    CatalogBuilder b;
    // Width 200: columns 128 and above are skipped; marks other than 1 ignored.
    std::vector<std::uint8_t> wide(200 * 2, 0);
    wide[0 * 200 + 7] = 1;
    wide[0 * 200 + 127] = 1;
    wide[0 * 200 + 128] = 1;
    wide[0 * 200 + 199] = 1;
    wide[1 * 200 + 5] = 1;
    wide[1 * 200 + 6] = 2;
    b.sprite(14000, vale_test::index_sprite(200, 2, wide));
    // Height 130: rows 128 and 129 are skipped.
    std::vector<std::uint8_t> tall(3 * 130, 0);
    tall[5 * 3 + 2] = 1;
    tall[128 * 3 + 0] = 1;
    tall[129 * 3 + 1] = 1;
    b.sprite(14025, vale_test::index_sprite(3, 130, tall));
    b.broken_sprite(14001);
    b.sprite(14002, vale_test::index_sprite(0, 4, {}));
    b.sprite(14026, vale_test::index_sprite(1, 1, {1}));  // not a layout
    const Catalog catalog = b.build();
    EXPECT_EQ(catalog.alien_layouts[0], (std::vector<Tile>{{0, 7}, {0, 127}, {1, 5}}));
    EXPECT_EQ(catalog.alien_layouts[25], (std::vector<Tile>{{5, 2}}));
    // The loop covers the undecodable 14001, the zero-width 14002 and sprites that were not added:
    // all give an empty layout and no failure.
    for (std::size_t n = 1; n < 25; ++n) EXPECT_TRUE(catalog.alien_layouts[n].empty()) << n;
}

}  // namespace
