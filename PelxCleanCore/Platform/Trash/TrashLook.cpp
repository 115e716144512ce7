#include "Platform/Trash/TrashLook.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"
#include "Platform/Files/WholeWrite.h"
#include "Platform/Trash/TrashInfo.h"
#include "Platform/Volumes/DiskUuid.h"

namespace pelx {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A .trashinfo holds one path and a date; anything far larger is not one.
constexpr size_t infoLimit = 64 * 1024;

/// The slot's `.trashinfo`: its text ("" for an empty file), nothing at all when there is none,
/// and `unreadable` set when it cannot be read.
std::optional<std::string> infoText(int info, const std::string& name, bool& unreadable) {
    struct stat status {};
    if (::fstatat(info, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        unreadable = errno != ENOENT;
        return std::nullopt;
    }
    std::optional<std::string> text = readSmallFileAt(info, name, infoLimit);
    unreadable = !text;
    return text;
}

/// True when the mount of `device` in `places`' table is made from a block device.
bool fromBlockDevice(uint64_t device, platform::PlaceResolver& places) {
    for (const MountTable::Entry& entry : places.mounts().entries())
        if (makedev(entry.major, entry.minor) == device && DiskUuid::names(entry)) return true;
    return false;
}

} // namespace

TrashLook::TrashLook(const Trash::NotedMove& move, const TrashFolder& noted, const std::string& top,
                     platform::PlaceResolver& places)
    : folder{TrashDisk::movedTop(noted.path, noted.top, top), noted.top.empty() ? std::string() : top},
      slotPath(TrashDisk::movedTop(move.trashPath, noted.top, top)),
      original(TrashDisk::movedTop(move.originalPath, noted.top, top)) {
    const std::optional<platform::PlaceResolver::Place> place = places.resolve(folder.path);
    if (!place) return;
    if (!place->exists) {
        state = State::noTrash;
        return;
    }
    if (!place->isFolder) return;
    const OwnedDescriptor trash(::open(folder.path.c_str(), directoryFlags));
    if (!trash.valid()) return;
    // A disk away leaves an empty folder at its mount point, or another disk mounted there.
    const std::optional<TrashVolume> now = TrashVolume::of(trash.get(), places);
    if (!now) return;
    volume = *now;
    const OwnedDescriptor files(::openat(trash.get(), "files", directoryFlags));
    if (!files.valid() && errno == ENOENT) {
        state = State::noTrash;
        return;
    }
    info_.reset(::openat(trash.get(), "info", directoryFlags));
    if (!files.valid() || !info_.valid()) return;
    const std::string name = lastPathComponent(slotPath);
    infoName_ = name + ".trashinfo";
    bool unreadable = false;
    contents = infoText(info_.get(), infoName_, unreadable);
    if (unreadable) return;
    slot.entry = TrashDisk::entryOf(contents, folder, original, move.file.deleted);
    namesPath = slot.entry == TrashDisk::Slot::Entry::named || slot.entry == TrashDisk::Slot::Entry::ours ||
                TrashDisk::entryOf(contents, folder, original, std::nullopt) == TrashDisk::Slot::Entry::named;
    struct stat item {};
    if (::fstatat(files.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0) {
        slot.filed = true;
        filed = {static_cast<uint64_t>(item.st_ino), birthTimeAt(files.get(), name.c_str()), {}};
        const bool anotherInode =
            filed.inode != move.file.inode || (move.file.born && filed.born != move.file.born);
        // Where a rename may change the number, only an entry naming another says.
        slot.anotherFile = anotherInode && (volume.keepsFilesOnRename() || !namesPath);
        // An identity with neither pairing (from an older report) has its inode alone: taken
        // only beside the entry naming the item, on a disk named by its UUID.
        slot.notedFile = !anotherInode && volume.keepsFilesOnRename() &&
                         (move.file.born || (!move.file.deleted && namesPath && volume.uuid));
    } else if (errno != ENOENT) {
        return;
    }
    verdict = move.volume
                  ? TrashDisk::recognise(*move.volume, volume, fromBlockDevice(volume.device, places), slot)
              : top == noted.top ? TrashDisk::Verdict::noted
                                 : TrashDisk::recogniseBySlot(slot);
    state = State::read;
}

std::vector<TrashLook> TrashLook::at(const std::vector<TrashDisk::Mount>& mounts,
                                     const Trash::NotedMove& move, const TrashFolder& noted,
                                     platform::PlaceResolver& places) {
    std::vector<TrashLook> looks;
    for (const TrashDisk::Mount& mount : mounts) {
        if (mount.top == noted.top || !mount.wholeDisk) continue;
        TrashLook look(move, noted, mount.top, places);
        if (look.state == State::read) looks.push_back(std::move(look));
    }
    return looks;
}

std::vector<TrashLook> TrashLook::elsewhere(const Trash::NotedMove& move, const TrashFolder& noted,
                                            platform::PlaceResolver& places) {
    if (noted.top.empty() || !move.volume) return {};
    return at(TrashDisk::mountsLike(*move.volume, places), move, noted, places);
}

std::vector<TrashLook> TrashLook::onEveryDisk(const Trash::NotedMove& move, const TrashFolder& noted,
                                              platform::PlaceResolver& places) {
    if (noted.top.empty()) return {};
    return at(TrashDisk::blockDisks(places), move, noted, places);
}

bool TrashLook::rewriteEntry(const std::string& deleted) const {
    const OwnedDescriptor entry(::openat(info_.get(), infoName_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // Still the empty file read: anything written there since is left alone.
    if (!entry.valid() || ::fstat(entry.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != 0)
        return false;
    const std::string text = "[Trash Info]\nPath=" + TrashInfo::percentEncoded(folder.pathValue(original)) +
                             "\nDeletionDate=" + deleted + "\n";
    return writeWhole(entry.get(), text) == 0;
}

bool TrashLook::removeEntry() const {
    return ::unlinkat(info_.get(), infoName_.c_str(), 0) == 0 || errno == ENOENT;
}

} // namespace pelx
