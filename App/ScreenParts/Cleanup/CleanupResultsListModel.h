#pragma once

#include <QAbstractListModel>

#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// One row per record of a deletion report, in the report's order. Rows answer their path to
/// `pathRole`; the display text is what assistive technology reads. Main thread.
class CleanupResultsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int pathRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<DeletionRecord> records);
    [[nodiscard]] const DeletionRecord& record(int row) const { return records_[static_cast<size_t>(row)]; }
    /// The row of the record of `path`, else -1.
    [[nodiscard]] int rowOf(const std::string& path) const;
    /// The outcome line (`CleanupResultsRules::outcome`).
    [[nodiscard]] static QString outcome(const DeletionRecord& record);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<DeletionRecord> records_;
};

} // namespace pelx
