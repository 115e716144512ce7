/*
 * Reads the folders and files of starting places, each path resolved through `reading.place`
 * before the disk is touched. Two kinds of failure are kept apart: a missing or wrong-typed place
 * adds nothing, while one that cannot be resolved or read also adds an unknown launch to
 * `launches`. `text` builds on `regularFile`, and both report through `untold`, so a caller only
 * has to skip an empty result.
 */
#include "Applications/StartingPlaceFiles.h"

#include <sys/stat.h>

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

// Unit files, service files and action files are a few KiB; a larger one is no such file.
constexpr uint64_t maximumFileBytes = 512u << 10;

} // namespace

void StartingPlaceFiles::untold(const std::string& path, Launch::Unread why) {
    Launch launch;
    launch.paths = {path};
    launch.texts = {path};
    launch.from = path;
    launch.markUnknown(why);
    launches.push_back(std::move(launch));
}

std::optional<std::vector<std::string>> StartingPlaceFiles::names(const std::string& folder) {
    const auto place = reading.place(folder);
    if (!place) {
        untold(folder, Launch::Unread::unlistedFolder);
        return std::nullopt;
    }
    // An empty list, not nullopt: nothing here can start a program, so no unknown launch is due.
    if (!place->exists) return std::vector<std::string>{};
    if (!place->isFolder) return std::vector<std::string>{};
    auto listed = FolderListing::names(place->path);
    if (!listed) untold(folder, Launch::Unread::unlistedFolder);
    return listed;
}

std::optional<StartingPlaceFiles::RegularPlace> StartingPlaceFiles::regularFile(const std::string& path) {
    const auto place = reading.place(path);
    if (!place) {
        untold(path);
        return std::nullopt;
    }
    struct stat status {};
    // The place answered: a look at what it is cannot wait.
    if (!place->exists || place->isFolder || ::stat(place->path.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return std::nullopt;
    return RegularPlace{place->path, status.st_mode};
}

std::optional<std::string> StartingPlaceFiles::text(const std::string& path) {
    const std::optional<RegularPlace> place = regularFile(path);
    if (!place) return std::nullopt;
    // The resolved path is read, but a failure is reported under `path` as the caller wrote it.
    auto read = RegularFile::read(place->path, maximumFileBytes, RegularFile::FinalLink::follow);
    if (!read) untold(path, Launch::Unread::unreadableScript);
    return read;
}

StartingPlaceFiles::Launch StartingPlaceFiles::readEntry(const DesktopEntry& entry, const std::string& from) {
    Launch launch = reading.of(entry);
    launch.from = from;
    return launch;
}

} // namespace pelx
