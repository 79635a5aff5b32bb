/*
 * Builds small Windows executables in memory, with a one-instruction code section and a resource
 * section, and reports where the parts landed. write_pe first has build_resources lay out the
 * resource tree with offsets relative to its section, then writes the headers around it and turns
 * those offsets into file offsets. The cursor functions produce resource bodies that
 * write_cursor_exe feeds into write_pe. Buffers for the file and the section are sized before
 * anything is put into them, since put and put_bytes overwrite and do not grow.
 */
#include "vale_test/pe_writer.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <map>
#include <tuple>

#include "vale_base/bytes.hpp"
#include "vale_formats/pe.hpp"

namespace vale_test {

namespace {

constexpr std::uint32_t HIGH_BIT = 0x8000'0000u;
constexpr std::size_t FILE_ALIGNMENT = 0x200;
constexpr std::uint32_t SECTION_ALIGNMENT = 0x1000;
constexpr std::size_t PE_HEADER_AT = 64;
// The headers have the first 0x200 bytes to themselves. Their largest form ends at 408: 64 + 24 +
// 240 for the optional header with sixteen directories, then two section headers of 40.
constexpr std::size_t CODE_AT = FILE_ALIGNMENT;
constexpr std::uint32_t CODE_RVA = 0x1000;
constexpr std::size_t RESOURCE_AT = 2 * FILE_ALIGNMENT;
constexpr std::uint32_t RESOURCE_RVA = 0x2000;
constexpr std::uint16_t FIRST_LANGUAGE = 1033;
constexpr std::size_t MAX_DATA_DIRECTORIES = 16;

// Rounds up to a multiple of a, which must not be zero: 0x201 becomes 0x400 for 0x200, and exact
// multiples, zero included, stay as they are.
std::size_t align(std::size_t v, std::size_t a) { return (v + a - 1) / a * a; }

// Overwrites bytes already in the buffer, so at plus the size of T must lie inside it. Callers
// name T to fix how many bytes are written.
template <class T>
void put(std::vector<std::uint8_t>& out, std::size_t at, T value) {
    std::vector<std::uint8_t> le;
    vale_base::append_le(le, value);
    std::copy(le.begin(), le.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void put_bytes(std::vector<std::uint8_t>& out, std::size_t at, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// How entries sort in a directory: named ones first, by name, then ids ascending.
using EntryKey = std::tuple<bool, std::string, std::uint32_t>;
// The flag is false for a named type, and false sorts before true. The number is set to zero when
// there is a name, so resources that share a type name fall into one group whatever their numbers
// are.
EntryKey type_key(const PeResource& r) { return {r.type_name.empty(), r.type_name, r.type_name.empty() ? r.type : 0}; }
EntryKey id_key(const PeResource& r) { return {r.name.empty(), r.name, r.name.empty() ? r.id : 0}; }

// One entry of the root directory. The members are indexes into the caller's resource list, and
// directory is the section offset of the group's own directory.
struct TypeGroup {
    EntryKey key;
    std::vector<std::size_t> members;
    std::size_t directory = 0;
};

// Writes only the 16-byte head. The caller puts the eight-byte entries right behind it, named ones
// first, in the numbers given here.
void put_directory(std::vector<std::uint8_t>& rs, std::size_t at, std::size_t named, std::size_t ids) {
    put<std::uint32_t>(rs, at, 0);       // characteristics
    put<std::uint32_t>(rs, at + 4, 0);   // time stamp
    put<std::uint16_t>(rs, at + 8, 4);   // major version
    put<std::uint16_t>(rs, at + 10, 0);  // minor version
    put<std::uint16_t>(rs, at + 12, static_cast<std::uint16_t>(named));
    put<std::uint16_t>(rs, at + 14, static_cast<std::uint16_t>(ids));
}

// The placed list follows the order of the caller's resources, not the sorted order in the
// section.
struct ResourceSection {
    std::vector<std::uint8_t> bytes;
    std::vector<PeLayout::Placed> placed;  // offsets within the section
};

// Works in two passes: the first walks the sorted tree and hands out offsets through off, the
// second writes. Entries point forward to directories, strings and data, so those offsets must be
// known beforehand, and any change to a size in one pass needs the same change in the other.
ResourceSection build_resources(const std::vector<PeResource>& resources) {
    std::vector<TypeGroup> types;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        EntryKey key = type_key(resources[i]);
        auto it = std::find_if(types.begin(), types.end(), [&](const TypeGroup& t) { return t.key == key; });
        // A new group takes its place at the end; insert returns a fresh iterator because growth
        // may have moved the vector.
        if (it == types.end()) it = types.insert(types.end(), TypeGroup{key, {}, 0});
        it->members.push_back(i);
    }
    // Groups have distinct keys, but members may share an id; the stable sort below then keeps
    // them in the caller's order.
    std::stable_sort(types.begin(), types.end(), [](const TypeGroup& a, const TypeGroup& b) { return a.key < b.key; });
    for (TypeGroup& t : types)
        std::stable_sort(t.members.begin(), t.members.end(),
                         [&](std::size_t a, std::size_t b) { return id_key(resources[a]) < id_key(resources[b]); });

    // Directories first, then data entries, name strings and data, as linkers lay them out.
    const std::size_t n = resources.size();
    std::vector<PeLayout::Placed> placed(n);
    std::vector<std::vector<std::size_t>> data_entries(n), data(n);
    // A directory takes 16 bytes plus 8 per entry. With one type, one id and one language, the
    // type directory is at 24, the language directory at 48, the data entry at 72 and the data at
    // 88.
    std::size_t off = 16 + 8 * types.size();
    for (TypeGroup& t : types) {
        t.directory = off;
        off += 16 + 8 * t.members.size();
    }
    for (const TypeGroup& t : types)
        for (std::size_t m : t.members) {
            placed[m].language_directory = off;
            off += 16 + 8 * resources[m].languages.size();
        }
    for (const TypeGroup& t : types)
        for (std::size_t m : t.members)
            for (std::size_t l = 0; l < resources[m].languages.size(); ++l) {
                data_entries[m].push_back(off);
                off += 16;
            }
    std::map<std::string, std::size_t> strings;
    // A string takes a two-byte length and two bytes per character, with no terminator. Equal
    // names share one copy, even between a type and a resource.
    auto add_string = [&](const std::string& s) {
        if (s.empty() || strings.contains(s)) return;
        strings[s] = off;
        off += 2 + 2 * s.size();
    };
    for (const PeResource& r : resources) {
        add_string(r.type_name);
        add_string(r.name);
    }
    off = align(off, 8);
    for (const TypeGroup& t : types)
        for (std::size_t m : t.members)
            for (const auto& bytes : resources[m].languages) {
                data[m].push_back(off);
                // Rounding after each blob keeps the next one on an eight-byte boundary: 5 bytes
                // at 88 move off to 96. The last value of off is the size of the section.
                off = align(off + bytes.size(), 8);
            }

    ResourceSection out;
    std::vector<std::uint8_t>& rs = out.bytes;
    // The zero fill also covers the gaps left by alignment and the reserved last word of each data
    // entry.
    rs.assign(off, 0);
    for (const auto& [s, at] : strings) {
        put<std::uint16_t>(rs, at, static_cast<std::uint16_t>(s.size()));
        // Characters widen to 16 bits through uint8_t, so one at 0x80 or above is not
        // sign-extended.
        for (std::size_t i = 0; i < s.size(); ++i) put<std::uint16_t>(rs, at + 2 + 2 * i, static_cast<std::uint8_t>(s[i]));
    }
    // A set high bit says that the rest is the offset of a name string; without it the field is
    // the number itself.
    auto name_field = [&](const std::string& name, std::uint32_t id) {
        return name.empty() ? id : HIGH_BIT | static_cast<std::uint32_t>(strings.at(name));
    };

    const auto named_types = std::count_if(types.begin(), types.end(), [](const TypeGroup& t) { return !std::get<0>(t.key); });
    put_directory(rs, 0, static_cast<std::size_t>(named_types), types.size() - static_cast<std::size_t>(named_types));
    for (std::size_t ti = 0; ti < types.size(); ++ti) {
        const TypeGroup& t = types[ti];
        // Any member would do here, because all in the group share the same type key.
        const PeResource& first = resources[t.members.front()];
        const std::size_t root_entry = 16 + 8 * ti;
        put<std::uint32_t>(rs, root_entry, name_field(first.type_name, first.type));
        // In the second word of an entry the high bit means that another directory follows.
        // Language entries leave it clear, since they lead to a data entry.
        put<std::uint32_t>(rs, root_entry + 4, HIGH_BIT | static_cast<std::uint32_t>(t.directory));

        const auto named = std::count_if(t.members.begin(), t.members.end(),
                                         [&](std::size_t m) { return !resources[m].name.empty(); });
        put_directory(rs, t.directory, static_cast<std::size_t>(named), t.members.size() - static_cast<std::size_t>(named));
        for (std::size_t mi = 0; mi < t.members.size(); ++mi) {
            const std::size_t m = t.members[mi];
            const PeResource& r = resources[m];
            PeLayout::Placed& p = placed[m];
            p.root_entry = root_entry;
            p.type_directory = t.directory;
            p.id_entry = t.directory + 16 + 8 * mi;
            put<std::uint32_t>(rs, p.id_entry, name_field(r.name, r.id));
            put<std::uint32_t>(rs, p.id_entry + 4, HIGH_BIT | static_cast<std::uint32_t>(p.language_directory));

            put_directory(rs, p.language_directory, 0, r.languages.size());
            for (std::size_t l = 0; l < r.languages.size(); ++l) {
                const std::size_t entry = p.language_directory + 16 + 8 * l;
                // Languages get 1033, 1034 and so on by position, which keeps the entries in
                // ascending order.
                put<std::uint32_t>(rs, entry, FIRST_LANGUAGE + static_cast<std::uint32_t>(l));
                put<std::uint32_t>(rs, entry + 4, static_cast<std::uint32_t>(data_entries[m][l]));
                // The data entry is the one place that needs an address in the loaded image, so
                // the section's RVA is added; the other links are offsets within the section.
                put<std::uint32_t>(rs, data_entries[m][l], RESOURCE_RVA + static_cast<std::uint32_t>(data[m][l]));
                put<std::uint32_t>(rs, data_entries[m][l] + 4, static_cast<std::uint32_t>(r.languages[l].size()));
                put<std::uint32_t>(rs, data_entries[m][l] + 8, 1252);
                put_bytes(rs, data[m][l], r.languages[l]);
            }
            // Only the first language is reported in the layout. A resource without languages has
            // no such places, and the three fields keep their defaults.
            if (!r.languages.empty()) {
                p.language_entry = p.language_directory + 16;
                p.data_entry = data_entries[m][0];
                p.data = data[m][0];
            }
        }
    }
    out.placed = std::move(placed);
    return out;
}

}  // namespace

PeFile write_pe(const std::vector<PeResource>& resources, const PeOptions& options) {
    ResourceSection rsrc = build_resources(resources);
    // The table takes up no more than sixteen entries, whatever count is asked for, so that the
    // headers stay within their 0x200 bytes.
    const std::size_t directories = std::min<std::size_t>(options.data_directories, MAX_DATA_DIRECTORIES);
    // The count sits 16 bytes further on in the 64-bit form because four stack and heap sizes grow
    // from four to eight bytes.
    const std::size_t count_at = options.pe64 ? 108 : 92;
    const std::size_t optional_size = count_at + 4 + 8 * directories;
    // Even with no resources the section holds a 16-byte root directory, so the raw size is at
    // least 0x200.
    const std::size_t resource_raw = align(rsrc.bytes.size(), FILE_ALIGNMENT);

    PeFile f;
    PeLayout& l = f.layout;
    std::vector<std::uint8_t>& b = f.bytes;
    b.assign(RESOURCE_AT + resource_raw, 0);

    b[0] = 'M';
    b[1] = 'Z';
    // The word at offset 60 of the DOS header tells a loader where the PE header begins.
    put<std::uint32_t>(b, 60, PE_HEADER_AT);

    l.pe_header = PE_HEADER_AT;
    put_bytes(b, PE_HEADER_AT, std::array<std::uint8_t, 4>{'P', 'E', 0, 0});
    put<std::uint16_t>(b, PE_HEADER_AT + 4, options.pe64 ? 0x8664 : 0x14C);
    put<std::uint16_t>(b, PE_HEADER_AT + 6, 2);
    put<std::uint16_t>(b, PE_HEADER_AT + 20, static_cast<std::uint16_t>(optional_size));
    put<std::uint16_t>(b, PE_HEADER_AT + 22, options.pe64 ? 0x0022 : 0x0103);

    const std::size_t o = PE_HEADER_AT + 24;
    l.optional_header = o;
    put<std::uint16_t>(b, o, options.pe64 ? 0x20B : 0x10B);
    put<std::uint32_t>(b, o + 4, FILE_ALIGNMENT);                                   // size of code
    put<std::uint32_t>(b, o + 8, static_cast<std::uint32_t>(resource_raw));         // initialised data
    put<std::uint32_t>(b, o + 16, CODE_RVA);                                        // entry point
    put<std::uint32_t>(b, o + 20, CODE_RVA);                                        // base of code
    // The 64-bit header has no base of data; its eight-byte image base covers the place of both
    // 32-bit fields, and the layout is the same again from offset 32.
    if (options.pe64) {
        put<std::uint64_t>(b, o + 24, 0x1'4000'0000ull);                            // image base
    } else {
        put<std::uint32_t>(b, o + 24, RESOURCE_RVA);                                // base of data
        put<std::uint32_t>(b, o + 28, 0x40'0000);                                   // image base
    }
    put<std::uint32_t>(b, o + 32, SECTION_ALIGNMENT);
    put<std::uint32_t>(b, o + 36, FILE_ALIGNMENT);
    put<std::uint16_t>(b, o + 40, 4);                                               // operating system version
    put<std::uint16_t>(b, o + 48, 4);                                               // subsystem version
    // The image ends at the next 0x1000 boundary after the resources: a section of 88 bytes gives
    // 0x3000.
    put<std::uint32_t>(b, o + 56, RESOURCE_RVA + static_cast<std::uint32_t>(align(std::max<std::size_t>(rsrc.bytes.size(), 1), SECTION_ALIGNMENT)));
    put<std::uint32_t>(b, o + 60, FILE_ALIGNMENT);                                  // size of headers
    put<std::uint16_t>(b, o + 68, 3);                                               // console subsystem
    l.data_directory_count = o + count_at;
    put<std::uint32_t>(b, l.data_directory_count, options.data_directories);
    // Resources are the third directory, so the entry comes after the four-byte count and two
    // entries of eight bytes.
    l.resource_directory = o + count_at + 4 + 16;
    // With two directories or fewer this entry does not exist and its place falls in the section
    // table or beyond, so nothing may be written there.
    if (directories > 2) {
        put<std::uint32_t>(b, l.resource_directory, RESOURCE_RVA);
        put<std::uint32_t>(b, l.resource_directory + 4, static_cast<std::uint32_t>(rsrc.bytes.size()));
    }

    l.section_table = o + optional_size;
    struct SectionHeader {
        const char* name;
        std::uint32_t virtual_size, virtual_address;
        std::size_t raw_size, raw_pointer;
        std::uint32_t characteristics;
    };
    // The .rsrc virtual size is the exact length, while its raw size is padded to the file
    // alignment.
    const SectionHeader sections[] = {
        {".text", 1, CODE_RVA, FILE_ALIGNMENT, CODE_AT, 0x6000'0020},
        {".rsrc", static_cast<std::uint32_t>(rsrc.bytes.size()), RESOURCE_RVA, resource_raw, RESOURCE_AT, 0x4000'0040},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const SectionHeader& s = sections[i];
        const std::size_t at = l.section_table + 40 * i;
        // The name field has eight bytes and is already zero, so copying up to the terminator
        // leaves it padded.
        for (std::size_t c = 0; s.name[c] != '\0'; ++c) b[at + c] = static_cast<std::uint8_t>(s.name[c]);
        put<std::uint32_t>(b, at + 8, s.virtual_size);
        put<std::uint32_t>(b, at + 12, s.virtual_address);
        put<std::uint32_t>(b, at + 16, static_cast<std::uint32_t>(s.raw_size));
        put<std::uint32_t>(b, at + 20, static_cast<std::uint32_t>(s.raw_pointer));
        put<std::uint32_t>(b, at + 36, s.characteristics);
    }
    b[CODE_AT] = 0xC3;  // ret

    put_bytes(b, RESOURCE_AT, rsrc.bytes);
    l.resource_section = RESOURCE_AT;
    l.resource_rva = RESOURCE_RVA;
    l.resource_size = rsrc.bytes.size();
    for (PeLayout::Placed p : rsrc.placed) {
        for (std::size_t* field : {&p.root_entry, &p.type_directory, &p.id_entry, &p.language_directory, &p.language_entry,
                                   &p.data_entry, &p.data})
            if (*field != 0) *field += RESOURCE_AT;
        l.resources.push_back(p);
    }
    return f;
}

// Lays out the hotspot, a 40-byte bitmap header, 32-bit colour rows and a one-bit mask. The
// picture's rgba must hold 4 * width * height bytes.
std::vector<std::uint8_t> cursor_resource(const vale_formats::Cursor& picture) {
    const std::size_t w = picture.width, h = picture.height;
    // Mask rows have one bit per pixel and are padded to four bytes: a width of 32 needs 4 bytes,
    // 33 needs 8.
    const std::size_t mask_stride = (w + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    vale_base::append_le<std::uint16_t>(out, picture.hotspot_x);
    vale_base::append_le<std::uint16_t>(out, picture.hotspot_y);
    vale_base::append_le<std::uint32_t>(out, 40);
    vale_base::append_le<std::int32_t>(out, static_cast<std::int32_t>(w));
    vale_base::append_le<std::int32_t>(out, static_cast<std::int32_t>(2 * h));  // colour and mask halves
    vale_base::append_le<std::uint16_t>(out, 1);
    vale_base::append_le<std::uint16_t>(out, 32);
    vale_base::append_le<std::uint32_t>(out, 0);
    // Covers colour and mask rows without the header: 32 by 32 gives 32 * (128 + 4) = 4224.
    vale_base::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(h * (4 * w + mask_stride)));
    for (int i = 0; i < 4; ++i) vale_base::append_le<std::uint32_t>(out, 0);
    // Rows are stored bottom-up.
    for (std::size_t y = h; y-- > 0;)
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* px = picture.rgba.data() + 4 * (y * w + x);
            // Bitmaps store blue first, so red and blue change places.
            out.insert(out.end(), {px[2], px[1], px[0], px[3]});
        }
    for (std::size_t y = h; y-- > 0;) {
        std::vector<std::uint8_t> row(mask_stride, 0);
        for (std::size_t x = 0; x < w; ++x)
            if (picture.rgba[4 * (y * w + x) + 3] == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Makes a cursor with a chosen bit depth and palette size, filled by formula so that its contents
// are repeatable. Width and height must not be negative, as they are converted to unsigned sizes.
std::vector<std::uint8_t> pattern_cursor_resource(std::uint16_t bits, std::uint32_t colours, std::int32_t width,
                                                  std::int32_t height) {
    std::vector<std::uint8_t> out;
    vale_base::append_le<std::uint16_t>(out, 3);
    vale_base::append_le<std::uint16_t>(out, 1);
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height)})
        vale_base::append_le(out, v);
    vale_base::append_le<std::uint16_t>(out, 1);
    vale_base::append_le(out, bits);
    for (std::uint32_t v : {0u, 0u, 0u, 0u, colours, 0u}) vale_base::append_le(out, v);
    // Each palette entry is four bytes with a zero at the end, and the products wrap at 256: entry
    // 3 is 120, 14, 252, 0.
    for (std::uint32_t i = 0; i < colours; ++i)
        for (std::uint8_t b : {std::uint8_t(i * 40), std::uint8_t(i * 90), std::uint8_t(255 - i), std::uint8_t(0)})
            out.push_back(b);
    // Rows are padded to four bytes at any depth: ten pixels of 4 bits make 40 bits and take 8
    // bytes.
    const std::size_t colour_stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::size_t mask_stride = (std::size_t(width) + 31) / 32 * 4;
    for (std::size_t i = 0; i < colour_stride * std::size_t(height); ++i) out.push_back(static_cast<std::uint8_t>(i * 29 + 3));
    for (std::size_t i = 0; i < mask_stride * std::size_t(height); ++i) out.push_back(i % 3 == 0 ? 0xF0 : 0x00);
    return out;
}

// The 2 in the head marks a group of cursors rather than icons. An empty list gives just the
// six-byte head.
std::vector<std::uint8_t> group_cursor_resource(const std::vector<GroupCursorEntry>& entries) {
    std::vector<std::uint8_t> out;
    vale_base::append_le<std::uint16_t>(out, 0);
    vale_base::append_le<std::uint16_t>(out, 2);
    vale_base::append_le<std::uint16_t>(out, static_cast<std::uint16_t>(entries.size()));
    for (const GroupCursorEntry& e : entries) {
        vale_base::append_le(out, e.width);
        vale_base::append_le(out, e.height);
        vale_base::append_le(out, e.planes);
        vale_base::append_le(out, e.bits);
        vale_base::append_le(out, e.bytes);
        vale_base::append_le(out, e.image_id);
    }
    return out;
}

// Each cursor becomes two resources, the image and a group with a single entry that refers to it
// through image_id, so image ids should differ between cursors.
std::vector<std::uint8_t> write_cursor_exe(const std::vector<PeCursor>& cursors) {
    std::vector<PeResource> resources;
    for (const PeCursor& c : cursors) {
        std::vector<std::uint8_t> image = cursor_resource(c.picture);
        // The group names the bitmap's height, which counts colour and mask halves.
        GroupCursorEntry entry{c.picture.width, static_cast<std::uint16_t>(2 * c.picture.height), 32, c.image_id, 1,
                               static_cast<std::uint32_t>(image.size())};
        // The image can be moved away here only because the entry above has already taken its
        // size.
        resources.push_back(PeResource{vale_formats::RT_CURSOR, c.image_id, {}, {}, {std::move(image)}});
        resources.push_back(PeResource{vale_formats::RT_GROUP_CURSOR, c.group_id, {}, {}, {group_cursor_resource({entry})}});
    }
    return write_pe(resources).bytes;
}

// Draws an opaque frame and the main diagonal, leaving the rest at zero and so transparent. A 32
// by 32 cursor gets 124 + 30 coloured pixels, which exercises both values of the mask.
vale_formats::Cursor test_cursor(std::uint16_t tint, std::uint16_t width, std::uint16_t height, std::uint16_t hotspot_x,
                                 std::uint16_t hotspot_y) {
    vale_formats::Cursor c;
    c.width = width;
    c.height = height;
    c.hotspot_x = hotspot_x;
    c.hotspot_y = hotspot_y;
    c.rgba.assign(std::size_t{width} * height * 4, 0);
    // The sums wrap to a byte, so the colour depends only on tint: 1 gives 77, 111, 242, and 6
    // starts with 262 - 256 = 6.
    const std::uint8_t colour[3] = {static_cast<std::uint8_t>(tint * 37 + 40), static_cast<std::uint8_t>(tint * 91 + 20),
                                    static_cast<std::uint8_t>(255 - tint * 13)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            if (x != 0 && y != 0 && x + 1 != width && y + 1 != height && x != y) continue;
            std::uint8_t* px = c.rgba.data() + 4 * (y * width + x);
            px[0] = colour[0];
            px[1] = colour[1];
            px[2] = colour[2];
            px[3] = 255;
        }
    return c;
}

}  // namespace vale_test
