/*
 * Lays out, measures and draws the rows of a cleanup list: section headers, candidates and hints.
 * One geometry calculation places the parts of a candidate row for the height hint, painting, tool
 * tips and the explanation editor, so what is drawn and what the pointer hits agree. Explanations
 * and guidance are not painted here but shown by editor widgets; the delegate measures such a
 * widget, remembers the height and reserves the room. How far a row is revealed, the layout width
 * and what is running are looked up through the hooks at the time of use, so a repaint picks up
 * their present state.
 */
#include "ScreenParts/Candidates/CandidateDelegate.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/PathText.h"
#include "DesignSystem/Components/RiskBadge.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Model/QtText.h"
#include "ScreenParts/Candidates/CandidateText.h"
#include "ScreenParts/Candidates/ExplanationBlock.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

using Kind = CandidateListModel::Kind;
using Row = CandidateListModel::Row;

constexpr int groupInset = 16;   // the group's margin inside the list
constexpr int groupPadding = 12; // the row's margin inside its group
constexpr int rowPadding = 8;
constexpr int groupRadius = 10;
constexpr int spacing = 8;
constexpr int checkboxSide = 19;
constexpr int checkboxSymbol = 15;
constexpr int iconSide = 22;
constexpr int dateWidth = 92;
constexpr int narrowestTitleColumn = 200; // below this the row leaves its date out
constexpr int sizeWidth = 100;
constexpr int detailsSide = 20;
// One pixel short of the title column, which starts 19 + 8 + 22 + 8 = 57 pixels into the content.
// The divider between rows starts at this inset too.
constexpr int explanationInset = 56;
constexpr int explanationBottom = 4;
constexpr int headerTop = 16;
constexpr int headerBottom = 6;
constexpr int titleSpacing = 6;
constexpr int badgePaddingX = 7;
constexpr int badgePaddingY = 2;

struct Fonts {
    QFont body = textFont(TextStyle::body);
    QFont caption = textFont(TextStyle::caption);
    QFont captionMedium = textFont(TextStyle::caption, QFont::Medium);
    QFont captionSemibold = textFont(TextStyle::caption, QFont::DemiBold);
    QFont caption2Digits = textFont(TextStyle::caption2, std::nullopt, true);
    QFont sizeDigits = textFont(TextStyle::body, QFont::Medium, true);
};

// Built at the first call and not during static initialisation, because fonts need the application
// object to exist. The same set then serves measuring and painting, which must use equal fonts for
// the texts to fit their places.
const Fonts& fonts() {
    static const Fonts shared;
    return shared;
}

/// The palette's text colour, which the appearance sets with the tokens.
QColor primaryText() { return QGuiApplication::palette().color(QPalette::Text); }

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

// The tallest of the icon, the two name lines and the two size lines. The count line is included
// even for an item without one, so the main part of candidate rows has a single height. With lines
// of 17 (body), 14 (caption), 17 and 13 pixels, names take 32 and sizes 30, giving 32.
int mainLineHeight() {
    const Fonts& f = fonts();
    const int names = lineHeight(f.body) + 1 + lineHeight(f.caption);
    const int sizes = lineHeight(f.sizeDigits) + lineHeight(f.caption2Digits);
    return std::max({iconSide, names, sizes});
}

/// A symbol and a text side by side, as a badge or a notice draws them.
int labelWidth(const QFont& font, const QString& text) {
    // The symbol is a square as high as the font, followed by a gap of 3 pixels. drawLabel uses
    // the same two numbers; change them together or the text no longer fits the width reserved for
    // it.
    const QFontMetrics metrics(font);
    return metrics.height() + 3 + metrics.horizontalAdvance(text);
}

