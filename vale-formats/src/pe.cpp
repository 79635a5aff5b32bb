/*
 * Extracts the cursors from a Windows executable without loading it as a program. The headers lead
 * to the section table and the resource directory, whose tree is walked to collect two maps of raw
 * bytes by id: cursor images and cursor groups. Each group then picks its best image, which is
 * decoded and stored under the group's id. Offsets taken from the file are checked against the
 * bytes at hand before use, and a structural error ends the whole read, whereas an executable
 * without resources gives an empty map.
 */
#include "vale_formats/pe.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "le_fields.hpp"
#include "vale_base/fs.hpp"

namespace vale_formats {

namespace {

constexpr const char* WHAT = "PE cursor";
constexpr std::size_t DOS_HEADER_SIZE = 64;
constexpr std::size_t E_LFANEW_AT = 60;
constexpr std::uint16_t MAGIC_PE32 = 0x10B;
constexpr std::uint16_t MAGIC_PE32_PLUS = 0x20B;
constexpr std::uint32_t RESOURCE_DIRECTORY = 2;
constexpr std::uint32_t HIGH_BIT = 0x8000'0000u;
constexpr std::uint32_t LOW_BITS = 0x7FFF'FFFFu;
constexpr std::uint32_t GROUP_CURSOR_TYPE = 2;

using Bytes = std::span<const std::uint8_t>;

std::unexpected<FormatError> invalid(std::string reason) {
    return std::unexpected(FormatError::invalid(WHAT, std::move(reason)));
}

std::unexpected<FormatError> fail(FormatError e) { return std::unexpected(std::move(e)); }

// Links a range of memory addresses to file bytes: an address in the section lies in the file at
// raw_pointer plus its distance from virtual_address.
struct Section {
    std::uint32_t virtual_address = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t raw_pointer = 0;
};

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

// The top bit of each word is a flag and not part of the value. A target of 0x80000018 means a
// subdirectory at offset 0x18, counted from the start of the resource data.
struct DirectoryEntry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;

    bool named() const { return (name & HIGH_BIT) != 0; }
    bool subdirectory() const { return (target & HIGH_BIT) != 0; }
    std::uint32_t offset() const { return target & LOW_BITS; }
};

// The resource data directory, or nothing when the optional header has none.
Result<std::optional<DataDirectory>> resource_directory(Bytes optional_header) {
    if (optional_header.empty()) return std::nullopt;
    ByteReader r(optional_header, WHAT);
    auto magic = r.u16();
    if (!magic) return fail(magic.error());
    // Where the number of data directories is stored. The 64-bit format has wider fields ahead of
    // it, hence the two positions.
    std::size_t count_at = 0;
    if (*magic == MAGIC_PE32) count_at = 92;
    else if (*magic == MAGIC_PE32_PLUS) count_at = 108;
    else return invalid(fmt::format("unsupported optional header magic 0x{:04X}", *magic));

    const std::size_t directories_at = count_at + 4;
    if (optional_header.size() < directories_at) return std::nullopt;
    const auto count = vale_base::load_le<std::uint32_t>(optional_header.data() + count_at);
    // The resource entry has index 2, so at least three directories must be declared.
    if (count <= RESOURCE_DIRECTORY) return std::nullopt;
    // Entries are 8 bytes each and start right behind the count, which puts this one at 96 + 16 =
    // 112 for PE32 and at 128 for PE32+.
    const std::size_t entry_at = directories_at + 8 * RESOURCE_DIRECTORY;
    if (optional_header.size() < entry_at + 8) return invalid("optional header truncated inside data directories");
    return DataDirectory{vale_base::load_le<std::uint32_t>(optional_header.data() + entry_at),
                         vale_base::load_le<std::uint32_t>(optional_header.data() + entry_at + 4)};
}

// The reader must stand at the first section header. Name, virtual size and tail go unused, but
// reading them moves the reader over the full 40 bytes of each header.
Result<std::vector<Section>> read_sections(ByteReader& r, std::uint16_t count) {
    std::vector<Section> sections;
    sections.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, 8> name{};
        std::array<std::uint8_t, 16> tail{};
        std::uint32_t virtual_size = 0;
        Section s;
        if (auto e = detail::read_fields(r, name, virtual_size, s.virtual_address, s.raw_size, s.raw_pointer, tail))
            return fail(*e);
        sections.push_back(s);
    }
    return sections;
}

