// Object records and whole object tables from any bytes. The input is read
// both as one record and as an archive holding the table, so seeds of either
// kind lead somewhere.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/archive.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_test/archive_writer.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/object_table_writer.hpp"

using namespace vale_formats;
using vale_fuzz::require;

namespace {

// One set of sample records feeds both kinds of seed, single records and a table inside an
// archive. Each input is likewise read twice, and the record checks run on a record parsed
// directly as well as on those reached through the table. The ids count up from 1 because the
// table check expects slot 0 to hold id 1.
std::vector<ObjectRecord> sample_records() {
    std::vector<ObjectRecord> records;
    const ObjectCategory categories[] = {ObjectCategory::Tree,   ObjectCategory::Shrub, ObjectCategory::Flower,
                                         ObjectCategory::People, ObjectCategory::Mammal, ObjectCategory::Bird,
                                         ObjectCategory::Reptile};
    std::uint16_t id = 0;
    for (ObjectCategory c : categories) {
        ++id;
        records.push_back(vale_test::object_record(id, c, "Caf\u00e9 " + std::to_string(id)));
    }
    // Index 3 is the People entry of the list above; std::get throws if the order changes and
    // another body lands there.
    auto& people = std::get<ObjectBody::People>(records[3].body.value);
    people.people_bytes = {1, 2, 0xFF, 0x01, 5};
    people.people_extra_present = true;
    people.people_extra = 9;
    return records;
}

// The stored category byte and the decoded category must agree, and the category decides the body:
// shrubs and flowers share Plant, while mammals, birds and reptiles share Animal. Only People has
// no plant part.
void check_record(const ObjectRecord& r) {
    require(category_from_byte(r.category_byte) == static_cast<std::uint8_t>(r.category));
    switch (r.category) {
        case ObjectCategory::Tree: require(r.body.is<ObjectBody::Tree>()); break;
        case ObjectCategory::Shrub:
        case ObjectCategory::Flower: require(r.body.is<ObjectBody::Plant>()); break;
        case ObjectCategory::People: require(r.body.is<ObjectBody::People>()); break;
        case ObjectCategory::Mammal:
        case ObjectCategory::Bird:
        case ObjectCategory::Reptile: require(r.body.is<ObjectBody::Animal>()); break;
        default: require(false);
    }
    require((r.body.plant_part() == nullptr) == r.body.is<ObjectBody::People>());
    // The result is dropped; the call is there to run the offset code on whatever bytes were
    // accepted.
    if (const auto* people = r.body.get<ObjectBody::People>()) (void)people_offset(*people);
}

// The bytes after the name are exactly those of the category's body.
void check_record_size(const ObjectRecord& r, std::span<const std::uint8_t> bytes) {
    // Byte 4 holds the name's length and the name starts at byte 5. A record of 53 bytes with a
    // 10-byte name leaves 53 - 5 - 10 = 38. Only bytes of an accepted record may come here, since
    // a shorter input would be read past its end or make the subtraction wrap.
    const std::size_t after_name = bytes.size() - 5 - bytes[4];
    switch (r.body.number()) {
        case 0: require(after_name == 38); break;
        case 1: require(after_name == 29); break;
        case 2: require(after_name == 33); break;
        // The People body is dereferenced unchecked, so a new kind of body needs its own case
        // above.
        default: {
            const auto& people = *r.body.get<ObjectBody::People>();
            require(after_name == (people.people_extra_present ? 16u : 15u));
        }
    }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    auto records = sample_records();
    // Every record of the sample table: all categories with their real sizes.
    auto seeds = vale_fuzz::sample_resources(ResourceType::ObjectTable, OBJECT_TABLE_FIRST_ID, 0xFFFFFFFF, 1000);
    for (const auto& r : records) seeds.push_back(write_object_record(r));
    seeds.push_back(ArchiveWriter()
                        .group(ResourceType::ObjectTable, OBJECT_TABLE_FIRST_ID, write_object_table_entries(records))
                        .bytes());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = vale_fuzz::bytes(data, size);
    if (auto record = ObjectRecord::parse(input); record) {
        check_record(*record);
        check_record_size(*record, input);
    } else {
        vale_fuzz::check_error(record.error());
        vale_fuzz::check_truncated_in(record.error(), size);
    }

    auto archive = Archive::parse(std::vector<std::uint8_t>(input.begin(), input.end()));
    // Errors of the archive reader are left to archive_fuzz.cpp; here an archive is only the way
    // to a table.
    if (!archive) return 0;
    auto table = ObjectTable::parse(*archive);
    if (!table) {
        vale_fuzz::check_error(table.error());
        return 0;
    }
    const auto* group = archive->group(ResourceType::ObjectTable, OBJECT_TABLE_FIRST_ID);
    require(group != nullptr && table->size() == group->entries.size());
    require(table->size() <= MAX_OBJECT_RECORDS);
    for (std::size_t slot = 0; slot < table->size(); ++slot) {
        const ObjectRecord& r = table->records[slot];
        require(r.id == slot + 1);
        // The lookup must return the stored record itself, not merely an equal one.
        require(table->get(r.id) == &r);
        check_record(r);
        // An empty entry gives no view, so this dereference relies on the table reader refusing
        // empty entries.
        check_record_size(r, *archive->entry(ResourceType::ObjectTable, OBJECT_TABLE_FIRST_ID, slot));
    }
    // The ids just outside the range must find nothing: for 7 records, these are 0 and 8.
    require(table->get(0) == nullptr);
    require(table->get(static_cast<std::uint32_t>(table->size() + 1)) == nullptr);
    return 0;
}
