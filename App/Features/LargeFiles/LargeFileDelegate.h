#pragma once

#include "ScreenParts/Rows/NodeRowDelegate.h"

namespace pelx {

class LastOpenedDates;

/// A row of the large-files list: the cleanup checkbox, the file icon, the name over its folder
/// (comfortable density only), the may-share-blocks mark, the modification and last-opened
/// dates, and the size on disk over the content size when the two differ markedly. Painting a
/// file row asks for its last-opened date, so only shown rows are looked up. A click on the
/// checkbox toggles the node's cleanup item through the model. Main thread.
class LargeFileDelegate : public NodeRowDelegate {
    Q_OBJECT
public:
    LargeFileDelegate(AppModel& model, LastOpenedDates& lastOpened, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    [[nodiscard]] static QRect checkboxRect(const QRect& row);

protected:
    [[nodiscard]] QRect checkbox(const QRect& row) const override { return checkboxRect(row); }
    LastOpenedDates& lastOpened_;
};

} // namespace pelx
