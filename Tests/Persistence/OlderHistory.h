#pragma once

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "Persistence/RawDatabase.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx::test {

/// Writes at `path` a history as a version without the reports' summaries left it: its reports
/// in `operations` only, written ahead of the log. Gives the `count` reports, oldest first, each
/// with records of three outcomes.
inline std::vector<DeletionReport> writeOlderHistory(const std::string& path, int count) {
    std::vector<DeletionReport> reports(static_cast<size_t>(count));
    RawDatabase raw(path);
    raw.exec(
        "PRAGMA journal_mode=WAL; CREATE TABLE operations(id TEXT PRIMARY KEY, ts REAL NOT NULL, json BLOB "
        "NOT NULL);");
    for (int made = 0; made < count; ++made) {
        DeletionReport& report = reports[static_cast<size_t>(made)];
        report.id = DeletionReport::newId();
        report.started = Date(std::chrono::seconds(1'700'000'000 + 60 * made));
        report.finished = report.started + std::chrono::seconds(1);
        for (const DeletionStatus status :
             {DeletionStatus::movedToTrash, DeletionStatus::movedToTrash, DeletionStatus::skipped})
            report.records.push_back(DeletionRecord{.path = "/r" + std::to_string(report.records.size()),
                                                    .status = status,
                                                    .allocatedSize = int64_t(4096 * (made + 1))});
        raw.exec("INSERT INTO operations VALUES('" + report.id + "', " +
                 std::to_string(1'700'000'000 + 60 * made) + ", '" + report.json() + "')");
    }
    return reports;
}

/// Fills the disk that holds `folder` with a file of its own until no byte more fits. Nothing when
/// it is full, else why not.
inline std::optional<std::string> fillDisk(const std::string& folder) {
    const int fd = ::open((folder + "/filling").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("cannot fill the disk: ") + std::strerror(errno);
    const std::string block(4096, '\0');
    int error = 0;
    for (size_t size = block.size(); error == 0 && size > 0;) {
        const ssize_t written = ::write(fd, block.data(), size);
        if (written < 0 && errno == ENOSPC)
            size /= 2; // the last blocks' bytes, down to one
        else if (written < 0)
            error = errno;
    }
    ::close(fd);
    if (error != 0) return std::string("cannot fill the disk: ") + std::strerror(error);
    return std::nullopt;
}

} // namespace pelx::test
