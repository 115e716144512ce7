#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Base/Date.h"
#include "CleanupPlanner/CleanupItem.h"
#include "StorageAccounting/FileCategory.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

/// One visible entry at the top level of the downloads folder, identified by its path. A plain
/// value: copy it and pass it between threads freely.
struct DownloadEntry {
    /// What kind of download it is; the declaration order is the order of the screens' groups.
    enum class Kind { installer, diskImage, archive, partial, other };

    std::string path; ///< the folder given to the analyser, "/", the entry's name
    Kind kind = Kind::other;
    FileCategory category = FileCategory::other; ///< of the lower-cased extension
    Measurement measurement;                     ///< a folder entry with all its contents
    /// When the entry arrived in the folder: its status-change time, which moving or copying it
    /// there sets (so it errs toward younger, never older). Absent when it cannot be read.
    std::optional<Date> added;
    /// Only for an archive: the name of an entry beside it that may be its extracted content,
    /// guessed by name alone.
    std::optional<std::string> extractedSibling;

    [[nodiscard]] const std::string& id() const { return path; }
    /// The last path component.
    [[nodiscard]] std::string name() const;

    /// The entry as a cleanup candidate judged at `now`: its reason gives the whole days since it
    /// arrived (an incomplete download: since it was last written), localised. Pure apart from
    /// the text look-up; any thread.
    [[nodiscard]] CleanupItem cleanupItem(Date now) const;

    friend bool operator==(const DownloadEntry&, const DownloadEntry&) = default;
};

inline constexpr std::array<DownloadEntry::Kind, 5> allDownloadKinds{
    DownloadEntry::Kind::installer, DownloadEntry::Kind::diskImage, DownloadEntry::Kind::archive,
    DownloadEntry::Kind::partial, DownloadEntry::Kind::other};

/// The case name, which is the kind's raw value.
[[nodiscard]] std::string_view rawValue(DownloadEntry::Kind kind);
/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] std::optional<DownloadEntry::Kind> downloadKindFromRawValue(std::string_view text);
/// "Installers", "Disk images", "Archives", "Incomplete downloads" or "Other", localised.
[[nodiscard]] std::string title(DownloadEntry::Kind kind);

} // namespace pelx
