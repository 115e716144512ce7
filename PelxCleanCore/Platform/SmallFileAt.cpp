/*
 * Reads a regular file below a folder descriptor until read reports its end, refusing contents
 * over the limit instead of cutting them.
 */
#include "Platform/SmallFileAt.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/OwnedDescriptor.h"

namespace pelx {

std::optional<std::string> readSmallFileAt(int folder, const std::string& name, size_t limit) {
    OwnedDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    std::string contents;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return contents;
        // Tested before appending: with limit 10000 and 8192 bytes held, a read of 1809 is
        // refused, while 1808 fits and is returned once the next read gives 0.
        if (contents.size() + static_cast<size_t>(count) > limit) return std::nullopt;
        contents.append(buffer, static_cast<size_t>(count));
    }
}

} // namespace pelx