// The file bytes behind an RVA range. Only the first section that covers the
// whole range is considered; its bytes must also lie in the file.
std::optional<Bytes> rva_bytes(Bytes file, const std::vector<Section>& sections, std::uint32_t rva, std::uint32_t size) {
    for (const Section& s : sections) {
        // Also keeps the subtraction below from wrapping.
        if (s.virtual_address > rva) continue;
        // Held in 64 bits so that adding size cannot overflow. With a section at 0x1000, raw size
        // 0x200 and raw pointer 0x400, address 0x1100 gives delta 0x100 and file offset 0x500.
        const std::uint64_t delta = rva - s.virtual_address;
        if (delta + size > s.raw_size) continue;
        const std::uint64_t offset = std::uint64_t{s.raw_pointer} + delta;
        // A covering section that points outside the file ends the search; later sections are not
        // tried.
        if (offset + size > std::numeric_limits<std::uint32_t>::max() || !vale_base::range_fits(file.size(), offset, size))
            return std::nullopt;
        return file.subspan(static_cast<std::size_t>(offset), size);
    }
    return std::nullopt;
}

// All entries must fit, but only the first `wanted` are taken: a language
// directory counts only its first entry, and decoding all of them for each of
// thousands of ids would let a damaged file stall the start for minutes.
Result<std::vector<DirectoryEntry>> read_directory(Bytes rsrc, std::uint32_t offset,
                                                   std::uint64_t wanted = std::numeric_limits<std::uint64_t>::max()) {
    if (offset > rsrc.size()) return invalid(fmt::format("resource directory offset {} out of bounds", offset));
    ByteReader r(rsrc.subspan(offset), WHAT);
    std::uint32_t characteristics = 0, time_stamp = 0;
    std::uint16_t major = 0, minor = 0, named = 0, ids = 0;
    if (auto e = detail::read_fields(r, characteristics, time_stamp, major, minor, named, ids)) return fail(*e);

    // Named and numbered entries follow each other in one run. Their sum can exceed 16 bits, so it
    // is widened first.
    const std::uint64_t count = std::uint64_t{named} + ids;
    // The fields just read take 16 bytes. Since that read succeeded, first is not past the end and
    // the subtraction below cannot wrap.
    const std::uint64_t first = std::uint64_t{offset} + 16;
    const std::uint64_t fitting = (rsrc.size() - first) / 8;
    if (fitting < count)
        return fail(FormatError::truncated(WHAT, static_cast<std::size_t>(first), static_cast<std::size_t>(8 * (count - fitting))));

    std::vector<DirectoryEntry> entries(static_cast<std::size_t>(std::min(count, wanted)));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Plain pointer arithmetic is enough here, because all count entries were shown to fit and
        // no more than count are taken.
        const std::uint8_t* p = rsrc.data() + first + 8 * i;
        entries[i] = DirectoryEntry{vale_base::load_le<std::uint32_t>(p), vale_base::load_le<std::uint32_t>(p + 4)};
    }
    return entries;
}

using ResourceBytes = std::map<std::uint16_t, Bytes>;

