/*
 * Draws each kind of duplicates row by hand and turns mouse positions back into actions and
 * tooltips. Nothing on a row is a real widget: small functions compute the rectangle of each part
 * from the row's rectangle, and painting, clicking and tooltips call the same ones, so what is
 * seen and what reacts stay aligned. File rows are laid out from both ends, with checkbox and
 * thumbnail from the left, status, date and badge from the right, and the name in what remains.
 * Clicks only emit signals; the selection is changed by whoever receives them.
 */
#include "Features/Duplicates/DuplicateRowDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/PathText.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Duplicates/DuplicateListModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

using Kind = DuplicateListModel::Kind;

// paintBanner takes 8 off above and below for the box and 8 more for its text, so 64 leaves 32
// pixels of wrapped text.
constexpr int bannerHeight = 64;
constexpr int footerHeight = 36;
constexpr int cardPadding = 12;
constexpr int cardRadius = 10;
constexpr int dateWidth = 96;
constexpr int badgeSymbol = 12;

QRect cardOf(const QRect& row) {
    return row.adjusted(DuplicateRowDelegate::inset, 0, -DuplicateRowDelegate::inset, 0);
}

QFont digestFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(textFont(TextStyle::caption).pointSizeF());
    return font;
}

/// The width of `text` in `font`, measured once: every paint places rows by the same few texts,
/// and each measure would shape the text anew.
int advance(const QFont& font, const QString& text) {
    static QHash<std::pair<QString, QString>, int> measured; // main thread only, as painting is
    // The font's key is part of the lookup because the same text has another width in another size
    // or weight.
    const std::pair key(font.key(), text);
    const auto found = measured.constFind(key);
    if (found != measured.cend()) return *found;
    // Clearing happens before the insertion, so the value returned below comes from an entry that
    // still exists.
    if (measured.size() > 4096) measured.clear(); // titles vary with each search; keep it small
    return *measured.insert(key, QFontMetrics(font).horizontalAdvance(text));
}

// The width fits the longer of the two status words, measured in the medium weight used for
// selected rows. It does not depend on the row's state, so the date and badge columns stay put
// when a copy is toggled.
int statusWidth() {
    const QFont font = textFont(TextStyle::caption, QFont::Medium);
    return std::max(advance(font, qt(L("to Trash"))), advance(font, qt(L("stays"))));
}

QRect statusRect(const QRect& row) {
    const int width = statusWidth();
    // QRect::right() is the last pixel inside, hence the + 1. For a row from x 0 with width 600
    // the card ends at 583; a status 50 wide starts at 522 and ends at 571, which is 12 before the
    // card's edge.
    return {cardOf(row).right() - cardPadding - width + 1, row.top(), width, row.height()};
}

QRect dateRect(const QRect& row) {
    // Continuing that example, the date starts at 522 - 8 - 96 = 418, leaving 8 free pixels before
    // the status.
    return {statusRect(row).left() - 8 - dateWidth, row.top(), dateWidth, row.height()};
}

