/*
 * Collects groups of entries and lays them out as an index, an end mark and then the entries'
 * data, in the order they were added. The index and the data grow in separate buffers during one
 * pass and are joined at the end.
 */
#include "vale_test/archive_writer.hpp"

#include <cstdlib>

#include "vale_base/bytes.hpp"

namespace vale_test {

ArchiveWriter& ArchiveWriter::group(vale_formats::ResourceType kind, std::uint32_t first_id,
                                    std::vector<std::vector<std::uint8_t>> entries) {
    groups_.push_back({kind, first_id, std::move(entries)});
    return *this;
}

std::vector<std::uint8_t> ArchiveWriter::bytes() const {
    // Offsets count from the file's start, so the index size must be known first: 4 bytes for the
    // end mark, 12 per group and 12 per entry. One group of two entries makes 40.
    std::size_t index_bytes = 4;
    for (const Group& g : groups_) index_bytes += 12 + 12 * g.entries.size();

    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> data;
    for (const Group& g : groups_) {
        vale_base::append_le(out, static_cast<std::uint32_t>(g.kind));
        vale_base::append_le(out, g.first_id);
        vale_base::append_le(out, static_cast<std::uint32_t>(g.entries.size()));
        for (const auto& e : g.entries) {
            const std::size_t offset = e.empty() ? 0 : index_bytes + data.size();
            // The format's offsets and sizes are 32-bit; test data never comes near that.
            if (offset > UINT32_MAX || e.size() > UINT32_MAX) std::abort();
            vale_base::append_le(out, static_cast<std::uint32_t>(offset));
            vale_base::append_le(out, static_cast<std::uint32_t>(e.size()));
            vale_base::append_le(out, std::uint32_t{0});
            data.insert(data.end(), e.begin(), e.end());
        }
    }
    vale_base::append_le(out, vale_formats::INDEX_END);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace vale_test