void drawLabel(QPainter& painter, const QRect& rect, const char* symbol, const QString& text,
               const QFont& font, const QColor& color, qreal ratio) {
    const int side = QFontMetrics(font).height();
    // QRect::center() rounds down, so an even side needs one pixel more. In a rectangle 20 high
    // the centre is 9; a symbol of 14 starts at 9 - 7 + 1 = 3 and leaves 3 pixels above and below.
    painter.drawPixmap(rect.left(), rect.center().y() - side / 2 + (side % 2 == 0 ? 1 : 0),
                       Symbols::pixmap(symbol, color, side, ratio));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect.adjusted(side + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

// Each hook may be left unset: without `width` the option's rectangle gives the width, without
// `revealed` rows count as closed, and without `running` no notice is shown.
CandidateDelegate::CandidateDelegate(Hooks hooks, QObject* parent)
    : QStyledItemDelegate(parent), hooks_(std::move(hooks)) {}

// Places fixed parts from both ends and gives the names what is left. At a width of 600 the
// content spans 28 to 572, the names start at 28 + 57 = 85, and details, size, date and gaps bring
// the right end to 328, a column of 243. That equals the sum in the `narrow` test, so the date
// goes once the width falls below 557. Only the top and width of `rect` matter to the main line,
// so its parts stay put while the row opens.
CandidateDelegate::Geometry CandidateDelegate::geometry(const QRect& rect, const Row& row,
                                                        bool expanded) const {
    const Fonts& f = fonts();
    Geometry g;
    g.content =
        rect.adjusted(groupInset + groupPadding, rowPadding, -(groupInset + groupPadding), -rowPadding);
    const int mainHeight = mainLineHeight();
    const QRect main(g.content.left(), g.content.top(), g.content.width(), mainHeight);
    const int middle = main.top() + mainHeight / 2;
    int left = main.left();
    g.checkbox = QRect(left, middle - checkboxSide / 2, checkboxSide, checkboxSide);
    left += checkboxSide + spacing;
    g.icon = QRect(left, middle - iconSide / 2, iconSide, iconSide);
    left += iconSide + spacing;
    // QRect::right() is the last pixel inside, so one is added; from here `right` is the first
    // pixel past the free space.
    int right = main.right() + 1;
    g.details = QRect(right - detailsSide, middle - detailsSide / 2, detailsSide, detailsSide);
    right = g.details.left() - spacing;
    // In a narrow list (a detail pane at the smallest window) the date gives way to the name
    // column, and the size column keeps only the width its texts need.
    const bool narrow = right - sizeWidth - spacing - dateWidth - 2 * spacing - left < narrowestTitleColumn;
    const int sizeColumn = narrow && row.kind == Kind::candidate ? sizeTextWidth(row.item) : sizeWidth;
    g.size = QRect(right - sizeColumn, main.top(), sizeColumn, mainHeight);
    right = g.size.left() - spacing;
    if (row.item.measurement.modified && !narrow) {
        g.date = QRect(right - dateWidth, main.top(), dateWidth, mainHeight);
        right = g.date.left() - spacing;
    }
    right -= spacing; // the flexible space keeps at least this much
    const int columnHeight = lineHeight(f.body) + 1 + lineHeight(f.caption);
    const int columnTop = main.top() + (mainHeight - columnHeight) / 2;
    const int columnWidth = std::max(0, right - left);
    g.titleLine = QRect(left, columnTop, columnWidth, lineHeight(f.body));
    g.path = QRect(left, g.titleLine.bottom() + 2, columnWidth, lineHeight(f.caption));
    // Needs the title and path rectangles set above, and may narrow the path.
    if (row.kind == Kind::candidate) placeTitleLine(g, row);
    if (expanded) {
        const int explanationLeft = g.content.left() + explanationInset;
        const int width = std::max(0, g.content.right() + 1 - explanationLeft);
        // The gap of 4 above the explanation is counted again in sizeHint. The height is that of
        // the whole text, however far the row is revealed.
        g.explanation = QRect(explanationLeft, main.bottom() + 1 + 4, width, editorHeight(row, width));
    }
    return g;
}

int CandidateDelegate::sizeTextWidth(const CleanupItem& item) {
    const Fonts& f = fonts();
    const std::string files = CandidateText::filesLine(item.measurement);
    const qreal size =
        QFontMetricsF(f.sizeDigits).horizontalAdvance(qt(ByteFormat::string(item.measurement.allocated)));
    const qreal count = files.empty() ? 0 : QFontMetricsF(f.caption2Digits).horizontalAdvance(qt(files));
    // Rounded up after taking the wider text, so that 71.2 pixels become 72 and the text fits its
    // column.
    return int(std::ceil(std::max(size, count)));
}

// Chooses the line for the badge and the running notice. Take a column of 243, a badge of 60 and
// no notice, so 66 pixels with the gap. A title of 170 makes 236 and the badge follows it; a title
// of 180 makes 246, so the badge moves down to the folder's line.
void CandidateDelegate::placeTitleLine(Geometry& g, const Row& row) const {
    const Fonts& f = fonts();
    const QString risk = qt(title(row.item.risk));
    const int badgeWidth = 2 * badgePaddingX + labelWidth(f.captionMedium, risk);
    const int badgeHeight = lineHeight(f.captionMedium) + 2 * badgePaddingY;
    const int runningWidth = showsRunning(row) ? labelWidth(f.caption, qt(L("running"))) : 0;
    // What follows the title on its line: the badge, then the running notice when it applies.
    const int besides = titleSpacing + badgeWidth + (runningWidth == 0 ? 0 : titleSpacing + runningWidth);
    const QString full = qt(CandidateText::title(row.item));
    const int titleWidth = int(std::ceil(QFontMetricsF(f.body).horizontalAdvance(full)));
    QRect line = g.titleLine;
    int after = line.left() + titleWidth;
    if (titleWidth + besides <= g.titleLine.width()) {
        g.title = full;
    } else {
        // Too long for both: the title keeps its whole line, the badge and notice go under it,
        // after the folder, which is shortened instead.
        g.title = QFontMetrics(f.body).elidedText(full, Qt::ElideMiddle, g.titleLine.width());
        // The room for the badge comes off the path before the folder is shortened below, so the
        // folder is cut to the reduced width. With 243 - 66 = 177 left, a folder of 150 has the
        // badge right after it, and one of 300 is shortened to 177; the badge then ends at the
        // column's edge.
        g.path.setWidth(std::max(0, g.path.width() - besides));
        const int folderWidth =
            int(std::ceil(QFontMetricsF(f.caption).horizontalAdvance(PathText::folderText(row.item.path))));
        line = g.path;
        after = line.left() + std::min(folderWidth, g.path.width());
    }
    g.folder = QFontMetrics(f.caption).elidedText(PathText::folderText(row.item.path), Qt::ElideMiddle,
                                                  g.path.width());
    g.badge = QRect(after + titleSpacing, line.center().y() - badgeHeight / 2 + 1, badgeWidth, badgeHeight);
    if (runningWidth > 0)
        g.running = QRect(g.badge.right() + 1 + titleSpacing, line.top(), runningWidth, line.height());
}

// The place under a hint's owner and location lines. A hint has no checkbox, so its text starts 22
// + 8 = 30 pixels into the content, and it stops 136 before the end to leave the size column free.
// The width depends only on the width of `rect`; the height is whatever remains below the two
// lines, or zero.
QRect CandidateDelegate::guidanceRect(const QRect& rect) const {
    const Fonts& f = fonts();
    const QRect content =
        rect.adjusted(groupInset + groupPadding, rowPadding, -(groupInset + groupPadding), -rowPadding);
    const int left = content.left() + iconSide + spacing;
    const int right = content.right() + 1 - detailsSide - spacing - sizeWidth - spacing;
    const int top = content.top() + lineHeight(f.body) + 1 + lineHeight(f.caption) + 2;
    return {left, top, std::max(0, right - left), std::max(0, content.bottom() + 1 - top)};
}

// Finds the height by building the widget the editor would be and asking it, which is costly
// during layout, so the result is kept by path and width. A path's text is taken to be unchanged
// for as long as its entry is kept; a new width gets an entry of its own.
int CandidateDelegate::editorHeight(const Row& row, int width) const {
    const auto key = std::make_pair(row.path(), width);
    if (const auto known = heights_.find(key); known != heights_.end()) return known->second;
    int height = 0;
    if (row.kind == Kind::candidate) {
        ExplanationBlock block(CandidateText::details(row.item));
        height = block.heightForWidth(width);
    } else {
        // Font and wrapping must match those set in createEditor, or the room reserved differs
        // from what the shown text needs.
        TextLabel guidance(qt(row.hint.guidance), fonts().caption, Token::textSecondary);
        guidance.setWordWrap(true);
        height = guidance.heightForWidth(width);
    }
    // A widget whose height does not depend on its width answers -1, which is kept as 0.
    heights_[key] = std::max(0, height);
    return heights_[key];
}

QSize CandidateDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast requires that the view uses a CandidateListModel directly; with a proxy model
    // between them, index.model() would be the proxy.
    const auto* model = static_cast<const CandidateListModel*>(index.model());
    const Row& row = model->row(index.row());
    // Heights follow the width rows are laid out in, but the hint asks for no width: the list
    // stretches every row to its viewport, and a width remembered here would outlast the next
    // resize (a scroll bar appearing) and scroll the list sideways.
    const int width = hooks_.width ? hooks_.width() : option.rect.width();
    const Fonts& f = fonts();
    switch (row.kind) {
    case Kind::header:
        // An untitled section (a screen with one list) keeps only a little air above its rows.
        if (row.header.empty()) return {0, 2 * headerBottom};
        return {0, headerTop + lineHeight(f.captionSemibold) + headerBottom};
    case Kind::candidate: {
        int height = 2 * rowPadding + mainLineHeight();
        // A fraction of the explanation's room, so the row can open gradually. With a text 100
        // high the full addition is 4 + 100 + 4 = 108 pixels, and at 0.5 the row grows by 54.
        const double shown = hooks_.revealed ? hooks_.revealed(row.path()) : 0.0;
        if (shown > 0) {
            // The closed height is enough here, as the explanation is placed from the row's top
            // and width.
            const QRect rect(0, 0, width, height);
            const int explanation = 4 + geometry(rect, row, true).explanation.height() + explanationBottom;
            height += int(std::lround(explanation * shown));
        }
        return {0, height};
    }
    case Kind::hint: {
        // The height of 100 is a filler: only the width of the result is used.
        const int guidanceWidth = guidanceRect(QRect(0, 0, width, 100)).width();
        // The same lines and gaps that guidanceRect puts above the guidance, followed by the
        // guidance itself; keep the two in step.
        const int column =
            lineHeight(f.body) + 1 + lineHeight(f.caption) + 2 + editorHeight(row, guidanceWidth);
        return {0, 2 * rowPadding + std::max(iconSide, column)};
    }
    }
    return {0, 0};
}

void CandidateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = static_cast<const CandidateListModel*>(index.model());
    const Row& row = model->row(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Symbols are made at the device's pixel ratio so that they stay sharp on scaled screens.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    switch (row.kind) {
    case Kind::header: {
        painter->setFont(fonts().captionSemibold);
        painter->setPen(tokenColor(Token::textSecondary));
        const QRect text = option.rect.adjusted(groupInset + 4, headerTop, -groupInset, -headerBottom);
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(fonts().captionSemibold).elidedText(qt(row.header), Qt::ElideRight, text.width()));
        break;
    }
    case Kind::candidate:
        // The group comes first because its fill covers the row's background.
        paintGroup(*painter, option.rect, row);
        paintCandidate(*painter, option.rect, row, index.data(Qt::CheckStateRole) == Qt::Checked, ratio);
        break;
    case Kind::hint:
        paintGroup(*painter, option.rect, row);
        paintHint(*painter, option.rect, row, ratio);
        break;
    }
    painter->restore();
}

