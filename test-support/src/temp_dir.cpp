/*
 * Gives tests places on disk: a uniquely named directory that lives as long as its TempDir object
 * and is deleted with everything in it, and a folder for output, which is not deleted here.
 */
#include "vale_test/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vale_test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vale-test-XXXXXX").string();
    // mkdtemp replaces the six X's inside templ's own buffer, so templ holds the real name only
    // after this call succeeds.
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    // Passing an error code keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(std::string_view relative, std::span<const std::uint8_t> data) const {
    std::filesystem::path p = path_ / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return p;
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view text) const {
    return write(relative, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::filesystem::path TempDir::mkdir(std::string_view relative) const {
    std::filesystem::path p = path_ / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(p);
    return p;
}

std::filesystem::path test_output_dir() {
    if (const char* d = std::getenv("VALE_TEST_BINARY_DIR")) {
        std::filesystem::path p = std::filesystem::path(d) / "test-output";
        std::filesystem::create_directories(p);
        return p;
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace vale_test