/// A symbol followed by a caption text, vertically centred in `area`, in `color`.
void paintLabel(QPainter& painter, const QRect& area, const char* symbol, const QString& text,
                const QColor& color, qreal pixelRatio) {
    const QPixmap mark = Symbols::pixmap(symbol, color, badgeSymbol, pixelRatio);
    painter.drawPixmap(area.left(), area.center().y() - badgeSymbol / 2, mark);
    painter.setFont(textFont(TextStyle::caption));
    painter.setPen(color);
    painter.drawText(area.adjusted(badgeSymbol + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

/// The palette's text colour, which the appearance sets from the tokens.
QColor primaryText() { return QApplication::palette().color(QPalette::Text); }

// Uses the same symbol size, gap and font as paintLabel; if one changes, the other must follow, or
// labels overrun their rectangles and tooltips miss them.
int labelWidth(const QString& text) { return badgeSymbol + 4 + advance(textFont(TextStyle::caption), text); }

} // namespace

DuplicateRowDelegate::DuplicateRowDelegate(const DuplicateListModel& rows, QObject* parent)
    : QStyledItemDelegate(parent), rows_(rows) {}

QRect DuplicateRowDelegate::checkboxRect(const QRect& row) {
    // In a file row 46 high starting at y 0, the centre is 22, so the 18 pixel box covers y 13 to
    // 30.
    return {cardOf(row).left() + cardPadding, row.center().y() - 9, 18, 18};
}

QRect DuplicateRowDelegate::keepRect(const QRect& row) {
    // The text is drawn centred, so the extra 12 pixels become about 6 on each side, which also
    // widens the clickable area.
    const int width = advance(textFont(TextStyle::callout), qt(L("Keep…"))) + 12;
    return {cardOf(row).right() - width + 1, row.top() + 10, width, row.height() - 14};
}

QSize DuplicateRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    switch (rows_.row(index.row()).kind) {
    case Kind::banner:
        return {option.rect.width(), bannerHeight};
    case Kind::header:
        return {option.rect.width(), headerHeight};
    case Kind::file:
        return {option.rect.width(), fileHeight};
    case Kind::footer:
        return {option.rect.width(), footerHeight};
    }
    return {};
}

void DuplicateRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // paintFile draws its card outline past the row on purpose and relies on this clip to cut it
    // off.
    painter->setClipRect(option.rect);
    const DuplicateListModel::Row& row = rows_.row(index.row());
    switch (row.kind) {
    case Kind::banner:
        paintBanner(*painter, option.rect);
        break;
    case Kind::header:
        paintHeader(*painter, option.rect, index.row());
        break;
    case Kind::file:
        // Without a widget there is no screen to ask, so symbols and thumbnails are made for a
        // ratio of 1.
        paintFile(*painter, option.rect, index.row(),
                  option.widget ? option.widget->devicePixelRatioF() : 1.0);
        break;
    case Kind::footer:
        painter->setFont(textFont(TextStyle::caption));
        painter->setPen(tokenColor(Token::textSecondary));
        painter->drawText(cardOf(option.rect).adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          DuplicateListModel::footerText(rows_.totalGroups()));
        break;
    }
    painter->restore();
}

void DuplicateRowDelegate::paintBanner(QPainter& painter, const QRect& row) const {
    const QRect box = row.adjusted(inset, 8, -inset, -8);
    QColor fill = tokenColor(Token::accentSecondary);
    fill.setAlphaF(0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawPixmap(box.left() + 12, box.top() + 12,
                       Symbols::pixmap("eye.slash", tokenColor(Token::accentSecondary), 16, ratio));
    painter.setFont(textFont(TextStyle::callout));
    painter.setPen(tokenColor(Token::textSecondary));
    // The text starts after the 12 pixel margin, the 16 pixel symbol and an 8 pixel gap.
    painter.drawText(box.adjusted(12 + 16 + 8, 8, -12, -8),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     DuplicateListModel::bannerText(rows_.unreadable()));
}

QRect DuplicateRowDelegate::sharesRect(const QRect& row, int index) const {
    const DuplicateGroup& group = rows_.group(rows_.row(index).group);
    // Measured in the same semibold font paintHeader uses for the title, so the label starts 12
    // pixels after the title's end whatever the title's length.
    const int title =
        advance(textFont(TextStyle::callout, QFont::DemiBold), DuplicateListModel::headerTitle(group));
    return {cardOf(row).left() + 4 + title + 12, row.top() + 10, labelWidth(qt(L("shares storage"))),
            row.height() - 14};
}

void DuplicateRowDelegate::paintHeader(QPainter& painter, const QRect& row, int index) const {
    const DuplicateGroup& group = rows_.group(rows_.row(index).group);
    // Covers the same height as keepRect, from 10 below the row's top to 4 above its bottom, so
    // title and button share a centre line.
    const QRect text = cardOf(row).adjusted(4, 10, 0, -4);
    painter.setFont(textFont(TextStyle::callout, QFont::DemiBold));
    painter.setPen(primaryText());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, DuplicateListModel::headerTitle(group));
    if (group.sharesStorage())
        paintLabel(painter, sharesRect(row, index), "square.on.square.dashed", qt(L("shares storage")),
                   tokenColor(Token::textSecondary), painter.device()->devicePixelRatioF());
    const QRect keep = keepRect(row);
    painter.setFont(textFont(TextStyle::callout));
    painter.setPen(tokenColor(Token::accent));
    painter.drawText(keep, Qt::AlignCenter, qt(L("Keep…")));
    painter.setFont(digestFont());
    painter.setPen(tokenColor(Token::textTertiary));
    // The digest is right-aligned against a point 12 pixels before the button, so it stays beside
    // the button whatever the title's length.
    painter.drawText(QRect(text.left(), text.top(), keep.left() - 12 - text.left(), text.height()),
                     Qt::AlignRight | Qt::AlignVCenter, DuplicateListModel::digestText(group));
}

