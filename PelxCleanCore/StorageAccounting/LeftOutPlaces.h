#pragma once

#include <string>
#include <vector>

namespace pelx {

/// The folders whose files the searches for large files, duplicates and similar images never
/// offer, besides the insides of packages. Trash folders found by name in the tree (a volume's
/// ".Trash-<uid>" and ".Trash/<uid>") are left out whatever this holds. A plain value.
struct LeftOutPlaces {
    /// The insides of installed applications (Flatpak installation folders, Snap images): package
    /// contents, left out unless package contents are asked for.
    std::vector<std::string> packageFolders;
    /// Never searched: the home's Trash (emptying it would lose a copy kept there) and the
    /// desktop's thumbnail caches (copies of pictures it made itself, not the user's).
    std::vector<std::string> excludedFolders;
    /// Never offered, with every file beside them whose name is theirs followed by "-" or "." and
    /// more: the program's own history file, its journal, write-ahead log and session journals.
    std::vector<std::string> ownFiles;

    /// The places of `home`: its Trash and thumbnail caches excluded, `applicationInsides` as
    /// package folders. Reads only the home's user-dirs.dirs; any thread.
    [[nodiscard]] static LeftOutPlaces of(const std::string& home,
                                          std::vector<std::string> applicationInsides);

    friend bool operator==(const LeftOutPlaces&, const LeftOutPlaces&) = default;
};

} // namespace pelx
