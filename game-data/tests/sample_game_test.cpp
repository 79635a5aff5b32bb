/*
 * Holds the generated sample game to the contents its users ask for: object kinds, sprites,
 * animation frames, palette colours and cursors. Most tests read one shared store, where a sprite
 * decoded for one test stays decoded for the next, so the check on lazy decoding opens a store of
 * its own. Object ids tie the parts together: a base number plus the id finds an object's look or
 * card, and the id alone finds its animation. The ids and values written out here are a contract
 * that a change to the sample game has to keep.
 */
#include <gtest/gtest.h>

#include <set>

#include "game_data/store.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace game_data;
using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;
namespace sample = vale_test::sample;

namespace {

class SampleGame : public testing::Test {
protected:
    // The reference points into the shared sample game, which owns the store. What a test decodes
    // through it therefore outlives that test.
    const GameData& store() const { return *vale_test::shared_sample_game().store; }

};


// Expands the four optional range lists into sprite ids. Ranges include both ends and count from
// the definition's base id: base 10000 with a range of 2 to 4 gives 10002, 10003 and 10004. An
// absent list adds nothing, and a frame named by two ranges appears twice.
std::vector<std::uint32_t> frame_ids(const vale_formats::AnimationDef& def) {
    std::vector<std::uint32_t> ids;
    // Pointers let one loop walk the four optionals without copying them, hence the double
    // dereference below.
    for (const auto* list : {&def.toward_frames, &def.away_frames, &def.loop_frames, &def.turn_frames})
        if (*list)
            for (const auto& r : **list)
                for (std::uint32_t f = r.first; f <= r.last; ++f) ids.push_back(def.base_id + f);
    return ids;
}

}  // namespace

// Runs first: nothing may have asked for a sprite yet.
TEST_F(SampleGame, OpeningDecodesNoSprite) {
    // A store of its own: the shared one may already have served sprites.
    auto fresh = GameData::open(vale_test::shared_sample_game().dir);
    ASSERT_TRUE(fresh.has_value()) << fresh.error().message();
    // An empty sprite table would let the loop below pass without checking anything.
    ASSERT_GT((*fresh)->sprites.size(), 1000u);
    for (const auto& [id, slot] : (*fresh)->sprites) ASSERT_FALSE(slot.filled()) << id;
    EXPECT_EQ((*fresh)->game_dir, vale_test::shared_sample_game().dir);
}

// Builds the game twice in one process and compares the results whole, so content that depended on
// the clock or a fresh random seed would show up as a difference.
TEST_F(SampleGame, IsTheSameEveryTime) {
    auto a = vale_test::build_sample_game();
    auto b = vale_test::build_sample_game();
    EXPECT_EQ(a.archives, b.archives);
    EXPECT_EQ(a.executable, b.executable);
}

