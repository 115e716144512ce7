#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Whether a text an entry starts from (its command lines, the scripts they run) may name a
/// folder of the home in a spelling no reading of it knows: a net beneath the reading, which only
/// ever refuses. Pure; any thread.
namespace pelx::FolderMention {

/// True when `text` holds `fromHome` (the folder's path from the home, "opt/alpha") as a path
/// written from the home: after "~/", "$HOME/", "/home/$USER/", "../", any expansion, or at the
/// start of a word, as the home is where an entry starts; written from the root only through one
/// of `homes` (the home's spellings from the root: as given, where it leads, a linked home), also
/// in a `file://` URL. Before its end, a "/" or anything that cannot go on a file's name (a quote,
/// a blank, "$", a glob...). Also written percent-encoded, as a URL holds it, and with a
/// backslash before each blank, as a shell reads it. A path from the root of the same name
/// ("/opt/alpha", "/usr/local/opt/alpha", "file:///opt/alpha") is no place in the home;
/// "opt/alphabet" and "myopt/alpha" are other folders. Leans towards finding it: a path from the
/// root that climbs ("..") may reach the home.
[[nodiscard]] bool found(std::string_view text, std::string_view fromHome,
                         std::span<const std::string> homes);

/// The home's spellings from the root for `found`: `written` (tidied), `real` (where it leads)
/// and, for each under "/home" or "/var/home", the same under the other, which systems with a
/// read-only root link to each other.
[[nodiscard]] std::vector<std::string> homeSpellings(std::string_view written, std::string_view real);

/// True when `text` holds `name` (a folder's last part, "alpha-2.1") whole: neither before nor
/// after a letter of a name ("alpha-2.1.bak", "old-alpha-2.1" are other names), wherever it stands;
/// or a part of a path (between "/" and line ends) that is a pattern with a fixed start matching it
/// as the shell matches a name ("alpha-*", "alpha-?.?"; "*" alone names nothing).
[[nodiscard]] bool named(std::string_view text, std::string_view name);

/// A word that every text `found` holds `fromHome` in holds whole among its `words`, so that only
/// the texts holding it need a search: the first run of letters and digits (ASCII) of its last
/// part when that part starts with one; nothing when every text must be searched.
[[nodiscard]] std::optional<std::string_view> key(std::string_view fromHome);

/// Every run of letters and digits (ASCII) in `text`, in order.
[[nodiscard]] std::vector<std::string_view> words(std::string_view text);

} // namespace pelx::FolderMention
