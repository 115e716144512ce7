#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Applications/AssociatedFile.h"
#include "Applications/InstalledApp.h"
#include "Applications/LibraryLocation.h"
#include "Applications/SignatureInfo.h"
#include "Base/Date.h"
#include "CleanupPlanner/CleanupItem.h"
#include "Platform/Volumes/PlaceResolver.h"
#include "StorageAccounting/Measurement.h"

/// Installed applications: listing, reading and measuring bundles, their code signatures, the
/// files they keep in the home Library and the candidates for uninstalling them. Every
/// function is synchronous, keeps no state between calls and may be called from any thread;
/// those that measure walk folders and belong off the main thread.
namespace pelx::AppInventory {

/// "/Applications", "/Applications/Utilities", home + "/Applications", "/System/Applications",
/// "/System/Applications/Utilities", where home is the process's own home folder ($HOME,
/// else the password database), never a home folder chosen at launch. Fixed on first use.
[[nodiscard]] const std::vector<std::string>& defaultDirectories();

/// The applications at the top level of `directories`: entries ending in ".app" (case-
/// sensitive) that `read` accepts, each path once, sorted by name case-insensitively under the
/// current locale with ties kept in folder order, then name order. Folders that cannot be
/// listed contribute nothing. Signature, measurement and last use are absent.
[[nodiscard]] std::vector<InstalledApp> discover(const std::vector<std::string>& directories);

/// The application at `path`; nothing when it is no readable bundle with a bundle identifier.
[[nodiscard]] std::optional<InstalledApp> read(const std::string& path);

/// True when `path` lies under "/System/" or "/Library/Apple/" (plain, case-sensitive prefixes):
/// the bundle belongs to the operating system.
[[nodiscard]] bool isSystemPath(const std::string& path);

/// What enriching an application reads from the machine. `system()` is the real machine
/// (`Measure::item`, `signature`, `lastUsed`); tests replace single members.
struct InventoryEnvironment {
    std::function<std::optional<Measurement>(const std::string&)> measure; ///< the bundle's size
    std::function<SignatureInfo(const std::string&)> signature;            ///< its code signature
    std::function<std::optional<Date>(const std::string&)> lastUsed;       ///< its last use
    /// The distribution package that installed a desktop entry, and that package's size.
    std::function<std::optional<std::string>(const std::string&)> packageOwner;
    std::function<std::optional<Measurement>(const std::string&)> measurePackage;
    /// How what an application is measured on elsewhere (`sizePath`) is followed before it is
    /// measured, without waiting on a disk that does not answer.
    platform::PlaceResolver::Sources places = {};

    [[nodiscard]] static InventoryEnvironment system();
};

/// The size of the regular files the distribution package `package` installed, from its file
/// list under `root` ("/var/lib/dpkg"); nothing when the list cannot be read.
[[nodiscard]] std::optional<Measurement> measurePackage(const std::string& root, const std::string& package);

/// `app` with measurement, signature and last use replaced by fresh values from `environment`.
/// A bundle's signature is read; any other application keeps the provenance found when it was
/// listed. A Snap is measured on its image (`sizePath`), a managed program on its folder
/// (`sizePath`), a home program whose folder is only named, or a program outside the home, on its
/// file or that folder (`sizePath`), a distribution's application on the files of the package that
/// installed its desktop entry (`package` is set then); a companion on its own
/// (`companionMeasurement`), and so is each of an AppImage's `entries` and of `starters`. A
/// `sizePath` is measured where it leads, followed through `environment.places`: its measurement is
/// unknown (absent) when its disk does not answer or it is missing.
[[nodiscard]] InstalledApp measure(const InstalledApp& app,
                                   const InventoryEnvironment& environment = InventoryEnvironment::system());

/// When the file at `path` was last used, from the desktop's recently-used list; nothing
/// when the list does not name it.
[[nodiscard]] std::optional<Date> lastUsed(const std::string& path);

/// The code signature of a bundle (its CFBundleExecutable) or of any Mach-O file. Never
/// fails: whatever cannot be read gives kind unsigned, no team, no authority, not valid.
[[nodiscard]] SignatureInfo signature(const std::string& path);

/// The twelve Library folders searched by bundle identifier, in search order.
[[nodiscard]] const std::vector<LibraryLocation>& locations();

/// The command that removes an application its installer owns, as text for the user to copy (it
/// is never run here): `flatpak uninstall` with the installation's option, `snap remove`, or the
/// package manager's removal of `package`. Nothing for bundles, AppImages and desktop entries of
/// the user's own, and for an identifier that is not safe to show inside a command line.
[[nodiscard]] std::optional<std::string> removalCommand(const InstalledApp& app);

/// The files `app` keeps under `home`'s Library folders and, when its signature has a team
/// identifier, the developer's shared group containers, then in the places of
/// `UserDataPlace::of(home)` (identifier matches before name matches); largest allocated size first, equal
/// sizes in the order found. Entries that cannot be measured are left out, and so are folders
/// reached through a symbolic link below `home`. Only a bundle identifier with a "." between two
/// names claims entries that begin with it and "."; any other matches whole names only.
[[nodiscard]] std::vector<AssociatedFile> associatedFiles(const InstalledApp& app, const std::string& home);

/// The cleanup candidates for uninstalling `app`: its bundle first, then its companion, then, for
/// an AppImage, its menu entries (`entries`: each starts nothing without it), then its `starters`
/// (the entries and links that start a home program alone), each when it can be
/// measured and the application is the user's to move (a bundle, an AppImage, a program unpacked
/// in the home with its entry; never what a package manager, Flatpak, Snap or another manager
/// installed); then one item per file of `files`, in the order given, that is none of those, a
/// menu entry among them described as one, never as settings and data. Empty for a system
/// application. Touches the file system only to measure what has no measurement yet.
[[nodiscard]] std::vector<CleanupItem> uninstallItems(const InstalledApp& app,
                                                      const std::vector<AssociatedFile>& files);

} // namespace pelx::AppInventory