// Walks the type → id → language levels of one followed type, taking the first
// language of each id.
Result<void> read_type(Bytes file, const std::vector<Section>& sections, Bytes rsrc, std::uint32_t type_offset,
                       ResourceBytes& out) {
    auto entries = read_directory(rsrc, type_offset);
    if (!entries) return fail(entries.error());
    for (const DirectoryEntry& entry : *entries) {
        // The maps are keyed by number, so entries identified by a string are passed over.
        if (entry.named()) continue;
        if (entry.name > 0xFFFF) return invalid(fmt::format("resource ID {} does not fit in u16", entry.name));
        if (!entry.subdirectory()) return invalid("resource ID entry is not a language directory");
        const std::uint32_t language_offset = entry.offset();
        // Offset 0 is the root and type_offset is this very directory, so either would lead back
        // up the tree. Together with the refusal of a subdirectory below the language level, this
        // holds the walk to three levels.
        if (language_offset == 0 || language_offset == type_offset)
            return invalid("cyclic or overly deep resource directory");

        auto languages = read_directory(rsrc, language_offset, 1);
        if (!languages) return fail(languages.error());
        // An id without any language is left out here; it becomes an error only if a chosen group
        // entry refers to it.
        if (languages->empty()) continue;
        const DirectoryEntry& language = languages->front();
        if (language.subdirectory()) return invalid("cyclic or overly deep resource directory");

        const std::uint32_t data_offset = language.target;
        // An offset equal to the size passes this test, and the read below then fails for want of
        // bytes.
        if (data_offset > rsrc.size()) return invalid(fmt::format("resource data entry offset {} out of bounds", data_offset));
        ByteReader d(rsrc.subspan(data_offset), WHAT);
        std::uint32_t rva = 0, size = 0, code_page = 0, reserved = 0;
        if (auto e = detail::read_fields(d, rva, size, code_page, reserved)) return fail(*e);
        auto data = rva_bytes(file, sections, rva, size);
        if (!data) return invalid(fmt::format("resource data RVA 0x{:X} ({} bytes) is out of bounds", rva, size));
        // If an id occurs twice, the later data replaces the earlier.
        out.insert_or_assign(static_cast<std::uint16_t>(entry.name), *data);
    }
    return {};
}

// Of a group's entries, the deepest colour wins, then the larger picture; ties
// keep the earlier one. Gives the chosen image's id.
Result<std::uint16_t> choose_image(std::uint16_t group_id, Bytes group) {
    ByteReader r(group, WHAT);
    std::uint16_t reserved = 0, type = 0, count = 0;
    if (auto e = detail::read_fields(r, reserved, type, count)) return fail(*e);
    if (reserved != 0 || type != GROUP_CURSOR_TYPE)
        return invalid(fmt::format("group cursor {}: invalid header (reserved={}, type={})", group_id, reserved, type));
    if (count == 0) return invalid(fmt::format("group cursor {}: empty group", group_id));

    struct Choice {
        std::uint16_t bits = 0;
        std::uint32_t area = 0;
        std::uint16_t id = 0;
    };
    std::optional<Choice> chosen;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t width = 0, height = 0, planes = 0, bits = 0, id = 0;
        std::uint32_t size = 0;
        if (auto e = detail::read_fields(r, width, height, planes, bits, size, id)) return fail(*e);
        // The product fits 32 bits even at the limit: 65535 x 65535 is 4294836225.
        const Choice entry{bits, std::uint32_t{width} * height, id};
        // Depth is compared before area, so 32 x 32 at 4 bits beats 64 x 64 at 1 bit. The strict
        // comparisons are what makes the earlier entry win a tie.
        if (!chosen || entry.bits > chosen->bits || (entry.bits == chosen->bits && entry.area > chosen->area))
            chosen = entry;
    }
    return chosen->id;
}

}  // namespace

