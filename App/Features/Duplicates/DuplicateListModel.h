#pragma once

#include <QAbstractListModel>
#include <QImage>

#include <string>
#include <unordered_map>
#include <vector>

#include "DesignSystem/Components/FileIcon.h"
#include "DuplicateDetection/DuplicateResult.h"

namespace pelx {

class AppModel;
class ThumbnailService;

/// The rows of the duplicates list, flat: the unreadable-files banner when files could not be
/// read, then for each of the first `shownGroups` groups its header followed by one row per
/// copy in the group's order, then the footer when more groups exist. The result is copied at
/// construction (a new result makes a new list); selection is read from the model at paint
/// time, and `refreshSelection` repaints after the basket changed. Row thumbnails are asked
/// for when a row first needs one. Main thread.
class DuplicateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int shownGroups = 400;
    static constexpr int thumbnailSide = 30;

    enum class Kind { banner, header, file, footer };
    struct Row {
        Kind kind;
        int group = -1; ///< index into `groups()` for headers and files
        int file = -1;  ///< index into the group's files for files
    };

    DuplicateListModel(const AppModel& model, const DuplicateResult& result, ThumbnailService& thumbnails,
                       QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    /// DisplayRole and AccessibleTextRole: the row read as one sentence.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    [[nodiscard]] const Row& row(int index) const { return rows_[size_t(index)]; }
    [[nodiscard]] const DuplicateGroup& group(int index) const { return groups_[size_t(index)]; }
    [[nodiscard]] const DuplicateFile& file(const Row& row) const {
        return groups_[size_t(row.group)].files[size_t(row.file)];
    }
    [[nodiscard]] int shownGroupCount() const { return int(groups_.size()); }
    [[nodiscard]] int totalGroups() const { return totalGroups_; }
    [[nodiscard]] int unreadable() const { return unreadable_; }
    [[nodiscard]] bool isSelected(const std::string& path) const;

    /// The thumbnail of a file row, null until (and unless) one arrives; the first call asks
    /// for it at `pixels`.
    [[nodiscard]] QImage thumbnail(int row, int pixels) const;
    /// The file icon of a file row, looked up once.
    [[nodiscard]] const FileIcon::Look& icon(int row) const;
    /// The modification date of a file row as shown, formatted once.
    [[nodiscard]] const QString& dateText(int row) const;

    /// Repaints every row after the cleanup selection changed.
    void refreshSelection();

    /// The row texts of the list, shared with the delegate.
    [[nodiscard]] static QString headerTitle(const DuplicateGroup& group);
    [[nodiscard]] static QString digestText(const DuplicateGroup& group);
    [[nodiscard]] static QString bannerText(int unreadable);
    [[nodiscard]] static QString footerText(int totalGroups);
    [[nodiscard]] static QString fileName(const std::string& path);

private:
    const AppModel& model_;
    ThumbnailService& thumbnails_;
    std::vector<DuplicateGroup> groups_;
    int totalGroups_;
    int unreadable_;
    std::vector<Row> rows_;
    mutable std::unordered_map<int, QImage> thumbnailOf_; // by row; an entry once asked for
    mutable std::unordered_map<int, FileIcon::Look> iconOf_;
    mutable std::unordered_map<int, QString> dateOf_;
};

} // namespace pelx
