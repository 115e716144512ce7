#pragma once

#include <QAbstractListModel>

#include <optional>
#include <vector>

#include "CleanupPlanner/TrashLocation.h"

namespace pelx {

/// The Trash list's rows: for each location with items, a header row ("volume · size · files")
/// followed by one row per item, in the locations' and items' order. Main thread.
class TrashListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsHeaderRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    /// Replaces every row.
    void setLocations(std::vector<TrashLocation> locations);

    /// The item a row shows; nothing for a header row.
    [[nodiscard]] const TrashItem* item(int row) const;
    /// The location a row belongs to.
    [[nodiscard]] const TrashLocation& location(int row) const;
    /// "Volume · size · %@ files" of a location.
    [[nodiscard]] static QString headerText(const TrashLocation& location);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    /// The header text or the item's name for display and assistive technology.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        size_t location;
        std::optional<size_t> item; ///< nothing for the location's header
    };
    std::vector<TrashLocation> locations_;
    std::vector<Row> rows_;
};

} // namespace pelx