// Hard links take precedence over possibly shared blocks, so a copy gets at most one badge. The
// count adds one for the copy's own path: two entries in hardLinkPaths read as 3 hard links. The
// block-sharing badge has an empty help text, which makes helpEvent show no tooltip for it.
std::optional<DuplicateRowDelegate::Badge> DuplicateRowDelegate::badge(int index) const {
    const DuplicateFile& copy = rows_.file(rows_.row(index));
    if (!copy.hardLinkPaths.empty())
        return Badge{
            "link", qt(L("%d hard links", int(copy.hardLinkPaths.size()) + 1)),
            qt(L("This file has several names for the same data. Removing one name frees nothing, so it "
                 "is not offered."))};
    if (copy.mayShareBlocks) return Badge{"square.on.square.dashed", qt(L("may share blocks")), QString()};
    return std::nullopt;
}

// The right edge is fixed 8 pixels before the date and the badge grows to the left, so paintFile
// must take its left edge as the limit for the name.
QRect DuplicateRowDelegate::badgeRect(const QRect& row, const Badge& shown) const {
    const int width = labelWidth(shown.text);
    return {dateRect(row).left() - 8 - width, row.top(), width, row.height()};
}

void DuplicateRowDelegate::paintFile(QPainter& painter, const QRect& row, int index, qreal pixelRatio) const {
    const DuplicateListModel::Row& shown = rows_.row(index);
    const DuplicateGroup& group = rows_.group(shown.group);
    const DuplicateFile& copy = rows_.file(shown);
    const bool first = shown.file == 0;
    const bool last = shown.file + 1 == int(group.files.size());

    // The group's copies share one card: round only its outer corners.
    const QRect card = cardOf(row);
    QPainterPath outline;
    // An edge that continues into a neighbouring row is pushed 20 pixels outside this one, so its
    // rounded corners fall in the clipped area and only straight sides remain. A middle copy is
    // extended both ways, a sole copy neither. The last row's bottom is pulled up by 1 so that its
    // border line still lies inside the row.
    outline.addRoundedRect(
        QRectF(card.adjusted(0, first ? 0 : -cardRadius * 2, 0, last ? -1 : cardRadius * 2)), cardRadius,
        cardRadius);
    painter.setPen(QPen(tokenColor(Token::hairline), 1));
    painter.setBrush(tokenColor(Token::surface));
    // The half pixel shift centres the 1 pixel pen on pixels, which keeps the antialiased straight
    // lines from smearing over two.
    painter.drawPath(outline.translated(0.5, 0.5));
    const QRect box = checkboxRect(row);
    const QRect thumb(box.right() + 1 + 8, row.center().y() - 15, 30, 30);
    // The separator still uses the hairline pen set for the card. It belongs to the lower of two
    // copies, so the first one draws none, and it starts at the thumbnail rather than at the
    // card's edge.
    if (!first) painter.drawLine(thumb.left(), row.top(), card.right() - 1, row.top());

    const bool selected = rows_.isSelected(copy.path);
    const bool linked = !copy.hardLinkPaths.empty();
    const QColor tick = selected ? tokenColor(Token::accent) : tokenColor(Token::textTertiary);
    QPixmap face = Symbols::pixmap(selected ? "checkmark.square.fill" : "square", tick, 15, pixelRatio);
    painter.setOpacity(linked ? 0.35 : 1.0); // disabled: a copy with other names is never offered
    painter.drawPixmap(box.left() + 1, box.top() + 1, face);
    painter.setOpacity(1.0);

    // The rounded clip and the smooth scaling hint apply to the thumbnail only; the matching
    // restore brings back the row's clip for the texts that follow. Intersecting keeps the row's
    // own clip in force as well.
    painter.save();
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(thumb), 6, 6);
    painter.setClipPath(rounded, Qt::IntersectClip);
    // Shows beside a picture that is not square, and behind the icon.
    painter.fillRect(thumb, tokenColor(Token::canvas));
    // Asks for device pixels: 30 at a ratio of 1, 60 at a ratio of 2, never fewer than 30. The
    // call returns a null image until one has arrived, and the icon stands in until then.
    const QImage picture = rows_.thumbnail(
        index, int(std::lround(DuplicateListModel::thumbnailSide * std::max(pixelRatio, 1.0))));
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Keeps the proportions: a picture of 60 by 40 is drawn as 30 by 20, centred in the
        // square.
        const QSize fitted = picture.size().scaled(thumb.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(thumb.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted),
                          picture);
    } else {
        FileIcon::paint(painter, thumb, rows_.icon(index), pixelRatio);
    }
    painter.restore();

    const std::optional<Badge> label = badge(index);
    const QRect date = dateRect(row);
    // The name column ends 8 pixels before the badge if there is one, otherwise before the date.
    // With the date at 418 and no badge it runs from 92 to 410, and its 34 pixels of height split
    // into 17 for the name and 17 for the folder.
    const int textRight = (label ? badgeRect(row, *label).left() : date.left()) - 8;
    const QRect column(thumb.right() + 1 + 8, row.top() + 6, textRight - thumb.right() - 8,
                       row.height() - 12);
    painter.setFont(textFont(TextStyle::body));
    painter.setPen(primaryText());
    const QString name = DuplicateListModel::fileName(copy.path);
    // Eliding in the middle keeps both the start of the name and its extension readable.
    painter.drawText(column.adjusted(0, 0, 0, -column.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideMiddle, column.width()));
    painter.setFont(textFont(TextStyle::caption));
    painter.setPen(tokenColor(Token::textSecondary));
    painter.drawText(
        column.adjusted(0, column.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(PathText::folderText(copy.path), Qt::ElideMiddle, column.width()));

    if (label)
        paintLabel(painter, badgeRect(row, *label), label->symbol, label->text,
                   tokenColor(Token::textSecondary), pixelRatio);
    painter.setFont(textFont(TextStyle::caption, std::nullopt, true));
    painter.setPen(tokenColor(Token::textSecondary));
    painter.drawText(date, Qt::AlignRight | Qt::AlignVCenter, rows_.dateText(index));
    painter.setFont(textFont(TextStyle::caption, selected ? std::optional(QFont::Medium) : std::nullopt));
    painter.setPen(tokenColor(selected ? Token::review : Token::textTertiary));
    painter.drawText(statusRect(row), Qt::AlignRight | Qt::AlignVCenter,
                     qt(selected ? L("to Trash") : L("stays")));
}

