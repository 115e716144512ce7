#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Volumes/PlaceResolver.h"

/// What a folder a user unpacked a program into holds besides the program, read the way the
/// kernel and the desktop see it: moving the folder would carry away whatever it holds. Reads
/// the mount table, follows links through the place resolver (never waiting on a mount that does
/// not answer) and walks the folder without descending into another mount; any thread.
namespace pelx::ProgramFolderContents {

/// Where the mounts and places are read; tests replace them.
struct Sources {
    /// The mount table (`places.procRoot`) and how links are followed.
    platform::PlaceResolver::Sources places;
    /// The mount a path is on, the path itself not followed; nothing when it cannot be told.
    std::function<std::optional<uint64_t>(const std::string& path)> mountOf;
};

/// True when `folder`, at any depth, holds what is not one program's: a version-control folder
/// or file (".git", ".hg", ".svn", ".bzr"; ".git" is a file in a worktree), one of `kept` (the
/// user's folders and base folders), compared as written and with links followed on both sides,
/// or a mount point (listed in the mount table, or a folder on another mount than `folder`'s).
/// Links inside are not followed: moving the folder moves them alone. Also true when it cannot
/// be told: `folder` cannot be resolved, or a folder inside cannot be read.
[[nodiscard]] bool holdsMoreThanAProgram(const std::string& folder, const std::vector<std::string>& kept,
                                         const Sources& sources);

} // namespace pelx::ProgramFolderContents
