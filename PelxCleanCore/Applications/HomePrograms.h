#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Applications/EntryLaunches.h"
#include "Applications/ProgramFolderContents.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// Programs a user unpacked in the home without a package manager ("~/.local/opt/Discord",
/// "~/opt/Tool", an AppImage in "~/Applications"), found from the program a desktop entry runs,
/// so that the entry's application is sized and removed as what it really is. Reads a few
/// statuses. One object serves one inventory: each folder's contents are walked at most once
/// for all its entries, and the mount table read at most once; not for two threads at once.
class HomePrograms {
public:
    /// What an entry's program belongs to.
    struct Program {
        /// The folder holding the program that is provably its own, or the AppImage file itself
        /// directly in a program folder; for a managed program the folder its manager keeps it
        /// in. When not `own`, the folder the program lies in, to be named and never taken.
        std::string path;
        /// The tool that installed and updates it ("JetBrains Toolbox"); empty when the user's
        /// own. A managed program is removed with its manager, never by moving its folder.
        std::string manager;
        /// False when nothing shows that `path` holds this program alone.
        bool own = true;
        /// When not `own`, what the program is measured on: the folder when only its place keeps
        /// it from being the program's own (a folder named after it directly in the home), else
        /// the program's real file, links followed. Empty when `own` (measured as `path`) or when
        /// the real file cannot be told.
        std::string size{};
        /// True when the folder is not `own` only because what some entry starts could not be
        /// read in full (`EntryLaunches::Launch::unknown`): it may lie there.
        bool unknownEntry = false;
        /// When `unknownEntry`: the file of an entry that could not be read in full (one whose
        /// reader named it, `Launch::from`; empty when none did), and why.
        std::string unknownFrom{};
        EntryUnread unknownWhy = EntryUnread::none;

        friend bool operator==(const Program&, const Program&) = default;
    };

    /// The mount a path is on, the path itself not followed; nothing when it cannot be told.
    using MountOf = std::function<std::optional<uint64_t>(const std::string& path)>;

    /// The program folders of `home` ("~/.local/opt", "~/opt", "~/Applications"), its links
    /// followed, keeping clear of its standard folders (as written and where they lead); only what
    /// `owner` owns counts. `started` is what every entry and AppImage may start (`EntryLaunches`,
    /// every path already followed through its links): a folder holding anything another
    /// program's entry names, or whose path from the home the text of such an entry holds
    /// (`FolderMention`), or whose name the code it reads writes while reaching the home
    /// (`Launch::homeCode`), is not one program's. What this program is (its real file, each link on
    /// the way to it) never counts, nor, in an entry that may start it, the folder it starts in
    /// when that is the program's folder or its "bin". In the program's own entries (those whose
    /// program is its file, or runs its own command-line script through a link, `runsOwnScript`;
    /// with no program, those whose first file started is) only a second
    /// program counts: a file any command of any entry starts (`Launch::started`) other than the
    /// program and a script of its own lying wholly in the folder; its `TryExec`,
    /// configuration, libraries, runtime and folders do not. Another program's entry with a word
    /// that may lead into the folder (`Launch::openStarts`: "~/opt/alpha-" for "~/opt/alpha-2.1")
    /// refuses it as one naming its insides does. While any
    /// entry is `unknown`, no folder is the program's own. `mountOf` reads the mount (statx's mount id when
    /// empty), `mounts` the mount table (read from `places.procRoot` when empty). Follows links without
    /// waiting on a mount that does not answer (asked as `places` says). A helper is a file that
    /// `reading` (what read `started`; it must outlive this object) read as a script, with or
    /// without "#!" (`EntryLaunches::scriptRead`), never read again; without `reading`, none is.
    HomePrograms(std::string home, uid_t owner, std::vector<EntryLaunches::Launch> started,
                 MountOf mountOf = {}, const platform::PlaceResolver::Sources& places = {},
                 ProgramFolderContents::ReadMounts mounts = {}, const EntryLaunches* reading = nullptr);

    /// What the program at `command`'s first argument belongs to, for the entry named
    /// `entryName`; that argument is the program's real path (`EntryLaunches::Launch::program`),
    /// so a program started through a link or a linked home is judged where it lies. The program's folder is
    /// the nearest one above it named after the program
    /// (`ProgramFolderName`), never one further up; it is its own when it is owned by the user,
    /// reached through no link, on the same mount as its parent, no shared folder such as "bin",
    /// holds no standard folder, version-control entry or mount point (`ProgramFolderContents`)
    /// and no other program (`started`), is named after the program's file or holds
    /// the program directly or in its "bin" (an entry's name may be a collection's: "Games"), and the program
    /// lies in no virtual environment (a "pyvenv.cfg" above it); while an entry is unknown such a
    /// folder is only named (`unknownEntry`), sized as itself. An AppImage directly in a program
    /// folder is its own file. Any other program in a program folder is not `own`, with the
    /// folder named after it, else its top folder there; a program elsewhere in the home never
    /// is, with the folder named after it, else the folder it lies in. Nothing for a wrapper that
    /// starts something else (`env`, a shell, an interpreter, `flatpak`, `snap`...), a program
    /// outside the home or missing, and a path with "." or ".." parts.
    [[nodiscard]] std::optional<Program> of(const std::vector<std::string>& command,
                                            std::string_view entryName) const;

