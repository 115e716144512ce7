#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/LeftoverFinder.h"

namespace pelx {

/// The identifiers installed applications answer to on this machine: desktop-file ids of the
/// XDG application folders, installed Flatpak application ids and the bundle identifiers of
/// the bundles in the default application folders. Read once, when it is made; afterwards
/// immutable and safe to query from any thread.
class ApplicationRegistry {
public:
    /// Where the identifiers are read from.
    struct Sources {
        /// Folders of .desktop files, searched with their subfolders: a file
        /// "kde/tool.desktop" under one of them has the id "kde-tool".
        std::vector<std::string> desktopFileFolders;
        /// Flatpak "app" folders: each entry's name is an installed application id.
        std::vector<std::string> flatpakFolders;
        /// Folders of application bundles, as `AppInventory::discover` reads them.
        std::vector<std::string> bundleFolders;
    };

    /// $XDG_DATA_HOME/applications and each $XDG_DATA_DIRS entry + "/applications" (the
    /// freedesktop defaults when unset); $XDG_DATA_HOME/flatpak/app and /var/lib/flatpak/app;
    /// `AppInventory::defaultDirectories()`.
    [[nodiscard]] static Sources defaultSources();

    explicit ApplicationRegistry(const Sources& sources);

    /// True when some installed application answers to `identifier`, compared without regard
    /// to ASCII or Unicode case (a false "installed" only hides a leftover; a false "not
    /// installed" would offer an application's data for removal).
    [[nodiscard]] bool answers(std::string_view identifier) const;

    /// `answers` as a resolver for `LeftoverFinder::find`; it shares this registry's data and
    /// stays usable after the registry is gone.
    [[nodiscard]] LeftoverFinder::Resolver resolver() const;

private:
    std::shared_ptr<const std::set<std::string>> identifiers_; // lower-cased
};

} // namespace pelx
