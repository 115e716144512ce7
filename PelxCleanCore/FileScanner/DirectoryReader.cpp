#include "FileScanner/DirectoryReader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace pelx::DirectoryReader {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens each "/"-separated component of `path` in turn from `fd` (which it closes), following
// links on the way but not as the last component.
int walkComponents(int fd, std::string_view path) {
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end == at) {
            ++at;
            continue;
        }
        const std::string component(path.substr(at, end - at));
        at = end;
        const bool last = path.find_first_not_of('/', at) == std::string_view::npos;
        const int next = ::openat(fd, component.c_str(), folderFlags | (last ? O_NOFOLLOW : 0));
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        fd = next;
    }
    return fd;
}

template <typename T>
T load(const uint8_t*& cursor) {
    T value;
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return value;
}

} // namespace

int open(const std::string& path) {
    const int fd = ::open(path.c_str(), folderFlags | O_NOFOLLOW);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
    const int root = ::open("/", folderFlags);
    if (root < 0) return -1;
    return walkComponents(root, path);
}

void parse(const uint8_t* entry, size_t /*length*/, DirectoryBatch& batch) {
    using namespace BulkAttributes;
    const uint8_t* cursor = entry + 4;
    const auto common = load<uint32_t>(cursor);
    cursor += 4; // volume set: never requested
    const auto directory = load<uint32_t>(cursor);
    const auto file = load<uint32_t>(cursor);
    const auto fork = load<uint32_t>(cursor);

    RawEntry raw;
    raw.nameOffset = static_cast<int64_t>(batch.names.size());
    if (common & commonError) raw.error = load<int32_t>(cursor);
    if (common & commonName) {
        const uint8_t* reference = cursor;
        const auto offset = load<int32_t>(cursor);
        const auto length = load<uint32_t>(cursor);
        if (length > 0) {
            raw.nameLength = length - 1;
            const uint8_t* bytes = reference + offset;
            batch.names.insert(batch.names.end(), bytes, bytes + raw.nameLength);
        }
    }
    if (common & commonDevice) raw.device = load<int32_t>(cursor);
    if (common & commonObjectType) raw.objType = load<uint32_t>(cursor);
    if (common & commonModified) {
        raw.modified = load<int64_t>(cursor);
        cursor += 8; // nanoseconds: dropped
    }
    if (common & commonFlags) raw.bsdFlags = load<uint32_t>(cursor);
    if (common & commonFileID) raw.fileID = load<uint64_t>(cursor);
    if (directory & directoryMountStatus) raw.mountStatus = load<uint32_t>(cursor);
    if (file & fileLinkCount) raw.linkCount = load<uint32_t>(cursor);
    if (file & fileTotalSize) raw.logicalSize = load<int64_t>(cursor);
    if (file & fileAllocatedSize) raw.allocatedSize = load<int64_t>(cursor);
    if (fork & extendedPrivateSize) raw.privateSize = load<int64_t>(cursor);
    if (fork & extendedCloneID) raw.cloneID = load<uint64_t>(cursor);
    if (fork & BulkAttributes::extendedFlags) raw.extFlags = load<uint64_t>(cursor);
    batch.entries.push_back(raw);
}

int read(int fd, bool extended, std::span<uint8_t> buffer, DirectoryBatch& batch,
         const BulkAttributes::Function& bulk) {
    for (;;) {
        const int count = bulk(fd, extended, buffer.data(), buffer.size());
        if (count == 0) return 0;
        if (count < 0) {
            const int error = errno;
            if (extended && (error == ENOTSUP || error == EINVAL)) {
                extended = false;
                continue;
            }
            return error;
        }
        const uint8_t* record = buffer.data();
        for (int i = 0; i < count; ++i) {
            uint32_t length;
            std::memcpy(&length, record, sizeof length);
            parse(record, length, batch);
            record += length;
        }
    }
}

} // namespace pelx::DirectoryReader
