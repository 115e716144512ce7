/*
 * Flattens a cleanup plan into one list of rows: a header for each risk group, followed by that
 * group's items. Rows hold positions in the plan rather than items, and the busy marks and icons
 * are stored by the same positions, so all of them are valid for the current plan alone. setPlan
 * must run before any row is asked for, and it rebuilds everything between the two reset calls
 * that tell views to drop their old indexes.
 */
#include "ScreenParts/Cleanup/CleanupPreviewListModel.h"

#include "ScreenParts/Cleanup/CleanupPreviewRules.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

void CleanupPreviewListModel::setPlan(const CleanupPlan& plan,
                                      const std::set<std::string>& runningBundleIDs) {
    beginResetModel();
    plan_ = &plan;
    const std::vector<CleanupItem>& items = plan.items();
    busy_.assign(items.size(), 0);
    busyCount_ = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        busy_[i] = CleanupPreviewRules::isBusy(items[i], runningBundleIDs);
        // Counted once here, so busyCount costs nothing later. An item with several running
        // applications still counts once.
        busyCount_ += busy_[i] ? 1 : 0;
    }
    // Icons are left empty and looked up on first use, so a large plan does not pay for rows that
    // are not painted.
    looks_.assign(items.size(), std::nullopt);
    rows_.clear();
    // Room for one header per risk level, of which rowsByRisk yields at most three.
    rows_.reserve(items.size() + 3);
    for (const CleanupPreviewRules::RiskRows& group : CleanupPreviewRules::rowsByRisk(plan)) {
        Row header{.header = true, .risk = group.risk, .count = group.items.size()};
        // Two items of 5 and 7 allocated bytes give a header with count 2 and total 12.
        for (const size_t i : group.items) header.total += items[i].measurement.allocated;
        rows_.push_back(header);
        for (const size_t i : group.items) rows_.push_back(Row{.risk = group.risk, .item = i});
    }
    endResetModel();
}

const FileIcon::Look& CleanupPreviewListModel::look(const Row& row) const {
    // Pass item rows only: a header's item field stays 0, which would pick the plan's first item.
    // The reference lasts until the next setPlan.
    std::optional<FileIcon::Look>& look = looks_[row.item];
    if (!look) look = FileIcon::lookFor(item(row).path, item(row).measurement.isDirectory);
    return *look;
}

// A linear scan over the rows, comparing paths exactly. Headers are skipped because their item
// field names no item of their own.
int CleanupPreviewListModel::rowOf(const std::string& path) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].header && item(rows_[i]).path == path) return static_cast<int>(i);
    return -1;
}

int CleanupPreviewListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CleanupPreviewListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& shown = row(index.row());
    if (role == pathRole)
        return shown.header ? QVariant() : QVariant(QString::fromStdString(item(shown).path));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (shown.header)
        return QString::fromStdString(title(shown.risk) + " · " +
                                      Ln("%@ items · %@", static_cast<int64_t>(shown.count),
                                         ByteFormat::count(static_cast<int64_t>(shown.count)),
                                         ByteFormat::string(shown.total)));
    const CleanupItem& listed = item(shown);
    QStringList parts{QString::fromStdString(abbreviatingHome(listed.path)),
                      QString::fromStdString(ByteFormat::string(listed.measurement.allocated)),
                      QString::fromStdString(listed.reason), QString::fromStdString(listed.consequence)};
    // Placed right after the path, so the text reads path, "running", size, reason, consequence.
    if (isBusy(shown)) parts.insert(1, QString::fromStdString(L("running")));
    return parts.join(QStringLiteral(", "));
}

Qt::ItemFlags CleanupPreviewListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Headers stay enabled but cannot be selected, so a selection holds items alone.
    return row(index.row()).header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace pelx
