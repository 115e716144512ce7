#pragma once

#include <QStyledItemDelegate>

namespace pelx {

/// A row of the installed-applications list (`AppListModel`): the application's icon
/// (`AppIconView::paint`, 28 points; the view repaints when `AppIcons` loads one),
/// its name over its caption, and at the trailing edge its size on disk, or a small spinning
/// arc while it is measured (the view repaints it). No checkbox, badge or signature: those
/// belong to the detail pane. Main thread.
class AppRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace pelx
