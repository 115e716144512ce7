#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Base/Date.h"
#include "FileScanner/ScanTree.h"
#include "StorageAccounting/FileCategory.h"
#include "StorageAccounting/FileHit.h"
#include "StorageAccounting/LeftOutPlaces.h"

namespace pelx {

/// The large-files screen's filters and the query they make of the scan tree. Pure; main
/// thread (the tree is the model's).
struct LargeFilesQuery {
    enum class Mode { files, folders };

    /// One entry of the age picker: days not modified, or -7 for "modified in the last 7 days".
    struct Age {
        int days;
        const char* label; ///< the English text, looked up when shown
    };
    static const std::array<Age, 6> ages;

    static constexpr int fileLimit = 500;
    static constexpr int folderLimit = 300;

    Mode mode = Mode::files;
    /// The slider: a base-10 exponent of megabytes, 0 to 3.
    double minimumMB = 1.0;
    int age = 0;
    std::optional<FileCategory> category;
    std::string name;
    bool includePackages = false;

    /// 0 at or below 0, else 10^minimumMB × 1,000,000 bytes truncated.
    [[nodiscard]] static int64_t minimumBytes(double minimumMB);
    /// The listed nodes with their sizes, largest first: files passing every filter (at most
    /// 500), or in folders mode the largest folders of the whole tree (at most 300), which only
    /// the size threshold applies to. Nothing in `places` or a Trash folder is listed; package
    /// folders' files only with `includePackages`, and their folders never.
    [[nodiscard]] std::vector<FileHit> hits(const ScanTree& tree, Date now,
                                            const LeftOutPlaces& places) const;
    /// Whether a row adds its content size: the two sizes differ by more than 1,000,000 bytes
    /// below 10,000,000 bytes on disk, else by more than a tenth of the size on disk.
    [[nodiscard]] static bool showsContentSize(int64_t allocated, int64_t logical);

    friend bool operator==(const LargeFilesQuery&, const LargeFilesQuery&) = default;
};

} // namespace pelx
