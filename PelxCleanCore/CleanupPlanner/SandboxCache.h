#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelx {

/// The cache folder of one sandboxed application of a home: Flatpak keeps it in
/// "~/.var/app/<id>/cache", Snap in "~/snap/<name>/common/.cache". The folder may not exist.
/// A plain value; any thread.
struct SandboxCache {
    std::string application; ///< the Flatpak id or the Snap name
    std::string path;        ///< the cache folder
    /// The identifier the running-application check reports while the application runs
    /// (RunningApplications.h): the Flatpak id, or the Snap's name.
    std::string runningID;

    /// The Flatpak and Snap applications of `home` that have a folder there, Flatpaks first,
    /// each kind sorted by name bytes; hidden names left out. Lists two folders; any thread.
    [[nodiscard]] static std::vector<SandboxCache> of(const std::string& home);
    /// The cache folder of the Flatpak `id` and of the Snap `name` under `home`.
    [[nodiscard]] static SandboxCache flatpak(const std::string& home, const std::string& id);
    [[nodiscard]] static SandboxCache snap(const std::string& home, const std::string& name);

    /// The Flatpak id or Snap name whose cache folder `path` is (the shapes above, under any
    /// home); nothing for any other path. Text only.
    [[nodiscard]] static std::optional<std::string> applicationOf(std::string_view path);
    /// A name to show for a sandboxed application no installed application names: the last
    /// part of a Flatpak id ("org.gimp.GIMP" gives "GIMP"), the one before it when the last is a
    /// generic word ("com.spotify.Client" gives "Spotify"), or the Snap name; underscores read as
    /// spaces and an all-lowercase name starts with a capital. Never empty for a non-empty id.
    [[nodiscard]] static std::string readableName(std::string_view application);

    friend bool operator==(const SandboxCache&, const SandboxCache&) = default;
};

} // namespace pelx
