/*
 * Flattens a duplicate search result into one list of rows and supplies what a painter needs for
 * each row. The constructor copies the groups it will show and builds the row table once;
 * afterwards each row number leads through that table to a group and a file. Icons, dates and
 * thumbnails are filled into per-row caches on demand, which is valid because the rows never
 * change after construction. Selection is not cached but asked of the app model every time.
 */
#include "Features/Duplicates/DuplicateListModel.h"

#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/ThumbnailService.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

DuplicateListModel::DuplicateListModel(const AppModel& model, const DuplicateResult& result,
                                       ThumbnailService& thumbnails, QObject* parent)
    : QAbstractListModel(parent), model_(model), thumbnails_(thumbnails),
      totalGroups_(int(result.groups.size())), unreadable_(int(result.unreadable.size())) {
    // With 1000 groups only 400 are copied, while totalGroups_ keeps 1000 for the footer.
    const size_t shown = std::min(result.groups.size(), size_t(shownGroups));
    groups_.assign(result.groups.begin(), result.groups.begin() + std::ptrdiff_t(shown));
    if (unreadable_ > 0) rows_.push_back({Kind::banner});
    // With a banner and groups of 2 and 3 files, row 0 is the banner, 1 a header, 2 and 3 files, 4
    // a header, and 5 to 7 files.
    for (size_t g = 0; g < groups_.size(); ++g) {
        rows_.push_back({Kind::header, int(g)});
        for (size_t f = 0; f < groups_[g].files.size(); ++f) rows_.push_back({Kind::file, int(g), int(f)});
    }
    // Exactly 400 groups are all shown, so the footer needs at least 401.
    if (totalGroups_ > shownGroups) rows_.push_back({Kind::footer});
}

int DuplicateListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

bool DuplicateListModel::isSelected(const std::string& path) const { return model_.isSelected(path); }

QVariant DuplicateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    const Row& shown = row(index.row());
    switch (shown.kind) {
    case Kind::banner:
        return bannerText(unreadable_);
    case Kind::footer:
        return footerText(totalGroups_);
    case Kind::header:
        return headerTitle(group(shown.group));
    case Kind::file: {
        const DuplicateFile& copy = file(shown);
        const QString status = qt(isSelected(copy.path) ? L("to Trash") : L("stays"));
        return fileName(copy.path) + " · " + status;
    }
    }
    return {};
}

QImage DuplicateListModel::thumbnail(int row, int pixels) const {
    const auto found = thumbnailOf_.find(row);
    if (found != thumbnailOf_.end()) return found->second;
    // The null entry marks the row as asked for; without it each repaint before the image arrives
    // would send another request. It also means that the size of the first call is the one used.
    thumbnailOf_.emplace(row, QImage());
    auto* self = const_cast<DuplicateListModel*>(this);
    thumbnails_.request(file(this->row(row)).path, pixels, self, [self, row](QImage image) {
        self->thumbnailOf_[row] = std::move(image);
        const QModelIndex changed = self->index(row);
        emit self->dataChanged(changed, changed, {Qt::DecorationRole});
    });
    return {};
}

const FileIcon::Look& DuplicateListModel::icon(int row) const {
    auto found = iconOf_.find(row);
    if (found == iconOf_.end())
        found = iconOf_.emplace(row, FileIcon::lookFor(file(this->row(row)).path)).first;
    // References into an unordered_map survive later insertions, so a returned look stays valid
    // while other rows are added.
    return found->second;
}

const QString& DuplicateListModel::dateText(int row) const {
    auto found = dateOf_.find(row);
    if (found == dateOf_.end())
        found = dateOf_.emplace(row, qt(ByteFormat::date(file(this->row(row)).modified))).first;
    return found->second;
}

void DuplicateListModel::refreshSelection() {
    // An empty list has no first or last row to name in the signal.
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

QString DuplicateListModel::headerTitle(const DuplicateGroup& group) {
    return qt(L("%d copies · %@ each", int(group.files.size()), ByteFormat::string(group.logicalSize)));
}

QString DuplicateListModel::digestText(const DuplicateGroup& group) {
    return QStringLiteral("SHA-256 ") + qt(group.digest.substr(0, 12)) + QStringLiteral("…");
}

QString DuplicateListModel::bannerText(int unreadable) {
    return qt(L("%d files could not be read or changed during the comparison; they are not in any group.",
                unreadable));
}

QString DuplicateListModel::footerText(int totalGroups) {
    // The number 400 is part of the text, so it has to change together with shownGroups.
    return qt(L("Showing the 400 largest groups of %@.", ByteFormat::count(totalGroups)));
}

QString DuplicateListModel::fileName(const std::string& path) { return qt(lastPathComponent(path)); }

} // namespace pelx
