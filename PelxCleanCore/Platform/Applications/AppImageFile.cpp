/*
 * Recognises an AppImage by its first eleven bytes and shortens its file name to a display name;
 * the two tasks share nothing.
 */
#include "Platform/Applications/AppImageFile.h"

#include <unistd.h>

#include <cctype>

namespace pelx::AppImageFile {

bool hasMagic(std::string_view header) {
    return header.size() >= 11 && header[8] == 'A' && header[9] == 'I' &&
           (header[10] == 1 || header[10] == 2);
}

bool isAppImage(const std::string& path, RegularFile::FinalLink link) {
    const OwnedDescriptor fd = RegularFile::open(path, link);
    if (!fd.valid()) return false;
    char header[11] = {};
    size_t have = 0;
    // One read may deliver fewer bytes than asked, so it repeats until the header is full. End of
    // file or an error ends the loop, and `hasMagic` then turns the short header down by its size.
    while (have < sizeof header) {
        const ssize_t got = ::read(fd.get(), header + have, sizeof header - have);
        if (got <= 0) break;
        have += static_cast<size_t>(got);
    }
    return hasMagic(std::string_view(header, have));
}

std::string displayName(std::string_view fileName) {
    for (std::string_view extension : {".AppImage", ".appimage", ".APPIMAGE"})
        if (fileName.size() > extension.size() && fileName.ends_with(extension)) {
            fileName.remove_suffix(extension.size());
            break;
        }
    // "Name-1.2-x86_64", "Name_1.2", "Name-x86_64": the name ends before the first separator that
    // is followed by a digit or an architecture.
    for (size_t i = 1; i + 1 < fileName.size(); ++i) {
        if (fileName[i] != '-' && fileName[i] != '_') continue;
        const std::string_view rest = fileName.substr(i + 1);
        const bool version = std::isdigit(static_cast<unsigned char>(rest.front())) ||
                             ((rest.front() == 'v' || rest.front() == 'V') && rest.size() > 1 &&
                              std::isdigit(static_cast<unsigned char>(rest[1])));
        const bool architecture = rest.starts_with("x86_64") || rest.starts_with("aarch64") ||
                                  rest.starts_with("amd64") || rest.starts_with("arm") ||
                                  rest.starts_with("i386") || rest.starts_with("i686");
        if (version || architecture) return std::string(fileName.substr(0, i));
    }
    return std::string(fileName);
}

} // namespace pelx::AppImageFile