void CandidateDelegate::paintGroup(QPainter& painter, const QRect& rect, const Row& row) const {
    // The group's rounded rectangle, extended past rows that are not its ends and clipped to
    // this row, so the rows of one section draw one continuous shape.
    const QRectF group = QRectF(rect).adjusted(groupInset + 0.5, row.first ? 0.5 : -groupRadius * 2,
                                               -groupInset - 0.5, row.last ? -0.5 : groupRadius * 2);
    painter.save();
    // A middle row 40 high gets a shape reaching 20 pixels beyond it both ways; the rounded
    // corners, 10 in radius, fall outside the clip and just the straight sides show.
    painter.setClipRect(rect);
    painter.setPen(QPen(tokenColor(Token::hairline), 1));
    painter.setBrush(tokenColor(Token::surface));
    painter.drawRoundedRect(group, groupRadius, groupRadius);
    if (!row.last) {
        // bottom() is the last pixel row inside the clip, and adding 0.5 puts the one-pixel line
        // through its middle.
        const qreal y = rect.bottom() + 0.5;
        painter.drawLine(QPointF(rect.left() + groupInset + groupPadding + explanationInset, y),
                         QPointF(rect.right() - groupInset, y));
    }
    painter.restore();
}

// The null test must stay ahead of the dereference. Items that need nothing closed first are
// settled before the running state is looked at.
bool CandidateDelegate::showsRunning(const Row& row) const {
    return !row.item.closeFirst.empty() && hooks_.running != nullptr &&
           CandidateText::showsRunning(row.item, *hooks_.running);
}

