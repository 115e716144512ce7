#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Date.h"
#include "Reporting/Report.h"

namespace pelx {

class AppModel;
class ScanTree;

/// One kind of report offered on the reports screen, and whether its data exists yet.
struct ReportKind {
    std::string id;
    std::string title; ///< localised
    std::string symbol;
    bool available = false;
    std::string needs; ///< localised: what to do first
};

/// Building the reports of the reports screen from what the model holds now. Main thread (it
/// reads the model; the overview and largest-files reports read the tree, the uninstall report
/// may measure a bundle).
namespace ReportKinds {

/// The nine kinds in their fixed order, each marked available when its data exists.
[[nodiscard]] std::vector<ReportKind> all(const AppModel& model);

/// The report of kind `id` as of `now` (the overview is dated at the scan's end and the cleanup
/// report at the run's end), or nothing when its data is missing or the id names no kind.
[[nodiscard]] std::optional<Report> build(const AppModel& model, std::string_view id, Date now);

/// The run whose records the report of kind `id` needs and the model does not hold yet (the newest
/// run, for "cleanup"): read them (`AppModel::readReport`) before building it. Nothing when the
/// kind needs none or they are held.
[[nodiscard]] std::optional<std::string> recordsToRead(const AppModel& model, std::string_view id);

/// The report of a kind that reads the scan tree ("overview", "largest") as a maker, so the tree
/// can be read off the main thread: the model's values are taken now, on the main thread; the
/// maker reads only them and the tree it is given, from any thread while the model holds that
/// tree (`AppModel::readTree`). Empty for the other kinds and without a scan.
[[nodiscard]] std::function<Report(const ScanTree&)> treeReport(const AppModel& model, std::string_view id,
                                                                Date now);

/// The preview of a Markdown rendering: its first 60,000 bytes (the whole text when shorter)
/// read as UTF-8, a sequence cut or broken showing as U+FFFD. Nothing marks the cut.
[[nodiscard]] std::string previewText(std::string_view markdown);

/// The number of bytes of a rendering the preview shows at most.
inline constexpr size_t previewBytes = 60'000;

} // namespace ReportKinds
} // namespace pelx
