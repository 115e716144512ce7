#pragma once

#include <optional>
#include <string_view>
#include <vector>

/// Whether a text an entry starts from (its command lines, the scripts they run) may name a
/// folder of the home in a spelling no reading of it knows: a net beneath the reading, which only
/// ever refuses. Pure; any thread.
namespace pelx::FolderMention {

/// True when `text` holds `fromHome` (the folder's path from the home, "opt/alpha") as a path:
/// after anything but a letter of a name ("~/", "$HOME/", "/home/$USER/", "../", a `file://` URL,
/// after ":" or "=", or at the start of a word, as the home is where an entry starts), and before
/// its end, a "/" or anything that cannot go on a file's name (a quote, a blank, "$", a glob...).
/// Also written percent-encoded, as a URL holds it, and with a backslash before each blank, as a
/// shell reads it. Never when written from the root ("/opt/alpha" at the start of a word), which
/// is no place in the home; "opt/alphabet" and "myopt/alpha" are other folders. Leans towards
/// finding it.
[[nodiscard]] bool found(std::string_view text, std::string_view fromHome);

/// A word that every text `found` holds `fromHome` in holds whole among its `words`, so that only
/// the texts holding it need a search: the first run of letters and digits (ASCII) of its last
/// part when that part starts with one; nothing when every text must be searched.
[[nodiscard]] std::optional<std::string_view> key(std::string_view fromHome);

/// Every run of letters and digits (ASCII) in `text`, in order.
[[nodiscard]] std::vector<std::string_view> words(std::string_view text);

} // namespace pelx::FolderMention
