// The sample game's pictures as the park view and the minimap show them: every
// object standing on land brings the ground of its footprint, and the minimap's
// fixed entries hold colours a player reads as land, water and plants.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game_data/store.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace game_data;
using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;
using vale_formats::ObjectRecord;
namespace sample = vale_test::sample;

namespace {

constexpr std::uint32_t GROUND = 3001;
constexpr std::uint8_t LAND = 1;

// The minimap's fixed entries, by what they stand for on the map.
constexpr std::uint8_t MAP_LAND = 116, MAP_SHALLOW = 186, MAP_DEEP = 212, MAP_TREES = 163, MAP_SHRUBS = 167,
                       MAP_FLOWERS = 227, MAP_MAMMALS = 39, MAP_BIRDS = 41, MAP_REPTILES = 221, MAP_TRAILS = 0,
                       MAP_OWN_COLOURS = 143, MAP_OTHER_OBJECTS = 67, MAP_VISITORS = 255;
// The backgrounds the map is drawn on: the Park Map's panel and the map choice.
constexpr std::uint8_t MAP_FILLS[] = {93, 245};

class SamplePictures : public testing::Test {
protected:
    const GameData& store() const { return *vale_test::shared_sample_game().store; }

    struct Rgb {
        int r, g, b;
    };
    Rgb colour(std::uint8_t i) const {
        const auto& p = store().palette.rgb;
        return {p[3u * i], p[3u * i + 1], p[3u * i + 2]};
    }

};


bool opaque_at(const Sprite& s, int x, int y) {
    const int col = x - s.x_offset, row = y - s.y_offset;
    return col >= 0 && row >= 0 && col < s.width && row < s.height && s.opaque(static_cast<std::size_t>(col), static_cast<std::size_t>(row));
}

// Pixels of the tile diamond that `look` leaves bare when it is drawn over a
// footprint of `side` × `side` cells whose front cell is at the drawing
// position (the only cell for a side of 1).
int bare_pixels(const Sprite& look, const Sprite& ground, int side) {
    int bare = 0;
    for (int back = 0; back < side; ++back)
        for (int across = 0; across < side; ++across) {
            // Cell (anchor x + across, anchor y − back) seen from the front cell.
            const int dx = across - (side - 1), dy = -back;
            const int sx = (dx - dy) * 40, sy = (dx + dy) * 21;
            for (int row = 0; row < ground.height; ++row)
                for (int col = 0; col < ground.width; ++col) {
                    if (!ground.opaque(static_cast<std::size_t>(col), static_cast<std::size_t>(row))) continue;
                    if (!opaque_at(look, sx + ground.x_offset + col, sy + ground.y_offset + row)) ++bare;
                }
        }
    return bare;
}

int side_of(const ObjectRecord& r) {
    const auto* people = r.body.get<ObjectBody::People>();
    return people != nullptr ? std::max<int>(people->people_bytes[0], 1) : 1;
}

bool is_animal(const ObjectRecord& r) {
    return r.category == ObjectCategory::Mammal || r.category == ObjectCategory::Bird || r.category == ObjectCategory::Reptile;
}

}  // namespace

// The map draws no ground under a land cell that an object covers: whatever
// stands there must paint the whole footprint, in every season and when dead.
TEST_F(SamplePictures, ObjectsOnLandCoverTheirFootprint) {
    const Sprite* ground = store().sprite(GROUND);
    ASSERT_NE(ground, nullptr);
    std::vector<std::string> bare;
    int looks = 0;
    for (const ObjectRecord& r : store().objects.records) {
        // Trails and boardwalks are drawn from the map's own path sprites.
        if (is_animal(r) || r.code == 1 || !(r.terrain_mask & LAND)) continue;
        for (const std::uint32_t base : {sample::LOOK_BASE, sample::AUTUMN_BASE, sample::WINTER_BASE, sample::DEAD_BASE}) {
            if (!store().has_sprite(base + r.id)) continue;
            const Sprite* look = store().sprite(base + r.id);
            ASSERT_NE(look, nullptr) << base + r.id;
            ++looks;
            if (const int n = bare_pixels(*look, *ground, side_of(r)); n != 0)
                bare.push_back(std::to_string(base + r.id) + " (" + r.name + "): " + std::to_string(n) + " pixels");
        }
    }
    EXPECT_GT(looks, 400);
    EXPECT_TRUE(bare.empty()) << testing::PrintToString(bare);
}

