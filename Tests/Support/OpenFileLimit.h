#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>

#include <sys/resource.h>

namespace pelx::test {

/// Lowers the process's open-file limit to the descriptors open now plus `headroom` for as long
/// as the object lives, so that holding more fails with EMFILE.
class OpenFileLimit {
public:
    explicit OpenFileLimit(size_t headroom) {
        if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) throw std::runtime_error("getrlimit");
        rlim_t open = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++open;
        rlimit lowered = saved_;
        lowered.rlim_cur = open + headroom;
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) throw std::runtime_error("setrlimit");
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit saved_{};
};

} // namespace pelx::test
