// Report export and the application's version text.
#include "Model/AppModel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Model/AtomicWrite.h"
#include "Reporting/InternetDate.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string AppModel::exportFileName(const Report& report, ReportFormat format) {
    std::string title = report.title;
    std::replace(title.begin(), title.end(), '/', '-');
    return title + " " + internetDateTime(report.generated).substr(0, 10) + "." +
           std::string(fileExtension(format));
}

void AppModel::exportReport(const Report& report, ReportFormat format) {
    const std::string name = exportFileName(report, format);
    std::optional<std::string> destination;
    if (launch_.exportDirectory) {
        std::error_code ignored;
        std::filesystem::create_directories(*launch_.exportDirectory, ignored);
        destination = (std::filesystem::path(*launch_.exportDirectory) / name).string();
    } else if (services_.workspace) {
        destination = services_.workspace->chooseSaveLocation(name);
    }
    if (!destination) return;
    // The place is asked first, so the chooser opens at once; rendering a long report (a PDF
    // above all) and writing it take longer than a frame.
    background(
        [report, format, path = *destination]() -> std::optional<int> {
            const std::string bytes = report.render(format);
            // An empty rendering is a PDF that could not be made: an empty file would pass for a
            // report.
            if (bytes.empty()) return std::nullopt;
            return writeAtomically(path, bytes);
        },
        [this, path = *destination](std::optional<int> error) {
            if (!error)
                setErrorMessage(L("%@ could not be saved (%@).", path, L("the PDF could not be made")));
            else if (*error != 0)
                setErrorMessage(
                    L("%@ could not be saved (%@).", path, std::generic_category().message(*error)));
            else
                setLastExport(path);
        });
}

std::string AppModel::appVersion() { return std::string(PELX_APP_VERSION) + " (" + PELX_APP_BUILD + ")"; }

} // namespace pelx
