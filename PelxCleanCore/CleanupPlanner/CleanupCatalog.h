#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/Date.h"
#include "CleanupPlanner/CatalogRule.h"
#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/ManualHint.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

class ScanTree;

/// The system's fixed knowledge of where recreatable data lives under a home folder, and the
/// searches over it. No state: the rule tables are rebuilt at every call, so their texts follow
/// the current localisation and their roots the home as it is now. Every function runs on its
/// caller's thread; any number may run at once.
namespace CleanupCatalog {

/// The caches section for `home` (12 rules, fixed order): the entries of the XDG cache folder
/// and each Flatpak or Snap application's cache folder, the X session and X server logs, crash
/// reports (none on Linux: they are the system's), eight browser caches (in the native, Flatpak
/// and Snap places of the six made for Linux) and the process's temporary folder. Lists the
/// home, its sandbox folders and its X server log folder.
[[nodiscard]] std::vector<CatalogRule> cacheRules(const std::string& home);
/// The developer section for `home`: build products, device support, simulator and
/// package-manager caches (23 rules, fixed order), each at its tool's place on Linux, under the
/// home or its XDG cache or data folder; the tools that do not exist on Linux have no root.
[[nodiscard]] std::vector<CatalogRule> developerRules(const std::string& home);
/// The table of `section` for `home`.
[[nodiscard]] std::vector<CatalogRule> rules(Section section, const std::string& home);
/// The children of the user caches folders that are never proposed, compared whole and
/// case-sensitively: the other platform's system and sync services, and on Linux the caches
/// that can hold data not yet saved anywhere else (a sandbox's cache folder holding one of these
/// names is not proposed either). Built once, never changed.
[[nodiscard]] const std::unordered_set<std::string>& excludedCacheNames();

/// What discovery reads from outside its arguments. `system()` is the real machine; tests
/// replace single members. `system()`'s `measure` resolves folders with one place resolver of its
/// own: make one environment per discovery, used by one thread at a time.
struct DiscoveryEnvironment {
    std::function<std::optional<Measurement>(const std::string&)> measure; ///< one item's measurement
    std::function<Date()> now;                                             ///< read once per discovery
    std::function<std::string()> processHome; ///< the running process's own home folder
    unsigned ownerID = 0;                     ///< the user whose temporary items may be proposed

    [[nodiscard]] static DiscoveryEnvironment system();
};

/// Applies the rules of `section` to `home` (an absolute path): measures every candidate of
/// every root, keeps those of at least `minimumSize` allocated bytes (and old enough where the
/// rule asks), and returns them as items, largest first, equal sizes in discovery order. A root
/// with children gives its entries; only regular files and folders are candidates, never links,
/// sockets, FIFOs or devices. `appNames` maps application identifiers to names for the owner of
/// items of rules without one (the sandbox's id, else the entry's name, is looked up; an unknown
/// entry name is the owner itself, an unknown sandbox id gives `SandboxCache::readableName`).
/// `isCancelled` is asked before every rule and every candidate; once
/// true, the items found so far are returned (a caller that stops discovery passes
/// `CancelFlag::test`, Workers/CancelFlag.h).
/// Never fails: a location that is missing, unreadable or cannot be measured only contributes
/// nothing. The cache folder is read where its links lead (`XdgFolders::cacheTarget`), and not
/// at all when that place is no cache folder. The user caches leave out the locations of the
/// other rules (of both sections, in the caches section), the excluded names, the sandbox cache
/// folders that hold one, and the program's own cache. The temporary-items rule
/// runs only when `home` is the process's own home folder and the temporary folder neither is
/// nor holds it, and proposes only the current user's entries that are no session item (see
/// TemporaryItemPolicy.h). No candidate is reached through a symbolic link below `home`, its
/// cache or data folder, or the temporary folder.
/// Blocks while it measures; call it off the main thread.
[[nodiscard]] std::vector<CleanupItem>
discover(Section section, const std::string& home, int64_t minimumSize,
         const std::unordered_map<std::string, std::string>& appNames,
         const std::function<bool()>& isCancelled = {},
         const DiscoveryEnvironment& environment = DiscoveryEnvironment::system());

/// True when the temporary-items rule examines the temporary folder `temporary` for `home`:
/// only when `home` is the process's own home folder (`environment.processHome`) and the
/// temporary folder neither is nor holds it. Text only.
[[nodiscard]] bool examinesTemporaryFolder(const std::string& temporary, const std::string& home,
                                           const DiscoveryEnvironment& environment);

/// The places the caches section reads for `home`, each an absolute path or a pattern with "*"
/// for a name: the cache folder as written (left out when it is not read at all), every
/// Flatpak's and every Snap's cache folder, the X session logs in the home, the X server's log
/// folder in the data folder, and the temporary folder when `examinesTemporaryFolder`. The
/// places to name where a report says what it covers. Reads the home's configuration as
/// `cacheRules` does; any thread.
[[nodiscard]] std::vector<std::string>
cachePlaces(const std::string& home,
            const DiscoveryEnvironment& environment = DiscoveryEnvironment::system());

/// The build and dependency folders of a finished scan ("node_modules", ".build", "target",
/// "DerivedData", ".gradle", "__pycache__") that stand beside their project manifest, have at
/// least `minimumSize` allocated bytes and lie outside any "/Library/"; largest first (equal
/// sizes in no set order). Reads only the tree, never the disk; the tree must not change
/// (no `markRemoved`) while it runs.
[[nodiscard]] std::vector<CleanupItem> buildArtifacts(const ScanTree& tree, int64_t minimumSize);

/// The developer locations that only their own tools may reduce (simulator devices, the Docker
/// disk image folder, simulator runtime volumes), each that exists with at least one allocated
/// byte, in table order. `measure` defaults to the real item measurement. Blocks while it measures.
[[nodiscard]] std::vector<ManualHint>
manualHints(const std::string& home,
            const std::function<std::optional<Measurement>(const std::string&)>& measure = {});

} // namespace CleanupCatalog

} // namespace pelx
