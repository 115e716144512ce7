#include "Platform/Volumes/PlaceResolver.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "Platform/Files/LinkTarget.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::platform {

namespace {

// The kernel's own limit on links followed in one path (ELOOP past it).
constexpr int linkLimit = 40;

// The walk keeps the root as "" so that a name is always appended after a "/".
std::string shown(const std::string& walked) { return walked.empty() ? std::string("/") : walked; }

// True when the absolute `path` spells its folders as text: no empty, "." or ".." component.
bool isPlain(std::string_view path) {
    for (size_t start = 1; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace

PlaceResolver::PlaceResolver() : PlaceResolver(Sources{}) {}

PlaceResolver::PlaceResolver(Sources sources) : sources_(std::move(sources)) {}

std::optional<PlaceResolver::Place> PlaceResolver::resolve(const std::string& path) {
    if (const auto known = places_.find(path); known != places_.end()) return known->second;
    std::optional<Place> place = walk(path);
    places_.emplace(path, place);
    return place;
}

const MountTable& PlaceResolver::mounts() {
    if (!mounts_) mounts_ = MountTable::read(sources_.procRoot);
    return *mounts_;
}

const MountTable::Entry* PlaceResolver::holding(const std::string& path) { return mounts().holding(path); }

bool PlaceResolver::answers(const std::string& path) {
    // The walk's paths hold no link, so the mount holding one as text holds it.
    const MountTable::Entry* mount = holding(path);
    if (!mount || !mounts().mayHang(*mount)) return true;
    const auto [answer, added] = answered_.try_emplace(mount->mountPoint, false);
    if (added && sources_.space)
        answer->second = FileSystemSpace::within({FileSystemSpace::Asked::mountPointOf(*mount)},
                                                 sources_.timeout, sources_.space)
                             .front()
                             .has_value();
    return answer->second;
}

void PlaceResolver::askAtOnce(const std::vector<std::string>& paths) {
    std::vector<FileSystemSpace::Asked> asked;
    for (const std::string& path : paths)
        if (const MountTable::Entry* mount = holding(path);
            mount && mounts().mayHang(*mount) && !answered_.contains(mount->mountPoint) &&
            std::ranges::find(asked, mount->mountPoint, &FileSystemSpace::Asked::path) == asked.end())
            asked.push_back(FileSystemSpace::Asked::mountPointOf(*mount));
    if (asked.empty() || !sources_.space) return;
    const std::vector<std::optional<FileSystemSpace>> answers =
        FileSystemSpace::within(asked, sources_.timeout, sources_.space);
    for (size_t i = 0; i < asked.size(); ++i) answered_.emplace(asked[i].path, answers[i].has_value());
}

std::pair<std::string, size_t> PlaceResolver::walkedBefore(const std::vector<std::string>& components) {
    // Only the plain names before any "." or ".." spell a folder as text.
    std::string text;
    std::vector<size_t> ends;
    for (const std::string& name : components) {
        if (name == "." || name == "..") break;
        text += "/" + name;
        ends.push_back(text.size());
    }
    // Deepest first: a path under a folder walked before most often lies right in it.
    for (size_t count = ends.size(); count > 0; --count) {
        ++steps_;
        if (folders_.contains(std::string_view(text).substr(0, ends[count - 1])))
            return {text.substr(0, ends[count - 1]), count};
    }
    return {};
}

std::optional<uid_t> PlaceResolver::ownerOf(const std::string& walked) {
    if (const auto known = folders_.find(walked); known != folders_.end()) return known->second;
    struct stat status {};
    if (::lstat(shown(walked).c_str(), &status) != 0) return std::nullopt;
    return status.st_uid;
}

std::optional<PlaceResolver::Place> PlaceResolver::walk(const std::string& path) {
    if (!path.starts_with('/')) return std::nullopt;
    std::string walked;
    std::deque<std::string> pending;
    if (isPlain(path)) {
        // Its folders are spelled in its text, and every folder above one walked was walked: the
        // deepest walked before is found without a copy, most often among the path's last few,
        // else by halves.
        std::vector<size_t> ends; // of each of its folders as text, the path's own included
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            ends.push_back(slash);
        ends.push_back(path.size());
        const auto wasWalked = [&](size_t folders) {
            ++steps_;
            return folders_.contains(std::string_view(path).substr(0, ends[folders - 1]));
        };
        size_t walkedFolders = ends.size(); // how many of them were walked
        const size_t lastFew = ends.size() > 3 ? ends.size() - 3 : 0;
        while (walkedFolders > lastFew && !wasWalked(walkedFolders)) --walkedFolders;
        if (walkedFolders == lastFew && lastFew > 0) {
            walkedFolders = 0;
            for (size_t low = 0, high = lastFew; low < high;) {
                const size_t middle = (low + high + 1) / 2;
                if (wasWalked(middle))
                    walkedFolders = low = middle;
                else
                    high = middle - 1;
            }
        }
        const size_t end = walkedFolders == 0 ? 0 : ends[walkedFolders - 1];
        walked = path.substr(0, end);
        for (const std::string& name : pathComponents(std::string_view(path).substr(end)))
            pending.push_back(name);
    } else {
        const std::vector<std::string> components = pathComponents(path);
        size_t known = 0;
        std::tie(walked, known) = walkedBefore(components);
        pending.assign(components.begin() + ptrdiff_t(known), components.end());
    }
    int links = 0;
    // What `walked` is, when this walk looked at it last.
    std::optional<struct stat> looked;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            // What has been walked holds no link, so its parent as text is its real parent.
            const size_t slash = walked.rfind('/');
            walked.resize(slash == std::string::npos ? 0 : slash);
            looked.reset();
            continue;
        }
        const std::string next = walked + "/" + name;
        std::optional<uid_t> holder;
        if (const auto missing = missing_.find(next); missing != missing_.end()) {
            holder = missing->second;
        } else {
            if (!answers(next)) return std::nullopt;
            ++steps_;
            struct stat status {};
            if (::lstat(next.c_str(), &status) == 0) {
                if (S_ISLNK(status.st_mode)) {
                    if (++links > linkLimit) return std::nullopt;
                    const std::optional<std::string> target = linkTarget(next);
                    if (!target) return std::nullopt;
                    const std::vector<std::string> parts = pathComponents(*target);
                    pending.insert(pending.begin(), parts.begin(), parts.end());
                    if (target->starts_with('/')) {
                        walked.clear();
                        looked.reset();
                    }
                    continue;
                }
                walked = next;
                looked = status;
                if (S_ISDIR(status.st_mode)) folders_.emplace(walked, status.st_uid);
                continue;
            }
            if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
            holder = ownerOf(walked);
            if (!holder) return std::nullopt;
            missing_.emplace(next, *holder);
        }
        std::string missing = next;
        for (const std::string& rest : pending) missing += "/" + rest;
        return Place{standardizedPath(missing), false, false, *holder};
    }
    const std::string place = shown(walked);
    if (!answers(place)) return std::nullopt;
    if (looked) return Place{place, true, S_ISDIR(looked->st_mode), looked->st_uid};
    if (const auto folder = folders_.find(walked); folder != folders_.end())
        return Place{place, true, true, folder->second};
    struct stat status {};
    if (::lstat(place.c_str(), &status) != 0) return std::nullopt;
    return Place{place, true, S_ISDIR(status.st_mode), status.st_uid};
}

} // namespace pelx::platform
