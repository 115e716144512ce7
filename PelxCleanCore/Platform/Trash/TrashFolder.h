#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pelx {

/// One freedesktop.org trash directory: the home trash ("$XDG_DATA_HOME/Trash"), or a volume's
/// "$top/.Trash/$uid" or "$top/.Trash-$uid". It holds `files/` (the trashed items) and
/// `info/<name>.trashinfo` (where each came from). A plain value; examining the disk is left to
/// the functions that say so.
struct TrashFolder {
    std::string path; ///< the trash directory itself
    std::string top; ///< the volume top its relative `Path` values are read against; empty for the home trash

    [[nodiscard]] std::string filesPath() const { return path + "/files"; }
    [[nodiscard]] std::string infoPath() const { return path + "/info"; }

    /// The home trash of `home`. For the process's own home (`platform::homeDirectory()`) an absolute
    /// $XDG_DATA_HOME is honoured; for any other home (an override) it is always
    /// `<home>/.local/share/Trash`.
    [[nodiscard]] static std::string homeTrashPath(const std::string& home);

    /// The places the home trash of `home` may be at, to be kept out of every cleanup and search:
    /// `homeTrashPath`, then "<home>/.local/share/Trash" when that differs (where other programs
    /// look whatever $XDG_DATA_HOME says).
    [[nodiscard]] static std::vector<std::string> homeTrashPaths(const std::string& home);
    /// The same with the data folder of `home` already read (`XdgFolders::data`): reads nothing.
    [[nodiscard]] static std::vector<std::string> homeTrashPaths(const std::string& home,
                                                                 const std::string& dataHome);

    /// The names of the trash folders of user `uid` on the volume mounted at `top`, by text
    /// alone: "$top/.Trash/$uid", then "$top/.Trash-$uid".
    [[nodiscard]] static std::vector<TrashFolder> volumeFolders(const std::string& top, uid_t uid);

    /// The trash folders of user `uid` on the volume mounted at `top` that exist now and may be
    /// used (`isUsable`), in the order of `volumeFolders`.
    [[nodiscard]] static std::vector<TrashFolder> existingVolumeFolders(const std::string& top, uid_t uid);

    /// True when this folder exists now and may be used by `uid`: a real directory (not a
    /// symbolic link) owned by `uid`, inside a real sticky "$top/.Trash" for a "$top/.Trash/$uid".
    [[nodiscard]] bool isUsable(uid_t uid) const;

    /// True when a folder named `name` inside a folder named `parentName` is a volume's trash
    /// directory by its names alone: ".Trash-<uid>", or "<uid>" inside ".Trash" (any user's).
    [[nodiscard]] static bool isVolumeTrashName(std::string_view parentName, std::string_view name);

    /// The trash folder of a trash directory's path, with the top deduced from its name
    /// (".Trash-<uid>" or ".Trash/<uid>"); any other name is a home trash.
    [[nodiscard]] static TrashFolder fromPath(const std::string& path);

    /// True when `path` (examined with lstat) is a real directory owned by `uid`.
    [[nodiscard]] static bool isUsableDirectory(const std::string& path, uid_t uid);

    /// The `Path` value to record for an item: absolute for the home trash, relative to the top
    /// for a volume trash when the item lies under it.
    [[nodiscard]] std::string pathValue(const std::string& originalPath) const;
    /// The original path a recorded `Path` value stands for; nothing when a relative value cannot
    /// be resolved (a home trash has no top).
    [[nodiscard]] std::optional<std::string> originalPath(const std::string& pathValue) const;
};

} // namespace pelx
