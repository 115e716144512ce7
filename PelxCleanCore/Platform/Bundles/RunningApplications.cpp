/*
 * Collects identifiers of running applications by walking the numeric folders of a proc tree.
 * identifiers takes two clues from each process: the executable link, whose path bundleIdentifier
 * searches for an .app folder, and the cgroup file, whose unit names are decoded by desktopFileId
 * or else snapName. All results go into one set, so several processes of one application add the
 * same identifier once. A clue that cannot be read is passed over.
 */
#include "Platform/Bundles/RunningApplications.h"

#include <algorithm>
#include <unistd.h>

#include "Base/TextCodec.h"
#include "Platform/Applications/SnapInstallation.h"
#include "Platform/Bundles/BundleInfo.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"

namespace pelx::RunningApplications {

namespace {

constexpr size_t cgroupLimit = 64 << 10;

std::optional<std::string> readLink(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink cuts a long target silently, so a completely filled buffer counts as truncated and
    // is refused.
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    // Linux adds this 10-character suffix once a running executable has been unlinked, as when it
    // is updated; the original path is still the useful one.
    if (target.ends_with(" (deleted)")) target.resize(target.size() - 10);
    return target;
}

} // namespace

// Traced example: "app-gnome-org.example.App-1234.scope" loses its prefix and suffix, then
// "-1234", then the launcher "gnome-", leaving "org.example.App".
std::optional<std::string> desktopFileId(std::string_view unit) {
    if (!unit.starts_with("app-")) return std::nullopt;
    unit.remove_prefix(4);
    if (unit.ends_with(".scope")) {
        unit.remove_suffix(6);
        const size_t dash = unit.rfind('-'); // the random part is required for a scope
        if (dash == std::string_view::npos) return std::nullopt;
        unit = unit.substr(0, dash);
    } else if (unit.ends_with(".service")) {
        unit.remove_suffix(8);
        // The part after '@' is the instance; without an '@', find gives npos and substr keeps the
        // whole name.
        unit = unit.substr(0, unit.find('@'));
    } else {
        return std::nullopt;
    }
    // Dashes inside the id are escaped, so a remaining dash ends the launcher's name.
    const size_t dash = unit.find('-');
    if (dash != std::string_view::npos) unit.remove_prefix(dash + 1);
    // systemd's unit-name escaping ("\xNN"); a stray backslash is part of the name.
    std::string id =
        *TextCodec::unescaped(unit, TextCodec::Escape::backslashHex, TextCodec::BadEscape::keepAsText);
    // D-Bus activated units name the bus address first: "dbus-:1.2-org.example.App".
    if (id.starts_with("dbus-:")) {
        // The search starts after the 6 characters of "dbus-:", since the dash inside that prefix
        // would match first.
        const size_t end = id.find('-', 6);
        id = end == std::string::npos ? std::string() : id.substr(end + 1);
    }
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<std::string> snapName(std::string_view unit) {
    if (!unit.starts_with("snap.") || !(unit.ends_with(".scope") || unit.ends_with(".service")))
        return std::nullopt;
    unit.remove_prefix(5);
    const size_t dot = unit.find('.');
    // Prefix and suffix may share a dot: "snap.scope" passes the test above but leaves only
    // "scope", which holds no name.
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view name = unit.substr(0, dot);
    if (!isSnapName(name)) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> bundleIdentifier(const std::string& executable) {
    const std::vector<std::string> pieces = pathComponents(executable);
    std::string bundle;
    // Goes from the root down, so the outermost .app decides, even when its information cannot be
    // read. The last piece is the executable itself and is not considered.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        bundle += "/" + pieces[i];
        if (!pieces[i].ends_with(".app")) continue;
        const std::optional<BundleInfo> info = BundleInfo::read(bundle);
        return info ? info->string("CFBundleIdentifier") : std::nullopt;
    }
    return std::nullopt;
}

std::set<std::string> identifiers(const std::string& procRoot) {
    std::set<std::string> found;
    const std::optional<std::vector<std::string>> names = FolderListing::names(procRoot);
    if (!names) return found;
    for (const std::string& name : *names) {
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string process = procRoot + "/" + name;
        if (const std::optional<std::string> executable = readLink(process + "/exe"))
            if (std::optional<std::string> identifier = bundleIdentifier(*executable))
                found.insert(std::move(*identifier));
        const std::optional<std::string> cgroup = readSmallFile(process + "/cgroup", cgroupLimit);
        if (!cgroup) continue;
        size_t start = 0;
        while (start < cgroup->size()) {
            size_t end = cgroup->find('\n', start);
            if (end == std::string::npos) end = cgroup->size();
            const std::string_view line(cgroup->data() + start, end - start);
            start = end + 1;
            // A line reads "hierarchy:controllers:path", as in "0::/user.slice/app-x.scope", and
            // the path follows the second colon. With no colon at all, npos + 1 wraps to 0 and the
            // second search fails as well.
            const size_t colon = line.find(':', line.find(':') + 1);
            if (colon == std::string_view::npos) continue;
            // The innermost application unit on the cgroup path.
            const std::vector<std::string> units = pathComponents(line.substr(colon + 1));
            // Walks from the deepest unit outwards and stops at the first that decodes, so each
            // line adds at most one identifier.
            for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
                std::optional<std::string> id = desktopFileId(*unit);
                if (!id) id = snapName(*unit);
                if (id) {
                    found.insert(std::move(*id));
                    break;
                }
            }
        }
    }
    return found;
}

} // namespace pelx::RunningApplications
