/*
 * Builds a caption label and a list view below it in a caller's column, then hands both back for
 * the caller to fill and connect.
 */
#include "ScreenParts/Rows/NodeListView.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "DesignSystem/TextStyle.h"
#include "ScreenParts/Rows/NodeListModel.h"

namespace pelx {

NodeListView NodeListView::add(QVBoxLayout& column, NodeListModel* rows, QAbstractItemDelegate* delegate,
                               const QString& listName, const QString& headerName, int margin) {
    // Null until the layout is installed on a widget, so the column needs its widget first.
    QWidget* owner = column.parentWidget();
    auto* header = new QLabel(owner);
    header->setObjectName(headerName);
    header->setTextFormat(Qt::PlainText);
    header->setFont(textFont(TextStyle::caption, QFont::DemiBold));
    header->setContentsMargins(margin, 0, margin, 0);
    column.addWidget(header);

    auto* list = new QListView(owner);
    list->setObjectName(listName);
    list->setModel(rows);
    // The view does not own a delegate set on it; the parent ties their lifetimes.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all, so the delegate must size rows alike.
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    column.addWidget(list, 1);
    return {header, list};
}

} // namespace pelx