// A plant of the shallows stands in its tile's water, which the map draws with
// the tile's shore: its look must not paint a ground of its own over them.
TEST_F(SamplePictures, APlantInTheShallowsLeavesItsTileToTheWater) {
    const Sprite* ground = store().sprite(GROUND);
    ASSERT_NE(ground, nullptr);
    const int tile = bare_pixels(Sprite{}, *ground, 1);
    ASSERT_GT(tile, 1500);
    const ObjectRecord* water_form = store().objects.get(sample::VARIANT_WATER_FORM);
    ASSERT_NE(water_form, nullptr);
    ASSERT_EQ(water_form->terrain_mask & LAND, 0);
    for (const std::uint32_t base : {sample::LOOK_BASE, sample::WINTER_BASE, sample::DEAD_BASE}) {
        const Sprite* look = store().sprite(base + sample::VARIANT_WATER_FORM);
        ASSERT_NE(look, nullptr) << base;
        EXPECT_GT(bare_pixels(*look, *ground, 1), tile / 2) << base;
    }
}

TEST_F(SamplePictures, TheMinimapReadsAsLandWaterAndPlants) {
    // Green land and plants, darker the taller they grow; blue water, darker
    // where it is deep.
    for (const std::uint8_t green : {MAP_LAND, MAP_SHRUBS, MAP_TREES}) {
        const Rgb c = colour(green);
        EXPECT_GT(c.g, c.r + 20) << int{green};
        EXPECT_GT(c.g, c.b + 20) << int{green};
    }
    EXPECT_GT(colour(MAP_LAND).g, colour(MAP_SHRUBS).g);
    EXPECT_GT(colour(MAP_SHRUBS).g, colour(MAP_TREES).g);
    for (const std::uint8_t blue : {MAP_SHALLOW, MAP_DEEP}) {
        const Rgb c = colour(blue);
        EXPECT_GT(c.b, c.r + 60) << int{blue};
        EXPECT_GT(c.b, c.g + 40) << int{blue};
    }
    const auto sum = [](Rgb c) { return c.r + c.g + c.b; };
    EXPECT_GT(sum(colour(MAP_SHALLOW)), sum(colour(MAP_DEEP)) + 60);

    // Every kind of thing on the map stands out from every other and from the
    // background the map is drawn on.
    const std::uint8_t entries[] = {MAP_LAND,    MAP_SHALLOW,  MAP_DEEP,   MAP_TREES,       MAP_SHRUBS,
                                    MAP_FLOWERS, MAP_MAMMALS,  MAP_BIRDS,  MAP_REPTILES,    MAP_TRAILS,
                                    MAP_OWN_COLOURS, MAP_OTHER_OBJECTS, MAP_VISITORS, MAP_FILLS[0], MAP_FILLS[1]};
    for (std::size_t a = 0; a < std::size(entries); ++a)
        for (std::size_t b = a + 1; b < std::size(entries); ++b) {
            const Rgb x = colour(entries[a]), y = colour(entries[b]);
            const int distance = std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
            EXPECT_GE(distance, 60) << int{entries[a]} << " and " << int{entries[b]};
        }
}

// The map's own entries are not the pictures' to use: a picture drawn with
// them would change colour with the map.
TEST_F(SamplePictures, PicturesKeepOffTheMinimapEntries) {
    const std::uint8_t own[] = {MAP_LAND, MAP_SHALLOW, MAP_DEEP, MAP_TREES, MAP_SHRUBS, MAP_FLOWERS, MAP_REPTILES, MAP_OTHER_OBJECTS};
    std::size_t sprites = 0;
    for (const auto& [id, slot] : store().sprites) {
        if (!store().has_sprite(id)) continue;
        const Sprite* s = store().sprite(id);
        ASSERT_NE(s, nullptr) << id;
        ++sprites;
        for (std::size_t i = 0; i < s->pixels.size(); ++i) {
            if (!s->mask[i]) continue;
            for (const std::uint8_t entry : own) ASSERT_NE(s->pixels[i], entry) << "sprite " << id;
        }
    }
    EXPECT_GT(sprites, 1000u);
}
