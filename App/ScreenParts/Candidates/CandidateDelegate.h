#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "DesignSystem/Components/FileIcon.h"
#include "ScreenParts/Candidates/CandidateListModel.h"

namespace pelx {

/// Paints the rows of a candidate list in the inset style (each section a rounded `surface`
/// group with hairlines between rows) and says where their controls lie (the list handles the
/// clicks, since a row with an open explanation gets no delegate events):
/// - a section header: the header text (caption, semibold, `textSecondary`);
/// - a candidate: checkbox, file icon (22), title with risk badge and running notice, parent
///   folder, date (92 wide, only when known and the row leaves the title at least 200), size
///   (100 wide; in a row too narrow for a date, only as wide as its texts) with the file count
///   from 2 files, details button; a title too long to share its line goes alone on it, its
///   badge and notice after the folder; while open, the explanation below it, inset 56 (an
///   editor widget, so its texts can be selected);
/// - a reported-only location: "hand.raised", owner, the location itself, its guidance (an
///   editor widget, selectable) and its size; no checkbox, no details.
/// Main thread.
class CandidateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Hooks {
        /// How much of a candidate's explanation is open: 0 closed, 1 open, in between (or a
        /// little past 1) while it springs open or shut.
        std::function<double(const std::string& path)> revealed;
        /// Bundle identifiers of the running applications, read once per repaint of the list.
        const std::set<std::string>* running = nullptr;
        /// The width rows are laid out in (the list's viewport).
        std::function<int()> width;
    };

    /// Where the parts of a candidate row lie inside its rectangle.
    struct Geometry {
        QRect content; ///< the row inside the group's padding
        QRect checkbox;
        QRect icon;
        QRect titleLine;
        QString title; ///< the title as drawn, shortened in the middle when its room is short
        QRect badge;
        QRect running; ///< empty when the running notice is not shown
        QRect path;
        QString folder; ///< the parent folder as drawn, shortened in the middle when its room is short
        QRect date;     ///< empty without a date
        QRect size;
        QRect details;
        QRect explanation; ///< empty while closed
    };

    CandidateDelegate(Hooks hooks, QObject* parent = nullptr);

    [[nodiscard]] Geometry geometry(const QRect& rect, const CandidateListModel::Row& row,
                                    bool expanded) const;
    /// The rectangle of a reported-only row's guidance.
    [[nodiscard]] QRect guidanceRect(const QRect& rect) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    /// The editors only show texts: nothing flows between them and the rows.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// Forgets measured heights (after new contents).
    void clearHeights() { heights_.clear(); }

private:
    void paintGroup(QPainter& painter, const QRect& rect, const CandidateListModel::Row& row) const;
    void paintCandidate(QPainter& painter, const QRect& rect, const CandidateListModel::Row& row, bool on,
                        qreal ratio) const;
    void paintHint(QPainter& painter, const QRect& rect, const CandidateListModel::Row& row,
                   qreal ratio) const;
    /// The height of an editor's widget at `width`, remembered per path and width.
    [[nodiscard]] int editorHeight(const CandidateListModel::Row& row, int width) const;
    [[nodiscard]] const FileIcon::Look& look(const CleanupItem& item) const;
    /// Places the title, the risk badge and the running notice: on the title line when the whole
    /// title fits beside them, else the title alone on its line and the others after the folder.
    void placeTitleLine(Geometry& geometry, const CandidateListModel::Row& row) const;
    /// The width the size column's texts need.
    [[nodiscard]] static int sizeTextWidth(const CleanupItem& item);
    /// Whether the running notice is shown for `row`.
    [[nodiscard]] bool showsRunning(const CandidateListModel::Row& row) const;

    Hooks hooks_;
    mutable std::unordered_map<std::string, FileIcon::Look> looks_;
    mutable std::map<std::pair<std::string, int>, int> heights_;
};

} // namespace pelx
