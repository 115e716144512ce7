/*
 * Presents the records of one deletion report to Qt as a flat, read-only list that is replaced as
 * a whole through setRecords, with the wording of outcomes taken from CleanupResultsRules.
 */
#include "ScreenParts/Cleanup/CleanupResultsListModel.h"

#include "ScreenParts/Cleanup/CleanupResultsRules.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

void CleanupResultsListModel::setRecords(std::vector<DeletionRecord> records) {
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

// Searches from the front, so with duplicate paths the first record wins.
int CleanupResultsListModel::rowOf(const std::string& path) const {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].path == path) return static_cast<int>(i);
    return -1;
}

QString CleanupResultsListModel::outcome(const DeletionRecord& record) {
    return QString::fromStdString(CleanupResultsRules::outcome(record));
}

int CleanupResultsListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is one of the rows, and rows have no children; answering 0 keeps the list
    // flat.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant CleanupResultsListModel::data(const QModelIndex& index, int role) const {
    // record() indexes the vector without a check, so a row past the end has to be turned away
    // here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DeletionRecord& shown = record(index.row());
    switch (role) {
    case pathRole:
        return QString::fromStdString(shown.path);
    case Qt::ToolTipRole:
        return outcome(shown);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringList{QString::fromStdString(abbreviatingHome(shown.path)), outcome(shown),
                           QString::fromStdString(ByteFormat::string(shown.allocatedSize))}
            .join(QStringLiteral(", "));
    default:
        return {};
    }
}

} // namespace pelx
