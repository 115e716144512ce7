/*
 * Finds application bundles in folders, reads their identity, and adds sizes, signatures and last
 * use as a separate step. `discover` passes its candidates to `read`, which fills in only what the
 * bundle's own information gives. `measure` then works on a copy of such a record and asks the
 * functions in `InventoryEnvironment`, so a caller can replace single sources. `removalCommand`
 * works from the finished record alone and for a package needs the name that `measure` sets.
 */
#include "Applications/AppInventory.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Applications/NameOrder.h"
#include "Base/TextOrder.h"
#include "Platform/Applications/FlatpakInstallation.h"
#include "Platform/Applications/PackageDatabase.h"
#include "Platform/Applications/SnapInstallation.h"
#include "Platform/Bundles/BundleInfo.h"
#include "Platform/Bundles/RecentlyUsed.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Measure.h"

namespace pelx::AppInventory {
namespace {

constexpr const char* packageRoot = "/var/lib/dpkg";

std::string processHome() {
    // A relative or empty HOME is passed over for the account's home, and "/" is the last resort,
    // so the folder paths built from this do not depend on the working directory.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    return platform::accountHome().value_or("/");
}

/// The last path component without its extension, as a file name is shown for a bundle
/// without a name of its own: "/Applications/Tool.app" gives "Tool".
std::string baseName(std::string_view path) {
    std::string name = lastPathComponent(path);
    // Only the last extension goes, so "Tool.2.app" gives "Tool.2". A dot at position 0 is no
    // extension: ".app" stays whole rather than becoming empty.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

} // namespace

const std::vector<std::string>& defaultDirectories() {
    // Initialised once, even when several threads call at the same time; a later change of HOME
    // has no effect.
    static const std::vector<std::string> directories = [] {
        const std::string home = processHome();
        // A home of "/" is replaced by empty text to avoid "//Applications". The list then names
        // "/Applications" twice, which `discover` absorbs through `seen`.
        return std::vector<std::string>{"/Applications", "/Applications/Utilities",
                                        (home == "/" ? std::string() : home) + "/Applications",
                                        "/System/Applications", "/System/Applications/Utilities"};
    }();
    return directories;
}

std::vector<InstalledApp> discover(const std::vector<std::string>& directories) {
    std::vector<InstalledApp> apps;
    std::set<std::string> seen;
    for (const std::string& folder : directories) {
        auto names = FolderListing::names(folder).value_or(std::vector<std::string>{});
        std::sort(names.begin(), names.end(), textLess);
        for (const std::string& name : names) {
            if (!name.ends_with(".app")) continue;
            std::string path = folder + "/" + name;
            // Compares paths as text, before the bundle is read, so a folder listed twice costs no
            // second read.
            if (!seen.insert(path).second) continue;
            if (auto app = read(path)) apps.push_back(std::move(*app));
        }
    }
    std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return NameOrder::localizedCaseInsensitiveLess(a.name, b.name);
    });
    return apps;
}

std::optional<InstalledApp> read(const std::string& path) {
    const auto bundle = BundleInfo::read(path);
    if (!bundle) return std::nullopt;
    auto bundleID = bundle->string("CFBundleIdentifier");
    // The identifier is required, while the missing name, version and build below have fallbacks.
    if (!bundleID || bundleID->empty()) return std::nullopt;

    InstalledApp app;
    app.path = path;
    app.bundleID = std::move(*bundleID);
    if (auto name = bundle->string("CFBundleDisplayName"))
        app.name = std::move(*name);
    else if (auto shortName = bundle->string("CFBundleName"))
        app.name = std::move(*shortName);
    else
        app.name = baseName(path);
    app.version = bundle->string("CFBundleShortVersionString").value_or("");
    app.build = bundle->string("CFBundleVersion").value_or("");
    app.isSystem = isSystemPath(path);
    return app;
}

