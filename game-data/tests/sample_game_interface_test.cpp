// The sample game's interface pictures: every picture the screens draw is there,
// decodes, and has the size the screens lay it out for; the location screen's
// region map names each climate under that climate's name.

#include <gtest/gtest.h>

#include <string>

#include "game_data/store.hpp"
#include "vale_formats/bmp.hpp"
#include "vale_base/fs.hpp"
#include "vale_formats/id_tree.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace game_data;
namespace sample = vale_test::sample;

namespace {

const GameData& store() { return *vale_test::shared_sample_game().store; }

void expect_pictures(std::span<const sample::Picture> pictures, const std::string& group) {
    for (const sample::Picture& p : pictures) {
        ASSERT_NE(p.id, 0u) << group << ": a table entry is missing";
        const Sprite* s = store().sprite(p.id);
        ASSERT_NE(s, nullptr) << group << " " << p.id;
        EXPECT_EQ(s->width, p.width) << group << " " << p.id;
        EXPECT_EQ(s->height, p.height) << group << " " << p.id;
        EXPECT_GT(std::count(s->mask.begin(), s->mask.end(), 1), 0) << group << " " << p.id;
    }
}

}  // namespace

TEST(SampleInterface, EveryPictureOfTheScreensIsThereAtItsSize) {
    expect_pictures(sample::FRONT_PICTURES, "front");
    expect_pictures(sample::PARK_PICTURES, "park");
    expect_pictures(sample::PDA_PICTURES, "pda");
    // Backgrounds cover the whole screen.
    for (const std::uint32_t id : {1u, 2u, 92u, 94u, 96u, 98u}) {
        const Sprite* s = store().sprite(id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(std::count(s->mask.begin(), s->mask.end(), 1), 640 * 480) << id;
        EXPECT_EQ(s->x_offset, 0) << id;
        EXPECT_EQ(s->y_offset, 0) << id;
    }
}

// Where a sprite's pixels fall when it is drawn at the origin.
struct Box {
    int left, top, right, bottom;
};
Box box_of(const Sprite& s) { return {s.x_offset, s.y_offset, s.x_offset + s.width, s.y_offset + s.height}; }

// Every species the PDA can show has its identification picture inside the
// picture frame, its field guide plate inside the page and its answer picture
// inside the answer box; and the identification trees' answers show them.
TEST(SampleInterface, EverySpeciesOfThePdaHasItsPictures) {
    int species = 0;
    for (const auto& r : store().objects.records) {
        if (r.category == vale_formats::ObjectCategory::People || !store().has_sprite(sample::CARD_BASE + r.id)) continue;
        ++species;
        const Sprite* identify = store().sprite(sample::IDENTIFY_PICTURE_BASE + r.id);
        const Sprite* plate = store().sprite(sample::FIELD_GUIDE_BASE + r.id);
        const Sprite* answer = store().sprite(sample::ANSWER_PICTURE_BASE + r.id);
        ASSERT_TRUE(identify && plate && answer) << r.id;
        const Box frame = box_of(*identify), page = box_of(*plate);
        EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= 310 && frame.bottom <= 200) << r.id;
        EXPECT_TRUE(page.left >= 0 && page.top >= 0 && page.right <= 502 && page.bottom <= 399) << r.id;
        EXPECT_LE(answer->width, 152) << r.id;
        EXPECT_LE(answer->height, 62) << r.id;
    }
    EXPECT_GT(species, 100);
    for (std::uint32_t category = 0; category < 6; ++category) {
        const auto bytes = store().resource(vale_formats::ResourceType::CallText, 14000 + category);
        ASSERT_TRUE(bytes.has_value()) << category;
        const auto tree = vale_formats::IdentifierTree::parse_bytes(*bytes);
        ASSERT_TRUE(tree.has_value()) << category;
        for (const auto& node : tree->nodes)
            if (const auto* question = node.body.get<vale_formats::NodeBody::Question>())
                for (const auto& a : question->answers) {
                    const Sprite* picture = store().sprite(a.picture);
                    ASSERT_NE(picture, nullptr) << node.path;
                    EXPECT_LE(picture->height, 62) << node.path;
                }
    }
}

