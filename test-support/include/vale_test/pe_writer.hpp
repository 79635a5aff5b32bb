#pragma once
// Builds small but well-formed Windows executables whose resource section holds
// the given resources, for tests and the sample game directory. The code
// section is a single return instruction; nothing else is in the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vale_formats/cursor.hpp"

namespace vale_test {

// One resource of the tree. A non-empty `type_name` or `name` makes that level a
// named entry (and `type` or `id` is then ignored).
struct PeResource {
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::string type_name;
    std::string name;
    // The bytes of each language, in directory order (languages 1033, 1034, ...).
    // None leaves the language directory empty.
    std::vector<std::vector<std::uint8_t>> languages;
};

struct PeOptions {
    // The 64-bit optional header layout instead of the 32-bit one.
    bool pe64 = false;
    std::uint32_t data_directories = 16;
};

// File offsets of what the writer placed, so tests can damage single fields.
struct PeLayout {
    std::size_t pe_header = 0;
    std::size_t optional_header = 0;
    std::size_t data_directory_count = 0;
    // The RVA field of the resource data directory; its size follows.
    std::size_t resource_directory = 0;
    std::size_t section_table = 0;
    // The resource section's first byte and its RVA; the code section comes first
    // in the section table, the resource section second.
    std::size_t resource_section = 0;
    std::uint32_t resource_rva = 0;
    std::size_t resource_size = 0;

    // For each resource, in the order given to the writer. The language entry,
    // data entry and data are those of the first language (0 when there is none).
    struct Placed {
        std::size_t root_entry = 0;
        std::size_t type_directory = 0;
        std::size_t id_entry = 0;
        std::size_t language_directory = 0;
        std::size_t language_entry = 0;
        std::size_t data_entry = 0;
        std::size_t data = 0;
    };
    std::vector<Placed> resources;
};

struct PeFile {
    std::vector<std::uint8_t> bytes;
    PeLayout layout;
};

PeFile write_pe(const std::vector<PeResource>& resources, const PeOptions& options = {});

// A cursor resource holding the picture as a 32-bit bitmap with its alpha, and
// a mask set where alpha is 0.
std::vector<std::uint8_t> cursor_resource(const vale_formats::Cursor& picture);

// A cursor resource at any depth: hot spot (3, 1), a 40-byte header, `colours`
// palette entries, then colour and mask bitmaps filled with a fixed pattern.
std::vector<std::uint8_t> pattern_cursor_resource(std::uint16_t bits, std::uint32_t colours, std::int32_t width,
                                                  std::int32_t height);

struct GroupCursorEntry {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t bits = 32;
    std::uint16_t image_id = 0;
    std::uint16_t planes = 1;
    std::uint32_t bytes = 0;
};
std::vector<std::uint8_t> group_cursor_resource(const std::vector<GroupCursorEntry>& entries);

// A group cursor with its one image.
struct PeCursor {
    std::uint16_t group_id = 0;
    std::uint16_t image_id = 0;
    vale_formats::Cursor picture;
};
// An executable holding the given group cursors and nothing else.
std::vector<std::uint8_t> write_cursor_exe(const std::vector<PeCursor>& cursors);

// A recognisable picture: an outline and a diagonal in a colour derived from
// `tint`, transparent elsewhere.
vale_formats::Cursor test_cursor(std::uint16_t tint, std::uint16_t width = 32, std::uint16_t height = 32,
                                 std::uint16_t hotspot_x = 0, std::uint16_t hotspot_y = 0);

}  // namespace vale_test
