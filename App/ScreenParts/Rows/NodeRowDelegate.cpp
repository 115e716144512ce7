/*
 * Catches left clicks on a row's checkbox before the usual item handling and turns them into a
 * toggle of the row's node; other events go on to the base class.
 */
#include "ScreenParts/Rows/NodeRowDelegate.h"

#include <QMouseEvent>

#include "ScreenParts/Rows/NodeListModel.h"
#include "ScreenParts/Rows/NodeSelection.h"

namespace pelx {

NodeRowDelegate::NodeRowDelegate(AppModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

bool NodeRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The second press of a double click arrives as its own event type and is treated like a
    // first.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            checkbox(option.rect).contains(mouse->position().toPoint())) {
            const auto* list = qobject_cast<const NodeListModel*>(model);
            // Only the release toggles, so one click counts once and a double click toggles twice.
            if (!press && list != nullptr) NodeSelection::toggle(model_, list->node(index));
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace pelx
