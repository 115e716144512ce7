#pragma once

#include "ScreenParts/Rows/NodeRowDelegate.h"

namespace pelx {

/// A row of the storage map's side list: the cleanup checkbox, a folder, package or document
/// symbol, the name over a bar with its share of the focus, and the size by the map's size
/// kind over at most one badge ("not readable", "other volume", "in iCloud"). A click on the
/// checkbox toggles the node's cleanup item through the model. Main thread.
class SideListDelegate : public NodeRowDelegate {
    Q_OBJECT
public:
    SideListDelegate(AppModel& model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Where the checkbox of a row is.
    [[nodiscard]] static QRect checkboxRect(const QRect& row);
    /// The node's share of the focus: its size over the focus's, a focus below 1 counting as 1.
    [[nodiscard]] static double share(int64_t size, int64_t focusSize);

protected:
    [[nodiscard]] QRect checkbox(const QRect& row) const override { return checkboxRect(row); }
};

} // namespace pelx
