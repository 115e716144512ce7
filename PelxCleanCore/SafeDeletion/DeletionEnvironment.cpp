/*
 * Builds the real machine's environment from the volume lookup and the system clock; `mountTable`
 * is not named here, so its default initialiser applies and reads /proc.
 */
#include "SafeDeletion/DeletionEnvironment.h"

#include "StorageAccounting/Volumes.h"

namespace pelx {

DeletionEnvironment DeletionEnvironment::system() {
    return {
        .freeSpace = [](const std::string& folder) -> std::optional<int64_t> {
            if (const std::optional<VolumeInfo> volume = Volumes::containing(folder))
                return volume->available;
            return std::nullopt;
        },
        .now = [] { return std::chrono::system_clock::now(); },
    };
}

} // namespace pelx
