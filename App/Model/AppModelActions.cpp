// Saved actions: the list, saving and deleting, and one run at a time.
#include "Model/AppModel.h"

#include <algorithm>

#include "Actions/WorkflowError.h"
#include "Actions/WorkflowRunner.h"
#include "FileScanner/ScanError.h"
#include "Model/PreviewReviewer.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// How an error of the scan step is named in the run's alert: its case with its values.
std::string describe(const ScanError& error) {
    std::string text = std::string(error.what()) + "(\"" + error.path() + "\"";
    if (error.kind() == ScanError::Kind::rootUnreadable) text += ", " + std::to_string(error.code());
    return text + ")";
}

} // namespace

/// What a run hands back to the main thread, whether it ended or threw.
struct AppModel::ActionRunEnd {
    std::vector<WorkflowEvent> events;
    /// Every deletion report of the run, in order, made ready to be taken in, also those made
    /// before a declined review or an error: each one holds the only record of items now in the
    /// Trash.
    std::vector<ArrivingReport> reports;
    /// The last report's copy for the results sheet.
    OptionalReport shown;
    /// The error's name when the run threw.
    std::optional<std::string> error;
};

WorkflowList AppModel::storedWorkflows(HistoryStore& store, const platform::PlaceResolver::Sources& places) {
    WorkflowList workflows = Workflow::builtIns(platform::UserFolders::of(platform::homeDirectory(), places));
    for (Workflow& saved : store.documents<Workflow>(Workflow::documentKind))
        workflows.push_back(std::move(saved));
    return workflows;
}

void AppModel::save(const Workflow& workflow) {
    // Encoded here: an action that does not encode is never stored, so it is not tried again.
    const std::optional<std::string> json = workflow.json();
    if (!json ||
        !writeHistory({HistoryWrite::Document{std::string(Workflow::documentKind), workflow.id, *json}}))
        return;
    // Listed at once as the store will read it: after the built-in actions, saved ones by id.
    WorkflowList workflows = workflows_;
    const auto saved = std::ranges::find_if(workflows, [](const Workflow& w) { return !w.builtIn; });
    const auto same =
        std::find_if(saved, workflows.end(), [&](const Workflow& w) { return w.id == workflow.id; });
    if (same != workflows.end())
        *same = workflow;
    else
        workflows.insert(
            std::find_if(saved, workflows.end(), [&](const Workflow& w) { return workflow.id < w.id; }),
            workflow);
    setWorkflows(std::move(workflows));
}

void AppModel::deleteWorkflow(const std::string& id) {
    if (!writeHistory({HistoryWrite::DeleteDocument{std::string(Workflow::documentKind), id}})) return;
    WorkflowList workflows = workflows_;
    std::erase_if(workflows, [&](const Workflow& w) { return !w.builtIn && w.id == id; });
    setWorkflows(std::move(workflows));
}

void AppModel::run(const Workflow& workflow) {
    if (runningWorkflow_) return;
    RunRecord journal = journalRun();
    setRunningWorkflow(workflow.id);
    setWorkflowEvents({});
    auto runner = std::make_shared<WorkflowRunner>(deletionMakers(services_.volumeSources), home_);
    runner->observeMoves(std::move(journal));
    runner->followPlacesWith(placeSources());
    actionRunner_ = runner;

    auto* log = new QTimer(this);
    log->setInterval(actionLogMilliseconds);
    connect(log, &QTimer::timeout, this, [this, runner] { setWorkflowEvents(runner->events()); });
    log->start();

    // The run works on its own copy of the action: editing or deleting it meanwhile changes nothing.
    background(
        [runner, workflow, reviewer = std::make_shared<PreviewReviewer>(this), running = runningBundleIDs(),
         places = placeSources()] {
            ActionRunEnd end;
            std::vector<DeletionReport> reports;
            try {
                // A built-in action's folder is the downloads folder as read now: the list may
                // show it before the home's folders were read.
                const WorkflowList builtIns =
                    workflow.builtIn
                        ? Workflow::builtIns(platform::UserFolders::of(platform::homeDirectory(), places))
                        : WorkflowList();
                const auto read = std::ranges::find(builtIns, workflow.id, &Workflow::id);
                WorkflowOutcome outcome =
                    runner->run(read != builtIns.end() ? *read : workflow, *reviewer, running);
                end.events = std::move(outcome.events);
                reports = std::move(outcome.reports);
            } catch (const WorkflowError& error) {
                end.error = error.what();
            } catch (const ScanError& error) {
                end.error = describe(error);
            } catch (const std::exception& error) {
                end.error = error.what();
            }
            if (end.error) {
                end.events = runner->events();
                reports = runner->reports();
            }
            // The copies a report needs are made here, where its records are made.
            if (!reports.empty()) end.shown = reports.back();
            for (DeletionReport& report : reports) end.reports.emplace_back(std::move(report));
            return end;
        },
        [this, log](ActionRunEnd end) {
            log->stop();
            log->deleteLater();
            setWorkflowEvents(std::move(end.events));
            if (end.error) setErrorMessage(L("The action could not run: %@", *end.error));
            for (ArrivingReport& report : end.reports) absorb(std::move(report));
            if (end.shown) {
                setLastReport(std::move(end.shown));
                setShowResults(true);
            }
            actionRunner_.reset();
            setRunningWorkflow(std::nullopt);
        });
}

} // namespace pelx
