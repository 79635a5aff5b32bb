#pragma once
// A temporary directory for one test, removed with everything in it at the end.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vale_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the directory, creating its parents.
    std::filesystem::path write(std::string_view relative, std::span<const std::uint8_t> data) const;
    std::filesystem::path write(std::string_view relative, std::string_view text) const;
    std::filesystem::path mkdir(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

// Where a test may leave files for people to look at (the build folder).
std::filesystem::path test_output_dir();

}  // namespace vale_test
