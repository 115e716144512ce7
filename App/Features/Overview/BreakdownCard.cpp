/*
 * Draws a scan's category totals as a stacked bar above a grid of cells. `build` reads the totals
 * from the scan's tree, turns them into percentages and hands both parts the same list, so
 * segments and cells come in the same order. Changes to the scan, the tree or the palette go
 * through `scheduleRebuild`, which leads to a new `build`; the bar and the cells hold copies and
 * are replaced, not updated in place.
 */
#include "Features/Overview/BreakdownCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "DesignSystem/CategorySymbol.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "Features/Overview/OverviewFacts.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx {

namespace {

constexpr int barHeight = 22;
constexpr int cellMinimumWidth = 220;
constexpr int columnSpacing = 12;
constexpr int rowSpacing = 8;
// Fixed widths for the symbol and the percentage, so that titles and sizes line up between cells
// stacked in one column.
constexpr int symbolWidth = 18;
constexpr int shareWidth = 36;

QColor paletteColor(MapPalette palette, FileCategory category) {
    const PaletteColor color = pelx::color(palette, category);
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
}

/// One horizontal bar of a segment per total, each as long as its size, in a rounded clip.
class CategoryBar : public QWidget {
public:
    CategoryBar(std::vector<CategoryTotal> totals, MapPalette palette)
        : totals_(std::move(totals)), palette_(palette) {
        setFixedHeight(barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        painter.setClipPath(clip);
        double sum = 0;
        // A negative total counts as zero, here and in the loop below, so no segment can run
        // backwards over its neighbour.
        for (const CategoryTotal& total : totals_) sum += double(std::max<int64_t>(total.allocated, 0));
        // With nothing to show the bar stays blank; going on would divide by zero.
        if (sum <= 0) return;
        double left = 0;
        for (const CategoryTotal& total : totals_) {
            // Totals of 300 and 100 in a bar 200 wide give segments of 150 and 50. `left` stays
            // fractional, so rounding errors do not add up along the bar.
            const double width = double(std::max<int64_t>(total.allocated, 0)) / sum * width_();
            painter.fillRect(QRectF(left, 0, width, height()), paletteColor(palette_, total.category));
            left += width;
        }
    }

private:
    // Needed because the local `width` in `paintEvent` hides `QWidget::width()` from its own
    // initializer onwards.
    [[nodiscard]] double width_() const { return double(width()); }

    std::vector<CategoryTotal> totals_;
    MapPalette palette_;
};

QWidget* cell(const CategoryTotal& total, double share, MapPalette palette) {
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* symbol = new QLabel;
    symbol->setFixedWidth(symbolWidth);
    symbol->setAlignment(Qt::AlignCenter);
    // The symbol is as tall as a line of the body text beside it.
    const int side = QFontMetrics(textFont(TextStyle::body)).height();
    symbol->setPixmap(Symbols::pixmap(symbolName(total.category), paletteColor(palette, total.category), side,
                                      widget->devicePixelRatioF()));
    row->addWidget(symbol);
    const std::string title = pelx::title(total.category);
    row->addWidget(new TextLabel(qt(title), textFont(TextStyle::body), std::nullopt));
    row->addStretch(1);
    const std::string size = ByteFormat::string(total.allocated);
    row->addWidget(new TextLabel(qt(size), textFont(TextStyle::callout, std::nullopt, true), std::nullopt));
    const std::string shareText = OverviewFacts::shareText(share);
    auto* percent =
        new TextLabel(qt(shareText), textFont(TextStyle::caption, std::nullopt, true), Token::textSecondary);
    percent->setFixedWidth(shareWidth);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent);
    // Gives assistive tools the whole cell as one phrase, in the order title, size, share.
    widget->setAccessibleName(qt(title + ", " + size + ", " + shareText));
    return widget;
}

/// Cells in as many columns of at least 220 points as fit, refilled when the width changes.
class AdaptiveGrid : public QWidget {
public:
    explicit AdaptiveGrid(std::vector<QWidget*> cells)
        : cells_(std::move(cells)), grid_(new QGridLayout(this)) {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(columnSpacing);
        grid_->setVerticalSpacing(rowSpacing);
        // Parenting hands the cells to this widget, which deletes them; `cells_` only remembers
        // their order for `place`.
        for (QWidget* cell : cells_) cell->setParent(this);
        place(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // One spacing is added to the width because n columns have only n - 1 gaps. At 700 the
        // result is 712 / 232 = 3, and three columns need 684; at 683 it is 695 / 232 = 2. A width
        // too small for one cell still gets one column.
        const int columns = std::max(1, (width() + columnSpacing) / (cellMinimumWidth + columnSpacing));
        if (columns != columns_) place(columns);
    }

private:
    void place(int columns) {
        columns_ = columns;
        for (QWidget* cell : cells_) grid_->removeWidget(cell);
        // A `QGridLayout` does not drop columns once it has had them, so a column left over from a
        // wider layout would keep its stretch and take space while empty.
        for (int i = 0; i < grid_->columnCount(); ++i) grid_->setColumnStretch(i, 0);
        // Fills row by row: with 3 columns, cell 4 lands in row 1, column 1.
        for (size_t i = 0; i < cells_.size(); ++i)
            grid_->addWidget(cells_[i], int(i) / columns, int(i) % columns, Qt::AlignVCenter);
        for (int i = 0; i < columns; ++i) grid_->setColumnStretch(i, 1);
    }

    std::vector<QWidget*> cells_;
    QGridLayout* grid_;
    int columns_ = 0;
};

} // namespace

BreakdownCard::BreakdownCard(AppModel& model, QWidget* parent) : OverviewCard(model, parent) {
    connect(&model_, &AppModel::scanChanged, this, &BreakdownCard::scheduleRebuild);
    connect(&model_, &AppModel::treeVersionChanged, this, &BreakdownCard::scheduleRebuild);
    connect(&StoredSettings::shared(), &StoredSettings::changed, this, [this](StoredSettings::Key key) {
        if (key == StoredSettings::Key::mapPalette) scheduleRebuild();
    });
    // Must be called here and not in the base constructor, where `build` is still pure virtual.
    rebuild();
}

QWidget* BreakdownCard::build() {
    const OptionalScan& scan = model_.scan();
    // Null makes `OverviewCard::rebuild` hide the card until a scan with a tree is there.
    if (!scan || !scan->tree) return nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* content = stack(qt(L("What takes the space")),
                             qt(L("Measured size on disk by file type in the scanned location.")), column);
    const MapPalette palette = StoredSettings::shared().mapPalette();
    std::vector<CategoryTotal> totals = TreeQuery::categories(*scan->tree, 0);
    const std::vector<double> shares = OverviewFacts::shares(totals);
    std::vector<QWidget*> cells;
    // `shares` has one entry per total in the same order, so one index serves both. The cells must
    // be made before the next line moves `totals` away.
    for (size_t i = 0; i < totals.size(); ++i) cells.push_back(cell(totals[i], shares[i], palette));
    column->addWidget(new CategoryBar(std::move(totals), palette));
    column->addWidget(new AdaptiveGrid(std::move(cells)));
    return content;
}

} // namespace pelx
