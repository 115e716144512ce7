/*
 * Drives a search screen from the model's signals, with the search itself described by a table of
 * texts and pointers to the model's members. Without a scan the frame is an empty state that
 * offers one; with a scan it is a page whose header, progress and content are refreshed
 * separately. Each signal refreshes only the parts it can affect, and these refreshes do nothing
 * while there is no page.
 */
#include "ScreenParts/SearchScreen.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/EmptyState.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

// Only connects; the frame is built by `showScan`, which must run before anything is visible.
SearchScreen::SearchScreen(const ScreenContext& context, const Search& search, QWidget* parent)
    : QWidget(parent), context_(context), model_(context.model), search_(search) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&model_, &AppModel::scanChanged, this, &SearchScreen::showScan);
    connect(&model_, search_.resultChanged, this, [this] {
        showHeader();
        showResult();
    });
    connect(&model_, search_.phaseChanged, this, [this] {
        showHeader();
        showProgress();
        // With no result yet, a phase change swaps the start text and the blank room. With one,
        // the list stays and is not rebuilt.
        if (!groupCount()) showResult(); // a result is shown whatever the phase
    });
    connect(&model_, search_.progressChanged, this, &SearchScreen::showProgress);
    connect(&model_, &AppModel::basketChanged, this, [this] { refreshSelection(); });
}

bool SearchScreen::running() const { return (model_.*search_.phase)().isRunning(); }

void SearchScreen::showScan() {
    const bool scanned = model_.scan().has_value();
    // A page exists exactly when the last build saw a scan, so a change from one scan to another
    // keeps the page and its picker.
    if (frame_ != nullptr && (page_ != nullptr) == scanned) return;
    delete frame_;
    // The page is the frame under its own type, so it is gone with the frame and must not be used
    // again.
    page_ = nullptr;
    if (!scanned) {
        frame_ = new EmptyState(
            search_.symbol, qt(L("No scan yet")), qt(L(search_.noScanText)), qt(L("Scan Home Folder")),
            [this] { model_.startScan(model_.home()); }, this);
        layout()->addWidget(frame_);
        return;
    }
    page_ = new SearchPage(
        makePicker(), search_.findName, [this] { (model_.*search_.find)(); }, this);
    frame_ = page_;
    layout()->addWidget(frame_);
    // A new page starts blank, so its three parts are filled here without waiting for a signal.
    showHeader();
    showProgress();
    showResult();
}

void SearchScreen::showHeader() {
    if (page_ == nullptr) return;
    showPicker();
    const bool found = groupCount().has_value();
    page_->setFindTitle(qt(found ? L("Search Again") : L(search_.findTitle)));
    page_->setFindEnabled(!running());
    page_->setSummary(found ? std::optional(summary()) : std::nullopt);
}

void SearchScreen::showProgress() {
    if (page_ == nullptr) return;
    if (!running()) {
        // The empty callback is never run: without progress, the page returns before using it.
        page_->setProgress(std::nullopt, {});
        return;
    }
    page_->setProgress(progress(), [this] { cancel(); });
}

void SearchScreen::showResult() {
    if (page_ == nullptr) return;
    // Absent means no result, 0 a search that found nothing, and 3, say, a list. The count is
    // looked at before the phase, so an existing result stays up during a new search.
    const std::optional<size_t> groups = groupCount();
    if (groups && *groups > 0)
        page_->setContent(makeList());
    else if (groups)
        page_->setContent(new EmptyState("checkmark.seal", qt(L(search_.noneTitle)), noneText()));
    else if (running())
        page_->setContent(nullptr);
    else
        page_->setContent(new EmptyState(search_.symbol, qt(L(search_.startTitle)), qt(L(search_.startText)),
                                         qt(L(search_.findTitle)), [this] { (model_.*search_.find)(); }));
}

} // namespace pelx
