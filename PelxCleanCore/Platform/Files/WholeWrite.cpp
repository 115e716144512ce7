#include "Platform/Files/WholeWrite.h"

#include <cerrno>
#include <unistd.h>

namespace pelx {

int writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A regular file or pipe never takes nothing without an error; do not spin on one.
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

} // namespace pelx
