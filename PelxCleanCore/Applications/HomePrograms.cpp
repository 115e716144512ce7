#include "Applications/HomePrograms.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "Applications/CommandWords.h"
#include "Applications/FolderMention.h"
#include "Applications/ProgramFolderContents.h"
#include "Applications/ProgramFolderName.h"
#include "Platform/Applications/AppImageFile.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/StatxMount.h"
#include "Platform/Process/UserFolders.h"
#include "Platform/Process/XdgFolders.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {
namespace {

/// Where users unpack programs by hand, relative to the home.
constexpr std::string_view programFolders[] = {".local/opt", "opt", "Applications"};

/// Folders where a tool installs and updates programs for the user, one program per entry.
struct ManagedFolder {
    std::string_view apps; ///< relative to the home
    std::string_view manager;
};
constexpr ManagedFolder managedFolders[] = {
    {".local/share/JetBrains/Toolbox/apps", "JetBrains Toolbox"},
};

/// A prefix laid out in a program folder ("~/opt/bin", "~/opt/share") is shared by everything
/// installed there: never one program's folder.
const std::set<std::string_view>& sharedNames() {
    static const std::set<std::string_view> names{"bin",     "sbin",  "lib",     "lib32", "lib64",
                                                  "libexec", "share", "include", "etc",   "var",
                                                  "man",     "src",   "local",   "opt",   "doc"};
    return names;
}

/// The home's standard folders, as written and, where links lead elsewhere, where they lead.
std::vector<std::string> standardFoldersOf(const std::string& home,
                                           const platform::PlaceResolver::Sources& places) {
    const platform::XdgFolders xdg = platform::XdgFolders::of(home, places);
    std::vector<std::string> folders = platform::UserFolders::of(home, places).all();
    folders.insert(folders.end(), {xdg.data, xdg.config, xdg.cache, xdg.state});
    platform::PlaceResolver resolver(places);
    for (size_t i = 0, written = folders.size(); i < written; ++i)
        if (const auto place = resolver.resolve(folders[i]); place && place->path != folders[i])
            folders.push_back(place->path);
    return folders;
}

} // namespace

HomePrograms::HomePrograms(std::string home, uid_t owner, std::vector<EntryLaunches::Launch> started,
                           MountOf mountOf, const platform::PlaceResolver::Sources& places,
                           ProgramFolderContents::ReadMounts mounts, const EntryLaunches* reading)
    : home_(standardizedPath(home)), owner_(owner), started_(std::move(started)), reading_(reading),
      mountOf_(mountOf ? std::move(mountOf) : MountOf(&HomePrograms::mountID)), resolver_(places),
      contents_(standardFoldersOf(home_, places),
                {.places = places, .mountOf = mountOf_, .mounts = std::move(mounts)}) {
    // Programs are judged where they lie: a linked home, and its folders, by where they lead.
    const std::string written = home_;
    if (const auto place = resolver_.resolve(home_); place && place->exists) home_ = place->path;
    homes_ = FolderMention::homeSpellings(written, home_);
    for (size_t i = 0; i < started_.size(); ++i) {
        const EntryLaunches::Launch& launch = started_[i];
        startedPrograms_.insert(launch.started.begin(), launch.started.end());
        if (launch.program) startedPrograms_.insert(*launch.program);
        // The first unknown entry that names its file tells the user what to look at.
        if (launch.unknown && (!unknownEntry_ || (unknownFrom_.empty() && !launch.from.empty()))) {
            unknownFrom_ = launch.from;
            unknownWhy_ = launch.unread;
        }
        unknownEntry_ = unknownEntry_ || launch.unknown;
        for (const std::string& text : launch.texts)
            for (const std::string_view word : FolderMention::words(text)) {
                std::vector<size_t>& holders = textWords_[std::string(word)];
                if (holders.empty() || holders.back() != i) holders.push_back(i);
            }
        const auto starts = [&](const std::string& path) {
            std::vector<size_t>& holders = starting_[path];
            if (holders.empty() || holders.back() != i) holders.push_back(i);
        };
        if (launch.program)
            starts(*launch.program);
        else if (!launch.started.empty())
            starts(launch.started.front());
        for (const EntryLaunches::File& file : launch.files) starts(file.path);
        for (const std::string& path : launch.paths) paths_.emplace_back(path, i);
        for (const std::string& start : launch.openStarts) openStarts_.emplace_back(start, i);
    }
    std::ranges::sort(paths_);
    std::ranges::sort(openStarts_);
}

