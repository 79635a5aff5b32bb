#pragma once
// The group cursors of a Windows executable: just enough of the PE layout
// (headers, section table, resource tree) to find them. The file is only read,
// never mapped or run.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>

#include "vale_formats/cursor.hpp"
#include "vale_formats/reader.hpp"

namespace vale_formats {

// Resource types the reader follows.
inline constexpr std::uint16_t RT_CURSOR = 1;
inline constexpr std::uint16_t RT_GROUP_CURSOR = 12;

// Every group cursor of the file, keyed by the group's resource id. Groups that
// choose the same image share its one decoded picture.
using CursorMap = std::map<std::uint16_t, std::shared_ptr<const Cursor>>;

// All the distinct images of one file together may hold no more pixels than
// this (256 cursors of the largest size): the resource tree is small, but its
// entries can name images whose pictures would be far larger than the file.
inline constexpr std::uint64_t MAX_CURSOR_PIXELS_IN_ALL = std::uint64_t{256} * MAX_CURSOR_SIDE * MAX_CURSOR_SIDE;

// Errors of the PE structures have the context "PE cursor"; errors inside one
// cursor image keep the image's own context. One bad group or image fails the
// whole read: nothing partial is returned.
Result<CursorMap> parse_exe_cursors(std::span<const std::uint8_t> file);

// Reads the whole file (a failure is `Io` with the path) and parses it.
Result<CursorMap> read_exe_cursors(const std::filesystem::path& path);

}  // namespace vale_formats
