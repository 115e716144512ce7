#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Date.h"
#include "SafeDeletion/DeletionMode.h"
#include "SafeDeletion/DeletionRecord.h"

namespace pelx {

/// The outcome of one cleanup run: one record per plan item in plan order, the mode, whether it
/// was cancelled, and the free space of the first item's volume before and after. A plain value;
/// only a record's `restored` flag changes after the run (set by the caller).
struct DeletionReport {
    std::string id; ///< a random UUID, upper-case, 8-4-4-4-12
    Date started;
    Date finished;
    DeletionMode mode = DeletionMode::moveToTrash;
    std::vector<DeletionRecord> records;
    bool cancelled = false;
    std::optional<int64_t> freeBefore;
    std::optional<int64_t> freeAfter;

    /// A new random (version 4) UUID in upper-case text form.
    [[nodiscard]] static std::string newId();

    /// The number of records with `status`.
    [[nodiscard]] int64_t count(DeletionStatus status) const;
    /// The sum of `allocatedSize` over the records with `status`; 0 when there are none.
    [[nodiscard]] int64_t allocated(DeletionStatus status) const;
    /// The records that can still be put back: moved to the Trash, with a known Trash location,
    /// not restored yet; in report order.
    [[nodiscard]] std::vector<DeletionRecord> restorable() const;

    /// The report as one JSON object: keys equal to the field names, dates as seconds since
    /// 2001-01-01 00:00:00 UTC with fraction, absent optionals left out, a record's
    /// `trashIdentity` as an object {"inode": n} with "born": n or "deleted": "date" when known
    /// (older reports' "device" and "changed" are read and ignored). Never fails: a path that
    /// is not valid UTF-8 is written as display text under "path" (or "trashPath") and byte for
    /// byte, as lower-case hexadecimal, under "pathBytes" (or "trashPathBytes"), which a reader
    /// prefers; other texts are written repaired.
    [[nodiscard]] std::string json() const;

    /// The report stored as `json()` writes it (keys in any order, unknown keys ignored, absent
    /// optionals missing or null). Nothing when a required key is missing or of the wrong type,
    /// a mode, status or category is not one of its cases, the id is not a UUID, a date lies
    /// outside what a `Date` holds, or a path holds a NUL byte. Dates are read to the
    /// microsecond, which is the precision reports are made with. Never throws on any text.
    [[nodiscard]] static std::optional<DeletionReport> fromJson(std::string_view text);
    /// The same from `object`, a JSON value already parsed (a report within a larger line), so
    /// that it is not written out and parsed again. Never throws.
    [[nodiscard]] static std::optional<DeletionReport> fromJsonValue(const nlohmann::json& object);

    friend bool operator==(const DeletionReport&, const DeletionReport&) = default;
};

} // namespace pelx
