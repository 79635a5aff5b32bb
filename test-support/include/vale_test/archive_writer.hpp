#pragma once
// Builds resource archives in the edition's layout, for tests and sample data.

#include <cstdint>
#include <vector>

#include "vale_formats/archive.hpp"

namespace vale_test {

// Groups are written in the order they were added, their entries' bytes one
// after the other in the data area after the index, in the same order.
class ArchiveWriter {
public:
    // An empty byte vector becomes an empty slot (offset 0, size 0).
    ArchiveWriter& group(vale_formats::ResourceType kind, std::uint32_t first_id,
                         std::vector<std::vector<std::uint8_t>> entries);

    std::vector<std::uint8_t> bytes() const;

private:
    struct Group {
        vale_formats::ResourceType kind;
        std::uint32_t first_id;
        std::vector<std::vector<std::uint8_t>> entries;
    };
    std::vector<Group> groups_;
};

}  // namespace vale_test
