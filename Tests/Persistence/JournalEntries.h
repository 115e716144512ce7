#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryWrite.h"
#include "SafeDeletion/DeletionReport.h"

// What the journal tests write: records of a cleanup run and a history write.
namespace pelx::test {

inline DeletionRecord record(std::string path) {
    DeletionRecord made;
    made.path = std::move(path);
    made.status = DeletionStatus::movedToTrash;
    made.trashPath = made.path + ".trashed";
    made.allocatedSize = 4096;
    return made;
}

/// A run's report as the engine hands it to its observer after `done` records.
inline DeletionReport runSoFar(const std::string& id, int done) {
    DeletionReport sofar;
    sofar.id = id;
    sofar.started = Date(std::chrono::microseconds(1'700'000'000'000'000));
    sofar.freeBefore = 1000;
    for (int i = 0; i < done; ++i) sofar.records.push_back(record("/home/u/item" + std::to_string(i)));
    return sofar;
}

inline HistoryWrite folderSample(std::string path) {
    Measurement measured;
    measured.logical = 10;
    measured.allocated = 4096;
    measured.files = 1;
    return {HistoryWrite::FolderSample{std::move(path), measured, Date(std::chrono::seconds(1'700'000'000))}};
}

/// The journals in `folder`.
inline std::vector<std::string> journalsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().string().ends_with(HistoryJournal::nameSuffix)) names.push_back(entry.path());
    return names;
}

} // namespace pelx::test