void CandidateDelegate::paintCandidate(QPainter& painter, const QRect& rect, const Row& row, bool on,
                                       qreal ratio) const {
    const Fonts& f = fonts();
    const CleanupItem& item = row.item;
    // Differs from zero as soon as the row begins to open, so the arrow replaces the information
    // symbol at the start of the movement, not at its end.
    const bool expanded = hooks_.revealed && hooks_.revealed(item.path) > 0;
    // Asked for without the explanation, which is a widget of its own; this spares measuring its
    // text at a repaint.
    const Geometry g = geometry(rect, row, false);
    const QPixmap box =
        on ? Symbols::pixmap("checkmark.square.fill", tokenColor(Token::accent), checkboxSymbol, ratio)
           : Symbols::pixmap("square", tokenColor(Token::textTertiary), checkboxSymbol, ratio);
    // No correction is needed for two odd sides: 19 and 15 leave 2 pixels all round.
    painter.drawPixmap(g.checkbox.center().x() - checkboxSymbol / 2,
                       g.checkbox.center().y() - checkboxSymbol / 2, box);
    FileIcon::paint(painter, g.icon, look(item), ratio);

    painter.setFont(f.body);
    painter.setPen(primaryText());
    const int titleWidth = QFontMetrics(f.body).horizontalAdvance(g.title);
    // The measured width is a whole number while the drawn text may be a fraction wider, hence the
    // spare pixel.
    painter.drawText(QRect(g.titleLine.left(), g.titleLine.top(), titleWidth + 1, g.titleLine.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, g.title);
    // Without this the badge would get an outline in the title's colour. drawLabel sets its own
    // pen and font afterwards, which is why both are set again before the folder is drawn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(RiskBadge::background(item.risk));
    painter.drawRoundedRect(QRectF(g.badge), g.badge.height() / 2.0, g.badge.height() / 2.0);
    drawLabel(painter, g.badge.adjusted(badgePaddingX, 0, -badgePaddingX, 0),
              RiskBadge::riskSymbol(item.risk), qt(title(item.risk)), f.captionMedium,
              tokenColor(RiskBadge::riskToken(item.risk)), ratio);
    // Layout has already decided on the notice, so its rectangle is tested and not the running
    // state again; text and reserved room cannot disagree.
    if (!g.running.isEmpty())
        drawLabel(painter, g.running, "play.circle", qt(L("running")), f.caption, tokenColor(Token::review),
                  ratio);

    painter.setFont(f.caption);
    painter.setPen(tokenColor(Token::textSecondary));
    painter.drawText(g.path, Qt::AlignLeft | Qt::AlignVCenter, g.folder);
    // The date has a rectangle only if `modified` holds a value, and the dereference below relies
    // on that.
    if (!g.date.isEmpty())
        painter.drawText(g.date, Qt::AlignRight | Qt::AlignVCenter,
                         qt(ByteFormat::date(*item.measurement.modified)));

    const std::string files = CandidateText::filesLine(item.measurement);
    // The one or two lines are centred as a block. With 17 + 13 = 30 in a column 32 high, the
    // centre is 15 and the block starts at 15 - 15 + 1 = 1, leaving one pixel above and below;
    // without a count the size alone is centred.
    const int sizeHeight = lineHeight(f.sizeDigits) + (files.empty() ? 0 : lineHeight(f.caption2Digits));
    QRect line(g.size.left(), g.size.center().y() - sizeHeight / 2 + 1, g.size.width(),
               lineHeight(f.sizeDigits));
    painter.setFont(f.sizeDigits);
    painter.setPen(primaryText());
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     qt(ByteFormat::string(item.measurement.allocated)));
    if (!files.empty()) {
        line = QRect(line.left(), line.bottom() + 1, line.width(), lineHeight(f.caption2Digits));
        painter.setFont(f.caption2Digits);
        painter.setPen(tokenColor(Token::textTertiary));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, qt(files));
    }
    const int detailsSymbol = 16;
    // Both sides are even, so the rounded-down centre needs the added pixel: 9 - 8 + 1 = 2 on a
    // side of 20 leaves 2 pixels around the symbol.
    painter.drawPixmap(g.details.center().x() - detailsSymbol / 2 + 1,
                       g.details.center().y() - detailsSymbol / 2 + 1,
                       Symbols::pixmap(expanded ? "chevron.up" : "info.circle", tokenColor(Token::accent),
                                       detailsSymbol, ratio));
}

