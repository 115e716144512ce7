#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/InstalledApp.h"
#include "Applications/InstalledInventory.h"
#include "Applications/Leftover.h"

/// Finds Library entries named after reverse-domain identifiers that no installed
/// application answers to. Stateless; never deletes or changes anything.
namespace pelx::LeftoverFinder {

/// Answers whether some installed application answers to an identifier. Called on the
/// finder's thread, possibly several times per entry.
using Resolver = std::function<bool(const std::string& identifier)>;

/// The lower-case reverse-domain prefixes an identifier must begin with, in test order.
inline constexpr std::array<std::string_view, 29> prefixes{
    "com.", "org.", "io.", "net.", "app.",  "dev.", "co.",  "me.",   "ai.",      "us.",
    "de.",  "fr.",  "ca.", "uk.",  "jp.",   "se.",  "ch.",  "at.",   "nl.",      "it.",
    "tv.",  "ru.",  "cn.", "eu.",  "info.", "pro.", "xyz.", "tech.", "company.",
};

/// True when `name`, lower-cased, begins with one of `prefixes`, splits at "." into at least
/// three non-empty pieces, and contains no space.
[[nodiscard]] bool looksLikeIdentifier(std::string_view name);

/// The entries of `home`'s Library folders (all rows of `AppInventory::locations` except
/// LaunchAgents and Preferences/ByHost) whose stem looks like an identifier that is not known:
/// not "com.apple.", not related by dots to an installed bundle identifier, not of an
/// installed application's vendor, not of an AppImage (an installed AppImage's file name,
/// compared without case up to its first "-", "_" or ".", is the stem's last piece when that
/// piece has at least four characters and is no generic word: `isGenericIdentifierPart`), and
/// not claimed through `resolver` (asked about the stem as found, then with its last piece
/// dropped while three pieces remain). Only entries of at
/// least `minimumSize` allocated bytes are kept; largest first, equal sizes in row order, then
/// name order. Unlistable folders, folders reached through a symbolic link below `home`, and
/// unmeasurable entries are skipped. Blocks while it
/// measures; call it off the main thread.
[[nodiscard]] std::vector<Leftover> find(const std::vector<InstalledApp>& installed, const std::string& home,
                                         int64_t minimumSize, const Resolver& resolver);

/// What a search of a whole home found, and what the user should know when it found nothing.
struct HomeSearch {
    std::vector<Leftover> leftovers;
    /// Where the search looked and why it proposed less than it could. Localized.
    std::string note;
    /// False when something could not be checked (no application found, a source unreadable):
    /// finding nothing then says nothing about what is installed.
    bool complete = true;
};

/// The leftovers of a home: `find` over the Library folders, then the entries of the home's
/// data places (`UserDataPlace::of`): Flatpak data folders (~/.var/app/<id>) whose id no
/// installation holds, Snap data folders (~/snap/<name>) whose name no Snap folder holds, and
/// identifier-named entries of the XDG folders that no application of `inventory` nor
/// `resolver` answers to (as `find` decides, with the AppImages of every folder of
/// `inventory.appImageNames`, and with `inventory.startedNames` as names the last piece may equal,
/// ignoring case, under the same limits). Flatpak data comes first, then the rest; each
/// part largest first. When `inventory` holds no application nothing is proposed; a source that
/// could not be read proposes nothing it could own (its sandbox folder; for the XDG folders, any
/// source), and the note names each such source. Entries smaller than `minimumSize` are left out. Blocks;
/// call it off the main thread.
[[nodiscard]] HomeSearch findInHome(const InstalledInventory& inventory, const std::string& home,
                                    int64_t minimumSize, const Resolver& resolver);

} // namespace pelx::LeftoverFinder
