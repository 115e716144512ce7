#include "DesignSystem/Components/StatTile.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"

namespace pelx {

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
        auto* note = new TextLabel(*detail, textFont(TextStyle::caption), Token::textTertiary);
        note->setWordWrap(true);
        note->setMaximumHeight(2 * note->fontMetrics().lineSpacing());
        layout->addWidget(note);
        spoken << *detail;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

} // namespace pelx
