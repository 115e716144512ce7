#pragma once

#include <string>
#include <vector>

namespace pelx {

/// The cache folder of one sandboxed application of a home: Flatpak keeps it in
/// "~/.var/app/<id>/cache", Snap in "~/snap/<name>/common/.cache". The folder may not exist.
/// A plain value; any thread.
struct SandboxCache {
    std::string application; ///< the Flatpak id or the Snap name
    std::string path;        ///< the cache folder
    /// The desktop-file id the running-application check sees while the application runs:
    /// the Flatpak id, or "<name>_<name>" for a Snap's main application.
    std::string desktopID;

    /// The Flatpak and Snap applications of `home` that have a folder there, Flatpaks first,
    /// each kind sorted by name bytes; hidden names left out. Lists two folders; any thread.
    [[nodiscard]] static std::vector<SandboxCache> of(const std::string& home);
    /// The cache folder of the Flatpak `id` and of the Snap `name` under `home`.
    [[nodiscard]] static SandboxCache flatpak(const std::string& home, const std::string& id);
    [[nodiscard]] static SandboxCache snap(const std::string& home, const std::string& name);

    friend bool operator==(const SandboxCache&, const SandboxCache&) = default;
};

} // namespace pelx
