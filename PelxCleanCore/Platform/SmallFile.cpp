/*
 * Reads a regular file in chunks up to a limit, ignoring the size fstat reports; longer contents
 * are cut at the limit, not refused.
 */
#include "Platform/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelx {

std::optional<std::string> readSmallFile(const std::string& path, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[16384];
        while (text && text->size() < limit) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // Drops the chunks already gathered, so a failed read cannot pass for a short file.
            if (n < 0) text.reset();
            if (n <= 0) break;
            // With limit 20000 and 16384 bytes held, at most 3616 more are kept.
            text->append(buffer, std::min(static_cast<size_t>(n), limit - text->size()));
        }
    }
    ::close(fd);
    return text;
}

} // namespace pelx
