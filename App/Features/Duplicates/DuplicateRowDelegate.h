#pragma once

#include <QStyledItemDelegate>

namespace pelx {

class DuplicateListModel;

/// Paints the rows of the duplicates list (banner, group header, copy, footer) from the design
/// tokens at paint time, and turns clicks into requests: the checkbox of a copy, the "Keep…"
/// menu of a header. Copies of a group sit on one inset `surface` card. Tooltips explain the
/// sharing labels and the menu. Main thread.
class DuplicateRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DuplicateRowDelegate(const DuplicateListModel& rows, QObject* parent = nullptr);

    static constexpr int inset = 16;
    static constexpr int fileHeight = 46;
    static constexpr int headerHeight = 40;

    /// Where the checkbox of a copy row occupying `row` is.
    [[nodiscard]] static QRect checkboxRect(const QRect& row);
    /// Where the "Keep…" button of a header row occupying `row` is.
    [[nodiscard]] static QRect keepRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    /// The checkbox of copy row `row` was clicked.
    void toggleRequested(int row);
    /// The "Keep…" button of header row `row` was clicked; `below` is where its menu opens.
    void keepMenuRequested(int row, QPoint below);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintHeader(QPainter& painter, const QRect& row, int index) const;
    void paintFile(QPainter& painter, const QRect& row, int index, qreal pixelRatio) const;
    void paintBanner(QPainter& painter, const QRect& row) const;
    /// The sharing label of a copy: symbol, text and tooltip, or nothing.
    struct Badge {
        const char* symbol;
        QString text;
        QString help;
    };
    [[nodiscard]] std::optional<Badge> badge(int index) const;
    [[nodiscard]] QRect badgeRect(const QRect& row, const Badge& shown) const;
    [[nodiscard]] QRect sharesRect(const QRect& row, int index) const;

    const DuplicateListModel& rows_;
};

} // namespace pelx
