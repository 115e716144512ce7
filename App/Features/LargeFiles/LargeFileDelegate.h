#pragma once

#include <QStyledItemDelegate>

namespace pelx {

class AppModel;
class LastOpenedDates;

/// A row of the large-files list: the cleanup checkbox, the file icon, the name over its folder
/// (comfortable density only), the may-share-blocks mark, the modification and last-opened
/// dates, and the size on disk over the content size when the two differ markedly. Painting a
/// file row asks for its last-opened date, so only shown rows are looked up. A click on the
/// checkbox toggles the node's cleanup item through the model. Main thread.
class LargeFileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LargeFileDelegate(AppModel& model, LastOpenedDates& lastOpened, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    [[nodiscard]] static QRect checkboxRect(const QRect& row);

private:
    AppModel& model_;
    LastOpenedDates& lastOpened_;
};

} // namespace pelx
