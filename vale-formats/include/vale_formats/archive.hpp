#pragma once
// The edition's resource archives: an index of typed groups of entries followed
// by a data area. An archive knows only groups; mapping resource ids onto groups
// across the four archives is the store's business.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// The kind of an archive group. Any 32-bit value can be held (and displayed), but
// an archive only ever contains the eleven known kinds.
enum class ResourceType : std::uint32_t {
    Sprite = 0,
    Animation = 1,
    CallText = 2,
    ObjectTable = 3,
    Palette = 4,
    Sound = 5,
    Encyclopedia = 6,
    Email = 7,
    MalloMouth = 8,
    MalloGesture = 9,
    MalloVoice = 10,
};

// The kind value that ends an archive's index; it is not a kind itself.
inline constexpr std::uint32_t INDEX_END = 11;

// "sprite", "call-text", ...; "type-{}" for a value that is no known kind.
std::string to_string(ResourceType kind);

struct ArchiveEntry {
    // From the start of the file.
    std::uint32_t offset = 0;
    // 0 marks an empty slot: no resource has this id, and the offset means nothing.
    std::uint32_t size = 0;

    friend bool operator==(const ArchiveEntry&, const ArchiveEntry&) = default;
};

struct ArchiveGroup {
    // Entry i holds the id first_id + i.
    std::vector<ArchiveEntry> entries;
    ResourceType kind = ResourceType::Sprite;
    std::uint32_t first_id = 0;
};

using GroupKey = std::pair<ResourceType, std::uint32_t>;

class Archive {
public:
    // The whole file, kept for the archive's lifetime: resources are views into it.
    std::vector<std::uint8_t> data;
    // In file order.
    std::vector<ArchiveGroup> groups;
    // (kind, first_id) -> position in `groups`.
    std::map<GroupKey, std::size_t> group_map;
    // The first byte after the index terminator.
    std::size_t data_start = 0;

    // Reads the whole file; a failed read is `Io`, anything else as `parse`.
    static Result<Archive> open(const std::filesystem::path& path);
    // Checks the index and every entry's bounds; errors carry the context "VDT index".
    static Result<Archive> parse(std::vector<std::uint8_t> bytes);

    // The group keyed exactly by (kind, first_id), or null.
    const ArchiveGroup* group(ResourceType kind, std::uint32_t first_id) const;

    // The bytes of entry `index` of the group keyed exactly by (kind, first_id).
    // Nothing for an unknown group, an index past its count or an empty slot.
    std::optional<std::span<const std::uint8_t>> entry(ResourceType kind, std::uint32_t first_id,
                                                       std::size_t index) const;
};

}  // namespace vale_formats

template <>
struct fmt::formatter<vale_formats::ResourceType> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(vale_formats::ResourceType kind, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(vale_formats::to_string(kind), ctx);
    }
};