void CandidateDelegate::paintHint(QPainter& painter, const QRect& rect, const Row& row, qreal ratio) const {
    const Fonts& f = fonts();
    const QRect content =
        rect.adjusted(groupInset + groupPadding, rowPadding, -(groupInset + groupPadding), -rowPadding);
    const int symbol = 18;
    painter.drawPixmap(content.left() + (iconSide - symbol) / 2, content.top(),
                       Symbols::pixmap("hand.raised", tokenColor(Token::textSecondary), symbol, ratio));
    // Supplies the column for the owner and location lines. The guidance text is left to the
    // widget from createEditor.
    const QRect guidance = guidanceRect(rect);
    const QRect owner(guidance.left(), content.top(), guidance.width(), lineHeight(f.body));
    painter.setFont(f.body);
    painter.setPen(primaryText());
    painter.drawText(owner, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(f.body).elidedText(qt(row.hint.owner), Qt::ElideRight, owner.width()));
    const QRect location(guidance.left(), owner.bottom() + 2, guidance.width(), lineHeight(f.caption));
    painter.setFont(f.caption);
    painter.setPen(tokenColor(Token::textSecondary));
    painter.drawText(location, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(f.caption).elidedText(qt(abbreviatingHome(row.hint.path)), Qt::ElideMiddle,
                                                        location.width()));
    // Ends 28 pixels before the content's right edge, where the size of a candidate row ends too,
    // so sizes line up although a hint has no details symbol.
    const QRect size(guidance.right() + 1 + spacing, content.top(), sizeWidth, lineHeight(f.sizeDigits));
    painter.setFont(f.sizeDigits);
    painter.setPen(primaryText());
    painter.drawText(size, Qt::AlignRight | Qt::AlignVCenter,
                     qt(ByteFormat::string(row.hint.measurement.allocated)));
}

