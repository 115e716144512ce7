/*
 * Moves the finished report in, then derives its copy, removed paths and summary.
 */
#include "Model/ArrivingReport.h"

namespace pelx {

ArrivingReport::ArrivingReport(DeletionReport made, const ScanTree* tree)
    : report(std::move(made)), stored(report), removed(report, tree), summary(ReportSummary::of(report)) {}

} // namespace pelx
