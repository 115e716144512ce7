#pragma once

#include <QStyledItemDelegate>

#include <string>
#include <unordered_map>

namespace pelx {

/// Paints the rows of `CleanupPreviewListModel`. A group header: the risk's badge and
/// "%@ items · %@". An item: its ticked checkbox, icon, path ("~" for the home folder, cut in
/// the middle) with "running" when its application runs, reason, consequence and certainty note
/// (wrapping), and on the right its allocated size and category. A click on the checkbox, or
/// Space on the current item, asks for the item to be left out through `excludeRequested`.
/// Main thread.
class CleanupPreviewRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CleanupPreviewRowDelegate(QObject* parent = nullptr);

    /// Where the checkbox of the item row at `row` is drawn and clicked.
    [[nodiscard]] static QRect checkboxRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void excludeRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    struct Layout;
    [[nodiscard]] Layout layout(const QRect& row, const QModelIndex& index) const;
    void paintHeader(QPainter& painter, const QRect& row, const QModelIndex& index) const;

    QFont pathFont_;
    QFont captionFont_;
    QFont noteFont_;
    QFont sizeFont_;
    QFont categoryFont_;
    QFont badgeFont_;
    /// Heights of wrapped texts at `measuredWidth_`, by font and text. Wrapping is what laying
    /// out a row costs, and the reasons and consequences of a plan repeat from item to item.
    [[nodiscard]] int wrappedHeight(const QFont& font, int width, const std::string& text) const;
    mutable std::unordered_map<std::string, int> heights_;
    mutable int measuredWidth_ = -1;
};

} // namespace pelx
