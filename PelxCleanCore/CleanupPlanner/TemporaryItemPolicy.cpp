/*
 * Filters entries of a shared temporary folder down to those that may be offered for removal. The
 * checks run from cheap to costly: the name first, then type and owner from one stat, and for a
 * folder a listing of its direct entries. A doubtful result at any of them refuses the entry.
 */
#include "CleanupPlanner/TemporaryItemPolicy.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pelx {

namespace {

bool isEndpoint(mode_t mode) { return S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode); }

// True when the folder could be listed and none of its direct entries is a socket, FIFO or device.
bool holdsNoEndpoint(const std::string& folder) {
    // O_NOFOLLOW repeats the link check, since the path may have been replaced by a link after the
    // caller's stat.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir closes it; only the failure branch
    // closes it by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool clean = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (entry->d_type == DT_SOCK || entry->d_type == DT_FIFO || entry->d_type == DT_CHR ||
            entry->d_type == DT_BLK) {
            clean = false;
            break;
        }
        // Some file systems do not report entry types, so the entry is examined itself, and a
        // failed stat counts as an endpoint.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                isEndpoint(info.st_mode)) {
                clean = false;
                break;
            }
        }
    }
    ::closedir(dir);
    return clean;
}

} // namespace

bool mayProposeTemporaryItem(const std::string& path, unsigned ownerID) {
    const size_t slash = path.rfind('/');
    if (isSessionItem(slash == std::string::npos ? path : std::string_view(path).substr(slash + 1)))
        return false;
    struct stat info {};
    // A link is reported as itself here, so the type test below turns it away.
    if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (info.st_uid != ownerID || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) return false;
    return !S_ISDIR(info.st_mode) || holdsNoEndpoint(path);
}

bool isSessionItem(std::string_view name) {
    if (name.starts_with('.') && name.ends_with("-unix")) return true;
    if (name.starts_with(".X") && name.ends_with("-lock")) return true;
    constexpr std::string_view prefixes[] = {
        "systemd-private-", "snap-private-tmp", "ssh-", "gpg-", "tmux-", "pulse-", "dbus-", "krb5cc"};
    for (const std::string_view prefix : prefixes)
        if (name.starts_with(prefix)) return true;
    return false;
}

} // namespace pelx
