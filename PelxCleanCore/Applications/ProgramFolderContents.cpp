#include "Applications/ProgramFolderContents.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "Platform/Files/PathComponents.h"
#include "Platform/Volumes/MountTable.h"

namespace pelx {
namespace {

/// A checkout's metadata: a program built in its source tree lies in the user's project.
constexpr std::array<std::string_view, 4> versionControlNames{".git", ".hg", ".svn", ".bzr"};

bool isVersionControl(std::string_view name) {
    return std::ranges::find(versionControlNames, name) != versionControlNames.end();
}

} // namespace

ProgramFolderContents::ProgramFolderContents(std::vector<std::string> kept, Sources sources)
    : kept_(std::move(kept)), sources_(std::move(sources)), resolver_(sources_.places) {}

bool ProgramFolderContents::holdsMoreThanAProgram(const std::string& folder) {
    if (const auto known = verdicts_.find(folder); known != verdicts_.end()) return known->second;
    const bool holds = judge(folder);
    verdicts_.emplace(folder, holds);
    return holds;
}

bool ProgramFolderContents::judge(const std::string& folder) {
    const auto place = resolver_.resolve(folder);
    if (!place || !place->isFolder) return true;
    // The mount table before the walk: a mount listed there is never looked at, as it may not
    // answer.
    return holdsKeptFolder(folder, place->path) || holdsMountPoint(place->path) || walkFindsMore(place->path);
}

bool ProgramFolderContents::holdsKeptFolder(const std::string& folder, const std::string& real) {
    return std::ranges::any_of(kept_, [&](const std::string& path) {
        if (isAtOrUnder(path, folder)) return true;
        // "~/Docs" leading into the folder is the user's documents there; one that cannot be
        // followed may lead anywhere, the folder too.
        const auto place = resolver_.resolve(path);
        return !place || isAtOrUnder(place->path, real);
    });
}

bool ProgramFolderContents::holdsMountPoint(const std::string& real) {
    if (!mounts_) mounts_ = sources_.mounts ? sources_.mounts() : MountTable::read(sources_.places.procRoot);
    return std::ranges::any_of(mounts_->entries(), [&](const MountTable::Entry& mount) {
        return isAtOrUnder(mount.mountPoint, real);
    });
}

/// Walks `real` folder by folder, never into a link or another mount: true at the first
/// version-control entry, folder on another mount, or folder that cannot be read.
bool ProgramFolderContents::walkFindsMore(const std::string& real) const {
    const std::optional<uint64_t> mount = sources_.mountOf(real);
    if (!mount) return true;
    std::vector<std::string> pending{real};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        if (folder != real && sources_.mountOf(folder) != mount) return true;
        const int descriptor =
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        DIR* stream = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
        if (!stream) {
            if (descriptor >= 0) ::close(descriptor);
            return true;
        }
        bool found = false;
        errno = 0;
        while (const dirent* entry = ::readdir(stream)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (isVersionControl(name)) {
                found = true;
                break;
            }
            unsigned char type = entry->d_type;
            const std::string path = joinedPath(folder, name);
            if (type == DT_UNKNOWN) {
                struct stat status {};
                type = ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR) pending.push_back(path);
            errno = 0;
        }
        const bool failed = !found && errno != 0;
        ::closedir(stream);
        if (found || failed) return true;
    }
    return false;
}

} // namespace pelx
