/*
 * Paints a row of the application list from the outside in: the background, the icon at the left,
 * the size or spinner at the right, then two lines of text in the space left between them.
 * `sizeHint` and `paint` measure the same two fonts, so the row height and the text block agree.
 * Nothing is kept between calls; even the spinner's angle comes from the clock.
 */
#include "Features/Applications/AppRowDelegate.h"

#include <QDateTime>
#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Applications/AppIconView.h"
#include "Features/Applications/AppListModel.h"
#include "ScreenParts/Rows/RowPainting.h"
#include "StorageAccounting/ByteFormat.h"

namespace pelx {

namespace {

constexpr int margin = 10;
constexpr int spacing = 8;
constexpr int iconSide = 28;
constexpr int verticalPadding = 5;
constexpr int spinnerSide = 12;
/// One turn of the spinner, in milliseconds.
constexpr int spinnerTurn = 900;

// The phase is the current time modulo one turn, so spinners painted together are in step and need
// no state. At 225 ms of 900 the start angle is -225 * 360 * 16 / 900 = -1440 sixteenths, a
// quarter turn clockwise. The product is taken before the division to keep precision, and fits an
// int since `turn` stays below 900. The arc spans 270 degrees; its gap makes the turning visible.
void paintSpinner(QPainter& painter, const QRect& square, const QColor& color) {
    const int turn = int(QDateTime::currentMSecsSinceEpoch() % spinnerTurn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt's angles are in sixteenths of a degree, counter-clockwise; the arc turns clockwise.
    painter.drawArc(square.adjusted(1, 1, -1, -1), -turn * 360 * 16 / spinnerTurn, 270 * 16);
}

} // namespace

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Two lines of text with one point between them, the same sum that `paint` centres; change
    // both together.
    const int lines = QFontMetrics(textFont(TextStyle::body)).height() + 1 +
                      QFontMetrics(textFont(TextStyle::caption)).height();
    return {300, std::max(iconSide, lines) + 2 * verticalPadding};
}

void AppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const auto* list = qobject_cast<const AppListModel*>(index.model());
    // An index from another model, such as a proxy around the list, fails the cast and its row
    // stays unpainted.
    if (list == nullptr) return;
    const InstalledApp& app = list->app(index.row());
    // The view's painter serves other rows too, so the pen, font, brush and render hint set below
    // are undone by `restore`.
    painter->save();
    RowPainting::background(*painter, option);
    const QColor primary = RowPainting::primary(option);
    const QColor secondary = RowPainting::ink(option, Token::textSecondary);
    const QRect row = option.rect.adjusted(margin, 0, -margin, 0);

    const QRect icon(row.left(), row.center().y() - iconSide / 2, iconSide, iconSide);
    AppIconView::paint(*painter, icon, app.icon, secondary);

    // The right limit for the name and caption; each branch below moves it left past what it drew.
    int right = row.right();
    if (const std::optional<int64_t> sizeOnDisk = app.sizeOnDisk()) {
        painter->setFont(textFont(TextStyle::callout, std::nullopt, true));
        painter->setPen(primary);
        const QString size = QString::fromStdString(ByteFormat::string(*sizeOnDisk));
        const int width = painter->fontMetrics().horizontalAdvance(size);
        // `QRect::right()` is the last column inside, so the extra 1 makes the box end exactly on
        // `right`: with `right` 289 and width 40 it runs from 249 to 289.
        RowPainting::text(*painter, QRect(right - width, row.top(), width + 1, row.height()), size,
                          Qt::ElideNone, Qt::AlignRight);
        right -= width + spacing;
    } else {
        const QRect spinner(right - spinnerSide, row.center().y() - spinnerSide / 2, spinnerSide,
                            spinnerSide);
        paintSpinner(*painter, spinner, secondary);
        right = spinner.left() - spacing;
    }

    // The 1 steps past the icon's last column: an icon at 10 ends at 37, so the text starts at 46.
    const int left = icon.right() + 1 + spacing;
    const QFont body = textFont(TextStyle::body);
    const QFont caption = textFont(TextStyle::caption);
    const int nameHeight = QFontMetrics(body).height();
    const int captionHeight = QFontMetrics(caption).height();
    const int top = row.center().y() - (nameHeight + 1 + captionHeight) / 2;
    painter->setFont(body);
    painter->setPen(primary);
    // Long names are elided at `right`, so they cannot run under the size or the spinner.
    RowPainting::text(*painter, QRect(left, top, right - left, nameHeight), QString::fromStdString(app.name),
                      Qt::ElideRight, Qt::AlignLeft);
    painter->setFont(caption);
    painter->setPen(secondary);
    RowPainting::text(*painter, QRect(left, top + nameHeight + 1, right - left, captionHeight),
                      AppListModel::caption(app), Qt::ElideRight, Qt::AlignLeft);
    painter->restore();
}

} // namespace pelx
