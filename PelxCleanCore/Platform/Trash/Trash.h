#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "Platform/Files/FileIdentity.h"
#include "Platform/Trash/TrashError.h"
#include "Platform/Trash/TrashFolder.h"
#include "Platform/Trash/TrashTops.h"
#include "Platform/Trash/TrashVolume.h"
#include "Platform/Trash/TrashedFile.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// The freedesktop.org Trash of one user over an explicit set of places: one home trash and the
/// volumes (mount points) whose per-user trashes may be used, as a fixed list or as read when an
/// item moves (`TrashTops`). Nothing else is ever reached, so a Trash built for a sandbox cannot
/// touch the real user's Trash. Items are moved with
/// renameat2(RENAME_NOREPLACE) into the trash on their own device (never copied), their
/// `.trashinfo` first written unnamed (O_TMPFILE) and linked under its name, which never
/// replaces, or, where the file system cannot, reserved with O_CREAT | O_EXCL and then written;
/// nothing in the Trash or at an original location is ever overwritten. A path holding a NUL byte
/// is refused everywhere (the system would read it as a shorter path naming another item). Copies
/// share the tops as read; any thread may use it, but two threads should not work on the same item
/// at once.
class Trash {
public:
    /// `homeTrash`: the home trash directory (see `TrashFolder::homeTrashPath`); `volumeTops`:
    /// mount points whose "$top/.Trash/$uid" or "$top/.Trash-$uid" may hold items, each looked at
    /// through a place resolver of the running system.
    Trash(std::string homeTrash, std::vector<std::string> volumeTops, uid_t uid = ::getuid());
    /// The same with the tops read by `readTops` when an item first needs them, and again for an
    /// item on a device none of them holds (`TrashTops`), each looked at through `places`.
    Trash(std::string homeTrash, TrashTops::Read readTops, uid_t uid,
          platform::PlaceResolver::Sources places);

    struct Move {
        std::optional<std::string> location; ///< "<trash>/files/<slot>" on success
        std::optional<TrashError> error;     ///< set exactly when nothing was moved
        std::optional<TrashedFile> trashed;  ///< the item as it lies in the Trash, with `location`
    };

    /// Called before each slot is tried, with the slot ("<trash>/files/<slot>"; its info file is
    /// "<trash>/info/<slot>.trashinfo"), the file system of its Trash and the `DeletionDate` its
    /// info file is written with, before anything of the slot is reserved: a run that ends at any
    /// later step leaves a note that names every Trash entry it may have made (`settleMove`), and
    /// the entry it wrote, which tells its disk where nothing else can. Slots are taken
    /// exclusively, so a slot taken meanwhile is noted and tried after the next. False keeps the
    /// item where it is and makes nothing in the Trash: the move fails (`ECANCELED`).
    using BeforeMove = std::function<bool(const std::string& location, const TrashVolume& volume,
                                          const std::string& deleted)>;
    /// The steps of one move a test may end a run at: the item's `.trashinfo` made (unnamed where
    /// the file system allows, else reserved under its name) and not yet written, then written
    /// under its name, just before the item moves.
    enum class Step { infoMade, infoWritten };
    using StepDone = std::function<void(Step step, const std::string& location)>;

    /// Moves the item at the absolute `path` into the trash on its device, creating that trash
    /// (mode 0700) when missing. The item is examined and moved through its parent folder's
    /// descriptor (the parent opened without following a final link) and must still be
    /// `expected`: otherwise `replaced` (or `vanished`) and nothing moves. The trash on its device
    /// is the home trash, else the trash of the innermost top above it on that device; a device
    /// with no usable trash gives `noTrash`. `beforeMove`, when given, is asked before each slot is tried.
    [[nodiscard]] Move moveToTrash(const std::string& path, const FileIdentity& expected,
                                   const BeforeMove& beforeMove = {}, const StepDone& stepDone = {}) const;

    /// Removes for good the item at `path`, which must lie strictly inside the `files/` folder of
    /// one of this Trash's folders (else `notInTrash`) and still be `expected`. The way down from
    /// `files/` is opened without following any link; see `removeTree` for the rest. A direct
    /// entry of `files/` loses its `.trashinfo` too.
    [[nodiscard]] std::optional<TrashError> removePermanently(const std::string& path,
                                                              const FileIdentity& expected) const;

    /// The trash folder whose `files/` folder strictly contains `path`, found by text; only that
    /// folder is then examined on disk (it and its `files/` must be real directories owned by
    /// the user), and only when its volume answers. Nothing else is touched: another volume,
    /// perhaps a dead network mount, is never waited for.
    [[nodiscard]] std::optional<TrashFolder> folderHolding(const std::string& path) const;

    enum class PutBackStatus {
        restored,
        notInTrash,
        destinationOccupied,
        failed,
        /// The slot's Trash was found only on a disk that cannot be proven to be the noted one, or
        /// not (no UUID to tell it by, nothing of the item's there to prove it), or on two disks
        /// that both pass for it (a clone): nothing was touched.
        unrecognised,
    };
    struct PutBack {
        PutBackStatus status = PutBackStatus::failed;
        std::optional<TrashError> error; ///< what failed, for `failed` only
    };

