#include "vale_base/fs.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace vale_base::fs {

namespace sfs = std::filesystem;

std::expected<std::vector<std::uint8_t>, std::error_code> read_file(const Path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::unexpected(std::error_code(errno, std::generic_category()));
    std::vector<std::uint8_t> out;
    std::uint8_t buf[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        out.insert(out.end(), buf, buf + n);
        if (n < sizeof buf) break;
    }
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (failed) return std::unexpected(std::error_code(err != 0 ? err : EIO, std::generic_category()));
    return out;
}

std::expected<std::string, std::error_code> read_text_file(const Path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

bool exists(const Path& path) {
    std::error_code ec;
    auto st = sfs::status(path, ec);
    return !ec && st.type() != sfs::file_type::not_found && st.type() != sfs::file_type::none;
}

bool is_directory(const Path& path) {
    std::error_code ec;
    return sfs::is_directory(path, ec);
}

std::optional<std::vector<std::string>> list_dir(const Path& dir) {
    std::error_code ec;
    sfs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (sfs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().native());
    }
    return names;
}

std::optional<std::vector<DirEntry>> list_dir_entries(const Path& dir) {
    std::error_code ec;
    sfs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<DirEntry> out;
    for (sfs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        DirEntry e;
        e.name = it->path().filename().native();
        std::error_code ec2;
        e.is_file = it->is_regular_file(ec2);
        auto t = it->last_write_time(ec2);
        if (!ec2) {
            auto sys = std::chrono::file_clock::to_sys(t);
            e.modified_unix_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::expected<void, std::error_code> write_file(const Path& path, std::span<const std::uint8_t> data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return std::unexpected(std::error_code(errno, std::generic_category()));
    std::size_t n = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    int err = errno;
    bool ok = n == data.size();
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return std::unexpected(std::error_code(err != 0 ? err : EIO, std::generic_category()));
    return {};
}

std::expected<void, std::error_code> write_file_atomic(const Path& path, std::span<const std::uint8_t> data) {
    Path tmp = path;
    tmp += ".tmp";
    if (auto r = write_file(tmp, data); !r) {
        std::error_code ignored;
        sfs::remove(tmp, ignored);
        return r;
    }
    std::error_code ec;
    sfs::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        sfs::remove(tmp, ignored);
        return std::unexpected(ec);
    }
    return {};
}

std::expected<void, std::error_code> create_dirs(const Path& path) {
    std::error_code ec;
    sfs::create_directories(path, ec);
    if (ec) return std::unexpected(ec);
    return {};
}

std::expected<void, std::error_code> remove_file(const Path& path) {
    std::error_code ec;
    if (!sfs::remove(path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) return std::unexpected(ec);
    return {};
}

std::optional<Path> executable_path() {
    std::error_code ec;
    Path p = sfs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

Path current_dir() {
    std::error_code ec;
    Path p = sfs::current_path(ec);
    return ec ? Path(".") : p;
}

std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

void write_stderr(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(2, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::expected<void, std::error_code> write_stdout(std::string_view text) {
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(std::error_code(n < 0 ? errno : EIO, std::generic_category()));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::uint64_t clock_millis() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace vale_base::fs