bool DuplicateRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Acts on the release only; other event types keep the base class's handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* click = static_cast<QMouseEvent*>(event);
    if (click->button() != Qt::LeftButton) return false;
    const DuplicateListModel::Row& row = rows_.row(index.row());
    const QPoint at = click->position().toPoint();
    // The margin of 4 enlarges the 18 pixel box to a target of 26 by 26. A copy with other hard
    // links emits nothing, matching its dimmed checkbox.
    if (row.kind == Kind::file && checkboxRect(option.rect).adjusted(-4, -4, 4, 4).contains(at) &&
        rows_.file(row).hardLinkPaths.empty()) {
        emit toggleRequested(index.row());
        return true;
    }
    if (row.kind == Kind::header && keepRect(option.rect).contains(at)) {
        const QRect keep = keepRect(option.rect);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // Item rectangles are in viewport coordinates, so the viewport does the mapping to the
        // screen; the menu then opens at the button's lower left corner.
        emit keepMenuRequested(index.row(),
                               view ? view->viewport()->mapToGlobal(keep.bottomLeft()) : QPoint());
        return true;
    }
    return false;
}

// Finds the part under the pointer by recomputing the rectangles used for painting. In a header
// the button is tested first, and the sharing label counts only if the group has one, as its
// rectangle can be computed for any header.
bool DuplicateRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const DuplicateListModel::Row& row = rows_.row(index.row());
    QString tip;
    if (row.kind == Kind::header) {
        if (keepRect(option.rect).contains(event->pos()))
            tip = qt(L("Choose the copy that stays; the others are added to the cleanup selection"));
        else if (rows_.group(row.group).sharesStorage() &&
                 sharesRect(option.rect, index.row()).contains(event->pos()))
            tip = qt(
                L("At least two of these files are APFS clones: they point to the same blocks. Removing one "
                  "frees little or nothing."));
    } else if (row.kind == Kind::file) {
        const std::optional<Badge> label = badge(index.row());
        if (label && badgeRect(option.rect, *label).contains(event->pos())) tip = label->help;
    }
    // Moving from a labelled part to a plain one has to take down the tooltip still on screen.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace pelx
