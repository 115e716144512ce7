/*
 * Reads a home's downloads folder and turns every expected failure into a localised problem
 * instead of an exception. A clash found while the user folders were resolved ends the read before
 * anything is listed. Otherwise the other user folders and the mount points are gathered first and
 * handed to the analyser, which lists the folder where its links lead. A listing error comes back
 * as a problem worded by its error number.
 */
#include "CleanupPlanner/DownloadsFolder.h"

#include <array>
#include <cerrno>
#include <system_error>

#include "CleanupPlanner/DownloadsAnalyzer.h"
#include "Platform/Volumes/MountTable.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

using Clash = platform::UserFolders::DownloadsClash;
using Problem = DownloadsFolder::Problem;

/// The titles of the user folders, by their usual English names.
constexpr std::array<const char*, 8> folderTitles{
    textKey("Desktop"),  textKey("Documents"), textKey("Downloads"), textKey("Music"),
    textKey("Pictures"), textKey("Public"),    textKey("Templates"), textKey("Videos")};

// A name that matches none of the eight titles is returned as it stands, unlocalised, so the
// message still names the folder.
std::string titleOf(const std::string& usualName) {
    for (const char* title : folderTitles)
        if (usualName == title) return L(title);
    return usualName;
}

// Each clash kind returns its own sentence, except `unresolved`, which leaves the switch for the
// text at the end. The switch has no default, so a kind added without a case would also get that
// text and be reported as a folder that could not be followed.
std::string clashText(const Clash& clash) {
    const std::string downloads = abbreviatingHome(clash.downloads);
    const std::string other = abbreviatingHome(clash.other);
    switch (clash.kind) {
    case Clash::Kind::home:
        if (clash.throughLink)
            return L(
                "Your Downloads folder (%@) is a link to your home folder (%@): nothing in it is offered "
                "as a download.",
                downloads, other);
        return L(
            "Your Downloads folder (%@) is your home folder (%@): nothing in it is offered as a download.",
            downloads, other);
    case Clash::Kind::holdsHome:
        return L("Your Downloads folder (%@) holds your home folder (%@): nothing in it is offered as a "
                 "download.",
                 downloads, other);
    case Clash::Kind::base:
        return L(
            "Your Downloads folder (%@) is or holds %@, where programs keep their data: nothing in it is "
            "offered as a download.",
            downloads, other);
    case Clash::Kind::inCache:
        return L("Your Downloads folder (%@) lies in the cache folder %@: nothing in it is offered as a "
                 "download.",
                 downloads, other);
    case Clash::Kind::userFolder:
        if (clash.throughLink)
            return L(
                "Your Downloads folder (%@) is a link to your %@ folder (%@): nothing in it is offered as a "
                "download.",
                downloads, titleOf(clash.otherName), other);
        // Without a link in between, the message leaves out the other folder's path and gives only
        // its title.
        return L("Your Downloads folder (%@) is also your %@ folder: nothing in it is offered as a download.",
                 downloads, titleOf(clash.otherName));
    case Clash::Kind::system:
        return L("Your Downloads folder (%@) leads to %@, a folder of the system or of another user: nothing "
                 "in it is offered as a download.",
                 downloads, other);
    case Clash::Kind::unresolved:
        break;
    }
    return L(
        "Your Downloads folder (%@) could not be followed: a folder on the way to it cannot be searched, "
        "or its disk does not answer.",
        downloads);
}

Problem clashProblem(const Clash& clash) {
    // A folder whose links cannot be followed is no other folder's place: reading it failed.
    return {clash.kind == Clash::Kind::unresolved ? Problem::Kind::unreadable : Problem::Kind::withheld,
            clashText(clash)};
}

// `written` is the path the user knows and `target` the one that was listed. They are compared
// only for ENOENT: when they differ, the message also names the place the link leads to, because
// the written path itself may well be there. Only ENOENT gives `missing`; every other error gives
// `unreadable`.
Problem readingProblem(const std::system_error& error, const std::string& written,
                       const std::string& target) {
    const std::string folder = abbreviatingHome(written);
    switch (error.code().value()) {
    case ENOENT:
        return {Problem::Kind::missing,
                written == target ? L("Your Downloads folder (%@) does not exist.", folder)
                                  : L("Your Downloads folder (%@) leads to %@, which does not exist.", folder,
                                      abbreviatingHome(target))};
    case ENOTDIR:
        return {Problem::Kind::unreadable, L("Your Downloads folder (%@) is not a folder.", folder)};
    case EACCES:
    case EPERM:
        return {Problem::Kind::unreadable,
                L("macOS did not allow reading the Downloads folder. Allow it in System Settings > Privacy & "
                  "Security > Files and Folders.")};
    // Any other error number is shown with the system's own message for it, which does not come
    // from the app's localised texts.
    default:
        return {Problem::Kind::unreadable,
                L("Your Downloads folder (%@) could not be read: %@.", folder, error.code().message())};
    }
}

} // namespace

DownloadsFolder DownloadsFolder::read(const platform::UserFolders& folders, const std::string& procRoot) {
    // Both paths are dereferenced further down, so this check must come first. When no clash was
    // recorded, a default-constructed one supplies the problem.
    if (!folders.downloads || !folders.downloadsTarget)
        return {{}, clashProblem(folders.downloadsClash.value_or(Clash{}))};
    // The other folders are kept out where they are written and where they lead, as the place
    // resolver told: following them again would wait on a disk that does not answer.
    DownloadsAnalyzer::Surroundings around{folders.downloadsPlace, folders.all(), {}};
    // The written paths from `all()` stay in the list and the resolved places are added after
    // them, so an entry matching either form is left out.
    around.userFolders.insert(around.userFolders.end(), folders.places.begin(), folders.places.end());
    // Mount points come from the table: a status read of a dead mount's root waits.
    const MountTable mounts = MountTable::read(procRoot);
    for (const MountTable::Entry& mount : mounts.entries()) around.mountPoints.push_back(mount.mountPoint);
    try {
        // An empty list with no problem means the folder was read and had nothing to offer;
        // callers must look at `problem` to tell this from a failure. Only std::system_error is
        // caught here, so other exceptions reach the caller.
        return {DownloadsAnalyzer::analyze(*folders.downloadsTarget, around), std::nullopt};
    } catch (const std::system_error& error) {
        return {{}, readingProblem(error, *folders.downloads, *folders.downloadsTarget)};
    }
}

DownloadsFolder DownloadsFolder::of(const std::string& home,
                                    const platform::PlaceResolver::Sources& sources) {
    // The user folders and the mount table are both read with the same `procRoot`, so a caller
    // that replaces it in `sources` changes both together.
    return read(platform::UserFolders::of(home, sources), sources.procRoot);
}

} // namespace pelx
