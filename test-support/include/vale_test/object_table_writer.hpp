#pragma once
// Writes object records and the object table as the archives store them, for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "vale_formats/object_table.hpp"

namespace vale_test {

// A record of `category` with `category_byte` set to that category's bit and
// an all-zero body of the matching kind; the other fields are zero.
vale_formats::ObjectRecord object_record(std::uint16_t id, vale_formats::ObjectCategory category, std::string name);

// One entry of the table: the record's bytes in the on-disk layout. The name
// is written in Windows-1252 (characters it cannot hold become '?') and cut
// at 255 bytes; the category byte and the body are written as given, so
// inconsistent records can be made too.
std::vector<std::uint8_t> write_object_record(const vale_formats::ObjectRecord& record);

// The entries of the table's archive group, one per record, in order.
std::vector<std::vector<std::uint8_t>> write_object_table_entries(const std::vector<vale_formats::ObjectRecord>& records);

}  // namespace vale_test
