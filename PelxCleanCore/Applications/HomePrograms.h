#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pelx {

/// Programs a user unpacked in the home without a package manager ("~/.local/opt/Discord",
/// "~/opt/Tool", an AppImage in "~/Applications"), found from the program a desktop entry runs,
/// so that the entry's application is sized and removed as what it really is. Reads a few
/// statuses; a plain value, any thread.
class HomePrograms {
public:
    /// What an entry's program belongs to.
    struct Program {
        /// The top folder holding the program directly under one of the program folders, or the
        /// AppImage file itself there; for a managed program the folder its manager keeps it in.
        std::string path;
        /// The tool that installed and updates it ("JetBrains Toolbox"); empty when the user's
        /// own. A managed program is removed with its manager, never by moving its folder.
        std::string manager;

        friend bool operator==(const Program&, const Program&) = default;
    };

    /// The program folders of `home` ("~/.local/opt", "~/opt", "~/Applications"), keeping clear
    /// of its standard folders; only what `owner` owns counts.
    HomePrograms(std::string home, uid_t owner);

    /// What the program at `command`'s first argument belongs to; nothing for a wrapper that
    /// starts something else (`env`, a shell, an interpreter, `flatpak`, `snap`...), a program
    /// outside the program folders, a path with "." or ".." parts or through a symbolic link, a
    /// top entry that is a link, not owned by the user, a standard folder or a shared one such
    /// as "bin", and a file there that is no AppImage.
    [[nodiscard]] std::optional<Program> of(const std::vector<std::string>& command) const;

    /// True when `program` (a path or a name) is a launcher of other programs. Pure.
    [[nodiscard]] static bool isWrapper(std::string_view program);

private:
    [[nodiscard]] std::optional<std::string> topEntry(const std::string& program, const std::string& folder,
                                                      bool allowFile) const;

    std::string home_;
    uid_t owner_;
    std::vector<std::string> standardFolders_;
};

} // namespace pelx
