#pragma once

class QAbstractItemDelegate;
class QLabel;
class QListView;
class QString;
class QVBoxLayout;

namespace pelx {

class NodeListModel;

/// A caption header over a borderless, single-selection list of scan-tree nodes, as the
/// storage map's side list and the large-files list show them. Main thread.
struct NodeListView {
    QLabel* header;
    QListView* list;

    /// Adds both to `column` (the list taking the spare height); the list shows `rows` through
    /// `delegate`, asks for context menus and carries `listName` as its identifier.
    [[nodiscard]] static NodeListView add(QVBoxLayout& column, NodeListModel* rows,
                                          QAbstractItemDelegate* delegate, const QString& listName,
                                          const QString& headerName, int margin);
};

} // namespace pelx
