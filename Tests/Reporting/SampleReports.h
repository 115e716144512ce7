#pragma once

#include <chrono>

#include "Reporting/Report.h"

namespace pelx::test {

/// 2026-12-16 10:27:17.600 UTC: the fraction shows that exports keep whole seconds.
inline Date sampleDate() { return Date(std::chrono::milliseconds(1'797'416'837'600)); }

/// A small report with a fact-only section (with rows no table shows), a table whose cells need
/// escaping and guarding, an empty row and an empty note.
inline Report smallReport() {
    return Report(
        "Storage overview", "/home/ana/Projets", {"Recoverable space is an estimate."},
        {ReportSection("Summary", {{"Files", "1,204"}, {"Size on disk", "3.2 GB"}}, {}, {{"hidden row"}},
                       "Counted once."),
         ReportSection("Largest files", {}, {"File", "Size"},
                       {{"/home/ana/a|b.txt", "1 MB"}, {"/home/ana/line\nbreak", "=SUM(A1)"}, {}}, ""),
         ReportSection("Café", {{"Owner", "\"Ana\", and -1"}}, {}, {}, std::nullopt)},
        sampleDate(), "0.1.0 (7)");
}

} // namespace pelx::test
