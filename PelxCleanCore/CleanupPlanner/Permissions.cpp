/*
 * Answers whether the user's folders can be read by trying to open a few of them in turn. The
 * overload taking a home builds the probe list and passes it to the one taking probes, where the
 * first conclusive open settles the answer.
 */
#include "CleanupPlanner/Permissions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx::Permissions {

std::vector<std::string> fullDiskAccessProbes(const std::string& home) {
    return {platform::XdgFolders::candidates(home).front().data + "/Trash", home + "/.config",
            home + "/.local/share"};
}

bool hasFullDiskAccess(const std::string& home) { return hasFullDiskAccess(fullDiskAccessProbes(home)); }

bool hasFullDiskAccess(const std::vector<std::string>& probes) {
    for (const std::string& probe : probes) {
        struct stat status {};
        if (::lstat(probe.c_str(), &status) != 0) continue;
        const OwnedDescriptor opened(::open(probe.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (opened.valid()) return true;
        // Reads the errno left by the open above, so nothing that may change it can go in between.
        if (errno == EPERM || errno == EACCES) return false;
    }
    return false;
}

const std::string& fullDiskAccessSettingsURL() {
    static const std::string url = "pelxclean://help/read-permissions";
    return url;
}

} // namespace pelx::Permissions
