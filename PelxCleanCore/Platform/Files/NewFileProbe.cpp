#include "Platform/Files/NewFileProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelx {

bool canCreateFileIn(const std::string& folder) {
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) {
        ::close(probe);
        return true;
    }
    // File systems without unnamed files answer that they cannot make one; the permission check
    // of the effective user then decides.
    if (errno != EOPNOTSUPP && errno != EISDIR) return false;
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace pelx
