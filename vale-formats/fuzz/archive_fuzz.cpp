// Archive indexes from any bytes: an accepted archive only ever hands out views
// inside its data area, and every group can be found again by its key.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/archive.hpp"
#include "vale_test/archive_writer.hpp"
#include "vale_test/fuzz.hpp"

using vale_formats::Archive;
using vale_formats::ResourceType;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    return {
        ArchiveWriter().bytes(),
        ArchiveWriter().group(ResourceType::Sprite, 100, {{1, 2, 3}, {}, {4}}).bytes(),
        ArchiveWriter()
            .group(ResourceType::Palette, 0, {std::vector<std::uint8_t>(768, 7)})
            .group(ResourceType::Sound, 5000, {{9, 9}, {8}})
            .group(ResourceType::Sprite, 5000, {{1}})
            .bytes(),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = vale_fuzz::bytes(data, size);
    auto archive = Archive::parse(std::vector<std::uint8_t>(input.begin(), input.end()));
    if (!archive) {
        vale_fuzz::check_error(archive.error());
        vale_fuzz::check_truncated_in(archive.error(), size);
        return 0;
    }
    const Archive& a = *archive;
    require(a.data.size() == size && std::equal(a.data.begin(), a.data.end(), input.begin()));
    // The index ends with a 4-byte terminator after whole group records.
    require(a.data_start >= 4 && a.data_start <= size && a.data_start % 4 == 0);
    require(a.group_map.size() == a.groups.size());
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        const auto& group = a.groups[g];
        require(static_cast<std::uint32_t>(group.kind) < vale_formats::INDEX_END);
        require(a.group(group.kind, group.first_id) == &group);
        for (std::size_t i = 0; i < group.entries.size(); ++i) {
            const auto& e = group.entries[i];
            auto bytes = a.entry(group.kind, group.first_id, i);
            if (e.size == 0) {
                require(!bytes);
                continue;
            }
            // A resource never overlaps the index.
            require(e.offset >= a.data_start);
            require(bytes && bytes->size() == e.size && vale_fuzz::inside(*bytes, a.data));
            require(bytes->data() == a.data.data() + e.offset);
        }
        require(!a.entry(group.kind, group.first_id, group.entries.size()));
    }
    return 0;
}