Result<CursorMap> parse_exe_cursors(Bytes file) {
    if (file.size() < DOS_HEADER_SIZE) return fail(FormatError::truncated(WHAT, 0, DOS_HEADER_SIZE - file.size()));
    if (file[0] != 'M' || file[1] != 'Z') return invalid("missing MZ signature");
    const auto e_lfanew = vale_base::load_le<std::uint32_t>(file.data() + E_LFANEW_AT);
    if (e_lfanew > file.size()) return invalid(fmt::format("invalid e_lfanew {}", e_lfanew));

    ByteReader pe(file.subspan(e_lfanew), WHAT);
    std::array<std::uint8_t, 4> signature{};
    if (auto e = detail::read_fields(pe, signature)) return fail(*e);
    if (signature != std::array<std::uint8_t, 4>{'P', 'E', 0, 0}) return invalid("missing PE signature");
    std::uint16_t machine = 0, section_count = 0, optional_size = 0, characteristics = 0;
    std::uint32_t time_stamp = 0, symbol_table = 0, symbol_count = 0;
    if (auto e = detail::read_fields(pe, machine, section_count, time_stamp, symbol_table, symbol_count, optional_size,
                                     characteristics))
        return fail(*e);

    // Taking exactly optional_size bytes, whatever the header turns out to hold, leaves the reader
    // at the first section header.
    auto optional_header = pe.bytes(optional_size);
    if (!optional_header) return fail(optional_header.error());
    auto directory = resource_directory(*optional_header);
    if (!directory) return fail(directory.error());
    auto sections = read_sections(pe, section_count);
    if (!sections) return fail(sections.error());
    // Having no resources is not an error. The sections are read before this, so a cut-off section
    // table still fails.
    if (!*directory || (*directory)->rva == 0 || (*directory)->size == 0) return CursorMap{};

    auto rsrc = rva_bytes(file, *sections, (*directory)->rva, (*directory)->size);
    if (!rsrc) return invalid("resource directory RVA is out of bounds");

    auto root = read_directory(*rsrc, 0);
    if (!root) return fail(root.error());
    // Both maps are filled before any group is resolved, because the root may list the groups
    // ahead of the images.
    ResourceBytes images;
    ResourceBytes groups;
    for (const DirectoryEntry& entry : *root) {
        if (entry.named() || (entry.name != RT_CURSOR && entry.name != RT_GROUP_CURSOR)) continue;
        if (!entry.subdirectory()) return invalid("top-level resource entry is not a directory");
        // Offset 0 is the root itself, which would be read again as a type directory.
        if (entry.offset() == 0) return invalid("cyclic resource directory");
        auto read = read_type(file, *sections, *rsrc, entry.offset(), entry.name == RT_CURSOR ? images : groups);
        if (!read) return fail(read.error());
    }

    CursorMap cursors;
    // Keyed by image id, so groups that choose the same image share one Cursor, which is decoded
    // and counted once.
    std::map<std::uint16_t, std::shared_ptr<const Cursor>> decoded;
    // Adds up the pixels of all distinct images, to limit the total and not just the size of one
    // picture.
    std::uint64_t pixels = 0;
    for (const auto& [id, bytes] : groups) {
        auto image_id = choose_image(id, bytes);
        if (!image_id) return fail(image_id.error());
        // Creates an empty pointer on the first use of an id, and null then means not decoded yet.
        // The reference stays valid, as a map does not move its elements.
        auto& picture = decoded[*image_id];
        if (!picture) {
            auto image = images.find(*image_id);
            if (image == images.end())
                return invalid(fmt::format("group cursor {} references missing RT_CURSOR {}", id, *image_id));
            auto cursor = decode_cursor(image->second);
            if (!cursor) return fail(cursor.error());
            pixels += std::uint64_t{cursor->width} * cursor->height;
            if (pixels > MAX_CURSOR_PIXELS_IN_ALL)
                return invalid(fmt::format("cursor images hold more than {} pixels in all", MAX_CURSOR_PIXELS_IN_ALL));
            picture = std::make_shared<const Cursor>(std::move(*cursor));
        }
        cursors.emplace(id, picture);
    }
    return cursors;
}

Result<CursorMap> read_exe_cursors(const std::filesystem::path& path) {
    auto bytes = vale_base::fs::read_file(path);
    if (!bytes) return fail(FormatError::io(path, bytes.error()));
    return parse_exe_cursors(*bytes);
}

}  // namespace vale_formats
