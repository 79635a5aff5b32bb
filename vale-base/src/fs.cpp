/*
 * Wraps POSIX calls, C stdio and std::filesystem so that failures come back as values: an error
 * code where the caller may need the cause, an empty optional or a plain default elsewhere.
 * Descriptors opened directly are held in an Fd, which closes them on early returns too. The
 * durable write depends on a fixed order: write_file_atomic derives the temporary name,
 * write_synced fills and syncs that file, a rename puts it over the target, and the directory is
 * synced last.
 */
#include "vale_base/fs.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vale_base::fs {

namespace sfs = std::filesystem;

// Reads until a short count, which fread gives only at the end of the file or on an error; ferror
// then tells the two apart.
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
    // Taken before fclose, which may overwrite errno.
    int err = errno;
    std::fclose(f);
    if (failed) return std::unexpected(std::error_code(err != 0 ? err : EIO, std::generic_category()));
    return out;
}

namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Closes the descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the close's own failure (a delayed write error).
    std::expected<void, std::error_code> close() {
        int fd = fd_;
        // Forgotten before the call, so the destructor does not close the same number again, even
        // when this close fails.
        fd_ = -1;
        if (::close(fd) != 0) return std::unexpected(last_error());
        return {};
    }

private:
    int fd_;
};

}  // namespace

// The ceiling is checked twice: against the reported size, which refuses a large file before any
// reading, and against the bytes really read, since a file can grow meanwhile or report size 0. A
// file of exactly max_bytes passes.
std::expected<std::vector<std::uint8_t>, std::error_code> read_file(const Path& path, std::size_t max_bytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(last_error());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
    // Opening a directory read-only succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > max_bytes)
        return std::unexpected(std::make_error_code(std::errc::file_too_large));
    std::vector<std::uint8_t> out;
    // Bounded by max_bytes, because larger sizes have already returned.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(last_error());
        if (n == 0) break;
        // Tested before the insert, so the result never grows past max_bytes.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes)
            return std::unexpected(std::make_error_code(std::errc::file_too_large));
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::expected<std::string, std::error_code> read_text_file(const Path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

// Follows links, so a link whose target is gone counts as absent, as does a path whose status
// cannot be read.
bool exists(const Path& path) {
    std::error_code ec;
    auto st = sfs::status(path, ec);
    return !ec && st.type() != sfs::file_type::not_found && st.type() != sfs::file_type::none;
}

bool is_directory(const Path& path) {
    std::error_code ec;
    return sfs::is_directory(path, ec);
}

// Only a directory that cannot be opened gives nullopt; an error later in the walk ends it and
// returns the names gathered so far.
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

// An entry whose kind or time cannot be read is still listed: is_file is then false and
// modified_unix_ns is left unassigned. Each query has its own error code, so it does not disturb
// the one that steers the loop.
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
        e.is_file = it->is_regular_file(ec2) && !ec2;
        std::error_code ec3;
        auto t = sfs::last_write_time(it->path(), ec3);
        if (!ec3) {
            // The file clock may count from another epoch than Unix time, so the value is
            // converted before it is counted in nanoseconds.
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
    // An empty span may carry a null pointer, so fwrite is not called for it.
    std::size_t n = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    int err = errno;
    bool ok = n == data.size();
    // Buffered bytes may reach the file only at fclose, so its failure counts as a write failure;
    // an earlier fwrite error keeps its own code.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return std::unexpected(std::error_code(err != 0 ? err : EIO, std::generic_category()));
    return {};
}

std::expected<void, std::error_code> set_modified(const Path& path, std::int64_t unix_ns) {
    struct timespec times[2] {};
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(unix_ns / 1'000'000'000);
    times[1].tv_nsec = static_cast<long>(unix_ns % 1'000'000'000);
    // Division truncates toward zero, but tv_nsec must lie in 0..999999999. For unix_ns = -1 the
    // parts are 0 s and -1 ns, which become -1 s and 999999999 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1'000'000'000;
        times[1].tv_sec -= 1;
    }
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return std::unexpected(last_error());
    return {};
}

// Appends to the whole name, so "a.vpk" gives "a.vpk.tmp" in the same directory, which keeps the
// later rename within one directory.
Path atomic_temp_path(const Path& path) {
    Path tmp = path;
    tmp += ".tmp";
    return tmp;
}

namespace {

std::expected<void, std::error_code> write_synced(const Path& tmp, std::span<const std::uint8_t> data) {
    // A leftover from an interrupted write goes first; opening exclusively then
    // never writes through a link someone left in its place.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_error());
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return std::unexpected(last_error());
    std::size_t done = 0;
    while (done < data.size()) {
        // A write may take only part of the data; done marks where the next one continues.
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(last_error());
        if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the caller renames the file; otherwise a crash could leave
    // the target's name on incomplete contents.
    if (::fsync(fd.get()) != 0) return std::unexpected(last_error());
    return fd.close();
}

}  // namespace

std::expected<void, std::error_code> write_file_atomic(const Path& path, std::span<const std::uint8_t> data) {
    const Path tmp = atomic_temp_path(path);
    auto written = write_synced(tmp, data);
    // The rename replaces the target in one step, so a reader finds either the old file or the
    // complete new one. If it fails, the target is untouched and the temporary file is removed
    // below.
    if (written && ::rename(tmp.c_str(), path.c_str()) != 0) written = std::unexpected(last_error());
    if (!written) {
        ::unlink(tmp.c_str());
        return written;
    }
    // The rename itself reaches the disk with the directory; a failure here
    // leaves the new file in place, so it is not reported.
    Path dir = path.parent_path();
    // A bare file name has an empty parent path, which open would refuse.
    if (dir.empty()) dir = ".";
    Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() >= 0) ::fsync(dfd.get());
    return {};
}

// Directories that already exist are not an error.
std::expected<void, std::error_code> create_dirs(const Path& path) {
    std::error_code ec;
    sfs::create_directories(path, ec);
    if (ec) return std::unexpected(ec);
    return {};
}

std::expected<void, std::error_code> remove_file(const Path& path) {
    std::error_code ec;
    // The library reports a missing file as false without an error; here it becomes a failure, so
    // success means that something was removed.
    if (!sfs::remove(path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) return std::unexpected(ec);
    return {};
}

// Relies on Linux's /proc link to the running program; without it there is no result.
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

// Keeps an unset variable (nullopt) apart from one set to an empty string.
std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

// Goes straight to descriptor 2 and gives up without a report when a write fails; the logger's
// lines end here.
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
    // Text still in stdio's buffer has to go out first, or it would appear after the bytes written
    // directly below.
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // errno is meaningful only for a negative result, so a write of zero bytes is reported as
        // EIO.
        if (n <= 0) return std::unexpected(std::error_code(n < 0 ? errno : EIO, std::generic_category()));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Wall-clock time, which can step backwards when the system clock is set; this holds for
// clock_millis too.
std::int64_t clock_unix_nanos() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

std::uint64_t clock_millis() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace vale_base::fs