TEST_F(SampleGame, ObjectTableHoldsEveryKindThatPlaysAPart) {
    const auto& objects = store().objects;
    ASSERT_GE(objects.size(), std::size_t{sample::OBJECT_COUNT});
    // Ids run from 1 without gaps, so the record at index 110 has id 111. Id 0 is left free to
    // mean no object.
    for (std::size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(objects.records[i].id, i + 1);

    struct Case {
        std::uint16_t type;
        ObjectCategory category;
        std::uint16_t code;
    };
    const Case cases[] = {
        {sample::TREE_SAPLING, ObjectCategory::Tree, 0}, {sample::FIRST_SHRUB, ObjectCategory::Shrub, 0},
        {sample::FIRST_FLOWER, ObjectCategory::Flower, 0}, {sample::VARIANT_WATER_FORM, ObjectCategory::Flower, 6},
        {sample::DUMP_CREATURE, ObjectCategory::Mammal, 0}, {sample::WILDLIFE, ObjectCategory::Mammal, 11},
        {sample::BIRD_WITH_AWAY, ObjectCategory::Bird, 0}, {sample::INSECT_EATER, ObjectCategory::Reptile, 0},
        {sample::PATH, ObjectCategory::People, 1},        {sample::BRIDGE, ObjectCategory::People, 1},
        {sample::DIGGER, ObjectCategory::People, 7},      {sample::LITTER, ObjectCategory::People, 0},
        {sample::DUMP, ObjectCategory::People, 0},        {sample::FIRE + 2, ObjectCategory::People, 3},
        {sample::BURNT_GROUND, ObjectCategory::People, 0}, {sample::KUDZU, ObjectCategory::Flower, 4},
        {sample::KUDZU + 1, ObjectCategory::Shrub, 4},    {sample::ALIENS, ObjectCategory::People, 3},
        {111, ObjectCategory::Mammal, 0},                 {147, ObjectCategory::Bird, 0},
        {201, ObjectCategory::People, 0},                 {203, ObjectCategory::People, 0},
        {204, ObjectCategory::People, 0},
    };
    // A missing record ends the test because the next lines dereference it. The other checks carry
    // on, so one run lists all the rows that disagree.
    for (const auto& c : cases) {
        const auto* r = objects.get(c.type);
        ASSERT_NE(r, nullptr) << c.type;
        EXPECT_EQ(r->category, c.category) << c.type << " " << r->name;
        EXPECT_EQ(r->code, c.code) << c.type << " " << r->name;
        EXPECT_FALSE(r->name.empty()) << c.type;
    }

    // The growth chain ends at the grown tree, whose seed is the sapling.
    const auto* sapling = objects.get(sample::TREE_SAPLING)->body.get<ObjectBody::Tree>();
    const auto* young = objects.get(sample::TREE_YOUNG)->body.get<ObjectBody::Tree>();
    const auto* grown = objects.get(sample::TREE_GROWN)->body.get<ObjectBody::Tree>();
    EXPECT_EQ(sapling->next_stage, sample::TREE_YOUNG);
    EXPECT_EQ(young->next_stage, sample::TREE_GROWN);
    // Zero ends the chain: ids start at 1, so it cannot name a next stage.
    EXPECT_EQ(grown->next_stage, 0u);
    EXPECT_EQ(grown->plant.spawn_type, sample::TREE_SAPLING);
    EXPECT_EQ(objects.get(sample::VARIANT_PLANT)->body.plant_part()->spawn_type, sample::VARIANT_WATER_FORM);

    // Predators are marked by the category byte's top bit and eat what their
    // prey is made of; the fish eater eats fish.
    const auto* predator = objects.get(sample::PREDATOR);
    EXPECT_NE(predator->category_byte & 0x80, 0);
    // The byte must still decode to category 4 with its top bit set, so the predator mark may not
    // leak into the category number.
    EXPECT_EQ(vale_formats::category_from_byte(predator->category_byte), 4);
    const auto* rabbit = objects.get(111);
    // One shared bit between the eater's diet and the prey's food mask is enough. The prey's mask
    // sits in the plant part, which animals carry as well.
    EXPECT_NE(predator->body.get<ObjectBody::Animal>()->diet_mask & rabbit->body.plant_part()->food_mask, 0u);
    EXPECT_NE(objects.get(sample::FISH_EATER)->body.get<ObjectBody::Animal>()->diet_mask & (1u << 16), 0u);
    EXPECT_NE(objects.get(sample::INSECT_EATER)->body.get<ObjectBody::Animal>()->diet_mask & (1u << 15), 0u);
    EXPECT_EQ(objects.get(sample::WILDLIFE)->terrain_mask, 4);

    const auto* dump = objects.get(sample::DUMP)->body.get<ObjectBody::People>();
    // The first people byte is the side of the footprint in cells, so the dump covers 4 × 4 = 16
    // cells.
    EXPECT_EQ(dump->people_bytes[0], 4);
    const auto* centre = objects.get(sample::DELIVERY_POINT)->body.get<ObjectBody::People>();
    EXPECT_NE(centre->people_bytes[1], 0);  // draws visitors
}

TEST_F(SampleGame, SpritesTheRendererAndCatalogueAskFor) {
    std::vector<std::uint32_t> ids = {3001, 3210, 3211, 3212, 38651, 38652, 38653, 3400, 3401, 3402};
    // Sixteen consecutive ids from each of three bases: 3020 to 3035, 3040 to 3055 and 3060 to
    // 3075.
    for (std::uint32_t s = 0; s < 16; ++s)
        for (std::uint32_t base : {3020u, 3040u, 3060u}) ids.push_back(base + s);
    for (std::uint32_t b = 0; b < 4; ++b) ids.push_back(3300 + b);
    for (std::uint32_t id : ids) EXPECT_TRUE(store().has_sprite(id)) << id;

    for (const auto& r : store().objects.records) {
        EXPECT_TRUE(store().has_sprite(sample::LOOK_BASE + r.id)) << r.id;
        // Relies on the order of the enum, where the plant categories come first and Flower is the
        // last of them. A category inserted before Flower would be taken for a plant.
        const bool plant = r.category <= ObjectCategory::Flower;
        // Comparing with the flag checks both directions: a plant without a winter look fails, and
        // so does an animal or a building that has one.
        EXPECT_EQ(store().has_sprite(sample::WINTER_BASE + r.id), plant) << r.id;
        EXPECT_EQ(store().has_sprite(sample::DEAD_BASE + r.id), plant) << r.id;
    }
    // Cards for what can be bought, none for what only the park makes.
    for (std::uint16_t t : {sample::TREE_GROWN, sample::FIRST_SHRUB, sample::VARIANT_PLANT, sample::PREDATOR,
                            sample::PATH, sample::SPECIAL_FACILITY, std::uint16_t{203}, std::uint16_t{204}})
        EXPECT_TRUE(store().has_sprite(sample::CARD_BASE + t)) << t;
    for (std::uint16_t t : {sample::TREE_SAPLING, sample::VARIANT_WATER_FORM, sample::DUMP_CREATURE, sample::LITTER,
                            sample::DUMP, sample::FIRE, sample::KUDZU, sample::ALIENS})
        EXPECT_FALSE(store().has_sprite(sample::CARD_BASE + t)) << t;

    for (std::uint32_t n = 0; n < sample::ALIEN_LAYOUTS; ++n) {
        const Sprite* layout = store().sprite(sample::ALIEN_LAYOUT_BASE + n);
        ASSERT_NE(layout, nullptr) << n;
        EXPECT_LE(layout->width, 128);
        EXPECT_LE(layout->height, 128);
        // Counts pixels of value 1 and no other, so a layout that is present but blank does not
        // pass.
        EXPECT_GE(std::count(layout->pixels.begin(), layout->pixels.end(), 1), 5) << n;
    }
}

TEST_F(SampleGame, AnimationsNameFramesThatExist) {
    // Kind 0 has an animation but no record in the object table, so the loop over the records
    // below cannot find it.
    ASSERT_NE(store().animation_for_kind(0), nullptr);
    std::set<std::uint16_t> animated;
    for (const auto& r : store().objects.records)
        if (store().animation_for_kind(r.id)) animated.insert(r.id);
    for (std::uint16_t t : {sample::PREDATOR, sample::BIRD_WITH_AWAY, sample::BIRD_WITHOUT_AWAY, sample::WILDLIFE,
                            sample::FIRE, sample::DELIVERY_POINT, sample::SPECIAL_FACILITY})
        EXPECT_TRUE(animated.count(t)) << t;
    EXPECT_TRUE(store().animation_for_kind(sample::BIRD_WITH_AWAY)->away_frames.has_value());
    EXPECT_FALSE(store().animation_for_kind(sample::BIRD_WITHOUT_AWAY)->away_frames.has_value());
    const auto* facility = store().animation_for_kind(sample::DELIVERY_POINT);
    EXPECT_TRUE(facility->building);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(facility->entry_tile, (vale_formats::XyPair{0, 1}));
    EXPECT_TRUE(store().animation_for_kind(sample::FIRE)->loop_frames.has_value());

    // Goes through all the definitions, including those that belong to no object. This asks
    // whether a frame exists; EverySpriteDecodes covers whether it can be decoded.
    for (const auto& [id, def] : store().animations)
        for (std::uint32_t frame : frame_ids(def)) EXPECT_TRUE(store().has_sprite(frame)) << id << " frame " << frame;
}

TEST_F(SampleGame, EverySpriteDecodes) {
    for (const auto& [id, slot] : store().sprites) {
        // Empty archive entries have slots too, and asking for one of those rightly gives null.
        if (!store().has_sprite(id)) continue;
        const Sprite* s = store().sprite(id);
        ASSERT_NE(s, nullptr) << id;
        // A sprite that decodes but has no opaque pixel would be invisible, so it counts as a
        // failure.
        EXPECT_GT(std::count(s->mask.begin(), s->mask.end(), 1), 0) << id;
    }
}

TEST_F(SampleGame, InterfaceColoursAreDistinct) {
    const int indexes[] = {0,  7,  18, 21, 30, 41, 46, 50, 51, 55,  56,  71,  93,  98,  103, 110, 136,
                           138, 143, 148, 150, 151, 173, 181, 197, 200, 212, 214, 222, 223, 243, 248, 251, 253, 255};
    std::set<std::array<std::uint8_t, 3>> seen;
    for (int i : indexes) {
        const auto& rgb = store().palette.rgb;
        // Entry i takes bytes 3i to 3i + 2, so entry 255 ends at byte 767, the last of the 768.
        // The insertion fails when an earlier index has the same colour, and the message names the
        // later of the two.
        std::array<std::uint8_t, 3> c = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        EXPECT_TRUE(seen.insert(c).second) << "colour " << i << " repeats another";
    }
}

TEST_F(SampleGame, ExecutableHoldsTheToolCursors) {
    for (std::uint16_t id : sample::CURSOR_IDS) {
        const Cursor* c = store().cursor(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->width, 32) << id;
        EXPECT_EQ(c->height, 32) << id;
        EXPECT_EQ(c->rgba.size(), 32u * 32u * 4u) << id;
        EXPECT_LT(c->hotspot_x, 32) << id;
        EXPECT_LT(c->hotspot_y, 32) << id;
    }
    // Each listed id was found above, so equal counts mean the executable adds no cursor beyond
    // the list.
    EXPECT_EQ(store().cursors.size(), sample::CURSOR_IDS.size());
}
