#pragma once

#include <string>
#include <vector>

#include "Platform/Trash/Trash.h"
#include "SafeDeletion/Trasher.h"
#include "StorageAccounting/VolumeInfo.h"
#include "StorageAccounting/VolumeSources.h"

namespace pelx {

/// The production `Trasher`: the freedesktop.org Trash over an explicit home trash and explicit
/// volumes, so it can never reach a Trash it was not given (there is no default). Stateless
/// beyond those paths; one thread at a time per item.
class SystemTrasher final : public Trasher {
public:
    /// `homeTrash`: the home trash directory; `volumeTops`: mount points whose per-user trash
    /// folders may be used for items on their devices; `answers`: see `Trash`.
    SystemTrasher(std::string homeTrash, std::vector<std::string> volumeTops,
                  Trash::VolumeCheck answers = {});

    /// The Trash of `home` (`TrashFolder::homeTrashPath`) and of every volume in `volumes` that is
    /// not the startup volume: the same trash folders the Trash listing shows, so whatever goes to
    /// the Trash can be found there again. A network or FUSE volume's trash is examined only when
    /// the volume answers within `sources.networkTimeout` (`Volumes::answering`), so a dead mount
    /// never stalls a run.
    [[nodiscard]] static SystemTrasher forHome(const std::string& home,
                                               const std::vector<VolumeInfo>& volumes,
                                               const VolumeSources& sources = {});

    [[nodiscard]] Trash::Move trash(const std::string& path, const FileIdentity& expected,
                                    const Trash::BeforeMove& beforeMove) override;
    [[nodiscard]] std::optional<TrashError> remove(const std::string& path,
                                                   const FileIdentity& expected) override;
    [[nodiscard]] bool holdsInTrash(const std::string& path) const override;

private:
    Trash trash_;
};

} // namespace pelx
