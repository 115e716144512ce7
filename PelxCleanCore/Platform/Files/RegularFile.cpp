/*
 * Opens and reads files once fstat has confirmed a regular one. Both public openers go through one
 * helper and differ in how they treat a final link; `read` chains the opening, a size check and a
 * bounded `readToEnd`. The check is made on the descriptor and not on the name, so the file
 * examined is the file read.
 */
#include "Platform/Files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelx::RegularFile {

namespace {

/// Opens for reading with `flags` added, keeping the descriptor only for a regular file.
OwnedDescriptor openRegular(int folder, const std::string& name, struct stat* status, int flags) {
    OwnedDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags));
    if (!file.valid()) return file;
    struct stat own {};
    struct stat& examined = status ? *status : own;
    if (::fstat(file.get(), &examined) != 0) return {};
    if (!S_ISREG(examined.st_mode)) {
        // Closing comes first because it may change errno; the caller must see EINVAL.
        file.reset();
        errno = EINVAL;
    }
    return file;
}

} // namespace

OwnedDescriptor openAt(int folder, const std::string& name, struct stat* status, int extraFlags) {
    return openRegular(folder, name, status, O_NOFOLLOW | extraFlags);
}

std::optional<std::string> readToEnd(int fd, size_t limit, Overflow overflow) {
    std::string contents;
    char buffer[16384];
    // With `refuse` the loop goes on at the limit, since only a further read that returns 0 shows
    // that the file ends there.
    while (overflow == Overflow::refuse || contents.size() < limit) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        // `contents` stays within `limit`, so this cannot wrap. With a limit of 20000 and a first
        // read of 16384 bytes, 3616 remain; if the next read brings more, `cut` keeps 3616 of them
        // and `refuse` returns nothing.
        const size_t room = limit - contents.size();
        if (static_cast<size_t>(count) > room) {
            if (overflow == Overflow::refuse) return std::nullopt;
            contents.append(buffer, room);
            break;
        }
        contents.append(buffer, static_cast<size_t>(count));
    }
    return contents;
}

OwnedDescriptor open(const std::string& path, FinalLink link, struct stat* status) {
    return openRegular(AT_FDCWD, path, status, link == FinalLink::refuse ? O_NOFOLLOW : 0);
}

std::optional<std::string> read(const std::string& path, uint64_t maximumBytes, FinalLink link) {
    struct stat status {};
    const OwnedDescriptor file = open(path, link, &status);
    if (!file.valid() || static_cast<uint64_t>(status.st_size) > maximumBytes) return std::nullopt;
    // Limited to the size fstat reported, so a file that grew meanwhile is refused, not cut.
    return readToEnd(file.get(), static_cast<size_t>(status.st_size), Overflow::refuse);
}

} // namespace pelx::RegularFile
