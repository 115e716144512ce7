/*
 * Reads a whole regular file into a buffer sized from fstat and gives nothing rather than part of
 * a file. Once the file is open, each outcome leaves through the single close at the end.
 */
#include "Platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pelx::RegularFile {

std::optional<std::string> read(const std::string& path, uint64_t maximumBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maximumBytes) {
        std::string contents;
        // One byte more than fstat reported, so a file that grew meanwhile is refused, not cut.
        contents.resize(static_cast<size_t>(st.st_size) + 1);
        size_t filled = 0;
        bool failed = false;
        while (filled < contents.size()) {
            const ssize_t n = ::read(fd, contents.data() + filled, contents.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            filled += static_cast<size_t>(n);
        }
        // If fstat reported 10 bytes, the buffer holds 11: filling all 11 means the file grew and
        // is refused, while 7 means it shrank and those 7 are returned.
        if (!failed && filled <= static_cast<size_t>(st.st_size)) {
            contents.resize(filled);
            result = std::move(contents);
        }
    }
    ::close(fd);
    return result;
}

} // namespace pelx::RegularFile
