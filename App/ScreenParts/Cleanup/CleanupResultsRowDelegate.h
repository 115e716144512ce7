#pragma once

#include <QStyledItemDelegate>

namespace pelx {

/// Paints the rows of `CleanupResultsListModel`: the status symbol in its colour, the path
/// ("~" for the home folder, cut in the middle) over the outcome line, the allocated size and,
/// for a record that can still be put back, a "Put Back" button, whose click is announced
/// through `putBackRequested`. Main thread.
class CleanupResultsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CleanupResultsRowDelegate(QObject* parent = nullptr);

    /// Where the "Put Back" button of a row is drawn and clicked.
    [[nodiscard]] QRect putBackRect(const QRect& row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void putBackRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QFont pathFont_;
    QFont outcomeFont_;
    QFont sizeFont_;
    QFont buttonFont_;
    QString putBack_;
};

} // namespace pelx
