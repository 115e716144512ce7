#pragma once

#include <array>
#include <string_view>

namespace pelx::HistoryInserts {

// Every insert of the history store names its columns, so a table that gained columns in a newer
// version (with defaults) still takes this version's rows. Opening prepares each of them once to
// tell whether the file's tables can take rows at all.
inline constexpr std::string_view volumeSample =
    "INSERT INTO volume_samples(ts, volume, name, total, available) VALUES(?,?,?,?,?)";
inline constexpr std::string_view watched = "INSERT OR IGNORE INTO watched(path) VALUES(?)";
inline constexpr std::string_view folderSample =
    "INSERT INTO folder_samples(ts, path, logical, allocated, files) VALUES(?,?,?,?,?)";
inline constexpr std::string_view operation = "INSERT OR REPLACE INTO operations(id, ts, json) VALUES(?,?,?)";
inline constexpr std::string_view reportSummary =
    "INSERT OR REPLACE INTO report_summaries(id, ts, finished, mode, cancelled, free_before, free_after, "
    "moved, "
    "moved_bytes, deleted, deleted_bytes, skipped, skipped_bytes, failed, failed_bytes, manual, "
    "manual_bytes) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
inline constexpr std::string_view document = "INSERT OR REPLACE INTO documents(kind, id, json) VALUES(?,?,?)";

inline constexpr std::string_view change =
    "INSERT OR REPLACE INTO changes(subject, kind, id, made) VALUES(?,?,?,?)";

inline constexpr std::array all{volumeSample,  watched,  folderSample, operation,
                                reportSummary, document, change};

} // namespace pelx::HistoryInserts
