#include "DesignSystem/Components/SectionTitle.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Components/TextLabel.h"

namespace pelx {

SectionTitle::SectionTitle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent) {
    installComponentAccessibility();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new TextLabel(title, textFont(TextStyle::title3, QFont::DemiBold), std::nullopt));
    if (subtitle) {
        auto* detail = new TextLabel(*subtitle, textFont(TextStyle::callout), Token::textSecondary);
        detail->setWordWrap(true);
        layout->addWidget(detail);
        setAccessibleDescription(*subtitle);
    }
    setAccessibleName(title);
}

} // namespace pelx
