/*
 * Turns a download entry into the texts and the cleanup candidate shown for it. One constant
 * table, indexed by the kind's value, holds each kind's raw name and the text keys of its title
 * and reason; the lookups read that table, and the keys are localised only when a text is asked
 * for. A new kind needs its row at the same position as in the enumeration, since a row left out
 * would be filled with empty texts.
 */
#include "CleanupPlanner/DownloadEntry.h"

#include <chrono>
#include <cmath>

#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

struct KindText {
    std::string_view name;
    std::string_view title;
    std::string_view reason;
};

// Indexed by the enumeration's value, in declaration order.
constexpr std::array<KindText, allDownloadKinds.size()> kindTexts{{
    {"installer", textKey("Installers"), textKey("Installer package in Downloads, added %d days ago.")},
    {"diskImage", textKey("Disk images"), textKey("Disk image in Downloads, added %d days ago.")},
    {"archive", textKey("Archives"), textKey("Archive in Downloads, added %d days ago.")},
    {"partial", textKey("Incomplete downloads"),
     textKey("Incomplete download left by a browser, last modified %d days ago.")},
    {"other", textKey("Other"), textKey("Item in Downloads, added %d days ago.")},
}};

// The index is not range-checked, so `kind` must be one of the declared values.
const KindText& textsOf(DownloadEntry::Kind kind) { return kindTexts[static_cast<size_t>(kind)]; }

} // namespace

std::string_view rawValue(DownloadEntry::Kind kind) { return textsOf(kind).name; }

std::optional<DownloadEntry::Kind> downloadKindFromRawValue(std::string_view text) {
    for (DownloadEntry::Kind kind : allDownloadKinds)
        if (textsOf(kind).name == text) return kind;
    return std::nullopt;
}

std::string title(DownloadEntry::Kind kind) { return L(textsOf(kind).title); }

std::string DownloadEntry::name() const { return lastPathComponent(path); }

CleanupItem DownloadEntry::cleanupItem(Date now) const {
    // An incomplete download is judged by its last write, anything else by its arrival.
    const Date arrival = added.value_or(measurement.modified.value_or(now));
    // Without a modification time a partial download falls back to its arrival, and without that
    // to `now`, which gives 0 days.
    const Date reference = kind == Kind::partial ? measurement.modified.value_or(arrival) : arrival;
    const double seconds = std::chrono::duration<double>(now - reference).count();
    // Truncation drops the part of a day: 164,160 seconds are 1.9 days and give 1. A date half a
    // day ahead of `now` gives 0, not -1.
    const auto days = static_cast<long long>(std::trunc(seconds / 86'400.0));

    std::string reason = L(textsOf(kind).reason, days);
    if (extractedSibling) {
        reason += ' ';
        reason +=
            L("An item named \u201c%@\u201d sits next to it; it may be the extracted content (not verified).",
              *extractedSibling);
    }
    // Disk images share the archive category; installers, partial and other downloads stay in the
    // download category.
    const bool isArchive = kind == Kind::diskImage || kind == Kind::archive;
    return CleanupItem{
        .path = path,
        .category = isArchive ? CleanupCategory::archive : CleanupCategory::download,
        .risk = Risk::review,
        .reason = std::move(reason),
        .consequence =
            L("The file leaves Downloads. If you still need it you will have to download it again, if "
              "its source still exists."),
        .measurement = measurement,
        .owner = std::nullopt,
        .regeneration = L("Download again, if still available"),
        .closeFirst = {},
        .verifyAgainst = std::nullopt,
        .confidenceNote = std::nullopt,
    };
}

} // namespace pelx
