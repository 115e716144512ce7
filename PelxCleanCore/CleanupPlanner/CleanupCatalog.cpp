#include "CleanupPlanner/CleanupCatalog.h"

#include <chrono>
#include <memory>
#include <unistd.h>

#include "Platform/Process/ProcessFolders.h"
#include "Platform/Volumes/PlaceResolver.h"
#include "StorageAccounting/Measure.h"

namespace pelx::CleanupCatalog {

std::vector<CatalogRule> rules(Section section, const std::string& home) {
    return section == Section::developer ? developerRules(home) : cacheRules(home);
}

const std::unordered_set<std::string>& excludedCacheNames() {
    static const std::unordered_set<std::string> names{
        "com.apple.HomeKit",
        "com.apple.homed",
        "CloudKit",
        "com.apple.bird",
        "com.apple.cloudd",
        "FamilyCircle",
        "com.apple.ap.adprivacyd",
        "com.apple.containermanagerd",
        "com.apple.Safari.SafeBrowsing",
        "com.apple.findmy.fmipcore",
        "com.apple.findmy.fmfcore",
        "com.apple.iCloudHelper",
        "GeoServices",
        "com.apple.AddressBookSourceSync",
        "com.apple.tccd",
        "com.apple.nsurlsessiond",
        // Linux: rclone's write-back cache holds files not yet uploaded; KDE's kioexec holds
        // the local copies of remote files open for editing, sent back when the editor closes;
        // Bluetooth transfers land in obexd before they are moved to their folder.
        "rclone",
        "kioexec",
        "obexd",
        // The desktop's mail and calendar data server keeps the changes made offline here until
        // they are sent (on GNOME even without the mail program).
        "evolution",
        // Input methods keep what they learned of the user's typing here (libpinyin's user
        // phrases); nothing rebuilds it.
        "ibus",
        // The scanning program autosaves scans not yet saved by the user here.
        "simple-scan",
        // The program's own cache.
        "Pelx Clean",
    };
    return names;
}

DiscoveryEnvironment DiscoveryEnvironment::system() {
    return {
        // One resolver for the discovery's items reads the mount table once, not once an item.
        .measure = [places = std::make_shared<platform::PlaceResolver>()](
                       const std::string& path) { return Measure::itemWith(path, places.get()); },
        .now = [] { return std::chrono::system_clock::now(); },
        .processHome = [] { return platform::homeDirectory(); },
        .ownerID = static_cast<unsigned>(::geteuid()),
    };
}

} // namespace pelx::CleanupCatalog
