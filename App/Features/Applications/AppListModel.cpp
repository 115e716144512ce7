/*
 * Holds the applications behind the list and answers the view's queries from that one vector.
 * `setApps` compares the new paths with the old and either announces changed contents or resets
 * the model. The other methods read the vector by row or by path.
 */
#include "Features/Applications/AppListModel.h"

#include <algorithm>

#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

void AppListModel::setApps(std::vector<InstalledApp> apps) {
    // Length and order count as well: the same applications sorted differently are not equal and
    // lead to a reset.
    const bool samePaths = std::ranges::equal(apps, apps_, {}, &InstalledApp::path, &InstalledApp::path);
    if (samePaths) {
        apps_ = std::move(apps);
        // With no rows, `rowCount() - 1` would be -1 and give no valid index.
        if (!apps_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // A reset invalidates persistent indexes, so a row held across it has to be found again, for
    // instance with `indexOf`.
    beginResetModel();
    apps_ = std::move(apps);
    endResetModel();
}

QModelIndex AppListModel::indexOf(const std::string& path) const {
    const auto entry = std::ranges::find(apps_, path, &InstalledApp::path);
    return entry == apps_.end() ? QModelIndex() : index(static_cast<int>(entry - apps_.begin()));
}

bool AppListModel::measuring() const {
    return std::ranges::any_of(apps_, [](const InstalledApp& app) { return !app.measurement; });
}

QString AppListModel::caption(const InstalledApp& app) {
    return QString::fromStdString(app.isSystem ? L("Part of macOS") : app.version);
}

int AppListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : static_cast<int>(apps_.size());
}

QVariant AppListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const InstalledApp& shown = app(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(shown.name);
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        QStringList parts{QString::fromStdString(shown.name)};
        // An empty version adds no part, which avoids a doubled comma in the joined text.
        if (const QString under = caption(shown); !under.isEmpty()) parts << under;
        parts << (shown.sizeOnDisk() ? QString::fromStdString(ByteFormat::string(*shown.sizeOnDisk()))
                                     : QStringLiteral("…"));
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

} // namespace pelx
