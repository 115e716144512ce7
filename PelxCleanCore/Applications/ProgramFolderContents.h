#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Volumes/MountTable.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// What a folder a user unpacked a program into holds besides the program, read the way the
/// kernel and the desktop see it: moving the folder would carry away whatever it holds. Reads
/// the mount table, follows links through the place resolver (never waiting on a mount that does
/// not answer) and walks the folder without descending into another mount.
///
/// One object serves one inventory: it reads the mount table at most once, follows each path
/// once and walks each folder at most once, keeping its verdict, so judging a program's folder
/// for each of its entries costs one walk. Not for use by two threads at once; make one per
/// inventory.
class ProgramFolderContents {
public:
    /// The mount a path is on, the path itself not followed; nothing when it cannot be told.
    using MountOf = std::function<std::optional<uint64_t>(const std::string& path)>;
    /// The mounts of the process's namespace.
    using ReadMounts = std::function<MountTable()>;

    /// Where the mounts and places are read; tests replace them.
    struct Sources {
        /// How links are followed, and where the mount table is read when `mounts` is empty.
        platform::PlaceResolver::Sources places;
        /// Asked of the folder judged and then of each folder of the walk, once, before it is
        /// read.
        MountOf mountOf;
        /// `MountTable::read(places.procRoot)` when empty.
        ReadMounts mounts{};
    };

    /// `kept`: the user's folders and base folders, which no program's folder may hold.
    ProgramFolderContents(std::vector<std::string> kept, Sources sources);

    /// True when `folder`, at any depth, holds what is not one program's: a version-control folder
    /// or file (".git", ".hg", ".svn", ".bzr"; ".git" is a file in a worktree), one of the kept
    /// folders, compared as written and with links followed on both sides, or a mount point
    /// (listed in the mount table, or a folder on another mount than `folder`'s). Links inside are
    /// not followed: moving the folder moves them alone. Also true when it cannot be told:
    /// `folder` cannot be resolved, or a folder inside cannot be read. The kept folders and the
    /// mount table are looked at before the walk; the answer for a folder asked again is the one
    /// found the first time.
    [[nodiscard]] bool holdsMoreThanAProgram(const std::string& folder);

private:
    [[nodiscard]] bool judge(const std::string& folder);
    [[nodiscard]] bool holdsKeptFolder(const std::string& folder, const std::string& real);
    [[nodiscard]] bool holdsMountPoint(const std::string& real);
    [[nodiscard]] bool walkFindsMore(const std::string& real) const;

    std::vector<std::string> kept_;
    Sources sources_;
    platform::PlaceResolver resolver_;
    std::optional<MountTable> mounts_;     ///< read at the first folder that needs it
    std::map<std::string, bool> verdicts_; ///< by folder as asked
};

} // namespace pelx
