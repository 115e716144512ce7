/*
 * Finds Flatpak installations from folders and key files, then reads which applications and
 * remotes each one holds. `list` builds the values: the user installation first, the default
 * system one next, then those declared in .conf files. `apps` and `remotes` work from the `path`
 * stored in each value and read the disk again on every call, as nothing is cached. Installation
 * declarations and remote definitions share one parser, `quotedGroups`, and names taken from file
 * contents or folder listings are checked before they end up in a path or a command option.
 */
#include "Platform/Applications/FlatpakInstallation.h"

#include <cctype>
#include <cerrno>
#include <sys/stat.h>

#include <cstdlib>

#include "Base/Trimmed.h"
#include "Base/Utf8.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

constexpr uint64_t maximumConfigBytes = 1u << 20;
constexpr uint64_t maximumDeployBytes = 1u << 20;

/// Each `[<kind> "<name>"]` group of a key file with its keys, in file order.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> quotedGroups(std::string_view text,
                                                                                     std::string_view kind) {
    // A vector keeps file order, and a header that appears twice gives two separate groups; it is
    // for the caller to choose between them.
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> groups;
    bool inGroup = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any header ends the group before it. Keys under a header of another kind, or one
            // that is refused below, are then dropped instead of landing in the previous group.
            inGroup = false;
            const std::string prefix = "[" + std::string(kind) + " \"";
            // The size test keeps the subtraction below from wrapping: `[remote "]` has 10 bytes
            // and matches both ends by sharing one quote, but 10 - 9 - 2 is negative. It also
            // refuses the empty name of `[remote ""]`, which has exactly 9 + 2 bytes.
            if (line.starts_with(prefix) && line.ends_with("\"]") && line.size() > prefix.size() + 2) {
                const std::string_view name = line.substr(prefix.size(), line.size() - prefix.size() - 2);
                if (isValidUtf8(name) && name.find('"') == std::string_view::npos) {
                    groups.emplace_back(std::string(name), std::map<std::string, std::string>{});
                    inGroup = true;
                }
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) continue;
        const std::string_view value = trimmed(line.substr(equals + 1));
        // The split is at the first "=", so a value may hold more of them. `emplace` keeps the
        // first value of a key repeated within its group.
        if (isValidUtf8(value)) groups.back().second.emplace(trimmed(line.substr(0, equals)), value);
    }
    return groups;
}

/// `path` with its links resolved: an installation folder may be a link to another disk. Left as
/// it is when it cannot be resolved (it does not exist, or is unreadable: the listing says so).
std::string resolved(const std::string& path) {
    // With a null buffer `realpath` allocates the result itself, so it has to be copied and then
    // released with `free`.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string result(real);
    std::free(real);
    return result;
}

// `stat` follows links, so a link that ends at a folder counts as one. A deployment path goes
// through "current/active", which may be links.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Accepts 1 to 255 bytes of letters, digits, "-", "_" and ".", without a leading "-" that a
// command line could take for an option. It checks the ids of declared installations as well as
// remote names. The cast to unsigned char is needed because `isalnum` is undefined for negative
// values.
bool isRemoteName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '-') return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

/// The origin recorded in a deployment's "deploy" file: its first field, a NUL-terminated text.
std::string origin(const std::string& deploy) {
    const std::optional<std::string> data = RegularFile::read(deploy + "/deploy", maximumDeployBytes);
    if (!data) return {};
    // Without a NUL the first field has no end, so the origin is unknown. That gives the same
    // empty text as an unreadable file or a name `isRemoteName` refuses.
    const size_t nul = data->find('\0');
    if (nul == std::string::npos) return {};
    std::string name = data->substr(0, nul);
    return isRemoteName(name) ? name : std::string();
}

} // namespace

bool isFlatpakId(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    size_t pieces = 0;
    size_t start = 0;
    // The bound includes `id.size()` so that a trailing dot is noticed: in "a.b.c." the last round
    // starts at 6, finds an empty piece and refuses the id. After a final piece without a dot,
    // `start` is size + 1 and the loop ends.
    while (start <= id.size()) {
        size_t dot = id.find('.', start);
        if (dot == std::string_view::npos) dot = id.size();
        const std::string_view piece = id.substr(start, dot - start);
        if (piece.empty() || std::isdigit(static_cast<unsigned char>(piece.front()))) return false;
        for (const char c : piece)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
        ++pieces;
        start = dot + 1;
    }
    // "org.example.Notes" has three pieces and passes; "example.Notes" has two and does not.
    return pieces >= 3;
}

