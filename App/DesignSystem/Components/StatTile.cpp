#include "DesignSystem/Components/StatTile.h"

#include <QTextLayout>
#include <QVBoxLayout>

#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"

namespace pelx {

namespace {

constexpr int detailLines = 2;

/// A wrapped label that shows at most `detailLines` lines of its text, cut at the width it gets.
class ClampedNote : public TextLabel {
public:
    ClampedNote(const QString& text, const QFont& font)
        : TextLabel(text, font, Token::textTertiary), whole_(text) {
        setWordWrap(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        TextLabel::resizeEvent(event);
        const QString shown = StatTile::clamped(whole_, font(), contentsRect().width(), detailLines);
        if (shown != text()) setText(shown);
    }

private:
    QString whole_;
};

} // namespace

QString StatTile::clamped(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString shown;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const bool last = i == lines - 1;
        if (last && line.textStart() + line.textLength() < text.size()) {
            shown += QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        shown += text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return shown;
}

StatTile::StatTile(const QString& title, const QString& value, const std::optional<QString>& detail,
                   QWidget* parent)
    : QWidget(parent) {
    installComponentAccessibility();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new TextLabel(title, textFont(TextStyle::caption), Token::textSecondary));
    auto* number = new TextLine(value);
    number->setTextFont(textFont(TextStyle::title2, QFont::DemiBold, true));
    number->setMinimumScale(0.7);
    layout->addWidget(number);
    QStringList spoken{title, value};
    if (detail) {
        layout->addWidget(new ClampedNote(*detail, textFont(TextStyle::caption)));
        spoken << *detail;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

} // namespace pelx
