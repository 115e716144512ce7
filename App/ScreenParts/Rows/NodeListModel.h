#pragma once

#include <QAbstractListModel>

#include <memory>
#include <optional>
#include <vector>

#include "FileScanner/ScanTree.h"

namespace pelx {

/// Rows that each show one node of a scan tree, in a given order; the delegates of the lists
/// read the node's fields from the tree. The tree is held so the rows stay readable until the
/// next `setNodes`. Main thread.
class NodeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NodeRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    /// Replaces every row.
    void setNodes(std::shared_ptr<const ScanTree> tree, std::vector<int32_t> nodes);
    /// Every row repaints (the cleanup selection or a setting changed, not the rows).
    void refresh();

    [[nodiscard]] const ScanTree* tree() const { return tree_.get(); }
    [[nodiscard]] const std::vector<int32_t>& nodes() const { return nodes_; }
    [[nodiscard]] int32_t node(const QModelIndex& index) const { return nodes_[index.row()]; }
    [[nodiscard]] std::optional<int> rowOf(int32_t node) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    /// The name for display and assistive technology, the node for `NodeRole`.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const ScanTree> tree_;
    std::vector<int32_t> nodes_;
};

} // namespace pelx
