#pragma once
// This process's descriptors held down: a lower soft limit, such as many desktops start programs
// with, or every free descriptor taken, so the local server's accept fails for want of one.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tarvek::app::testing {

// The soft limit of descriptors lowered to at most `limit` while it lives.
class LoweredDescriptorLimit {
public:
    explicit LoweredDescriptorLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(saved_.rlim_cur, limit);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
    LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;
    ~LoweredDescriptorLimit() { restore(); }

    void restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

// Every free descriptor of this process held while it lives (under a limit of 1024, so it is quick).
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;
    ~DescriptorsExhausted() { release(); }

    void release() {
        for (const int fd : held_) ::close(fd);
        held_.clear();
        limit_.restore();
    }

private:
    LoweredDescriptorLimit limit_{1024};
    std::vector<int> held_;
};

}  // namespace tarvek::app::testing
