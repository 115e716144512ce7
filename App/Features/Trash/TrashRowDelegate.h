#pragma once

#include <QStyledItemDelegate>

namespace pelx {

/// A row of the Trash list: a location's header in caption text, or an item's icon, name,
/// modification date and size on disk. Trash items have no checkbox: they never enter the
/// cleanup selection. Main thread.
class TrashRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace pelx