    /// Puts the trashed item at `trashPath` ("<trash>/files/<slot>") back at `originalPath`, only
    /// when the slot's `.trashinfo` records exactly that path and, when `expected` is given, the
    /// slot holds that very file (`TrashedFile::matches`; else `notInTrash`: the slot now holds
    /// another item), and never over anything (`destinationOccupied`, also for a dangling link).
    /// `originalPath` must be absolute without "." or ".." steps, and its parent folder must not be a
    /// symbolic link (`failed`: the item left through a real folder). Missing parent folders are created. The
    /// `.trashinfo` goes once the item is back.
    [[nodiscard]] static PutBack putBack(const std::string& trashPath, const std::string& originalPath,
                                         const std::optional<TrashedFile>& expected = std::nullopt);

    /// A move to the Trash noted before its slot was tried (`BeforeMove`): the item of
    /// `originalPath`, the file `file` (its inode, and its birth time where the file system
    /// reports one, and the `DeletionDate` of its entry where noted), was moving to the slot
    /// `trashPath` ("<trash>/files/<slot>") of a Trash on `volume` (nothing in notes of older
    /// versions). A record of a move made names the same.
    struct NotedMove {
        std::string trashPath;
        std::string originalPath;
        TrashedFile file;
        std::optional<TrashVolume> volume;
    };
    struct Settlement {
        enum class Kind {
            moved,      ///< the slot holds the item: `trashed` is the file as it lies there
            neverMoved, ///< the Trash or the item's own place says the item did not move
            /// The Trash that was to hold the item is gone while its file system is mounted, and
            /// the item is not at its place: it went, where is not known. `trashed` is the noted file.
            notFound,
            waiting, ///< neither could be read: the note is kept for a later start
        };
        Kind kind = Kind::waiting;
        std::optional<TrashedFile> trashed;
        /// For `waiting`: a disk of the noted kind is mounted whose identity cannot be proven
        /// either way (no UUID to tell, nothing of the run in its slot), rather than none read.
        bool unrecognised = false;
    };

    /// Settles a move that was under way when its process ended. Decides only on what it read:
    /// the Trash folder must answer (asked through `places`, so a mount that may hang and does
    /// not answer is never waited on) and lie on the noted disk (`TrashDisk::recognise`: by its
    /// UUID or own id, unless its slot holds another entry, as a clone's does; where neither the
    /// note nor the disk carries a UUID, by the entry the run wrote), and its `files/` and `info/`
    /// folders must be read; otherwise `waiting`, and nothing is touched. A volume's disk that is
    /// not at its noted place is looked for at every mount of its kind, and its Trash and the
    /// item's place read against its top there (`TrashLook::elsewhere`). `moved` when the slot
    /// holds a file that is not positively another one: none when the slot's `.trashinfo` names
    /// another path; else, where the file system keeps a file through a rename
    /// (`TrashVolume::keepsFilesOnRename`) or no `.trashinfo` names the item, one with another
    /// inode or born at another time. `neverMoved` when the slot holds another file (left alone),
    /// or when `files/` lacks the slot: the slot's `.trashinfo`, when it names `originalPath` or is
    /// empty (a run ended before writing it), is then removed, so that no Trash entry is left that
    /// nothing can put back. A disk that cannot be proven, whose slot holds nothing of the run or
    /// an empty entry, is settled by the item's own place on it: `neverMoved` (its empty entry
    /// removed) while the noted file is there, else `waiting`, `unrecognised`. When the Trash
    /// folder or its `files/` is gone, the item's own place says, read where the noted disk is
    /// mounted now, known by its identity alone (`isSameForCertain`: a mount of the noted device
    /// number may be another disk's) and the place on that disk: `neverMoved` while the noted file
    /// is there, `notFound` when it is not; else `waiting`, as for a place that cannot be read.
    /// Any thread, with a resolver of its own.
    [[nodiscard]] static Settlement settleMove(const NotedMove& move, platform::PlaceResolver& places);

    /// `putBack` for the record of a move (`NotedMove`: its slot, the item's path, the file that
    /// went and its Trash's disk), following the disk wherever it is mounted now: put back at the
    /// place the slot's Trash is found on the noted disk (`TrashLook`), read against the disk's top
    /// there; `notInTrash` where the disk found there is another one, or it is found nowhere;
    /// `unrecognised` where the only disk found cannot be proven either way, or two disks pass
    /// for it (a cloned stick, both holding the item or one), wherever either is mounted. A record
    /// that names no disk (made before records kept it) is put back at its place as it always
    /// was, and its volume's Trash
    /// is looked for on every other whole disk made from a block device, known there only by its
    /// slot (`TrashDisk::recogniseBySlot`): `unrecognised` where an entry naming the item is found
    /// on a disk its slot does not prove.
    /// Places are asked through `places`. Any thread, with a resolver of its own.
    [[nodiscard]] static PutBack putBack(const NotedMove& recorded, platform::PlaceResolver& places);

private:
    [[nodiscard]] std::optional<TrashFolder> folderForDevice(uint64_t device, const std::string& path,
                                                             std::optional<TrashError>& error) const;

    std::string homeTrash_;
    std::shared_ptr<TrashTops> volumeTops_;
    uid_t uid_;
};

} // namespace pelx