std::optional<std::string> HomePrograms::programFolderOf(const std::string& home, const std::string& path) {
    for (const std::string_view name : programFolders) {
        const std::string folder = joinedPath(home, name);
        if (!isStrictlyUnder(path, folder)) continue;
        const std::string rest = path.substr(folder.size() + 1);
        return joinedPath(folder, rest.substr(0, rest.find('/')));
    }
    return std::nullopt;
}

std::optional<uint64_t> HomePrograms::mountID(const std::string& path) {
    struct statx status {};
    // Never synced: the mount id is the kernel's own, and a FUSE mount is not asked.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                STATX_MNT_ID, &status) != 0 ||
        !(status.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return statxMountID(status);
}

std::optional<HomePrograms::Program> HomePrograms::of(const std::vector<std::string>& command,
                                                      std::string_view entryName) const {
    if (command.empty() || CommandWords::isLauncher(command.front())) return std::nullopt;
    const std::string& program = command.front();
    // Only the path as written: a relative name or one that climbs out names no folder here.
    if (!program.starts_with('/') || standardizedPath(program) != program) return std::nullopt;
    struct stat status {};
    if (::lstat(program.c_str(), &status) != 0) return std::nullopt;
    for (const ManagedFolder& folder : managedFolders) {
        const std::string apps = joinedPath(home_, folder.apps);
        if (isStrictlyUnder(program, apps)) return managed(program, apps, folder.manager);
    }
    for (const std::string_view name : programFolders) {
        const std::string folder = joinedPath(home_, name);
        if (isStrictlyUnder(program, folder)) return unpacked(program, folder, entryName);
    }
    if (isStrictlyUnder(program, home_)) return elsewhere(program, entryName);
    return std::nullopt;
}

std::optional<HomePrograms::Program>
HomePrograms::managed(const std::string& program, const std::string& folder, std::string_view manager) const {
    const std::string rest = program.substr(folder.size() + 1);
    const std::string top = joinedPath(folder, rest.substr(0, rest.find('/')));
    // Measured only, never moved: its manager keeps one program per folder there.
    if (top == program || !isOwnFolder(top)) return std::nullopt;
    return Program{top, std::string(manager)};
}

HomePrograms::Program HomePrograms::unpacked(const std::string& program, const std::string& folder,
                                             std::string_view entryName) const {
    const std::string rest = program.substr(folder.size() + 1);
    const std::string top = joinedPath(folder, rest.substr(0, rest.find('/')));
    if (top == program) {
        struct stat status {};
        const bool ownImage = !platform::passesThroughLink(home_, program) &&
                              ::lstat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                              status.st_uid == owner_ && onParentsMount(program) &&
                              AppImageFile::isAppImage(program);
        return ownImage ? Program{program, {}} : Program{folder, {}, false, realFile(program)};
    }
    const std::optional<std::string> named = namedFolder(program, folder, entryName);
    if (!named) return Program{top, {}, false, realFile(program)};
    if (!isProvablyOwn(*named, folder, program)) return Program{*named, {}, false, realFile(program)};
    // What an entry that could not be read starts may lie in it: only named, sized as the folder.
    if (unknownEntry_) return Program{*named, {}, false, *named, true, unknownFrom_, unknownWhy_};
    return Program{*named, {}};
}

HomePrograms::Program HomePrograms::elsewhere(const std::string& program, std::string_view entryName) const {
    // Only named, wherever it lies: the home holds the user's projects and folders, not programs.
    const std::optional<std::string> named = namedFolder(program, home_, entryName);
    if (!named) return Program{parentPath(program), {}, false, realFile(program)};
    // Sized as that folder only when nothing but its place keeps it from being the program's own.
    return Program{*named, {}, false, isProvablyOwn(*named, home_, program) ? *named : realFile(program)};
}

std::optional<std::string> HomePrograms::namedFolder(const std::string& program, const std::string& folder,
                                                     std::string_view entryName) const {
    // The nearest folder named after the program: "Games/foo" for "Games/foo/foo", never "Games".
    for (std::string named = parentPath(program); isStrictlyUnder(named, folder); named = parentPath(named))
        if (ProgramFolderName::match(lastPathComponent(named), program, entryName) !=
            ProgramFolderName::Match::none)
            return named;
    return std::nullopt;
}

bool HomePrograms::isProvablyOwn(const std::string& named, const std::string& folder,
                                 const std::string& program) const {
    // A folder of a prefix laid out there ("~/opt/share/tool") is not one program's either.
    const bool inPrefix =
        std::ranges::any_of(pathComponents(named.substr(folder.size())),
                            [](const std::string& part) { return sharedNames().contains(part); });
    // Matched by the entry's name alone ("Games" running "Games/launcher/run"), the folder may be
    // a collection's: it is the program's only when the program lies in it or in its "bin".
    const bool byEntryNameOnly =
        ProgramFolderName::match(lastPathComponent(named), program, "") == ProgramFolderName::Match::none;
    const std::string holder = parentPath(program);
    const bool holdsDirectly = holder == named || (holder == joinedPath(named, "bin"));
    if (inPrefix || (byEntryNameOnly && !holdsDirectly)) return false;
    // What reads nothing first: the walk of a large folder is the costly part.
    const std::optional<std::set<std::string>> helpers = otherPrograms(named, program);
    return helpers && !inVirtualEnvironment(program) && isOwnFolder(named) &&
           std::ranges::all_of(*helpers, [&](const std::string& helper) { return isScript(helper); });
}

bool HomePrograms::inVirtualEnvironment(const std::string& program) const {
    // A Python virtual environment marks its root with "pyvenv.cfg": its programs are a project's.
    for (std::string folder = parentPath(program); isStrictlyUnder(folder, home_);
         folder = parentPath(folder)) {
        struct stat status {};
        if (::lstat(joinedPath(folder, "pyvenv.cfg").c_str(), &status) == 0) return true;
    }
    return false;
}

std::string HomePrograms::realFile(const std::string& program) const {
    const auto place = resolver_.resolve(program);
    return place && place->exists ? place->path : std::string();
}

bool HomePrograms::isOwnFolder(const std::string& path) const {
    // A linked folder would put another place up for removal.
    if (platform::passesThroughLink(home_, path)) return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != owner_)
        return false;
    return onParentsMount(path) && !contents_.holdsMoreThanAProgram(path);
}

