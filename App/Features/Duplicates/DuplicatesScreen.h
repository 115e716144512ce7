#pragma once

#include <QPointer>

#include "ScreenParts/SearchScreen.h"

class QComboBox;
class QListView;

namespace pelx {

class DuplicateListModel;

/// The screen of the duplicates section, on the search screen's skeleton: the minimum-size
/// picker ("duplicates.minimumSize"), the search button ("duplicates.find"), and as the result
/// the group list ("duplicates.list": at most 400 groups, each a header with its "Keep…" menu
/// followed by its copies) or "No duplicates found". Selection goes through the model. Main
/// thread.
class DuplicatesScreen : public SearchScreen {
    Q_OBJECT
public:
    DuplicatesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    /// The list's rows while a result with groups is shown, else null.
    [[nodiscard]] DuplicateListModel* rows() const;

private:
    QWidget* makePicker() override;
    void showPicker() override;
    [[nodiscard]] std::optional<size_t> groupCount() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] SearchProgress progress() const override;
    void cancel() override;
    [[nodiscard]] QWidget* makeList() override;
    [[nodiscard]] QString noneText() const override;
    void refreshSelection() override;
    void openKeepMenu(int row, QPoint at);
    void openContextMenu(QPoint at);

    // Each goes with the page or the content that holds it.
    QPointer<QComboBox> minimum_;
    QPointer<QListView> list_;
    QPointer<DuplicateListModel> rows_;
};

} // namespace pelx
