/*
 * Checks the colour chosen for one map cell and where the whole minimap image puts it. The image
 * is a square of palette indices in which the 128 by 128 map appears as a diamond on a fill
 * colour, two pixels wide per cell. The cases build a small park on a single tile, ask for the
 * cell's colour under a category mask, and then look for the same colour in the rendered image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "draw_fixture.hpp"
#include "vale_render/minimap.hpp"
#include "vale_test/sim/park_builder.hpp"

using fx::Sets;
using vale_render::MINIMAP_SIDE;
using vale_render::minimap_cell_colour;
using vale_render::render_minimap;
using vale_sim::Park;
using vale_sim::TerrainLevel;
using vale_sim::Tile;
using vale_test::ParkBuilder;

namespace {

std::uint8_t pixel(const std::vector<std::uint8_t>& image, std::size_t row, std::size_t col) {
    return image[row * MINIMAP_SIDE + col];
}

}  // namespace

TEST(Minimap, LandOnlyIsADiamondOnTheFill) {
    const Sets sets;
    const Park park;
    const auto image = render_minimap(sets.list, park, 0, 93);
    ASSERT_EQ(image.size(), 65536u);
    // There are 128 * 128 = 16384 cells with two pixels each. Neighbours in an image row are two
    // columns apart, so the pairs do not overlap and the count is exact.
    EXPECT_EQ(std::count(image.begin(), image.end(), 116), 2 * 16384);
    EXPECT_EQ(std::count(image.begin(), image.end(), 93), 65536 - 2 * 16384);
    struct Corner {
        const char* name;
        std::size_t row, col;
    };
    // Cell (0, 0) at the top, (127, 0) right, (127, 127) bottom, (0, 127) left.
    for (const Corner& c : {Corner{"top", 0, 127}, Corner{"right", 127, 254}, Corner{"bottom", 254, 127},
                            Corner{"left", 127, 0}}) {
        EXPECT_EQ(pixel(image, c.row, c.col), 116) << c.name;
        EXPECT_EQ(pixel(image, c.row, c.col + 1), 116) << c.name;
    }
    EXPECT_EQ(pixel(image, 0, 126), 93);
    EXPECT_EQ(pixel(image, 0, 129), 93);
    EXPECT_EQ(pixel(image, 254, 126), 93);
    // The two tile coordinates sum to at most 254, so the last row never receives a cell.
    for (std::size_t col = 0; col < MINIMAP_SIDE; ++col) EXPECT_EQ(pixel(image, 255, col), 93);
}

TEST(Minimap, EachCellTakesTheColourOfWhatIsShownOnIt) {
    constexpr std::uint8_t TREES = 1, SHRUBS = 2, FLOWERS = 4, PEOPLE = 8, MAMMALS = 16, BIRDS = 32, REPTILES = 64;
    Sets sets;
    const auto tree = sets.add(TREES);
    const auto shrub = sets.add(SHRUBS);
    const auto flower = sets.add(FLOWERS);
    const auto path = sets.add(PEOPLE, 1);
    const auto stall = sets.add(PEOPLE, 3);
    const auto bench = sets.add(PEOPLE, 0);
    const auto mixed = sets.add(TREES | SHRUBS);
    const auto uncategorised = sets.add(0);
    const auto mammal = sets.add(MAMMALS);
    const auto bird = sets.add(BIRDS);
    const auto reptile = sets.add(REPTILES);
    const auto odd_animal = sets.add(MAMMALS | BIRDS);
    const auto plain_animal = sets.add(0);
    while (sets.list.size() < vale_render::ALWAYS_SHOWN_TYPE) sets.add(0);
    // The loop above pads the list with uncategorised sets until the next index is
    // ALWAYS_SHOWN_TYPE, so this call has to come right after it.
    const auto always = sets.add(TREES);

    const Tile at{20, 30};
    // The returned lambdas run long after this helper has ended, so they copy `type` instead of
    // referring to it.
    auto object = [&](vale_sim::ObjectType type) { return [=](ParkBuilder& b) { b.object(type, at); }; };
    // Type 0 stands for a visitor here. The list order matters, because the cases expect the
    // creatures to be scanned in the order they were added.
    auto creatures = [&](std::vector<vale_sim::ObjectType> types) {
        return [=](ParkBuilder& b) {
            for (const auto t : types) {
                if (t == 0)
                    b.visitor(at);
                else
                    b.creature(t, at);
            }
        };
    };
    // Applies `a` before `b`, with both acting on the same park.
    auto both = [](std::function<void(ParkBuilder&)> a, std::function<void(ParkBuilder&)> b) {
        return [=](ParkBuilder& p) { a(p), b(p); };
    };
    auto water = [&](TerrainLevel level) {
        return [=](ParkBuilder& b) { b.park().tiles[at.cell_index()].level = level; };
    };
    struct Case {
        const char* name;
        std::function<void(ParkBuilder&)> setup;
        std::uint8_t mask;
        std::uint8_t colour;
    };
    // Creatures win over the object, and the object over the terrain. A creature hidden by the
    // mask is passed over, so a bird after a hidden mammal gives 41. An animal with no category or
    // with two stops the scan instead: the bird behind it is ignored, and the colour falls back to
    // the tree (163) or the land (116). The always-shown type gives the land colour even on deep
    // water.
    const Case cases[] = {
        {"land", [](ParkBuilder&) {}, 0x7F, 116},
        {"shallow", water(TerrainLevel::Shallow), 0x7F, 186},
        {"deep", water(TerrainLevel::Deep), 0x7F, 212},
        {"tree", object(tree), TREES, 163},
        {"hidden tree", object(tree), SHRUBS, 116},
        {"shrub", object(shrub), 0x7F, 167},
        {"flower", object(flower), 0x7F, 227},
        {"path", object(path), PEOPLE, 0},
        {"stall", object(stall), PEOPLE, 143},
        {"bench", object(bench), PEOPLE, 67},
        {"two categories", object(mixed), SHRUBS, 67},
        {"uncategorised object", object(uncategorised), 0x7F, 116},
        {"always-shown type on water", both(water(TerrainLevel::Deep), object(always)), TREES, 116},
        {"mammal over a tree", both(object(tree), creatures({mammal})), MAMMALS | TREES, 39},
        {"tree under a hidden mammal", both(object(tree), creatures({mammal})), TREES, 163},
        {"bird", creatures({bird}), BIRDS, 41},
        {"reptile", creatures({reptile}), REPTILES, 221},
        {"visitor", creatures({0, mammal}), PEOPLE | MAMMALS, 255},
        {"hidden visitor", creatures({0, mammal}), MAMMALS, 39},
        {"hidden mammal, then a bird", creatures({mammal, bird}), BIRDS, 41},
        {"animal of two kinds ends the scan", both(object(tree), creatures({odd_animal, bird})), 0x7F, 163},
        {"uncategorised animal ends the scan", creatures({plain_animal, bird}), BIRDS, 116},
        {"no creature bits in the mask", creatures({plain_animal, bird}), TREES, 116},
        {"type beyond the sets", creatures({500, bird}), BIRDS, 116},
    };
    for (const Case& c : cases) {
        ParkBuilder b;
        c.setup(b);
        EXPECT_EQ(minimap_cell_colour(sets.list, b.park(), at, c.mask), c.colour) << c.name;
        const auto image = render_minimap(sets.list, b.park(), c.mask, 93);
        // The row is the sum of the tile's coordinates, 20 + 30 = 50, and the left pixel's column
        // is their difference plus 127, here 137. Unequal coordinates make a swapped axis show up.
        EXPECT_EQ(pixel(image, 50, 30 - 20 + 127), c.colour) << c.name;
        EXPECT_EQ(pixel(image, 50, 30 - 20 + 128), c.colour) << c.name;
    }
}
