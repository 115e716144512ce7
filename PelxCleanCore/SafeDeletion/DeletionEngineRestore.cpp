// Putting an item of a report back from the Trash (part of DeletionEngine).
#include <sys/stat.h>

#include "Platform/Trash/Trash.h"
#include "SafeDeletion/DeletionEngine.h"

namespace pelx {

DeletionEngine::RestoreOutcome DeletionEngine::restore(const DeletionRecord& record,
                                                       const platform::PlaceResolver::Sources& places) {
    using Kind = RestoreOutcome::Kind;
    if (record.status != DeletionStatus::movedToTrash || !record.trashPath) return {Kind::notInTrash, {}};
    Trash::PutBack result;
    if (record.trashIdentity) {
        // Its disk is followed wherever it is mounted now; one an older record does not name is
        // known by the file and entry in its slot.
        platform::PlaceResolver resolver(places);
        result = Trash::putBack({*record.trashPath, record.path, *record.trashIdentity, record.trashVolume},
                                resolver);
    } else {
        // lstat: a trashed dangling link is still there to put back.
        struct stat status {};
        if (::lstat(record.trashPath->c_str(), &status) != 0) return {Kind::notInTrash, {}};
        result = Trash::putBack(*record.trashPath, record.path, record.trashIdentity);
    }
    switch (result.status) {
    case Trash::PutBackStatus::restored:
        return {Kind::restored, {}};
    case Trash::PutBackStatus::notInTrash:
        return {Kind::notInTrash, {}};
    case Trash::PutBackStatus::destinationOccupied:
        return {Kind::destinationOccupied, {}};
    case Trash::PutBackStatus::unrecognised:
        return {Kind::unrecognised, {}};
    case Trash::PutBackStatus::failed:
        break;
    }
    return {Kind::failed, result.error};
}

} // namespace pelx