// Makes the widget that shows a row's long text, owned by `parent`. Its content must stay the same
// as what editorHeight measures.
QWidget* CandidateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    const Row& row = static_cast<const CandidateListModel*>(index.model())->row(index.row());
    if (row.kind == Kind::candidate) return new ExplanationBlock(CandidateText::details(row.item), parent);
    auto* guidance = new TextLabel(qt(row.hint.guidance), fonts().caption, Token::textSecondary, parent);
    guidance->setWordWrap(true);
    guidance->setTextInteractionFlags(Qt::TextSelectableByMouse);
    guidance->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return guidance;
}

void CandidateDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    const Row& row = static_cast<const CandidateListModel*>(index.model())->row(index.row());
    // The explanation gets its full height even while the row shows part of it, so its text does
    // not wrap anew as the row opens. Guidance gets the rest of its row.
    editor->setGeometry(row.kind == Kind::candidate ? geometry(option.rect, row, true).explanation
                                                    : guidanceRect(option.rect));
}

bool CandidateDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Row& row = static_cast<const CandidateListModel*>(index.model())->row(index.row());
    QString tip;
    if (row.kind == Kind::candidate) {
        // Recomputed from the row's present rectangle, the same way as for painting, so the areas
        // tested are those on screen.
        const Geometry g = geometry(option.rect, row, false);
        if (g.details.contains(event->pos()))
            tip = qt(L("Why it is listed and what happens if you remove it"));
        else if (g.running.contains(event->pos()))
            tip = qt(L("The application is running. Quit it before cleaning this item."));
        else if (g.path.contains(event->pos()))
            tip = qt(row.item.path);
    } else if (row.kind == Kind::hint) {
        const QRect guidance = guidanceRect(option.rect);
        // Works back up from the guidance to the location line: its top minus the gap of 2 and one
        // caption line is the spot paintHint reaches by going one pixel past the owner line.
        const QRect location(guidance.left(), guidance.top() - lineHeight(fonts().caption) - 2,
                             guidance.width(), lineHeight(fonts().caption));
        if (location.contains(event->pos())) tip = qt(row.hint.path);
    }
    // Moving from a part with a tip to one without must also remove the tip still showing.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport());
    return true;
}

// Worked out once per path and then answered from the cache, so repainting does not repeat it. The
// reference points into the cache and is good for as long as the entry stays there.
const FileIcon::Look& CandidateDelegate::look(const CleanupItem& item) const {
    auto known = looks_.find(item.path);
    if (known != looks_.end()) return known->second;
    // The name says nothing of a folder; its measurement does, without touching the disk.
    FileIcon::Look made = FileIcon::lookFor(item.path, item.measurement.isDirectory);
    return looks_.emplace(item.path, std::move(made)).first->second;
}

} // namespace pelx
