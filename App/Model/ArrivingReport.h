#pragma once

#include "FileScanner/ScanTree.h"
#include "Model/RemovedPaths.h"
#include "Persistence/ReportSummary.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// A deletion report made ready for the model where it was made, so that the main thread takes
/// it in by moving it: copying or walking a million records there takes seconds. It holds the
/// report the model keeps, the copy the history saver writes, the paths it removed (with their
/// nodes in a scan tree when given one) and its summary, which the list of runs shows.
///
/// Threading: a plain value. Built on the worker that made the report (building with a tree reads
/// that tree, see `RemovedPaths`), then moved to the main thread.
struct ArrivingReport {
    explicit ArrivingReport(DeletionReport made, const ScanTree* tree = nullptr);

    DeletionReport report;
    /// The saver's own copy: it is written on the saver's thread while the model holds `report`.
    DeletionReport stored;
    RemovedPaths removed;
    ReportSummary summary;
};

} // namespace pelx
