#pragma once
// A disk that refuses data part-way, for tests of failed writes: while the
// limit is on, a write past `bytes` bytes of a file fails with EFBIG, even for
// root, instead of the process being killed by the signal it would otherwise
// get. Header only; POSIX.

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace vale_test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return;
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit_;
        small.rlim_cur = bytes;
        set_ = true;
        on_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit is in force; a test cannot go on without it.
    bool on() const { return on_; }

    // Puts the earlier limit and signal handling back; done by the destructor
    // at the latest.
    void lift() {
        if (!set_) return;
        set_ = on_ = false;
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = SIG_DFL;
    bool set_ = false;
    bool on_ = false;
};

}  // namespace vale_test