    /// True when `launch` runs, through a link outside `folder` (`Launch::named`), a script of
    /// the folder's own that the reading read (`EntryLaunches::scriptRead`), whose reading is
    /// known, finds `program`, finds no file outside the folder but launchers of others outside
    /// the home, names no place of the home outside it but the links on the way into it and
    /// places where nothing is, and holds no word that may lead into the home outside it: the
    /// program's own command-line script ("~/.local/bin/editor" to "~/opt/editor/bin/editor"),
    /// which starts it alone. Follows the places named without waiting on a mount that does not
    /// answer.
    [[nodiscard]] bool runsOwnScript(const EntryLaunches::Launch& launch, const std::string& folder,
                                     const std::string& program) const;

    /// How many times judging folders has looked at an entry's launch: the work that is to stay
    /// linear in the entries, each folder looking only at the entries that concern it.
    [[nodiscard]] size_t launchesJudged() const { return launchesJudged_; }

    /// The folder directly in one of `home`'s program folders ("~/.local/opt", "~/opt",
    /// "~/Applications") that `path` lies in or is ("~/opt/tool" for "~/opt/tool/bin/tool"); nothing
    /// for a path elsewhere. Both are tidied absolute paths. Pure.
    [[nodiscard]] static std::optional<std::string> programFolderOf(const std::string& home,
                                                                    const std::string& path);

    /// The mount id of `path` (statx), the path itself not followed.
    [[nodiscard]] static std::optional<uint64_t> mountID(const std::string& path);

private:
    [[nodiscard]] std::optional<Program> managed(const std::string& program, const std::string& folder,
                                                 std::string_view manager) const;
    [[nodiscard]] Program unpacked(const std::string& program, const std::string& folder,
                                   std::string_view entryName) const;
    [[nodiscard]] Program elsewhere(const std::string& program, std::string_view entryName) const;
    [[nodiscard]] bool isProvablyOwn(const std::string& named, const std::string& folder,
                                     const std::string& program) const;
    [[nodiscard]] std::optional<std::string>
    namedFolder(const std::string& program, const std::string& folder, std::string_view entryName) const;
    [[nodiscard]] bool inVirtualEnvironment(const std::string& program) const;
    [[nodiscard]] std::string realFile(const std::string& program) const;
    [[nodiscard]] bool isOwnFolder(const std::string& path) const;
    [[nodiscard]] bool onParentsMount(const std::string& path) const;
    /// True when `launch` runs a wrapper outside `folder` whose reading finds `program` there and
    /// no other file of the folder.
    [[nodiscard]] static bool wraps(const EntryLaunches::Launch& launch, const std::string& folder,
                                    const std::string& program);
    /// Nothing when `folder` holds another program; else the helpers that must be scripts.
    [[nodiscard]] std::optional<std::set<std::string>> otherPrograms(const std::string& folder,
                                                                     const std::string& program) const;
    /// True when the entries' reading read the file at `path` as a script. Reads nothing.
    [[nodiscard]] bool isScript(const std::string& path) const;

    std::string home_;
    /// The home's spellings from the root (as given, where it leads, a linked home): a text
    /// naming a folder from the root names the home's only through one of them.
    std::vector<std::string> homes_;
    uid_t owner_;
    std::vector<EntryLaunches::Launch> started_;
    const EntryLaunches* reading_; ///< what read `started_`, its scripts remembered; may be null
    std::unordered_set<std::string> startedPrograms_; ///< every entry's `program` and `started`
    bool unknownEntry_ = false;                       ///< some entry's `unknown`
    std::string unknownFrom_;                         ///< the first such entry's file that is known
    EntryUnread unknownWhy_ = EntryUnread::none;      ///< and why it is unknown
    /// Each word of the entries' texts (`FolderMention::words`): the entries holding it, by index.
    std::unordered_map<std::string, std::vector<size_t>> textWords_;
    /// Each entry's program (else its first file started) and every file its reading found: the
    /// entries, by index, that may start a program at that path.
    std::unordered_map<std::string, std::vector<size_t>> starting_;
    /// Every entry's `paths`, sorted, with the entry's index: the entries naming a folder's insides.
    std::vector<std::pair<std::string, size_t>> paths_;
    /// Every entry's `openStarts`, sorted, with the entry's index: those a folder's path starts
    /// with, and those lying in it, are the entries that may lead into it.
    std::vector<std::pair<std::string, size_t>> openStarts_;
    mutable size_t launchesJudged_ = 0;
    MountOf mountOf_;
    /// Follows programs to their real files as the caller's place sources say.
    mutable platform::PlaceResolver resolver_;
    /// Judges folders against the home's standard folders, as written and where they lead.
    mutable ProgramFolderContents contents_;
};

} // namespace pelx
