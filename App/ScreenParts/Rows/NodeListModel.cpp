/*
 * Serves an ordered list of scan-tree node numbers as flat rows, looking a row's name up in the
 * tree only when a view asks.
 */
#include "ScreenParts/Rows/NodeListModel.h"

#include <algorithm>

namespace pelx {

void NodeListModel::setNodes(std::shared_ptr<const ScanTree> tree, std::vector<int32_t> nodes) {
    beginResetModel();
    // Tree and numbers change within one reset, because a number means something only in its own
    // tree.
    tree_ = std::move(tree);
    nodes_ = std::move(nodes);
    endResetModel();
}

void NodeListModel::refresh() {
    // Five rows give the range 0 to 4; without rows the last index would be -1, so nothing is
    // emitted.
    if (!nodes_.empty()) emit dataChanged(index(0), index(static_cast<int>(nodes_.size()) - 1));
}

// Linear search; for a repeated node the first row wins.
std::optional<int> NodeListModel::rowOf(int32_t node) const {
    const auto found = std::ranges::find(nodes_, node);
    if (found == nodes_.end()) return std::nullopt;
    return static_cast<int>(found - nodes_.begin());
}

int NodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(nodes_.size());
}

QVariant NodeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int32_t n = nodes_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(tree_->name(n));
    case NodeRole:
        return n;
    default:
        return {};
    }
}

} // namespace pelx
