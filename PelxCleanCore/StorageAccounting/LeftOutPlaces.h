#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Process/XdgFolders.h"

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
    /// A folder of the program's own, known by its identity: the tree may reach it by another
    /// name (a linked home, `/home` -> `/var/home`; a folder given through a link).
    struct OwnFolder {
        int32_t device = 0; ///< as a scan records it: (major << 20) | minor
        uint64_t inode = 0;
        /// Empty: the folder is the program's, with everything in it; else the name of the
        /// program's file in it, left out with every file beside it carrying its name.
        std::string file;
        friend bool operator==(const OwnFolder&, const OwnFolder&) = default;
    };
    std::vector<OwnFolder> ownFolders;

    /// The identities of `folders` and of the folders `files` lie in, each with the file's name;
    /// those that cannot be read are left out (their written paths still count). Reads the disk;
    /// any thread.
    [[nodiscard]] static std::vector<OwnFolder> identify(const std::vector<std::string>& folders,
                                                         const std::vector<std::string>& files);

    /// The places of `home`: its Trash and thumbnail caches excluded, `applicationInsides` as
    /// package folders. Reads only the home's user-dirs.dirs; any thread.
    [[nodiscard]] static LeftOutPlaces of(const std::string& home,
                                          std::vector<std::string> applicationInsides);
    /// The same with the base folders of `home` already read: reads nothing.
    [[nodiscard]] static LeftOutPlaces
    of(const std::string& home, std::vector<std::string> applicationInsides, const platform::XdgFolders& xdg);

    friend bool operator==(const LeftOutPlaces&, const LeftOutPlaces&) = default;
};

} // namespace pelx
