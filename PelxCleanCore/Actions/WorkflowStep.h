#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// One step of a saved action: its kind and, for three kinds, one value (a folder path, a
/// minimum size in decimal megabytes, an age in days). A plain value; copy it and pass it
/// between threads freely. What the runner does with each kind is `WorkflowRunner`'s business.
class WorkflowStep {
public:
    enum class Kind {
        scanFolder,
        findDuplicates,
        collectCaches,
        collectDeveloperData,
        collectDownloads,
        review,
        moveToTrash,
        report,
    };

    /// Scans the folder at `path` (absolute).
    [[nodiscard]] static WorkflowStep scanFolder(std::string path);
    /// Searches the latest scan for duplicates of at least `minimumSizeMB` × 1,000,000 bytes.
    [[nodiscard]] static WorkflowStep findDuplicates(int64_t minimumSizeMB);
    [[nodiscard]] static WorkflowStep collectCaches();
    [[nodiscard]] static WorkflowStep collectDeveloperData();
    /// Collects downloads that arrived more than `olderThanDays` days ago.
    [[nodiscard]] static WorkflowStep collectDownloads(int64_t olderThanDays);
    [[nodiscard]] static WorkflowStep review();
    [[nodiscard]] static WorkflowStep moveToTrash();
    [[nodiscard]] static WorkflowStep report();

    [[nodiscard]] Kind kind() const { return kind_; }
    /// The folder of a `scanFolder` step; empty for every other kind.
    [[nodiscard]] const std::string& path() const { return path_; }
    /// The number of a `findDuplicates` (megabytes) or `collectDownloads` (days) step; 0 for
    /// every other kind.
    [[nodiscard]] int64_t number() const { return number_; }

    /// The step's one-line title, localised: "Scan ~/Downloads", "Find duplicates of 1 MB or
    /// more"... The scanned path is shown with the display home as "~".
    [[nodiscard]] std::string title() const;

    friend bool operator==(const WorkflowStep&, const WorkflowStep&) = default;

private:
    WorkflowStep(Kind kind, std::string path, int64_t number)
        : kind_(kind), path_(std::move(path)), number_(number) {}

    Kind kind_;
    std::string path_;
    int64_t number_;
};

/// The case names, which are the steps' keys in the saved JSON form.
inline constexpr EnumNames<WorkflowStep::Kind, 8> workflowStepKindNames{{
    {WorkflowStep::Kind::scanFolder, "scanFolder"},
    {WorkflowStep::Kind::findDuplicates, "findDuplicates"},
    {WorkflowStep::Kind::collectCaches, "collectCaches"},
    {WorkflowStep::Kind::collectDeveloperData, "collectDeveloperData"},
    {WorkflowStep::Kind::collectDownloads, "collectDownloads"},
    {WorkflowStep::Kind::review, "review"},
    {WorkflowStep::Kind::moveToTrash, "moveToTrash"},
    {WorkflowStep::Kind::report, "report"},
}};

[[nodiscard]] constexpr std::string_view rawValue(WorkflowStep::Kind kind) {
    return workflowStepKindNames.name(kind);
}
/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<WorkflowStep::Kind>
workflowStepKindFromRawValue(std::string_view text) {
    return workflowStepKindNames.value(text);
}

} // namespace pelx
