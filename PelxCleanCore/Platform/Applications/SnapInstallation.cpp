#include "Platform/Applications/SnapInstallation.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "Platform/Files/FolderListing.h"

namespace pelx {

bool isSnapName(std::string_view name) {
    if (name.empty() || name.size() > 40 || name.front() == '-' || name.back() == '-') return false;
    bool letter = false;
    for (const char c : name) {
        if (c >= 'a' && c <= 'z')
            letter = true;
        else if (!(c >= '0' && c <= '9') && c != '-')
            return false;
    }
    return letter;
}

std::string SnapInstallation::folder() const {
    // Some distributions make /snap a link to /var/lib/snapd/snap.
    char* real = ::realpath(root.c_str(), nullptr);
    if (!real) return root;
    std::string result(real);
    std::free(real);
    return result;
}

std::optional<std::vector<std::string>> SnapInstallation::names() const {
    int error = 0;
    auto names = FolderListing::names(folder(), &error);
    if (!names) {
        if (error == ENOENT || error == ENOTDIR) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::erase_if(*names, [](const std::string& name) { return !isSnapName(name); });
    return names;
}

std::optional<std::vector<SnapInstallation::Snap>> SnapInstallation::snaps() const {
    const auto found = names();
    if (!found) return std::nullopt;
    std::vector<Snap> snaps;
    const std::string base = folder();
    for (const std::string& name : *found) {
        Snap snap;
        snap.name = name;
        snap.folder = base + "/" + name;
        char target[256];
        const ssize_t length = ::readlink((snap.folder + "/current").c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        snap.revision.assign(target, static_cast<size_t>(length));
        // A revision is a number, or "x" and a number: anything else is no revision of this Snap.
        const std::string_view digits = std::string_view(snap.revision).substr(snap.isLocal() ? 1 : 0);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const auto yaml = SnapYaml::read(snap.folder + "/" + snap.revision + "/meta/snap.yaml");
        if (!yaml || !yaml->isApplication()) continue;
        snap.yaml = *yaml;
        snap.file = snapFiles + "/" + name + "_" + snap.revision + ".snap";
        snaps.push_back(std::move(snap));
    }
    return snaps;
}

} // namespace pelx
