/*
 * Checks the object record parser against bytes laid out by hand, then the table that gathers such
 * records from an archive group. Small byte blocks are joined into whole records, so a test can
 * swap the category or resize the body without touching the rest. Table tests place those records
 * in an Archive built directly in memory, while the last one goes through the archive writer and
 * parser. Since the writer helpers are themselves compared with the hand-made bytes, the round
 * trips do not rest on writer and reader merely agreeing with each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_formats/archive.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_test/archive_writer.hpp"
#include "vale_test/object_table_writer.hpp"

using namespace vale_formats;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in order without adding separators or lengths, so every length byte must already
// be in the parts.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An oak, type 5, written out by hand from the record layout.
const Bytes OAK_HEAD = {0x05, 0x00, 0x04, 0x00, 0x03, 'O', 'a', 'k'};
// The ten bytes after the name, with two-byte fields low byte first: category 0x81, terrain mask
// 1, price 0x012C = 300, lifespan 0x0064 = 100, growth step 2, spare byte 9, food need 0 and
// maximum health 50.
const Bytes OAK_HEADER = {0x81, 0x01, 0x2C, 0x01, 0x64, 0x00, 0x02, 0x09, 0x00, 0x32};
const Bytes PLANT_PART = {
    0xF0, 0x0F,              // season_mask
    0x01,                    // alternate
    0x02,                    // brood
    0x06, 0x00, 0x00, 0x00,  // spawn_type
    0x01, 0x02, 0x00, 0x80,  // food_mask
    0xFB,                    // min_temperature
    0x07,                    // climate_mask
    0x04,                    // people_sensitive
    0x10, 0x00, 0x00, 0x00,  // attracts
};
// What a tree has after the shared plant part: a mature age of 120 and a next stage of 7 in four
// bytes each, then one last byte, 9 bytes in all.
const Bytes OAK_TAIL = {0x78, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xAB};
const Bytes OAK = cat({OAK_HEAD, OAK_HEADER, PLANT_PART, OAK_TAIL});

// PLANT_PART as decoded values. The multi-byte fields are little-endian, so 01 02 00 80 becomes
// 0x80000201.
const PlantPart WANT_PLANT{
    .season_mask = 0x0FF0,
    .alternate = 1,
    .brood = 2,
    .spawn_type = 6,
    .food_mask = 0x80000201,
    .min_temperature = 0xFB,
    .climate_mask = 7,
    .people_sensitive = 4,
    .attracts = 16,
};

// A header of `category_byte` with the other fields zero.
Bytes header(std::uint8_t category_byte) { return {category_byte, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

// Id 9, code 0, the one-letter name "X", then `rest`.
Bytes named_x(const Bytes& rest) { return cat({{0x09, 0x00, 0x00, 0x00, 0x01, 'X'}, rest}); }


// An archive holding one group of `kind` and `first_id` whose entries hold
// the given bytes (nothing: an empty slot), laid out one after the other.
Archive archive_with(const std::vector<std::optional<Bytes>>& entries, ResourceType kind = ResourceType::ObjectTable,
                     std::uint32_t first_id = 1) {
    Archive a;
    // Four filler bytes come before the entries, so offsets count from the start of `data` and the
    // first entry starts at 4, not 0.
    a.data = {0x0B, 0x00, 0x00, 0x00};
    a.data_start = 4;
    ArchiveGroup g{.entries = {}, .kind = kind, .first_id = first_id};
    for (const auto& e : entries) {
        if (!e) {
            // An empty slot still takes its place in the group, which keeps the positions of the
            // later entries; it is marked by the offset 0xFFFFFFFF and adds no data.
            g.entries.push_back({0xFFFFFFFF, 0});
            continue;
        }
        // The offset is the size of the data so far, so the entry has to be recorded before its
        // bytes are appended. Two 20-byte records land at offsets 4 and 24.
        g.entries.push_back({static_cast<std::uint32_t>(a.data.size()), static_cast<std::uint32_t>(e->size())});
        a.data.insert(a.data.end(), e->begin(), e->end());
    }
    a.groups.push_back(std::move(g));
    // Groups are looked up by kind and first id together; the value is the index of the only group
    // in `groups`.
    a.group_map[{kind, first_id}] = 0;
    return a;
}

// The smallest valid record: a nameless people facility of type `id`.
Bytes booth(std::uint16_t id) {
    // Twenty bytes: id, a zero code and a zero name length make 5, the header with category 0x08
    // makes 10, and the people body makes 5.
    return {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            1, 2, 3, 4, 5};
}

}  // namespace

TEST(ObjectRecord, ReadsAHandWrittenTree) {
    auto rec = ObjectRecord::parse(OAK);
    ASSERT_TRUE(rec) << rec.error().message();
    EXPECT_EQ(rec->id, 5);
    EXPECT_EQ(rec->code, 4);
    EXPECT_EQ(rec->name, "Oak");
    EXPECT_EQ(rec->category_byte, 0x81);
    EXPECT_EQ(rec->category, ObjectCategory::Tree);
    EXPECT_EQ(rec->terrain_mask, 1);
    EXPECT_EQ(rec->price, 300);
    EXPECT_EQ(rec->lifespan, 100);
    EXPECT_EQ(rec->growth_step, 2);
    EXPECT_EQ(rec->spare_byte, 9);
    EXPECT_EQ(rec->food_need, 0);
    EXPECT_EQ(rec->max_health, 50);
    // The tree is alternative 0 of the body, and the comparison below covers both that choice and
    // its values.
    EXPECT_EQ(rec->body.number(), 0u);
    EXPECT_EQ(rec->body, (ObjectBody{ObjectBody::Tree{.plant = WANT_PLANT, .mature_age = 120, .next_stage = 7, .tree_byte = 0xAB}}));
    ASSERT_NE(rec->body.plant_part(), nullptr);
    EXPECT_EQ(*rec->body.plant_part(), WANT_PLANT);
}

TEST(ObjectRecord, ReadsTheBodyOfEveryCategory) {
    struct Case {
        std::uint8_t category_byte;
        Bytes body;
        ObjectCategory category;
        ObjectBody want;
    };
    // The category bit decides the layout after the header: plants have the shared 19-byte part
    // alone, animals add a four-byte value to it, and people have 5 bytes or 6. The sixth byte is
    // optional, and the flag in the People body records whether it was there, so a stored zero can
    // be told from an absent byte.
    const Case cases[] = {
        {0x02, PLANT_PART, ObjectCategory::Shrub, {ObjectBody::Plant{WANT_PLANT}}},
        {0x04, PLANT_PART, ObjectCategory::Flower, {ObjectBody::Plant{WANT_PLANT}}},
        {0x10, cat({PLANT_PART, {0x44, 0x33, 0x22, 0x11}}), ObjectCategory::Mammal,
         {ObjectBody::Animal{WANT_PLANT, 0x11223344}}},
        // Bit 7 marks a predator and is not part of the category.
        {0xA0, cat({PLANT_PART, {0x01, 0x00, 0x00, 0x00}}), ObjectCategory::Bird, {ObjectBody::Animal{WANT_PLANT, 1}}},
        {0x40, cat({PLANT_PART, {0xFF, 0xFF, 0xFF, 0xFF}}), ObjectCategory::Reptile,
         {ObjectBody::Animal{WANT_PLANT, 0xFFFFFFFF}}},
        {0x08, {0x01, 0x02, 0xFF, 0x01, 0x05}, ObjectCategory::People, {ObjectBody::People{{1, 2, 0xFF, 1, 5}, false, 0}}},
        {0x88, {0x01, 0x02, 0x00, 0x00, 0x05, 0x77}, ObjectCategory::People,
         {ObjectBody::People{{1, 2, 0, 0, 5}, true, 0x77}}},
    };
    for (const auto& c : cases) {
        auto rec = ObjectRecord::parse(named_x(cat({header(c.category_byte), c.body})));
        ASSERT_TRUE(rec) << rec.error().message();
        EXPECT_EQ(rec->category, c.category) << int{c.category_byte};
        EXPECT_EQ(rec->category_byte, c.category_byte);
        EXPECT_EQ(rec->body, c.want) << int{c.category_byte};
        // plant_part() gives a null pointer for people and a pointer for every other category, so
        // callers have to test it before use.
        EXPECT_EQ(rec->body.plant_part() == nullptr, c.category == ObjectCategory::People);
    }
}

TEST(ObjectRecord, NamesAreWindows1252AndMayBeEmpty) {
    auto empty = ObjectRecord::parse(cat({{0x01, 0x00, 0x00, 0x00, 0x00}, header(0x04), PLANT_PART}));
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_EQ(empty->name, "");
    // The length byte counts stored bytes, here 5. Decoding makes the name longer: 0xE9 becomes
    // two UTF-8 bytes and 0x80, the euro sign in this code page, becomes three.
    auto accented = ObjectRecord::parse(cat({{0x01, 0x00, 0x00, 0x00, 0x05, 'C', 'a', 'f', 0xE9, 0x80}, header(0x08),
                                             {0, 0, 0, 0, 0}}));
    ASSERT_TRUE(accented) << accented.error().message();
    EXPECT_EQ(accented->name, "Caf\xC3\xA9\xE2\x82\xAC");
}

TEST(ObjectRecord, ShortDataNamesTheFieldThatDidNotFit) {
    struct Case {
        Bytes bytes;
        std::size_t offset;
        std::size_t needed;
    };
    // The offset is where the unfinished field starts and the other number is how many bytes are
    // missing, not the size of the field. A two-byte lifespan with one byte present therefore
    // still reports offset 9, but needs 1 in place of 2.
    const Case cases[] = {
        {{}, 0, 2},
        {{0x05, 0x00, 0x04}, 2, 1},
        {{0x05, 0x00, 0x04, 0x00}, 4, 1},
        // A 5-byte name with 2 bytes present.
        {{0x05, 0x00, 0x04, 0x00, 0x05, 'A', 'B'}, 5, 3},
        // Empty name; category, terrain and price are there, lifespan is not.
        {{0x05, 0x00, 0x04, 0x00, 0x00, 0x81, 0x01, 0x2C, 0x01}, 9, 2},
        {{0x05, 0x00, 0x04, 0x00, 0x00, 0x81, 0x01, 0x2C, 0x01, 0x64}, 9, 1},
        // max_health missing after a 3-byte name.
        {cat({OAK_HEAD, {0x81, 0x01, 0x2C, 0x01, 0x64, 0x00, 0x02, 0x09, 0x00}}), 17, 1},
    };
    for (const auto& c : cases) {
        auto rec = ObjectRecord::parse(c.bytes);
        ASSERT_FALSE(rec);
        EXPECT_EQ(rec.error(), FormatError::truncated("object record", c.offset, c.needed)) << rec.error().message();
    }
}

TEST(ObjectRecord, RefusesBadCategoriesAndBodySizes) {
    struct Case {
        Bytes bytes;
        std::string message;
    };
    // Ignoring bit 7, exactly one category bit must be set, so 0x03 and 0xFF are refused as well
    // as 0x00 and 0x80. The sizes in the messages include the 10-byte header: 29 is 10 + 19, an
    // animal adds 4 for 33 and a tree adds 9 for 38. Extra bytes are refused just like missing
    // ones. Category errors give only the id, while size errors also give the name.
    const Case cases[] = {
        {named_x(cat({header(0x00), PLANT_PART})), "object record: object 9: category byte 0x00"},
        {named_x(cat({header(0x03), PLANT_PART})), "object record: object 9: category byte 0x03"},
        {named_x(cat({header(0x80), PLANT_PART})), "object record: object 9: category byte 0x80"},
        {named_x(cat({header(0xFF), PLANT_PART})), "object record: object 9: category byte 0xff"},
        {cat({OAK_HEAD, OAK_HEADER, PLANT_PART, {1}}),
         "object record: object 5 (Oak): object record: 30-byte body for a tree (expected [38])"},
        {cat({OAK, {0}}), "object record: object 5 (Oak): object record: 39-byte body for a tree (expected [38])"},
        {named_x(cat({header(0x02), PLANT_PART, {0}})),
         "object record: object 9 (X): object record: 30-byte body for a shrub (expected [29])"},
        {named_x(header(0x04)), "object record: object 9 (X): object record: 10-byte body for a flower (expected [29])"},
        {named_x(cat({header(0x08), {1, 2, 3, 4, 5, 6, 7}})),
         "object record: object 9 (X): object record: 17-byte body for a people (expected [15, 16])"},
        {named_x(cat({header(0x08), {1, 2, 3, 4}})),
         "object record: object 9 (X): object record: 14-byte body for a people (expected [15, 16])"},
        {named_x(cat({header(0x10), PLANT_PART})),
         "object record: object 9 (X): object record: 29-byte body for a mammal (expected [33])"},
        {named_x(cat({header(0x20), PLANT_PART, OAK_TAIL})),
         "object record: object 9 (X): object record: 38-byte body for a bird (expected [33])"},
        {named_x(cat({header(0x40), PLANT_PART, {0, 0, 0}})),
         "object record: object 9 (X): object record: 32-byte body for a reptile (expected [33])"},
    };
    for (const auto& c : cases) {
        auto rec = ObjectRecord::parse(c.bytes);
        ASSERT_FALSE(rec);
        // A wrong body size has to be an invalid record and not truncated data, even when the body
        // is too short.
        ASSERT_NE(rec.error().get<FormatError::Invalid>(), nullptr) << rec.error().message();
        EXPECT_EQ(rec.error().message(), c.message);
    }
}

TEST(ObjectRecord, WrittenRecordsReadBackUnchanged) {
    auto tree = vale_test::object_record(3, ObjectCategory::Tree, "Chêne");
    tree.code = 2;
    // Bit 7 is set on top of the tree bit, so the round trip must keep the raw byte and not
    // rebuild it from the category.
    tree.category_byte = 0x81;
    tree.price = 65535;
    // The age is above the largest signed 32-bit value and would come back changed if either side
    // handled it as signed.
    tree.body.value = ObjectBody::Tree{.plant = WANT_PLANT, .mature_age = 4000000000u, .next_stage = 4, .tree_byte = 1};
    auto booth = vale_test::object_record(4, ObjectCategory::People, "Booth");
    booth.body.value = ObjectBody::People{{0, 0, 0xFE, 0x02, 9}, true, 3};
    auto bird = vale_test::object_record(5, ObjectCategory::Bird, "");
    bird.body.value = ObjectBody::Animal{WANT_PLANT, 0x5};
    for (const auto& want : {tree, booth, bird, vale_test::object_record(6, ObjectCategory::Flower, "Aster")}) {
        auto back = ObjectRecord::parse(vale_test::write_object_record(want));
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(*back, want);
    }
    // The writer's bytes are the layout read above, byte for byte.
    auto oak = ObjectRecord::parse(OAK);
    ASSERT_TRUE(oak);
    // Reading and writing could share the same mistake and still agree; comparing with the
    // hand-written bytes rules that out for the tree layout.
    EXPECT_EQ(vale_test::write_object_record(*oak), OAK);
}

TEST(ObjectTableHelpers, CategoryFromByte) {
    struct Case {
        std::uint8_t byte;
        std::uint8_t category;
    };
    // The result is the position of the single set bit once bit 7 is ignored: 0x20 and 0xA0 both
    // give 5. No bit or several bits, as in 0x21, give 255.
    const Case cases[] = {
        {0x01, 0}, {0x81, 0}, {0x02, 1}, {0x04, 2}, {0x08, 3}, {0x10, 4}, {0x20, 5},
        {0xA0, 5}, {0x40, 6}, {0x21, 255}, {0x00, 255}, {0x80, 255}, {0x7F, 255}, {0xFF, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(category_from_byte(c.byte), c.category) << int{c.byte};
}

TEST(ObjectTableHelpers, PeopleOffsetIsSignedAndAbsentWhenZero) {
    using Offset = std::optional<std::pair<std::int8_t, std::int8_t>>;
    struct Case {
        std::uint8_t b2, b3;
        Offset want;
    };
    // The third and fourth people bytes are read as signed, so 0xFF is -1 and 0x80 is -128. Only
    // both being zero means that there is no offset; one zero beside another value is kept.
    const Case cases[] = {
        {0xFF, 0x01, std::pair<std::int8_t, std::int8_t>{-1, 1}},
        {0x00, 0x80, std::pair<std::int8_t, std::int8_t>{0, -128}},
        {0x7F, 0x00, std::pair<std::int8_t, std::int8_t>{127, 0}},
        {0x00, 0x00, std::nullopt},
    };
    for (const auto& c : cases) {
        ObjectBody::People people{{9, 9, c.b2, c.b3, 9}, false, 0};
        EXPECT_EQ(people_offset(people), c.want) << int{c.b2} << "," << int{c.b3};
    }
}

TEST(ObjectTable, ReadsTheRecordsInSlotOrderAndLooksThemUp) {
    auto second = OAK;
    // Changes the low byte of the id from 5 to 2, because the record in the second slot must have
    // id 2.
    second[0] = 0x02;
    auto table = ObjectTable::parse(archive_with({booth(1), second, booth(3)}));
    ASSERT_TRUE(table) << table.error().message();
    ASSERT_EQ(table->records.size(), 3u);
    EXPECT_EQ(table->records[1].name, "Oak");
    EXPECT_EQ(table->records[1].id, 2);
    struct Case {
        std::uint32_t id;
        const ObjectRecord* want;
    };
    // Ids start at 1, so id n is found at index n - 1 and 0 finds nothing. 65536 would become 0
    // and 0xFFFFFFFF would become 65535 if the id were cut to 16 bits.
    const Case cases[] = {
        {0, nullptr},
        {1, &table->records[0]},
        {2, &table->records[1]},
        {3, &table->records[2]},
        {4, nullptr},
        {65536, nullptr},
        {0xFFFFFFFF, nullptr},
    };
    // Compares addresses: get() must return the record inside the table and not a copy. Such a
    // pointer is valid only while `records` is neither resized nor destroyed.
    for (const auto& c : cases) EXPECT_EQ(table->get(c.id), c.want) << c.id;

    // A group without entries gives an empty table, whereas a missing group is an error.
    auto empty = ObjectTable::parse(archive_with({}));
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_TRUE(empty->records.empty());
    EXPECT_EQ(empty->get(1), nullptr);
}

TEST(ObjectTable, RefusesMissingGroupsEmptySlotsAndMisplacedRecords) {
    struct Case {
        Archive archive;
        std::string message;
    };
    auto second = OAK;
    second[0] = 0x02;
    // The group needs both the right kind and first id 1; the first two cases each get one of
    // these wrong. Messages count slots from 0 and ids from 1, so slot 1 expects object 2. An
    // empty slot is an error here and not a gap to skip over.
    const Case cases[] = {
        {archive_with({booth(1)}, ResourceType::ObjectTable, 2), "object table: no type 3 group 1 in the archive"},
        {archive_with({booth(1)}, ResourceType::Sprite, 1), "object table: no type 3 group 1 in the archive"},
        {archive_with({booth(1), std::nullopt, booth(3)}), "object table: slot 1 is empty"},
        {archive_with({std::nullopt}), "object table: slot 0 is empty"},
        {archive_with({second}), "object table: slot 0 holds object 2, expected 1"},
        {archive_with({booth(1), booth(3)}), "object table: slot 1 holds object 3, expected 2"},
        // A record's own error is passed on as it is, without the slot.
        {archive_with({booth(1), named_x(header(0x00))}), "object record: object 9: category byte 0x00"},
        {archive_with({booth(1), Bytes{0x02, 0x00}}), "object record: unexpected end of data at offset 2 (2 more bytes needed)"},
    };
    for (const auto& c : cases) {
        auto table = ObjectTable::parse(c.archive);
        ASSERT_FALSE(table) << c.message;
        EXPECT_EQ(table.error().message(), c.message);
    }
}

TEST(ObjectTable, HoldsAtMost65535Records) {
    std::vector<std::optional<Bytes>> entries;
    // The counter is 32 bits wide because a 16-bit one would wrap from 65535 to 0 and the loop
    // would never end.
    for (std::uint32_t id = 1; id <= 65535; ++id) entries.push_back(booth(static_cast<std::uint16_t>(id)));
    auto full = ObjectTable::parse(archive_with(entries));
    ASSERT_TRUE(full) << full.error().message();
    ASSERT_EQ(full->records.size(), 65535u);
    ASSERT_NE(full->get(65535), nullptr);
    EXPECT_EQ(full->get(65535)->id, 65535);

    // The count is checked before the slot is looked at, so even an empty one
    // past the limit reports the count.
    for (const auto& extra : {std::optional<Bytes>{}, std::optional<Bytes>{booth(0)}}) {
        entries.push_back(extra);
        auto over = ObjectTable::parse(archive_with(entries));
        ASSERT_FALSE(over);
        EXPECT_EQ(over.error().message(), "object table: too many records: number too large to fit in target type");
        // Takes the extra entry off again, so the next pass also starts from exactly 65535
        // entries.
        entries.pop_back();
    }
}

TEST(ObjectTable, WrittenTablesReadBackUnchanged) {
    std::vector<ObjectRecord> records = {
        vale_test::object_record(1, ObjectCategory::Tree, "Pine"),
        vale_test::object_record(2, ObjectCategory::Mammal, "Fox"),
        vale_test::object_record(3, ObjectCategory::People, "Bench"),
    };
    // The sprite group has the same first id as the table, so the lookup finds the right group
    // only if it also uses the kind. Here the group map and offsets come from parsing real archive
    // bytes and are not filled in by hand.
    auto archive = Archive::parse(vale_test::ArchiveWriter()
                                      .group(ResourceType::Sprite, 1, {{1, 2, 3}})
                                      .group(ResourceType::ObjectTable, 1, vale_test::write_object_table_entries(records))
                                      .bytes());
    ASSERT_TRUE(archive) << archive.error().message();
    auto table = ObjectTable::parse(*archive);
    ASSERT_TRUE(table) << table.error().message();
    EXPECT_EQ(table->records, records);
}