bool isSystemPath(const std::string& path) {
    // The trailing slashes keep look-alikes out: "/System/Applications/Chess.app" matches,
    // "/Systems/Chess.app" does not.
    return path.starts_with("/System/") || path.starts_with("/Library/Apple/");
}

InventoryEnvironment InventoryEnvironment::system() {
    return {
        .measure = Measure::item,
        .signature = AppInventory::signature,
        .lastUsed = AppInventory::lastUsed,
        .packageOwner = [](const std::string& path) { return PackageDatabase::owner(packageRoot, path); },
        .measurePackage =
            [](const std::string& package) { return AppInventory::measurePackage(packageRoot, package); }};
}

std::optional<Measurement> measurePackage(const std::string& root, const std::string& package) {
    const std::optional<std::vector<std::string>> files = PackageDatabase::files(root, package);
    if (!files) return std::nullopt;
    return Measure::regularFiles(*files);
}

InstalledApp measure(const InstalledApp& app, const InventoryEnvironment& environment) {
    InstalledApp measured = app;
    // The source is tested before `sizePath`, so a distribution package is measured by its file
    // list even if it has a `sizePath`.
    if (app.source == AppSource::package) {
        // The two package functions may be unset, or the owner unknown; the measurement is then
        // absent. `measure`, `signature` and `lastUsed` are called without such a test and must be
        // set.
        measured.package = environment.packageOwner ? environment.packageOwner(app.path).value_or("") : "";
        measured.measurement = measured.package.empty() || !environment.measurePackage
                                   ? std::nullopt
                                   : environment.measurePackage(measured.package);
    } else if (!app.sizePath.empty()) {
        // A program an entry starts may lie on a disk that does not answer: its size is then unknown.
        const auto place = platform::PlaceResolver(environment.places).resolve(app.sizePath);
        measured.measurement = place && place->exists ? environment.measure(place->path) : std::nullopt;
    } else {
        measured.measurement = environment.measure(app.path);
    }
    measured.companionMeasurement = app.companion.empty() ? std::nullopt : environment.measure(app.companion);
    // Cleared first so that measuring an already measured record does not append twice. One result
    // is pushed per entry, which keeps positions matching: result 1 belongs to `entries[1]`.
    measured.entryMeasurements.clear();
    if (app.source == AppSource::appImage)
        for (const std::string& entry : app.entries)
            measured.entryMeasurements.push_back(environment.measure(entry));
    measured.starterMeasurements.clear();
    for (const std::string& starter : app.starters)
        measured.starterMeasurements.push_back(environment.measure(starter));
    // A bundle's signature is read afresh each time; other sources are read only when the record
    // has none.
    if (app.source == AppSource::bundle || !app.signature)
        measured.signature = environment.signature(app.path);
    measured.lastUsed = environment.lastUsed(app.path);
    return measured;
}

std::optional<std::string> removalCommand(const InstalledApp& app) {
    switch (app.source) {
    case AppSource::flatpak:
        // The identifier must pass its format check before it enters the command text. With
        // installation "--user" and "org.example.App" the result is "flatpak uninstall --user
        // org.example.App".
        if (!isFlatpakId(app.bundleID) || app.installation.empty()) return std::nullopt;
        return "flatpak uninstall " + app.installation + " " + app.bundleID;
    case AppSource::snap:
        if (!isSnapName(app.bundleID) && !isSnapInstanceName(app.bundleID)) return std::nullopt;
        return "snap remove " + app.bundleID;
    case AppSource::package:
        // `package` is empty until `measure` has found the owner, so the name is checked here
        // before a command is built from it.
        if (!PackageDatabase::isPackageName(app.package)) return std::nullopt;
        return "sudo apt remove " + app.package;
    case AppSource::bundle:
    case AppSource::desktopEntry: // a managed program's manager is named instead
    case AppSource::appImage:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Date> lastUsed(const std::string& path) { return RecentlyUsed::lastUse(path); }

} // namespace pelx::AppInventory
