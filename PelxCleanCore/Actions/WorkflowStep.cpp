/*
 * Builds the steps of a saved action and words their titles. The factories go through the private
 * constructor and give an empty path or 0 for a value their kind does not use. Paths and numbers
 * are stored as given, without a check here, and `title` later picks the wording by kind and
 * inserts the stored value where there is one.
 */
#include "Actions/WorkflowStep.h"

#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

WorkflowStep WorkflowStep::scanFolder(std::string path) { return {Kind::scanFolder, std::move(path), 0}; }
WorkflowStep WorkflowStep::findDuplicates(int64_t minimumSizeMB) {
    return {Kind::findDuplicates, {}, minimumSizeMB};
}
WorkflowStep WorkflowStep::collectCaches() { return {Kind::collectCaches, {}, 0}; }
WorkflowStep WorkflowStep::collectDeveloperData() { return {Kind::collectDeveloperData, {}, 0}; }
WorkflowStep WorkflowStep::collectDownloads(int64_t olderThanDays) {
    return {Kind::collectDownloads, {}, olderThanDays};
}
WorkflowStep WorkflowStep::review() { return {Kind::review, {}, 0}; }
WorkflowStep WorkflowStep::moveToTrash() { return {Kind::moveToTrash, {}, 0}; }
WorkflowStep WorkflowStep::report() { return {Kind::report, {}, 0}; }

std::string WorkflowStep::title() const {
    switch (kind_) {
    case Kind::scanFolder:
        return L("Scan %@", abbreviatingHome(path_));
    case Kind::findDuplicates:
        return L("Find duplicates of %d MB or more", number_);
    case Kind::collectCaches:
        return L("Analyze caches and logs");
    case Kind::collectDeveloperData:
        return L("Analyze developer data");
    case Kind::collectDownloads:
        return L("Collect downloads older than %d days", number_);
    case Kind::review:
        return L("Review and confirm");
    case Kind::moveToTrash:
        return L("Move to Trash");
    case Kind::report:
        return L("Create report");
    }
    // Reached only for a value outside the enumerators; without a default case, compilers can warn
    // about a new kind that has no title.
    return {};
}

} // namespace pelx
