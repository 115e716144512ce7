/*
 * Flattens sections into one vector of rows and answers Qt's questions about them by row kind.
 * Check states are not stored: data asks the Selection callbacks, setData toggles through them,
 * and selectionChanged tells the views to ask again. The open explanations are kept apart from the
 * rows, as a set of paths, which lets them survive setSections.
 */
#include "ScreenParts/Candidates/CandidateListModel.h"

#include "ScreenParts/Candidates/CandidateText.h"
#include "StorageAccounting/ByteFormat.h"

namespace pelx {

CandidateListModel::CandidateListModel(Selection selection, QObject* parent)
    : QAbstractListModel(parent), selection_(std::move(selection)) {}

// Everything happens inside one model reset, so indexes held from before become invalid. A section
// with two candidates and one hint, placed first, gives its header row 0 and its group rows 1 to
// 3.
void CandidateListModel::setSections(const std::vector<CandidateSection>& sections) {
    beginResetModel();
    rows_.clear();
    namesApplications_ = false;
    std::set<std::string> listed;
    for (const CandidateSection& section : sections) {
        // References from emplace_back are used only until the next append, which may move the
        // rows.
        Row& header = rows_.emplace_back();
        header.header = section.header;
        const size_t firstRow = rows_.size();
        for (const CleanupItem& item : section.items) {
            namesApplications_ = namesApplications_ || !item.closeFirst.empty();
            listed.insert(item.path);
            Row& row = rows_.emplace_back();
            row.kind = Kind::candidate;
            row.item = item;
        }
        for (const CleanupCatalog::ManualHint& hint : section.hints) {
            Row& row = rows_.emplace_back();
            row.kind = Kind::hint;
            row.hint = hint;
        }
        // Without this check a section with no rows would write past the end. Row 1 becomes first
        // and row 3 last in the example above; a lone row gets both marks.
        if (rows_.size() > firstRow) {
            rows_[firstRow].first = true;
            rows_.back().last = true;
        }
    }
    // An open explanation outlives new contents only while its row is still listed.
    std::erase_if(expanded_, [&](const std::string& path) { return !listed.contains(path); });
    endResetModel();
}

// Returns the first match in row order. Headers are passed over because their path is empty.
QModelIndex CandidateListModel::indexOf(const std::string& path) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind != Kind::header && rows_[i].path() == path) return index(static_cast<int>(i));
    return {};
}

void CandidateListModel::setExpanded(const QModelIndex& index, bool expanded) {
    if (!index.isValid() || row(index.row()).kind != Kind::candidate) return;
    const std::string& path = row(index.row()).path();
    // insert reports whether the path was new and erase how many it removed, so asking for the
    // state a row already has returns here without a signal.
    if (expanded ? !expanded_.insert(path).second : expanded_.erase(path) == 0) return;
    emit dataChanged(index, index);
}

// Qt asks with a valid parent for the children of a row, and a flat list has none.
int CandidateListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CandidateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Row& shown = row(index.row());
    switch (role) {
    case Qt::CheckStateRole:
        if (shown.kind != Kind::candidate) return {};
        // Without an isSelected callback a candidate reads as unchecked.
        return selection_.isSelected && selection_.isSelected(shown.path()) ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (shown.kind) {
        case Kind::header:
            return QString::fromStdString(shown.header);
        case Kind::candidate:
            return QString::fromStdString(CandidateText::title(shown.item) + ", " + title(shown.item.risk) +
                                          ", " + ByteFormat::string(shown.item.measurement.allocated));
        case Kind::hint:
            return QString::fromStdString(shown.hint.owner + ", " + shown.hint.path + ", " +
                                          ByteFormat::string(shown.hint.measurement.allocated));
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags CandidateListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || row(index.row()).kind == Kind::header) return Qt::ItemIsEnabled;
    if (row(index.row()).kind == Kind::hint) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// Only candidates accept a check state. The callback can only toggle, so the wanted state is
// compared first: checking a row that is already selected calls nothing and still returns true.
bool CandidateListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || row(index.row()).kind != Kind::candidate)
        return false;
    const Row& shown = row(index.row());
    const bool wanted = value.value<Qt::CheckState>() == Qt::Checked;
    const bool selected = selection_.isSelected && selection_.isSelected(shown.path());
    // The selection notifies back through `selectionChanged`.
    if (wanted != selected && selection_.toggle) selection_.toggle(shown.item);
    return true;
}

void CandidateListModel::selectionChanged() {
    // With no rows the range would run from index 0 to -1, both invalid.
    if (rows_.empty()) return;
    // One signal spans all rows; headers and hints within it have no check state to report.
    emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

} // namespace pelx
