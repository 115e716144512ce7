#pragma once

#include <QAbstractListModel>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/ManualHint.h"

namespace pelx {

/// One section of a candidate list: its header text and its rows, candidates first, then
/// reported-only locations (which only the developer list has).
struct CandidateSection {
    std::string header;
    std::vector<CleanupItem> items;
    std::vector<CleanupCatalog::ManualHint> hints;
};

/// The rows of a sectioned candidate list, flattened: each section's header row followed by
/// its candidate and reported-only rows. Rows are identified by path; the explanation of a row
/// stays open across new contents for as long as its path is listed. Main thread.
class CandidateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { header, candidate, hint };

    struct Row {
        Kind kind = Kind::header;
        std::string header;              ///< header rows
        CleanupItem item;                ///< candidate rows
        CleanupCatalog::ManualHint hint; ///< reported-only rows
        bool first = false;              ///< first row of its section's group
        bool last = false;               ///< last row of its section's group

        [[nodiscard]] const std::string& path() const { return kind == Kind::hint ? hint.path : item.path; }
    };

    /// How the rows' checkboxes read and change the cleanup selection (assistive technology
    /// reads and toggles them through the check state).
    struct Selection {
        std::function<bool(const std::string& path)> isSelected;
        std::function<void(const CleanupItem& item)> toggle;
    };

    explicit CandidateListModel(Selection selection, QObject* parent = nullptr);

    /// Replaces the whole contents.
    void setSections(const std::vector<CandidateSection>& sections);

    [[nodiscard]] const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    /// The row of `path`, or an invalid index.
    [[nodiscard]] QModelIndex indexOf(const std::string& path) const;
    /// Whether any candidate names applications to close first.
    [[nodiscard]] bool namesApplications() const { return namesApplications_; }

    [[nodiscard]] bool isExpanded(const std::string& path) const { return expanded_.contains(path); }
    /// Opens or closes the explanation of the row at `index`.
    void setExpanded(const QModelIndex& index, bool expanded);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    /// The selection changed somewhere: every candidate's check state may differ.
    void selectionChanged();

private:
    Selection selection_;
    std::vector<Row> rows_;
    std::set<std::string> expanded_;
    bool namesApplications_ = false;
};

} // namespace pelx
