#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace pelx::test {

/// Makes a block device node numbered `device` at `path` (its folders made first): a stand-in
/// for a disk's device node wherever only its kind and number are looked at; nothing opens it.
/// Nothing on success, else the reason a test skips with (making device nodes needs privileges
/// some machines do not give).
inline std::optional<std::string> makeBlockNode(const std::string& path, dev_t device) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (::mknod(path.c_str(), S_IFBLK | 0600, device) != 0)
        return "no block device node can be made here: " + std::string(std::strerror(errno));
    return std::nullopt;
}

} // namespace pelx::test
