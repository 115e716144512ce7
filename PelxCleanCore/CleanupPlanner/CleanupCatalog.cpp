#include "CleanupPlanner/CleanupCatalog.h"

#include <chrono>
#include <unistd.h>

#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Measure.h"

namespace pelx::CleanupCatalog {

std::vector<CatalogRule> rules(Section section) {
    return section == Section::developer ? developerRules() : cacheRules();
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
    };
    return names;
}

DiscoveryEnvironment DiscoveryEnvironment::system() {
    return {
        .measure = [](const std::string& path) { return Measure::item(path); },
        .now = [] { return std::chrono::system_clock::now(); },
        .processHome = [] { return platform::homeDirectory(); },
        .ownerID = static_cast<unsigned>(::geteuid()),
    };
}

} // namespace pelx::CleanupCatalog
