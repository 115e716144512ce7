#pragma once

#include <QStyledItemDelegate>

namespace pelx {

class AppModel;

/// The common part of the delegates whose rows show scan-tree nodes of a `NodeListModel` with
/// a cleanup checkbox: a click on the checkbox toggles the node's cleanup item through the
/// model and does not select the row. Main thread.
class NodeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    NodeRowDelegate(AppModel& model, QObject* parent);

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    /// Where the checkbox of a row is.
    [[nodiscard]] virtual QRect checkbox(const QRect& row) const = 0;

    AppModel& model_;
};

} // namespace pelx
