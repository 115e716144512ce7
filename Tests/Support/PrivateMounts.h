#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelx::test {

/// Mounts for one test, made in a private mount namespace of the calling thread so nothing is
/// seen outside the test process; each is detached when the object goes away, last first.
/// Declare it after the folders the mounts lie in, so it goes first.
class PrivateMounts {
public:
    /// Enters the private namespace; `unavailable` says why not where the machine allows none.
    PrivateMounts();
    ~PrivateMounts();
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    /// Empty when mounts can be made here; else the reason a test skips with.
    [[nodiscard]] const std::string& unavailable() const { return unavailable_; }

    /// Mounts `source` at `target` (as mount(2) takes them); nothing on success, else why not.
    [[nodiscard]] std::optional<std::string> mount(const char* source, const std::string& target,
                                                   const char* type, unsigned long flags);
    /// Detaches `path` too at the end: where a mount went with its folder.
    void detachAtEnd(std::string path) { mounted_.push_back(std::move(path)); }

private:
    std::string unavailable_;
    std::vector<std::string> mounted_;
};

} // namespace pelx::test
