/*
 * Checks the order of an action's steps and builds the built-in actions. validate() walks the
 * steps once with two flags, one for a scan seen and one for a review still in force, and throws
 * at the first step whose flag is missing. The built-ins share one tail of review, move to Trash
 * and report, which meets those rules.
 */
#include "Actions/Workflow.h"

#include "Actions/WorkflowError.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/UserFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

void Workflow::validate() const {
    using Kind = WorkflowStep::Kind;
    if (steps.empty()) throw WorkflowError(WorkflowError::Kind::empty);
    // Once set, this stays set: a single scan serves every later duplicate search.
    bool scanned = false;
    bool reviewed = false;
    for (const WorkflowStep& step : steps) {
        switch (step.kind()) {
        case Kind::scanFolder:
            scanned = true;
            reviewed = false;
            break;
        case Kind::findDuplicates:
            if (!scanned) throw WorkflowError(WorkflowError::Kind::duplicatesWithoutScan);
            // A step that collects items ends the review in force, since the user has not seen the
            // new items: review, findDuplicates, moveToTrash throws at the move.
            reviewed = false;
            break;
        case Kind::collectCaches:
        case Kind::collectDeveloperData:
        case Kind::collectDownloads:
            reviewed = false;
            break;
        case Kind::review:
            reviewed = true;
            break;
        case Kind::moveToTrash:
            if (!reviewed) throw WorkflowError(WorkflowError::Kind::removalWithoutReview);
            // One review covers one move: review, moveToTrash, moveToTrash throws at the second
            // move.
            reviewed = false;
            break;
        case Kind::report:
            break;
        }
    }
}

std::vector<Workflow> Workflow::builtIns() {
    return builtIns(platform::UserFolders::of(platform::homeDirectory()));
}

std::vector<Workflow> Workflow::builtIns(const platform::UserFolders& own) {
    const auto cleanup = [](WorkflowStep first) {
        return std::vector<WorkflowStep>{std::move(first), WorkflowStep::review(),
                                         WorkflowStep::moveToTrash(), WorkflowStep::report()};
    };
    const std::string home = platform::homeDirectory();
    // A linked downloads folder is scanned where it leads. One that is off leaves the step its
    // usual name, which then finds nothing of its own: a scan never follows a link at its root.
    std::vector<WorkflowStep> duplicates{
        WorkflowStep::scanFolder(own.downloadsTarget.value_or(home + "/Downloads"))};
    // Appends the shared four-step sequence to the scan, giving five steps; the scan must stay
    // first, or validate() would refuse the search.
    for (WorkflowStep& step : cleanup(WorkflowStep::findDuplicates(1))) duplicates.push_back(std::move(step));
    return {
        {"builtin.downloads-duplicates", L("Clean duplicate downloads"), std::move(duplicates), true},
        {"builtin.developer", L("Developer cache cleanup"), cleanup(WorkflowStep::collectDeveloperData()),
         true},
        {"builtin.caches", L("Cache and log cleanup"), cleanup(WorkflowStep::collectCaches()), true},
        {"builtin.old-downloads", L("Old downloads review"), cleanup(WorkflowStep::collectDownloads(90)),
         true},
    };
}

} // namespace pelx
