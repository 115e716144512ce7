#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

#include "Applications/InstalledApp.h"

namespace pelx {

/// The rows of the installed-applications list, one per application in the order given. The
/// display text is the name; the tooltip and accessible text combine the row's texts. Rows are
/// identified by bundle path. Main thread.
class AppListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    /// Shows `apps`. Rows keep their place (and the view its scroll position) when only their
    /// contents changed; any other change rebuilds the rows.
    void setApps(std::vector<InstalledApp> apps);

    [[nodiscard]] const InstalledApp& app(int row) const { return apps_.at(static_cast<size_t>(row)); }
    /// The row of `path`, or an invalid index.
    [[nodiscard]] QModelIndex indexOf(const std::string& path) const;
    /// Whether some row waits for its size.
    [[nodiscard]] bool measuring() const;

    /// The caption under an application's name: "Part of macOS" or its version.
    [[nodiscard]] static QString caption(const InstalledApp& app);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<InstalledApp> apps_;
};

} // namespace pelx
