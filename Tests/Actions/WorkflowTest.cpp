/*
 * Checks the rules on a workflow's steps, the built-in workflows, the step titles and equality.
 * The rule cases run through two helpers: one wraps a list of steps in a throwaway workflow, the
 * other turns a thrown WorkflowError into an optional kind, so that accepted and rejected lists
 * compare in the same way. The display home is static state shared by the whole test program, so a
 * test that changes it saves the old value and sets it back.
 */
#include "Actions/Workflow.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Actions/WorkflowError.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/SavedLocalizer.h"

namespace pelx {
namespace {

using Step = WorkflowStep;
using Error = WorkflowError::Kind;

// The id and name are fixed, so two workflows made here differ only in their steps. The last field
// is false here and true in the built-ins expected further down.
Workflow action(std::vector<WorkflowStep> steps) { return {"A1", "Mine", std::move(steps), false}; }

// Gives no value when validate() accepts the steps, and the error's kind when it throws. Only
// WorkflowError is caught, so another exception type still fails the test.
std::optional<Error> validationError(const std::vector<WorkflowStep>& steps) {
    try {
        action(steps).validate();
    } catch (const WorkflowError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(WorkflowTest, ValidationNamesTheFirstBrokenRule) {
    const Step scan = Step::scanFolder("/data");
    struct Case {
        const char* what;
        std::vector<WorkflowStep> steps;
        std::optional<Error> error;
    };
    // Together the rows pin these rules: a move needs a review before it with no scan, search or
    // collect step in between, and it uses that review up. A duplicate search needs a scan
    // somewhere before it, however far back. When a search without a scan is followed by a bare
    // move, both rules are broken and the search, which comes first, is reported.
    const Case cases[] = {
        {"no steps", {}, Error::empty},
        {"a lone report", {Step::report()}, std::nullopt},
        {"collecting without removing", {scan, Step::collectCaches()}, std::nullopt},
        {"reports between review and move",
         {Step::review(), Step::report(), Step::report(), Step::moveToTrash()},
         std::nullopt},
        {"a lone move", {Step::moveToTrash()}, Error::removalWithoutReview},
        {"a scan after the review", {Step::review(), scan, Step::moveToTrash()}, Error::removalWithoutReview},
        {"a duplicate search after the review",
         {scan, Step::review(), Step::findDuplicates(1), Step::moveToTrash()},
         Error::removalWithoutReview},
        {"a collect step after the review",
         {Step::review(), Step::collectDownloads(3), Step::moveToTrash()},
         Error::removalWithoutReview},
        {"one review for two moves",
         {Step::review(), Step::moveToTrash(), Step::moveToTrash()},
         Error::removalWithoutReview},
        {"duplicates before the scan", {Step::findDuplicates(1), scan}, Error::duplicatesWithoutScan},
        {"duplicates without a scan win over the bare move",
         {Step::findDuplicates(1), Step::moveToTrash()},
         Error::duplicatesWithoutScan},
        {"any earlier scan will do",
         {scan, Step::review(), Step::findDuplicates(1), Step::review(), Step::moveToTrash()},
         std::nullopt},
        {"numbers are not judged",
         {scan, Step::findDuplicates(-5), Step::collectDownloads(-1)},
         std::nullopt},
    };
    // The check does not stop at a failure, so one run reports each broken row by its text.
    for (const Case& c : cases) EXPECT_EQ(validationError(c.steps), c.error) << c.what;
}

TEST(WorkflowTest, ErrorsAreKnownByTheirCaseNames) {
    // EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare their addresses.
    EXPECT_STREQ(WorkflowError(Error::removalWithoutReview).what(), "removalWithoutReview");
    EXPECT_STREQ(WorkflowError(Error::duplicatesWithoutScan).what(), "duplicatesWithoutScan");
    EXPECT_STREQ(WorkflowError(Error::empty).what(), "empty");
}

TEST(WorkflowTest, BuiltInsAreFixedValidAndScanTheProcessHomesDownloads) {
    const std::string processHome = std::getenv("HOME");
    const std::string savedDisplayHome = PathDisplay::home();
    PathDisplay::setHome("/somewhere/else"); // the display home plays no part in the scan path
    const std::vector<Workflow> builtIns = Workflow::builtIns();
    // Set back before the first ASSERT, which leaves the test on failure and would otherwise leave
    // the wrong home for later tests.
    PathDisplay::setHome(savedDisplayHome);

    ASSERT_EQ(builtIns.size(), 4u);
    const std::vector<Step> tail{Step::review(), Step::moveToTrash(), Step::report()};
    // Takes the head by value and appends to that copy, so a head of two steps gives a workflow of
    // five.
    const auto withTail = [&](std::vector<Step> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<Workflow> expected{
        {"builtin.downloads-duplicates", "Clean duplicate downloads",
         withTail({Step::scanFolder(processHome + "/Downloads"), Step::findDuplicates(1)}), true},
        {"builtin.developer", "Developer cache cleanup", withTail({Step::collectDeveloperData()}), true},
        {"builtin.caches", "Cache and log cleanup", withTail({Step::collectCaches()}), true},
        {"builtin.old-downloads", "Old downloads review", withTail({Step::collectDownloads(90)}), true},
    };
    // Vectors compare element by element, so the order of the built-ins counts as well as their
    // content.
    EXPECT_EQ(builtIns, expected);
    for (const Workflow& workflow : builtIns) EXPECT_NO_THROW(workflow.validate()) << workflow.id;
}

TEST(WorkflowTest, BuiltInNamesFollowTheLocalisationInForce) {
    test::SavedLocalizer saved;
    Localizer::setLocale("fr_CA");
    const char* english[] = {"Clean duplicate downloads", "Developer cache cleanup", "Cache and log cleanup",
                             "Old downloads review"};
    // Built after the locale is set, because the names are stored in the workflows as text.
    const std::vector<Workflow> builtIns = Workflow::builtIns();
    for (size_t i = 0; i < builtIns.size(); ++i) {
        // A lookup that fell back to English would pass this check alone; the next one shows that
        // a translation was really found.
        EXPECT_EQ(builtIns[i].name, L(english[i]));
        EXPECT_NE(builtIns[i].name, english[i]);
    }
}

TEST(WorkflowTest, TitlesShowTheirValuesAndTheHomeAsTilde) {
    const std::string savedDisplayHome = PathDisplay::home();
    PathDisplay::setHome("/home/pat");
    EXPECT_EQ(Step::scanFolder("/home/pat/Downloads").title(), "Scan ~/Downloads");
    // This path begins with the same characters as the home but lies outside it, so the tilde may
    // only replace whole folder names.
    EXPECT_EQ(Step::scanFolder("/home/patricia").title(), "Scan /home/patricia");
    EXPECT_EQ(Step::scanFolder("/srv/media").title(), "Scan /srv/media");
    PathDisplay::setHome(savedDisplayHome);
    EXPECT_EQ(Step::findDuplicates(25).title(), "Find duplicates of 25 MB or more");
    EXPECT_EQ(Step::collectDownloads(90).title(), "Collect downloads older than 90 days");
    EXPECT_EQ(Step::collectCaches().title(), "Analyze caches and logs");
    EXPECT_EQ(Step::collectDeveloperData().title(), "Analyze developer data");
    EXPECT_EQ(Step::review().title(), "Review and confirm");
    EXPECT_EQ(Step::moveToTrash().title(), "Move to Trash");
    EXPECT_EQ(Step::report().title(), "Create report");
}

TEST(WorkflowTest, EqualityCoversEveryFieldAndStepValue) {
    const Workflow base = action({Step::scanFolder("/a"), Step::findDuplicates(1)});
    Workflow renamed = base;
    renamed.name = "Other";
    EXPECT_NE(renamed, base); // same id, still a different version
    Workflow otherSize = base;
    // The kind of step stays the same and only its number changes, from 1 to 2.
    otherSize.steps[1] = Step::findDuplicates(2);
    EXPECT_NE(otherSize, base);
    // Equal numbers in different kinds of step must not make the steps equal.
    EXPECT_NE(Step::findDuplicates(90), Step::collectDownloads(90));
    EXPECT_EQ(Step::scanFolder("/a"), base.steps[0]);
}

} // namespace
} // namespace pelx
