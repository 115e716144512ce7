/*
 * Flattens the Trash locations and their items into one list of rows. A row stores indices into
 * locations_ instead of copies, so setLocations replaces both vectors together inside one model
 * reset, and the other methods look a row up through them. A null result of item() is what marks a
 * header, for the text, the role and the flags alike.
 */
#include "Features/Trash/TrashListModel.h"

#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

void TrashListModel::setLocations(std::vector<TrashLocation> locations) {
    beginResetModel();
    locations_ = std::move(locations);
    rows_.clear();
    for (size_t l = 0; l < locations_.size(); ++l) {
        // A location without items gets no header either. With an empty location 0 and two items
        // in location 1, the rows are (1, none), (1, 0) and (1, 1).
        if (locations_[l].items.empty()) continue;
        rows_.push_back({l, std::nullopt});
        for (size_t i = 0; i < locations_[l].items.size(); ++i) rows_.push_back({l, i});
    }
    endResetModel();
}

// The row must lie within rows_, since it is not checked here. The pointer leads into locations_
// and is no longer valid after the next setLocations.
const TrashItem* TrashListModel::item(int row) const {
    const Row& r = rows_[row];
    return r.item ? &locations_[r.location].items[*r.item] : nullptr;
}

const TrashLocation& TrashListModel::location(int row) const { return locations_[rows_[row].location]; }

QString TrashListModel::headerText(const TrashLocation& location) {
    // Only the file count is a text of ours; the volume name and the size are shown as they are.
    return QString::fromStdString(
        location.volumeName + " · " + ByteFormat::string(location.allocated()) + " · " +
        Ln("%@ files", location.fileCount(), ByteFormat::count(location.fileCount())));
}

int TrashListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TrashListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TrashItem* shown = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown != nullptr ? QString::fromStdString(shown->name()) : headerText(location(index.row()));
    case IsHeaderRole:
        return shown == nullptr;
    default:
        return {};
    }
}

Qt::ItemFlags TrashListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return item(index.row()) != nullptr ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

} // namespace pelx
