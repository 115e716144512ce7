// Saved actions kept in the history store as documents of kind "workflow".
#include <gtest/gtest.h>

#include "Actions/Workflow.h"
#include "Persistence/HistoryStore.h"

namespace pelx {
namespace {

using Step = WorkflowStep;

TEST(SavedActionsTest, StoredActionsComeBackInIdOrderAndUnreadableOnesAreLeftOut) {
    HistoryStore store(std::nullopt);
    const Workflow weekly{
        "B-WEEKLY", "Weekly", {Step::collectCaches(), Step::review(), Step::moveToTrash()}, false};
    const Workflow photos{"A-PHOTOS",
                          "Photos",
                          {Step::scanFolder("/home/pat/Pictures"), Step::findDuplicates(5), Step::report()},
                          false};
    store.saveDocument(weekly, Workflow::documentKind, weekly.id);
    store.saveDocument(photos, Workflow::documentKind, photos.id);
    // A row written by another version with a step this one cannot read, and a renamed action
    // saved again under its id.
    store.saveDocumentJson(R"({"id":"C","name":"N","builtIn":false,"steps":[{"review":{},"report":{}}]})",
                           Workflow::documentKind, "C");
    Workflow renamed = weekly;
    renamed.name = "Every week";
    store.saveDocument(renamed, Workflow::documentKind, renamed.id);
    // An action whose folder is not UTF-8 is not stored at all rather than stored as another folder.
    const Workflow unwritable{"D", "Odd", {Step::scanFolder("/home/pat/\xFF")}, false};
    store.saveDocument(unwritable, Workflow::documentKind, unwritable.id);

    EXPECT_EQ(store.documents<Workflow>(Workflow::documentKind), (std::vector<Workflow>{photos, renamed}));
    EXPECT_EQ(store.documentJson(Workflow::documentKind).size(), 3u); // the unreadable row stays stored

    store.deleteDocument(Workflow::documentKind, photos.id);
    EXPECT_EQ(store.documents<Workflow>(Workflow::documentKind), std::vector<Workflow>{renamed});
}

} // namespace
} // namespace pelx
