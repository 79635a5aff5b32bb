/*
 * Reads the index at the head of an archive and hands out the bytes of its entries. open loads the
 * file for parse, which walks the groups up to the end marker, then checks entry bounds and builds
 * group_map from kind and first id to a position in `groups`. group looks up that map and entry
 * builds on group. The spans entry returns are views into the archive's own `data`, so they must
 * not outlive it.
 */
#include "vale_formats/archive.hpp"

#include <limits>

#include "vale_base/bytes.hpp"
#include "vale_base/fs.hpp"

namespace vale_formats {

namespace {

constexpr const char* WHAT = "VDT index";
// Three 32-bit numbers: offset, size and a third that must be zero.
constexpr std::size_t ENTRY_BYTES = 12;

FormatError invalid(std::string reason) { return FormatError::invalid(WHAT, std::move(reason)); }

}  // namespace

// parse also keeps kinds below INDEX_END that no enumerator names; they leave the switch and print
// as "type-" and their number.
std::string to_string(ResourceType kind) {
    switch (kind) {
        case ResourceType::Sprite: return "sprite";
        case ResourceType::Animation: return "animation";
        case ResourceType::CallText: return "call-text";
        case ResourceType::ObjectTable: return "object-table";
        case ResourceType::Palette: return "palette";
        case ResourceType::Sound: return "sound";
        case ResourceType::Encyclopedia: return "encyclopedia";
        case ResourceType::Email: return "email";
        case ResourceType::MalloMouth: return "mallo-mouth";
        case ResourceType::MalloGesture: return "mallo-gesture";
        case ResourceType::MalloVoice: return "mallo-voice";
    }
    return fmt::format("type-{}", static_cast<std::uint32_t>(kind));
}

Result<Archive> Archive::open(const std::filesystem::path& path) {
    auto bytes = vale_base::fs::read_file(path);
    if (!bytes) return std::unexpected(FormatError::io(path, bytes.error()));
    return parse(std::move(*bytes));
}

Result<Archive> Archive::parse(std::vector<std::uint8_t> bytes) {
    Archive archive;
    {
        ByteReader r(bytes, WHAT);
        const std::uint64_t length = bytes.size();
        for (;;) {
            const std::size_t at = r.pos();
            auto kind = r.u32();
            if (!kind) return std::unexpected(kind.error());
            if (*kind == INDEX_END) break;
            if (*kind > INDEX_END) return std::unexpected(invalid(fmt::format("unknown group type {} at offset {}", *kind, at)));
            auto first_id = r.u32();
            if (!first_id) return std::unexpected(first_id.error());
            // The count has to pass two limits before it is used. With 30 bytes left, at most 30 /
            // 12 = 2 entries are accepted. A first id of 4294967295 allows one entry but not two;
            // an empty group skips this test, as its count − 1 would wrap.
            auto count = r.u32();
            if (!count) return std::unexpected(count.error());
            // Compared with what the file can still hold before anything is allocated.
            if (*count > (length - r.pos()) / ENTRY_BYTES)
                return std::unexpected(invalid(fmt::format("group {} {} claims {} entries", *kind, *first_id, *count)));
            // Ids past the 32-bit range would wrap onto other groups' ids.
            if (*count != 0 && std::uint64_t{*first_id} + (*count - 1) > std::numeric_limits<std::uint32_t>::max())
                return std::unexpected(invalid(
                    fmt::format("group {} {}: {} entries run past id {}", *kind, *first_id, *count,
                                std::numeric_limits<std::uint32_t>::max())));

            ArchiveGroup group;
            group.kind = static_cast<ResourceType>(*kind);
            group.first_id = *first_id;
            group.entries.reserve(*count);
            for (std::uint32_t i = 0; i < *count; ++i) {
                auto offset = r.u32();
                if (!offset) return std::unexpected(offset.error());
                auto size = r.u32();
                if (!size) return std::unexpected(size.error());
                auto reserved = r.u32();
                if (!reserved) return std::unexpected(reserved.error());
                if (*reserved != 0)
                    return std::unexpected(
                        invalid(fmt::format("group {} {}: entry field 3 is {}", *kind, *first_id, *reserved)));
                group.entries.push_back({*offset, *size});
            }
            archive.groups.push_back(std::move(group));
        }
        // Entry offsets count from the start of the file, and the lowest valid one is known only
        // here, past the end marker.
        archive.data_start = r.pos();
    }

    // Bounds and keys are checked only once the whole index has been read.
    for (const ArchiveGroup& group : archive.groups) {
        for (const ArchiveEntry& e : group.entries) {
            // An entry of size 0 is an empty slot: its offset is not checked, but it keeps its
            // place so that later indexes do not shift.
            if (e.size == 0) continue;
            if (e.offset < archive.data_start || !vale_base::range_fits(bytes.size(), e.offset, e.size))
                return std::unexpected(invalid(fmt::format("group {} {}: entry at {} (+{}) lies outside the data area",
                                                           group.kind, group.first_id, e.offset, e.size)));
        }
    }
    for (std::size_t i = 0; i < archive.groups.size(); ++i) {
        const ArchiveGroup& group = archive.groups[i];
        // The map stores a position rather than a pointer, which stays right when the Archive is
        // copied. emplace refuses a key already there.
        if (!archive.group_map.emplace(GroupKey{group.kind, group.first_id}, i).second)
            return std::unexpected(invalid(fmt::format("duplicate group {} {}", group.kind, group.first_id)));
    }
    // Moved last, because the bounds checks above still need the size of `bytes`.
    archive.data = std::move(bytes);
    return archive;
}

const ArchiveGroup* Archive::group(ResourceType kind, std::uint32_t first_id) const {
    auto it = group_map.find(GroupKey{kind, first_id});
    if (it == group_map.end() || it->second >= groups.size()) return nullptr;
    return &groups[it->second];
}

// Nothing is returned for an unknown group, an index past the end or an empty slot.
std::optional<std::span<const std::uint8_t>> Archive::entry(ResourceType kind, std::uint32_t first_id,
                                                            std::size_t index) const {
    const ArchiveGroup* g = group(kind, first_id);
    if (g == nullptr || index >= g->entries.size()) return std::nullopt;
    const ArchiveEntry& e = g->entries[index];
    if (e.size == 0) return std::nullopt;
    // parse has already refused such ranges, so this matters only if the members changed
    // afterwards.
    if (!vale_base::range_fits(data.size(), e.offset, e.size)) return std::span<const std::uint8_t>{};
    return std::span<const std::uint8_t>(data).subspan(e.offset, e.size);
}

}  // namespace vale_formats
