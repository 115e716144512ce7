/*
 * Decides for one path whether it may ever be deleted, by running it through a fixed sequence of
 * refusing rules. The constructor gathers the protected places once, storing them normalised, and
 * also as resolved paths and as device and inode numbers for the program's own places. evaluate
 * then normalises its path and compares text against those lists, so both sides must pass through
 * normalize to match. It goes to the file system only for the own places, after the text rules
 * before them. The first rule that matches gives the reason, and a path that none matches is
 * allowed.
 */
#include "SafeDeletion/SafetyPolicy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "Base/Utf8.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/UserFolders.h"
#include "Platform/Process/XdgFolders.h"
#include "Platform/Trash/TrashFolder.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

// Splits "~name/x" at its first slash: with the slash at index 5, the four characters after the
// tilde are the user and "/x" is the rest. An empty user means the home directory of the running
// process.
std::string expandedTilde(const std::string& path) {
    if (!path.starts_with("~")) return path;
    const size_t slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    if (user.empty()) {
        return platform::homeDirectory() + rest;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user or a failed lookup gives the path back with its tilde, so it stays relative
    // and the checks for a leading "/" turn it away.
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return path;
    // pw_dir points into `buffer`, so the text has to be copied into the result before this
    // function returns.
    return found->pw_dir + rest;
}

// Rebuilds the path from its components, so "/a/./b/" becomes "/a/b". A ".." is kept as it is,
// which is why evaluate refuses such paths before comparing anything.
std::string standardized(const std::string& path) {
    const std::string expanded = expandedTilde(path);
    std::string out;
    for (const std::string& piece : pathComponents(expanded)) {
        if (piece == ".") continue;
        // The first piece gets a slash only when the input was absolute; "a/b" stays relative.
        if (!out.empty() || expanded.starts_with("/")) out += '/';
        out += piece;
    }
    // "/" and "/." leave no piece to write, yet must remain the root and not become an empty path.
    if (out.empty() && expanded.starts_with("/")) return "/";
    return out;
}

/// `path` with every link resolved: the whole of it when `whole`, else the folder it lies in (the
/// last component kept as it is); nothing when that cannot be resolved (a missing folder).
std::optional<std::string> resolvedAt(const std::string& path, bool whole) {
    // Uses standardized and not normalize: the "/private" forms are for comparing text and need
    // not exist on the disk that is asked here.
    const std::string written = standardized(path);
    if (whole || written == "/") return platform::resolvedPath(written);
    // Only the folder has to exist, so an own file that has not been created yet still gets a
    // resolved path.
    const std::optional<std::string> folder = platform::resolvedPath(parentPath(written));
    return folder ? std::optional(joinedPath(*folder, lastPathComponent(written))) : std::nullopt;
}

/// The device and inode of what `path` leads to (`follow`) or is; nothing when it cannot be read.
template <typename Identity>
std::optional<Identity> identityOf(const std::string& path, bool follow) {
    // SafetyPolicy's Identity is private and cannot be named by a free function, so the member
    // functions that call this pass it as the template argument.
    struct stat status {};
    if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return std::nullopt;
    return Identity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// Takes what follows the last dot, even a leading one: ".git" gives "git", which the repository
// rule of evaluate depends on. A name without a dot gives an empty text.
std::string extensionOf(const std::string& component) {
    const size_t dot = component.rfind('.');
    return dot == std::string::npos ? std::string() : component.substr(dot + 1);
}

} // namespace

const std::set<std::string>& SafetyPolicy::standardHomeFolders() {
    // evaluate looks names up here only for direct children of the home folder, and the case must
    // match exactly.
    static const std::set<std::string> names{"Desktop",  "Documents", "Downloads", "Movies",       "Music",
                                             "Pictures", "Public",    "Library",   "Applications", ".Trash"};
    return names;
}

const std::set<std::string>& SafetyPolicy::librariesWithPrivateStructure() {
    // Entries must be lower case, because evaluate lowers the extension before it looks it up.
    static const std::set<std::string> extensions{
        "photoslibrary", "musiclibrary", "tvlibrary", "aplibrary", "imovielibrary", "fcpbundle", "logicx",
        "sparsebundle",  "pvm",          "vmwarevm",  "utm"};
    return extensions;
}

SafetyPolicy::SafetyPolicy(const std::string& home, std::vector<std::string> applicationInsides,
                           const OwnPlaces& own, const platform::PlaceResolver::Sources& places)
    : home_(normalize(home)), applicationInsides_(std::move(applicationInsides)) {
    const platform::XdgFolders xdg = platform::XdgFolders::of(home, places);
    // The keyrings are listed under the default data folder and under the configured one, since
    // the two can differ.
    systemManaged_ = {home_ + "/Library/Keychains", home_ + "/.local/share/keyrings",
                      normalize(xdg.data + "/keyrings")};
    for (const std::string& trash : TrashFolder::homeTrashPaths(home, xdg.data))
        homeTrashes_.push_back(normalize(trash));
    // A user folder that is a link (to another disk) is protected where it leads too.
    const platform::UserFolders folders =
        platform::UserFolders::resolve(platform::UserFolders::readUserDirs(xdg.config), home, xdg,
                                       platform::ConfiguredFolder::machinePlaces(places));
    // evaluate matches these as whole paths only, so the items inside a user folder stay
    // deletable.
    for (const std::vector<std::string>& paths : {folders.all(), folders.places})
        for (const std::string& folder : paths) userFolders_.insert(normalize(folder));
    // Relative entries are left out of the rules, though applicationInsides() still returns them
    // as given.
    for (const std::string& folder : applicationInsides_)
        if (folder.starts_with("/")) protectedInsides_.push_back(normalize(folder));
    // As written and as resolved: a linked home or folder leads to them by other names.
    for (const auto& [given, kept, whole] :
         {std::tuple(&own.files, &own_.files, false), std::tuple(&own.folders, &own_.folders, true)})
        for (const std::string& place : *given) {
            if (!place.starts_with("/")) continue;
            kept->push_back(normalize(place));
            // With "/home" linked to "/var/home", an own folder "/home/u/d" is kept both as
            // written and as "/private/var/home/u/d". The second form is added only when it
            // differs; a place that cannot be resolved is kept as written.
            if (const std::optional<std::string> real = resolvedAt(place, whole);
                real && normalize(*real) != kept->back())
                kept->push_back(normalize(*real));
        }
    // By identity, for what reaches them through a bind mount: each own folder is one, and every
    // folder above it, an own file's folder included, holds one.
    for (const auto& [places, files] : {std::pair(&own.folders, false), std::pair(&own.files, true)})
        for (const std::string& place : *places) {
            if (!place.starts_with("/")) continue;
            // The path is asked of the file system next, so it is tidied but not mapped to its
            // "/private" form.
            const std::string folder = files ? parentPath(standardized(place)) : standardized(place);
            // Links are followed here, so a linked own folder is recorded as the folder it leads
            // to. A folder that cannot be read gets no identity and is covered by the text rules
            // alone.
            if (const std::optional<Identity> found = identityOf<Identity>(folder, true))
                ownIdentities_.push_back({*found, files ? lastPathComponent(place) : std::string()});
            // For "/a/b/c" this records the identities of "/a/b/c", "/a/b", "/a" and "/", each of
            // which would take the own place along if it were moved.
            for (std::string above = folder;; above = parentPath(above)) {
                if (const std::optional<Identity> found = identityOf<Identity>(above, true))
                    holdingOwn_.push_back(*found);
                // Tested after recording, so the root is included; the second condition ends the
                // climb should a parent not be absolute.
                if (above == "/" || !above.starts_with("/")) break;
            }
        }
}

// Looks both ways: first whether the item itself is, or is above, an own place, then whether a
// folder it lies in is an own folder. It needs the path as given, not the normalised one, because
// each step asks the file system.
bool SafetyPolicy::isOwnByIdentity(const std::string& path) const {
    // With no own folder recorded the answer is no at once, before any file system call.
    if (ownIdentities_.empty()) return false;
    // A link itself is no folder holding anything: moving it leaves what it leads to.
    if (const std::optional<Identity> item = identityOf<Identity>(path, false);
        item && std::ranges::find(holdingOwn_, *item) != holdingOwn_.end())
        return true;
    const std::string name = lastPathComponent(path);
    bool itsOwnFolder = true;
    // Climbs the path as written, following a link at each step. File names count only in the
    // first step: with "/a/h.db" as own file, "/a/h.db-wal" matches while "/a/sub/h.db" does not.
    for (std::string folder = parentPath(path);; folder = parentPath(folder), itsOwnFolder = false) {
        if (const std::optional<Identity> found = identityOf<Identity>(folder, true))
            for (const OwnIdentity& own : ownIdentities_)
                if (own.folder == *found &&
                    (own.file.empty() ||
                     (itsOwnFolder && (name == own.file || name.starts_with(own.file + "-") ||
                                       name.starts_with(own.file + ".")))))
                    return true;
        // Comes after the comparison, so the root is compared too before the climb ends.
        if (folder == "/" || !folder.starts_with("/")) return false;
    }
}

// Expects a normalised path and works on text alone; evaluate calls it once with the path as
// written and once with its folder resolved.
bool SafetyPolicy::isOwnPlace(const std::string& n) const {
    // A folder holding one would take it along.
    const auto holds = [&](const std::string& place) { return isAtOrUnder(place, n); };
    return std::ranges::any_of(own_.folders,
                               [&](const std::string& folder) { return isAtOrUnder(n, folder); }) ||
           std::ranges::any_of(own_.files,
                               [&](const std::string& file) {
                                   // The "-" or "." is required so that "h.db-wal" belongs to
                                   // "h.db" while "h.dbx" does not. As a prefix test it also
                                   // covers everything inside a folder named "h.db.d".
                                   return n == file || n.starts_with(file + "-") || n.starts_with(file + ".");
                               }) ||
           std::ranges::any_of(own_.folders, holds) || std::ranges::any_of(own_.files, holds);
}

std::string SafetyPolicy::normalize(const std::string& path) {
    std::string n = standardized(path);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> aliases{{
        {"/tmp", "/private/tmp"},
        {"/var", "/private/var"},
        {"/etc", "/private/etc"},
    }};
    // Whole components are compared, so "/tmp/x" becomes "/private/tmp/x" while "/tmpfiles" is
    // left alone. A mapped path starts with "/private" and cannot match a later alias.
    for (const auto& [alias, real] : aliases)
        if (isAtOrUnder(n, std::string(alias))) n = std::string(real) + n.substr(alias.size());
    static constexpr std::string_view dataVolume = "/System/Volumes/Data";
    // The slash is part of the test but is not cut off: "/System/Volumes/Data/Users/a" becomes
    // "/Users/a". The volume folder itself keeps its name and so falls under the "/System" rule.
    if (n.starts_with(std::string(dataVolume) + "/")) n = n.substr(dataVolume.size());
    return n;
}

std::vector<std::string> SafetyPolicy::trashesAround(const std::string& n) const {
    // Every trash directory: the home trash, "<top>/.Trash-<uid>" and "<top>/.Trash/<uid>".
    std::vector<std::string> trashes = homeTrashes_;
    const std::vector<std::string> pieces = pathComponents(n);
    std::string prefix;
    for (size_t i = 0; i < pieces.size(); ++i) {
        prefix += "/" + pieces[i];
        // The name before is passed along because a bare user number marks a trash only directly
        // below ".Trash".
        if (TrashFolder::isVolumeTrashName(i > 0 ? pieces[i - 1] : std::string(), pieces[i]))
            trashes.push_back(prefix);
    }
    // The prefixes collected above contain the path by construction, so this filters out the home
    // trashes that do not.
    std::erase_if(trashes, [&](const std::string& trash) { return !isAtOrUnder(n, trash); });
    return trashes;
}

bool SafetyPolicy::isTrashServiceFolder(const std::string& n) const {
    // The shared "<top>/.Trash" itself too. Only what lies strictly inside a files/ folder may go.
    if (lastPathComponent(n) == ".Trash") return true;
    // With nested trashes the path must lie inside the files/ folder of each one. A ".Trash-1000"
    // that was itself trashed is therefore still refused, as it is not inside its own files/
    // folder.
    const std::vector<std::string> trashes = trashesAround(n);
    return std::any_of(trashes.begin(), trashes.end(),
                       [&](const std::string& trash) { return !n.starts_with(trash + "/files/"); });
}

// Unlike isTrashServiceFolder it accepts info/ as well, and one matching trash is enough. The
// files/ and info/ folders themselves do not count as inside.
bool SafetyPolicy::isInTrash(const std::string& path) const {
    const std::string n = normalize(path);
    const std::vector<std::string> trashes = trashesAround(n);
    return std::any_of(trashes.begin(), trashes.end(), [&](const std::string& trash) {
        return n.starts_with(trash + "/files/") || n.starts_with(trash + "/info/");
    });
}

SafetyPolicy::Verdict SafetyPolicy::evaluate(const std::string& path) const {
    if (!path.starts_with("/")) return Verdict::denied(L("Not an absolute path."));
    const std::vector<std::string> raw = pathComponents(path);
    // Must run on the raw path before any prefix test: "/home/u/x/../.ssh" would not look as if it
    // were under "/home/u/.ssh".
    if (std::find(raw.begin(), raw.end(), "..") != raw.end())
        return Verdict::denied(L("The path contains a parent reference."));

    const std::string n = normalize(path);
    const std::vector<std::string> pieces = pathComponents(n);
    const size_t count = pieces.size();
    // Past this point there is at least one component, which reading the first and last one below
    // relies on.
    if (count == 0) return Verdict::denied(L("The root of the startup volume is protected."));
    const std::string& first = pieces[0];
    const std::string& last = pieces.back();
    // Gives an empty text for shorter paths, so a comparison with it simply fails.
    const auto third = [&]() -> std::string { return count >= 3 ? pieces[2] : std::string(); };

    const std::string systemAreas[] = {"/System", "/usr", "/bin", "/sbin", "/private/etc", "/private/var/db",
                                       "/private/var/root", "/Library/Apple", "/cores", "/dev", "/opt",
                                       "/Library/Developer/CommandLineTools",
                                       // The same roles on Linux.
                                       "/boot", "/efi", "/proc", "/sys", "/run", "/root", "/srv", "/snap",
                                       "/lost+found", "/nix", "/lib", "/lib32", "/lib64", "/libx32"};
    // udisks mounts removable drives under /run/media/<user>/<label>: volumes, not system state.
    const bool removableMedia = isAtOrUnder(n, "/run/media");
    const bool inSystemArea =
        std::any_of(std::begin(systemAreas), std::end(systemAreas),
                    [&](const std::string& area) {
                        return isAtOrUnder(n, area) && !(removableMedia && area == "/run");
                    }) ||
        std::any_of(systemManaged_.begin(), systemManaged_.end(),
                    [&](const std::string& area) { return isAtOrUnder(n, area); });
    if (inSystemArea) return Verdict::denied(L("Part of macOS or of a system-managed area."));
    // Image-based systems keep the homes in /var/home.
    if (n.starts_with("/private/var") && !n.starts_with("/private/var/folders/") &&
        !n.starts_with("/private/var/tmp/") && !isAtOrUnder(n, "/private/var/home"))
        return Verdict::denied(L("Part of macOS or of a system-managed area."));
    // Only the folders themselves: "/tmp/x" arrives as "/private/tmp/x" and goes on to the later
    // rules.
    if (n == "/private" || n == "/private/tmp")
        return Verdict::denied(L("A system folder itself is never removed."));

    const std::string topLevel[] = {"/Applications", "/Applications/Utilities", "/Library", "/Users",
                                    "/Users/Shared", "/Volumes", home_, home_ + "/Library",
                                    home_ + "/Applications",
                                    // Linux
                                    "/home", "/private/var/home", "/media", "/run/media", "/mnt"};
    // Exact matches only; what lies inside these folders is judged by the rules below.
    if (std::find(std::begin(topLevel), std::end(topLevel), n) != std::end(topLevel))
        return Verdict::denied(L("A top-level folder itself is never removed."));

    const std::string standardFolder =
        L("A standard folder itself is never removed; choose items inside it.");
    const std::string parent = parentPath(n);
    for (const std::string& folder :
         {std::string("/Library"), home_ + "/Library", home_, std::string("/Users"), std::string("/home"),
          std::string("/private/var/home")}) {
        if (folder != parent) continue;
        // Outside the home folder every direct child is refused, so "~/Library/Caches" is kept
        // while "~/Library/Caches/x" goes on to the next rules.
        if (folder != home_) return Verdict::denied(standardFolder);
        // Hidden items of the home such as ".cache" go on; ".Trash" has to reach the set below,
        // which names it.
        if (last.starts_with(".") && last != ".Trash") continue;
        if (standardHomeFolders().contains(last)) return Verdict::denied(standardFolder);
    }
    if (userFolders_.contains(n)) return Verdict::denied(standardFolder);

    // Four components are "/Volumes/<name>/.Trashes/<user>", the trash folder of one user; deeper
    // items are not caught here.
    if (count == 4 && first == "Volumes" && third() == ".Trashes")
        return Verdict::denied(L("A volume service folder is protected."));
    if (isTrashServiceFolder(n)) return Verdict::denied(L("A volume service folder is protected."));
    // The depth tells a mount point from its contents: "/mnt/disk" has two components,
    // "/media/user/label" three and "/run/media/user/label" four. The levels between, such as
    // "/run/media/user", are refused as well.
    const bool volumeRoot = (count == 2 && (first == "Volumes" || first == "mnt" || first == "media")) ||
                            (count == 3 && first == "media") ||
                            (removableMedia && (count == 3 || count == 4));
    if (volumeRoot) return Verdict::denied(L("The root of a volume is protected."));
    // "/private/var/folders/ab/cd/T" has six components and is kept; an item inside it has seven
    // and passes.
    if (n.starts_with("/private/var/folders/") && count <= 6)
        return Verdict::denied(L("A system folder itself is never removed."));

    // A protected place goes neither by itself nor inside a folder that holds it.
    for (const char* secret : {".ssh", ".gnupg", ".aws", ".kube", ".config/gcloud", ".password-store"}) {
        const std::string location = home_ + "/" + secret;
        // Checked in both directions, so "~/.config" is refused because it would hold
        // ".config/gcloud". This is text only and applies whether or not the folder exists.
        if (isAtOrUnder(n, location) || isAtOrUnder(location, n))
            return Verdict::denied(L("Holds keys or credentials; Pelx Clean never removes it."));
    }
    // The earlier check caught paths inside these places; this one catches folders above them,
    // such as "~/.local/share" with its keyrings.
    if (std::any_of(systemManaged_.begin(), systemManaged_.end(),
                    [&](const std::string& area) { return isAtOrUnder(area, n); }))
        return Verdict::denied(L("Part of macOS or of a system-managed area."));
    // Reached through a linked folder, it is one of them all the same.
    const auto resolvedIsOwn = [&] {
        if (own_.files.empty() && own_.folders.empty()) return false;
        // Resolves the path as given, since its "/private" form may not exist on this system.
        const std::optional<std::string> real = resolvedAt(path, false);
        return real && isOwnPlace(normalize(*real));
    };
    // Ordered by cost: the text comparison comes first, and the file system is asked only when it
    // finds nothing.
    if (isOwnPlace(n) || resolvedIsOwn() || isOwnByIdentity(path))
        return Verdict::denied(L("Holds Pelx Clean's own history or settings; Pelx Clean never removes it."));
    // Only the package tool removes what it installed; a folder holding it would take it along.
    if (std::any_of(protectedInsides_.begin(), protectedInsides_.end(), [&](const std::string& inside) {
            return isAtOrUnder(n, inside) || isAtOrUnder(inside, n);
        }))
        return Verdict::denied(L("Part of an installed application. Use its removal command instead."));

    if (count == 3 && first == "Volumes" &&
        (third() == ".Trashes" || third() == ".Spotlight-V100" || third() == ".fseventsd"))
        return Verdict::denied(L("A volume service folder is protected."));

    // Stops before the last component, so "X.app" or a whole ".git" may go while "X.app/Contents"
    // and ".git/config" may not.
    for (size_t i = 0; i + 1 < count; ++i) {
        const std::string extension = lowercased(extensionOf(pieces[i]));
        if (extension == "app")
            return Verdict::denied(L("Inside an application bundle. Remove the whole application instead."));
        // The name is repaired before it goes into the message because a path can hold bytes that
        // are not valid UTF-8.
        if (librariesWithPrivateStructure().contains(extension))
            return Verdict::denied(L("Inside a library package (%@). Use the application that owns it.",
                                     repairedUtf8(pieces[i])));
        // A file of a repository's store removed alone breaks the repository; the store may go whole.
        if (extension == "git" || extension == "hg" || extension == "svn")
            return Verdict::denied(
                L("Inside a repository store (%@). Use its version control tool.", repairedUtf8(pieces[i])));
    }
    // Whatever no rule names is allowed, so a new protected place needs a rule of its own above.
    return Verdict::allowed();
}

} // namespace pelx
