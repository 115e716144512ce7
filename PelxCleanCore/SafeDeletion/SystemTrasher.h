#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Trash/Trash.h"
#include "SafeDeletion/Trasher.h"
#include "StorageAccounting/VolumeSources.h"

namespace pelx {

/// The production `Trasher`: the freedesktop.org Trash over an explicit home trash and explicit
/// volumes, so it can never reach a Trash it was not given (there is no default). Holds the volumes
/// as one run read them; one thread at a time per item.
class SystemTrasher final : public Trasher {
public:
    /// `homeTrash`: the home trash directory; `volumeTops`: mount points whose per-user trash
    /// folders may be used for items on their devices.
    SystemTrasher(std::string homeTrash, std::vector<std::string> volumeTops);

    /// The Trash of `home` (`TrashFolder::homeTrashPath`) and, when `volumes` is given, of the
    /// volume holding each item elsewhere: the volumes of the mount table that `volumes` names, as
    /// `Volumes::mounted` lists them, but the startup volume (`Volumes::mountPoints`; the same
    /// trash folders the Trash listing shows, so whatever goes to the Trash can be found there
    /// again). The table is read when the first item needs it and again for an item on a device
    /// none of its volumes holds, so a disk mounted after the trasher was made is found; a volume
    /// that may hang is asked within `volumes->networkTimeout`, so a dead mount never stalls a run.
    /// Without `volumes`, the home's Trash only.
    [[nodiscard]] static SystemTrasher forHome(const std::string& home,
                                               const std::optional<VolumeSources>& volumes);

    [[nodiscard]] Trash::Move trash(const std::string& path, const FileIdentity& expected,
                                    const Trash::BeforeMove& beforeMove) override;
    [[nodiscard]] std::optional<TrashError> remove(const std::string& path,
                                                   const FileIdentity& expected) override;
    [[nodiscard]] bool holdsInTrash(const std::string& path) const override;

private:
    explicit SystemTrasher(Trash trash);

    Trash trash_;
};

} // namespace pelx