std::vector<FlatpakInstallation> FlatpakInstallation::list(const std::string& dataHome,
                                                           const std::string& systemPath,
                                                           const std::string& configFolder) {
    std::vector<FlatpakInstallation> installations;
    // Whether the folder exists is not checked here: an installation with no folder is still
    // listed, and its `apps` gives an empty list.
    if (!dataHome.empty()) installations.push_back({"user", resolved(joinedPath(dataHome, "flatpak")), true});
    if (!systemPath.empty()) installations.push_back({"default", resolved(systemPath), false});
    if (configFolder.empty()) return installations;
    for (const std::string& name : FolderListing::names(configFolder).value_or(std::vector<std::string>{})) {
        if (!name.ends_with(".conf")) continue;
        const auto text = RegularFile::read(configFolder + "/" + name, maximumConfigBytes);
        if (!text) continue;
        for (auto& [id, keys] : quotedGroups(*text, "Installation")) {
            const auto path = keys.find("Path");
            // A declaration counts only with an absolute Path and a plain id, because the id later
            // becomes part of the text `commandOption` returns.
            if (path == keys.end() || !path->second.starts_with('/') || !isRemoteName(id)) continue;
            installations.push_back({id, resolved(withoutTrailingSlashes(path->second)), false});
        }
    }
    return installations;
}

std::optional<std::vector<FlatpakInstallation::App>> FlatpakInstallation::apps() const {
    int error = 0;
    const std::string appFolder = path + "/app";
    const auto names = FolderListing::names(appFolder, &error);
    if (!names) {
        // A missing app folder means nothing is installed, which is a known answer. Other errors
        // return nothing, so that callers can tell "no applications" from "unknown".
        if (error == ENOENT || error == ENOTDIR) return std::vector<App>{};
        return std::nullopt;
    }
    std::vector<App> apps;
    for (const std::string& id : *names) {
        // The check comes before the name is joined into paths; it also passes over stray entries
        // that are no application ids.
        if (!isFlatpakId(id)) continue;
        App app{id, appFolder + "/" + id, appFolder + "/" + id + "/current/active", {}};
        // An application folder can remain without an active deployment; it is then not counted as
        // installed.
        if (!isFolder(app.deploy)) continue;
        app.origin = origin(app.deploy);
        apps.push_back(std::move(app));
    }
    return apps;
}

std::map<std::string, FlatpakInstallation::Remote> FlatpakInstallation::remotes() const {
    std::map<std::string, Remote> remotes;
    const auto text = RegularFile::read(path + "/repo/config", maximumConfigBytes);
    if (!text) return remotes;
    for (auto& [name, keys] : quotedGroups(*text, "remote")) {
        Remote remote;
        // A remote without a url is still listed, with an empty one.
        if (const auto url = keys.find("url"); url != keys.end()) remote.url = url->second;
        if (const auto title = keys.find("xa.title"); title != keys.end() && !title->second.empty())
            remote.title = title->second;
        // Only the exact value "false" switches this off; a missing key keeps the default of true.
        if (const auto verify = keys.find("gpg-verify"); verify != keys.end())
            remote.verified = verify->second != "false";
        // When two groups carry the same name, the first one stays.
        remotes.emplace(name, std::move(remote));
    }
    return remotes;
}

// The user flag is looked at before the id. A declared installation "extra" gives
// "--installation=extra"; ids that come from `list` have passed `isRemoteName`, so they hold no
// blanks or quotes.
std::string FlatpakInstallation::commandOption() const {
    if (user) return "--user";
    if (id == "default") return "--system";
    return "--installation=" + id;
}

bool FlatpakInstallation::isFlathub(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/:?#"));
    if (host.find('@') != std::string_view::npos) return false;
    // The leading dot in the suffix matters: "dl.flathub.org" passes, while "notflathub.org" does
    // not.
    return host == "flathub.org" || host.ends_with(".flathub.org");
}

} // namespace pelx