// The certificate's line is stamped 45 columns in and 25 rows above the bottom
// edge, on the plain band of the picture.
TEST(SampleInterface, TheCertificateLineLandsOnItsBand) {
    const auto file = vale_base::fs::read_file(vale_test::shared_sample_game().dir / sample::CERTIFICATE_FILE);
    ASSERT_TRUE(file.has_value());
    const auto picture = vale_formats::BmpImage::parse(*file);
    ASSERT_TRUE(picture.has_value()) << picture.error().message();
    const std::uint32_t w = picture->width, h = picture->height;
    const std::uint8_t band = picture->pixels[(h - 25) * w + 45];
    for (std::uint32_t y = h - 26; y < h - 12; ++y)
        for (std::uint32_t x = 40; x < w - 60; ++x) ASSERT_EQ(picture->pixels[y * w + x], band) << x << "," << y;
}

TEST(SampleInterface, CardsFitTheTraySlots) {
    for (const auto& r : store().objects.records) {
        if (!store().has_sprite(sample::CARD_BASE + r.id)) continue;
        const Sprite* card = store().sprite(sample::CARD_BASE + r.id);
        ASSERT_NE(card, nullptr) << r.id;
        EXPECT_EQ(card->width, sample::CARD_WIDTH) << r.id;
        EXPECT_EQ(card->height, sample::CARD_HEIGHT) << r.id;
    }
}

// The location screen reads the climate under a click from the region map: each
// climate's name is printed inside its own region, the sea and the title band
// above the land name none, and the world maps show land exactly where the
// region map has a climate.
TEST(SampleInterface, TheRegionMapNamesEachClimateUnderItsName) {
    const Sprite* regions = store().sprite(sample::REGION_MAP);
    ASSERT_NE(regions, nullptr);
    const auto climate_at = [&](int x, int y) -> int {
        const int u = x - (sample::LOCATION_MAP_ORIGIN.x + regions->x_offset);
        const int v = y - (sample::LOCATION_MAP_ORIGIN.y + regions->y_offset);
        if (u < 0 || v < 0 || u >= regions->width || v >= regions->height) return 255;
        const std::size_t at = static_cast<std::size_t>(v) * regions->width + static_cast<std::size_t>(u);
        if (!regions->mask[at]) return 255;
        for (std::size_t c = 0; c < sample::REGION_ENTRIES.size(); ++c)
            if (regions->pixels[at] == sample::REGION_ENTRIES[c]) return static_cast<int>(c);
        return 255;
    };
    std::array<int, 9> area{};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (const int c = climate_at(x, y); c != 255) ++area[static_cast<std::size_t>(c)];
    for (std::size_t c = 0; c < 9; ++c) {
        const sample::Point name = sample::CLIMATE_NAME_CENTRES[c];
        // The whole neighbourhood of the name belongs to the climate.
        for (const auto& [dx, dy] : {std::pair{0, 0}, {-4, 0}, {4, 0}, {0, -4}, {0, 4}})
            EXPECT_EQ(climate_at(name.x + dx, name.y + dy), static_cast<int>(c)) << "climate " << c;
        EXPECT_GT(area[c], 1500) << "climate " << c;
    }
    // The title band of the location screen and the sea in the corners.
    EXPECT_EQ(climate_at(320, 90), 255);
    EXPECT_EQ(climate_at(75, 400), 255);
    EXPECT_EQ(climate_at(69, 200), 255);
    for (std::uint32_t c = 0; c < 9; ++c) {
        const Sprite* map = store().sprite(sample::WORLD_MAP_BASE + c);
        ASSERT_NE(map, nullptr) << c;
        ASSERT_EQ(map->mask, regions->mask) << c;
    }
}