bool HomePrograms::onParentsMount(const std::string& path) const {
    // A mount of its own (a disk, a bind mount of another folder) holds more than the program.
    const auto own = mountOf_(path);
    const auto parent = mountOf_(parentPath(path));
    return own && parent && *own == *parent;
}

std::optional<std::set<std::string>> HomePrograms::otherPrograms(const std::string& folder,
                                                                 const std::string& program) const {
    const std::string bin = joinedPath(folder, "bin");
    // The entries whose text may name the folder in a spelling no reading knows: only those
    // holding its key word are searched, so that judging every folder stays linear in the texts.
    // Code reaching the home may build the path from the folder's name written apart.
    const std::string fromHome = folder.substr(home_.size() + 1);
    const std::string name = lastPathComponent(folder);
    std::unordered_set<const EntryLaunches::Launch*> naming;
    const auto search = [&](const EntryLaunches::Launch& launch) {
        ++launchesJudged_;
        if (std::ranges::any_of(
                launch.texts,
                [&](const std::string& text) { return FolderMention::found(text, fromHome, homes_); }) ||
            std::ranges::any_of(launch.homeCode, [&](const std::string& strings) {
                return FolderMention::named(strings, name);
            }))
            naming.insert(&launch);
    };
    if (const std::optional<std::string_view> key = FolderMention::key(fromHome)) {
        if (const auto holders = textWords_.find(std::string(*key)); holders != textWords_.end())
            for (const size_t i : holders->second) search(started_[i]);
    } else {
        std::ranges::for_each(started_, search);
    }
    // Only an entry that may start the program, names a path in the folder or holds the folder's
    // path in its text can refuse it or bring a helper: only those are judged, so that judging
    // every folder stays linear in the entries.
    std::vector<size_t> judged;
    if (const auto holders = starting_.find(program); holders != starting_.end()) judged = holders->second;
    const auto at = std::ranges::equal_range(paths_, folder, {}, &std::pair<std::string, size_t>::first);
    const auto inside =
        std::ranges::lower_bound(paths_, folder + "/", {}, &std::pair<std::string, size_t>::first);
    const auto past =
        std::ranges::lower_bound(paths_, folder + "0", {}, &std::pair<std::string, size_t>::first);
    for (const auto& [path, i] : at) judged.push_back(i);
    for (auto held = inside; held != past; ++held) judged.push_back(held->second);
    // A word open past its start may lead into the folder when the folder's path starts with that
    // start ("~/opt/alpha-" for "~/opt/alpha-2.1") or the start lies in the folder.
    const std::string within = folder + "/";
    const auto leadsIn = [&](std::string_view start) {
        return within.starts_with(start) || start.starts_with(within);
    };
    for (size_t length = 1; length <= within.size(); ++length) {
        const auto opens = std::ranges::equal_range(openStarts_, within.substr(0, length), {},
                                                    &std::pair<std::string, size_t>::first);
        for (const auto& [start, i] : opens) judged.push_back(i);
    }
    for (auto open =
             std::ranges::lower_bound(openStarts_, within, {}, &std::pair<std::string, size_t>::first);
         open != openStarts_.end() && open->first.starts_with(within); ++open)
        judged.push_back(open->second);
    for (const EntryLaunches::Launch* launch : naming)
        judged.push_back(static_cast<size_t>(launch - started_.data()));
    std::ranges::sort(judged);
    judged.erase(std::ranges::unique(judged).begin(), judged.end());
    std::set<std::string> helpers;
    const bool refused = std::ranges::any_of(judged, [&](const size_t i) {
        const EntryLaunches::Launch& launch = started_[i];
        ++launchesJudged_;
        const bool ownScript = launch.program && runsOwnScript(launch, folder, program);
        const bool programs = launch.program
                                  ? *launch.program == program || wraps(launch, folder, program) || ownScript
                                  : !launch.started.empty() && launch.started.front() == program;
        if (!programs && naming.contains(&launch)) return true;
        // What is this program (its file, each link on the way to it) counts for nothing; so
        // does, in an entry that may start it, the folder it starts in when that is the program's
        // folder or its "bin".
        std::set<std::string> own;
        if (programs) own.insert({program, launch.named.value_or(program)});
        for (const EntryLaunches::File& file : launch.files)
            if (file.path == program || (ownScript && file.path == *launch.program)) {
                own.insert(file.path);
                own.insert(file.named);
                own.insert(file.links.begin(), file.links.end());
            }
        if (!own.empty())
            for (const std::string& start : launch.folders)
                if (start == folder || start == bin) own.insert(start);
        if (!programs)
            return std::ranges::any_of(launch.openStarts, leadsIn) ||
                   std::ranges::any_of(launch.paths, [&](const std::string& path) {
                       return isAtOrUnder(path, folder) && !own.contains(path);
                   });
        // In the program's own entries, only a second program counts: a file some command of any
        // entry starts, unless it is a helper of the program's own lying wholly inside the folder
        // (a script, told once nothing in the folder may keep a read waiting).
        for (const EntryLaunches::File& file : launch.files) {
            if (own.contains(file.path) || !startedPrograms_.contains(file.path)) continue;
            std::vector<std::string> places{file.named, file.path};
            places.insert(places.end(), file.links.begin(), file.links.end());
            if (std::ranges::none_of(places,
                                     [&](const std::string& place) { return isAtOrUnder(place, folder); }))
                continue;
            if (std::ranges::any_of(places,
                                    [&](const std::string& place) { return !isAtOrUnder(place, folder); }))
                return true;
            helpers.insert(file.path);
        }
        return false;
    });
    if (refused) return std::nullopt;
    return helpers;
}

