#pragma once

#include <QWidget>

#include "ScreenParts/ScreenContext.h"

class QComboBox;
class QListView;

namespace pelx {

class DuplicateListModel;
class SearchPage;

/// The screen of the duplicates section. Without a scan: an empty state that scans the home
/// folder. With one: the minimum-size picker ("duplicates.minimumSize"), the search button
/// ("duplicates.find"), the summary, the progress line while the search runs, and the result:
/// the group list ("duplicates.list": at most 400 groups, each a header with its "Keep…" menu
/// followed by its copies), "No duplicates found", or the empty state that starts a search.
/// Everything shown follows the model's signals; selection goes through the model. Main
/// thread.
class DuplicatesScreen : public QWidget {
    Q_OBJECT
public:
    DuplicatesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    /// The list's rows while a result with groups is shown, else null.
    [[nodiscard]] DuplicateListModel* rows() const { return rows_; }

private:
    void showScan();
    void showHeader();
    void showProgress();
    /// Makes the content anew: the list of a new result, or the empty state of the phase.
    void showResult();
    void openKeepMenu(int row, QPoint at);
    void openContextMenu(QPoint at);

    ScreenContext context_;
    AppModel& model_;
    QWidget* frame_ = nullptr; // the no-scan state or the search page
    SearchPage* page_ = nullptr;
    QComboBox* minimum_ = nullptr;
    QListView* list_ = nullptr;
    DuplicateListModel* rows_ = nullptr;
};

} // namespace pelx
