/*
 * Lists the Snaps of a machine from its folders and links alone, in two ways that share the mount
 * folders. names() gathers bare names from mounts and image files and tells an absent Snap from an
 * unreadable one. snaps() goes further: for a mounted name it reads the current link, then the
 * snap.yaml of that revision, and keeps the applications. The two name checks decide which mount
 * entries count in both. No state outlives a call, so neither needs the other to run first.
 */
#include "Platform/Applications/SnapInstallation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"

namespace pelx {
namespace {

// A path that does not resolve is passed on as given, so that listing it can still report the
// error names() needs to tell missing from unreadable.
std::string resolved(const std::string& path) { return platform::resolvedPath(path).value_or(path); }

/// The Snap an image file name holds: "<name>_<revision>.snap" gives the name before the last "_".
std::optional<std::string> imageName(const std::string& file) {
    if (!file.ends_with(".snap")) return std::nullopt;
    // The last "_" splits off the revision, since an instance name holds one of its own:
    // "foo_a1_12.snap" gives "foo_a1". A leading "_" leaves no name and is refused.
    const size_t underscore = file.rfind('_');
    if (underscore == std::string::npos || underscore == 0) return std::nullopt;
    return file.substr(0, underscore);
}

} // namespace

bool isSnapName(std::string_view name) {
    // Emptiness is tested first because front() and back() need a character.
    if (name.empty() || name.size() > 40 || name.front() == '-' || name.back() == '-') return false;
    bool letter = false;
    for (const char c : name) {
        if (c >= 'a' && c <= 'z')
            letter = true;
        else if (!(c >= '0' && c <= '9') && c != '-')
            return false;
    }
    // Digits and hyphens alone are no name: "7-2" fails, "7z" passes.
    return letter;
}

bool isSnapInstanceName(std::string_view name) {
    // The split is at the first "_" and the key may hold none, so "foo_a_b" fails on its key
    // "a_b".
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return false;
    const std::string_view key = name.substr(underscore + 1);
    return isSnapName(name.substr(0, underscore)) && !key.empty() && key.size() <= 10 &&
           std::all_of(key.begin(), key.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

SnapInstallation::Names SnapInstallation::names() const {
    Names result;
    // The set drops a name found both as a mount and as an image, or twice because one mount
    // folder links to the other, and it yields the name order.
    std::set<std::string> found;
    bool listed = false;
    // A folder that is missing says nothing; one that exists and cannot be listed is named.
    const auto list = [&](const std::string& folder) -> std::optional<std::vector<std::string>> {
        // An unset folder counts neither as listed nor as unreadable.
        if (folder.empty()) return std::nullopt;
        int error = 0;
        auto names = FolderListing::names(resolved(folder), &error);
        if (names)
            listed = true;
        else if (error != ENOENT)
            result.unreadable.push_back(folder);
        return names;
    };
    for (const std::string& mount : mounts)
        if (const auto names = list(mount))
            for (const std::string& name : *names)
                if (isSnapName(name) || isSnapInstanceName(name)) found.insert(name);
    if (const auto files = list(snapFiles))
        for (const std::string& file : *files)
            if (const auto name = imageName(file)) found.insert(*name);
    result.names.assign(found.begin(), found.end());
    // One listed folder is enough for a result: failures of the others are dropped, and read keeps
    // its default of true.
    if (listed) {
        result.unreadable.clear();
        return result;
    }
    struct stat status {};
    // An lstat error other than ENOENT, such as a denied parent folder, counts as present, so that
    // only a clear absence is reported as a machine without Snaps.
    const bool snapdExists = !snapd.empty() && (::lstat(snapd.c_str(), &status) == 0 || errno != ENOENT);
    result.read = !snapdExists;
    if (!snapdExists)
        result.unreadable.clear();
    else if (result.unreadable.empty())
        result.unreadable.push_back(snapd);
    return result;
}

std::vector<SnapInstallation::Snap> SnapInstallation::snaps() const {
    std::vector<Snap> snaps;
    std::set<std::string> seen;
    for (const std::string& mount : mounts) {
        if (mount.empty()) continue;
        const std::string base = resolved(mount);
        for (const std::string& name : FolderListing::names(base).value_or(std::vector<std::string>{})) {
            // A name enters seen only once its Snap is complete, so a later mount folder can still
            // supply one whose link or yaml failed here.
            if ((!isSnapName(name) && !isSnapInstanceName(name)) || seen.contains(name)) continue;
            Snap snap;
            snap.name = name;
            snap.folder = base + "/" + name;
            char target[256];
            const ssize_t length = ::readlink((snap.folder + "/current").c_str(), target, sizeof target - 1);
            // readlink writes no terminator, so the length has to bound the assignment below; zero
            // or -1 means there is no link to use.
            if (length <= 0) continue;
            snap.revision.assign(target, static_cast<size_t>(length));
            // A revision is a number, or "x" and a number: anything else is no revision of this Snap.
            const std::string_view digits = std::string_view(snap.revision).substr(snap.isLocal() ? 1 : 0);
            // "x12" is checked as "12", and a bare "x" leaves no digits and is skipped. The
            // revision becomes part of the paths below, so this also keeps "/" and ".." out of
            // them.
            if (digits.empty() ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const auto yaml = SnapYaml::read(snap.folder + "/" + snap.revision + "/meta/snap.yaml");
            if (!yaml || !yaml->isApplication()) continue;
            snap.yaml = *yaml;
            // The image path is composed, not looked up, so the file may be missing.
            snap.file = snapFiles + "/" + name + "_" + snap.revision + ".snap";
            seen.insert(name);
            snaps.push_back(std::move(snap));
        }
    }
    // The mount folders are walked one after another, so only a final sort gives name order across
    // them.
    std::ranges::sort(snaps, {}, &Snap::name);
    return snaps;
}

} // namespace pelx
