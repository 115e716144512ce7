#pragma once

#include <algorithm>
#include <cstddef>

#include <QTest>

#include "Model/AppModel.h"

namespace pelx::test {

/// Waits until `model` has read its runs (the journals of ended sessions landed too) and lists
/// `count`, then reads the records of each, as their details do, and waits until it holds them:
/// `operations()` then holds every listed run, newest first. False when either did not happen
/// within `waitMs`.
inline bool readListedRuns(AppModel& model, size_t count, int waitMs) {
    if (!QTest::qWaitFor([&] { return !model.readingRuns() && model.runs().size() == count; }, waitMs))
        return false;
    for (const ReportSummary& run : model.runs()) model.readReport(run.id);
    return QTest::qWaitFor(
        [&] {
            return model.operations().size() == count &&
                   std::ranges::none_of(
                       model.runs(), [&](const ReportSummary& run) { return model.readingReport(run.id); });
        },
        waitMs);
}

} // namespace pelx::test
