#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

/// The identifiers of the applications running now, read from /proc: the bundle identifier of
/// every process whose executable lies inside an application bundle (a folder ending in ".app"
/// whose Info.plist `BundleInfo` reads), and the desktop-file id of every process whose cgroup is
/// a systemd unit of an application ("app-[<launcher>-]<id>-<random>.scope" or
/// "app-[<launcher>-]<id>[@<random>].service"; a Flatpak's is "app-flatpak-<id>-<pid>.scope"), and
/// the name of every Snap whose unit is "snap.<name>.<app>[-<random>].scope" or
/// "snap.<name>.<app>.service": the identifiers Flatpaks and Snaps are listed under. Processes that cannot be
/// read are passed over; an unreadable /proc gives an empty set.
namespace pelx::RunningApplications {

/// Every identifier found under `procRoot` (the real /proc by default; tests give a fake one).
/// Reads each process's exe link and cgroup file; callable from any thread.
[[nodiscard]] std::set<std::string> identifiers(const std::string& procRoot = "/proc");

/// The desktop-file id named by one systemd unit name, with "\xNN" escapes decoded; nothing when
/// the unit is not an application's.
[[nodiscard]] std::optional<std::string> desktopFileId(std::string_view unit);

/// The Snap named by one systemd unit name; nothing when the unit is not a Snap's.
[[nodiscard]] std::optional<std::string> snapName(std::string_view unit);

/// The bundle identifier (CFBundleIdentifier) of the outermost application bundle that holds
/// `executable`; nothing when there is none or its Info.plist cannot be read.
[[nodiscard]] std::optional<std::string> bundleIdentifier(const std::string& executable);

} // namespace pelx::RunningApplications
