/*
 * Reads the ".list" files in the "info" folder under a root, to tell which package lists a given
 * .desktop file and which paths a package lists. `owner` answers from an index in memory, one for
 * each root, shared by all callers behind a mutex and rebuilt when the folder's modification time
 * changes. `files` keeps nothing and reads the one list it needs on each call.
 */
#include "Platform/Applications/PackageDatabase.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <unordered_map>

#include "Platform/Files/FolderListing.h"
#include "Platform/Files/RegularFile.h"

namespace pelx::PackageDatabase {
namespace {

// A package's list is a few KiB; the largest (kernels, fonts) reach a few MiB.
constexpr uint64_t maximumListBytes = 64u << 20;

// `changed` is the folder time the index was built from. `built` tells a new, empty entry from one
// built for a folder whose time happens to be zero.
struct Index {
    timespec changed{};
    bool built = false;
    std::unordered_map<std::string, std::string> desktopOwners;
};

/// The package part of a list's file name: "vim.list" → "vim", "libc6:amd64.list" → "libc6:amd64".
std::string packageOf(const std::string& listName) { return listName.substr(0, listName.size() - 5); }

// Visits empty lines too, and a last line without a newline. The views point into `text`, so a
// visitor has to copy what it keeps.
template <typename Visit>
void forEachLine(const std::string& text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        visit(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

// "libc6:amd64" is checked as package "libc6" and architecture "amd64"; without a colon the whole
// name is the package. No "/" passes, so an accepted name can be put into a file path.
bool isPackageName(std::string_view name) {
    const size_t colon = name.find(':');
    const std::string_view package = name.substr(0, colon);
    if (package.size() < 2 || package.size() > 128) return false;
    if (!((package[0] >= 'a' && package[0] <= 'z') || (package[0] >= '0' && package[0] <= '9'))) return false;
    for (const char c : package)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view architecture = name.substr(colon + 1);
    if (architecture.empty() || architecture.size() > 32) return false;
    for (const char c : architecture)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

std::optional<std::string> owner(const std::string& root, const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, Index> indexes;
    const std::string info = root + "/info";
    struct stat st {};
    if (::stat(info.c_str(), &st) != 0) return std::nullopt;

    // Held through a rebuild, so that threads asking at the same time wait and then use the
    // finished index.
    const std::lock_guard lock(mutex);
    Index& index = indexes[root];
    if (index.changed.tv_sec != st.st_mtim.tv_sec || index.changed.tv_nsec != st.st_mtim.tv_nsec ||
        !index.built) {
        // Replacing the whole index drops the entries of removed packages. The time was taken
        // before the folder is listed, so a later change to the folder gives a different time and
        // leads to a new build.
        index = Index{st.st_mtim, true, {}};
        for (const std::string& name : FolderListing::names(info).value_or(std::vector<std::string>{})) {
            // `packageOf` cuts five bytes without looking, so the suffix has to be tested first.
            if (!name.ends_with(".list") || !isPackageName(packageOf(name))) continue;
            const auto text = RegularFile::read(info + "/" + name, maximumListBytes);
            if (!text) continue;
            forEachLine(*text, [&](std::string_view line) {
                // Only .desktop lines are kept, which keeps the index small. If several packages
                // list the same path, the first one read stays its owner.
                if (line.ends_with(".desktop"))
                    index.desktopOwners.try_emplace(std::string(line), packageOf(name));
            });
        }
    }
    const auto found = index.desktopOwners.find(path);
    if (found == index.desktopOwners.end()) return std::nullopt;
    return found->second;
}

std::optional<std::vector<std::string>> files(const std::string& root, const std::string& package) {
    // The name becomes part of a path, so it is checked before anything is read.
    if (!isPackageName(package)) return std::nullopt;
    const auto text = RegularFile::read(root + "/info/" + package + ".list", maximumListBytes);
    if (!text) return std::nullopt;
    std::vector<std::string> paths;
    forEachLine(*text, [&](std::string_view line) {
        // Empty lines are no paths. A list without any paths gives an empty vector, unlike one
        // that cannot be read.
        if (!line.empty()) paths.emplace_back(line);
    });
    return paths;
}

} // namespace pelx::PackageDatabase
