#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pelx {

/// Where installed applications are looked for. Every root is a plain path so that tests build
/// fake installations in temporary folders; an empty path or list means "do not look there".
struct ApplicationSources {
    std::vector<std::string> bundleFolders;        ///< folders of application bundles
    std::vector<std::string> systemDesktopFolders; ///< the distribution's desktop entries
    std::string userDesktopFolder;                 ///< the user's own desktop entries
    std::string dataHome;                          ///< its flatpak/ is the user's Flatpak installation
    std::string systemFlatpak;                     ///< "/var/lib/flatpak"
    std::string flatpakInstallationsConfig;        ///< "/etc/flatpak/installations.d"
    std::string snapRoot;                          ///< "/snap"
    std::string snapFiles;                         ///< "/var/lib/snapd/snaps"
    std::vector<std::string> appImageFolders;      ///< the user's application folders
    std::string home;                              ///< where programs the user installed are looked for
    uid_t owner = 0; ///< the user: only what they own is taken as their program (tests give another)

    /// Everything this machine has for the user whose home is `home` (the process's own home):
    /// the system roots above, the home's data folder and `bundleFolders`.
    [[nodiscard]] static ApplicationSources machine(const std::string& home,
                                                    std::vector<std::string> bundleFolders);

    /// Only what lies in `home` itself (a home chosen at launch): its bundles, AppImages, desktop
    /// entries, programs and user Flatpak installation, owned by this process's user. No system
    /// root is read.
    [[nodiscard]] static ApplicationSources homeOnly(const std::string& home);
};

} // namespace pelx