bool HomePrograms::wraps(const EntryLaunches::Launch& launch, const std::string& folder,
                         const std::string& program) {
    // A wrapper kept outside the folder ("~/.local/bin/tool" running "~/opt/tool/tool") starts the
    // program when its reading finds it, and nothing else of the folder.
    if (!launch.program || isAtOrUnder(*launch.program, folder)) return false;
    bool found = false;
    for (const EntryLaunches::File& file : launch.files) {
        if (file.path == program) {
            found = true;
        } else if (isAtOrUnder(file.path, folder) || isAtOrUnder(file.named, folder)) {
            return false;
        }
    }
    return found;
}

bool HomePrograms::runsOwnScript(const EntryLaunches::Launch& launch, const std::string& folder,
                                 const std::string& program) const {
    if (launch.unknown || !launch.program || !launch.named || *launch.program == program ||
        !isStrictlyUnder(*launch.program, folder) || isAtOrUnder(*launch.named, folder) ||
        !isScript(*launch.program))
        return false;
    const auto inHome = [&](const std::string& path) {
        return std::ranges::any_of(homes_, [&](const std::string& home) { return isAtOrUnder(path, home); });
    };
    bool found = false;
    std::set<std::string> toFolder; // the link, and every link met on the way to a file of the folder
    for (const EntryLaunches::File& file : launch.files) {
        if (isAtOrUnder(file.path, folder)) {
            found = found || file.path == program;
            toFolder.insert(file.named);
            toFolder.insert(file.links.begin(), file.links.end());
        } else if (inHome(file.path) || !CommandWords::isLauncher(lastPathComponent(file.path))) {
            return false;
        }
    }
    const auto outOfFolder = [&](const std::string& start) {
        return !start.starts_with(folder + "/") && std::ranges::any_of(homes_, [&](const std::string& home) {
            return isAtOrUnder(start, home) || home.starts_with(start);
        });
    };
    // A place where nothing is starts nothing: the script's "$0" read as the link names it
    // ("~/.local/bin/../editor") as well as where it leads.
    const auto nothingThere = [&](const std::string& path) {
        const auto place = resolver_.resolve(path);
        return place && !place->exists;
    };
    return found && std::ranges::none_of(launch.openStarts, outOfFolder) &&
           std::ranges::all_of(launch.paths, [&](const std::string& path) {
               return !inHome(path) || isAtOrUnder(path, folder) || toFolder.contains(path) ||
                      nothingThere(path);
           });
}

bool HomePrograms::isScript(const std::string& path) const {
    // As the entries were read, never read again: a text the launcher runs through a shell, "#!"
    // line or not, whose commands the reading counted.
    const ScriptFile* read = reading_ ? reading_->scriptRead(path) : nullptr;
    return read && read->kind == ScriptFile::Kind::script;
}

} // namespace pelx
