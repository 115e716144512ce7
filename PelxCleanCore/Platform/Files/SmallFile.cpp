/*
 * Two short readers over `RegularFile` that differ past the limit: the path variant returns the
 * first part, the folder variant nothing. Neither consults the reported size; they read until the
 * end or the limit.
 */
#include "Platform/Files/SmallFile.h"

#include <fcntl.h>

#include "Platform/Files/RegularFile.h"

namespace pelx {

std::optional<std::string> readSmallFile(const std::string& path, size_t limit) {
    const OwnedDescriptor file = RegularFile::openAt(AT_FDCWD, path);
    if (!file.valid()) return std::nullopt;
    return RegularFile::readToEnd(file.get(), limit, RegularFile::Overflow::cut);
}

std::optional<std::string> readSmallFileAt(int folder, const std::string& name, size_t limit) {
    const OwnedDescriptor file = RegularFile::openAt(folder, name);
    if (!file.valid()) return std::nullopt;
    return RegularFile::readToEnd(file.get(), limit, RegularFile::Overflow::refuse);
}

} // namespace pelx
