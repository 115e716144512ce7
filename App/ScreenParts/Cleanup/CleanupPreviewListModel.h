#pragma once

#include <QAbstractListModel>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupPlan.h"
#include "DesignSystem/Components/FileIcon.h"

namespace pelx {

/// The rows of the preview list: per risk group (high, review, low; empty groups left out) one
/// header row, then one row per item in plan order. Item rows answer their path to
/// `pathRole`; the display text is what assistive technology reads. Main thread.
class CleanupPreviewListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int pathRole = Qt::UserRole + 1;

    struct Row {
        bool header = false;
        Risk risk = Risk::low;
        size_t item = 0;   ///< item rows: position in the plan
        size_t count = 0;  ///< header rows: items of the group
        int64_t total = 0; ///< header rows: allocated bytes of the group
    };

    using QAbstractListModel::QAbstractListModel;

    /// Shows `plan`, marking the items that belong to a running application. The plan is read in
    /// place, not copied (a preview can hold a hundred thousand items): it must stay unchanged
    /// until the next `setPlan` or the model's end.
    void setPlan(const CleanupPlan& plan, const std::set<std::string>& runningBundleIDs);

    [[nodiscard]] const Row& row(int index) const { return rows_[static_cast<size_t>(index)]; }
    [[nodiscard]] const CleanupItem& item(const Row& row) const { return plan_->items()[row.item]; }
    [[nodiscard]] bool isBusy(const Row& row) const { return busy_[row.item] != 0; }
    /// The number of items that belong to a running application.
    [[nodiscard]] size_t busyCount() const { return busyCount_; }
    /// The icon of an item row, looked up once.
    [[nodiscard]] const FileIcon::Look& look(const Row& row) const;
    /// The row of the item at `path`, else -1.
    [[nodiscard]] int rowOf(const std::string& path) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const CleanupPlan* plan_ = nullptr;
    std::vector<char> busy_;
    size_t busyCount_ = 0;
    std::vector<Row> rows_;
    mutable std::vector<std::optional<FileIcon::Look>> looks_;
};

} // namespace pelx
