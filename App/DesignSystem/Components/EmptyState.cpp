/*
 * Builds a column of symbol, title, message and optional button once, in the constructor. Equal
 * stretches above and below hold the column in the middle when there is more height than it needs.
 */
#include "DesignSystem/Components/EmptyState.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"

namespace pelx {

EmptyState::EmptyState(const std::string& symbol, const QString& title, const QString& message,
                       const std::optional<QString>& actionTitle, std::function<void()> action,
                       QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new SymbolView(symbol, Token::accent, 40), 0, Qt::AlignHCenter);
    auto* heading = new TextLabel(title, textFont(TextStyle::title3, QFont::DemiBold), std::nullopt);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto* text = new TextLabel(message, textFont(TextStyle::callout), Token::textSecondary);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(460);
    // Centred by stretches rather than an alignment flag: an aligned item gets its plain size
    // hint, which cuts a wrapped message to its first line.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    // The message grows first, up to its maximum, and the spacers share the rest: in a view 800
    // wide, 736 remain inside the margins, the message stops at 460 and each side gets about 138.
    centred->addWidget(text, 1);
    centred->addStretch();
    layout->addLayout(centred);
    // An empty `std::function` tests false, so a title without a callback adds no button rather
    // than one whose click would throw.
    if (actionTitle && action) {
        layout->addSpacing(4);
        auto* button = new ProminentButton(*actionTitle, Token::accent);
        connect(button, &QPushButton::clicked, this, [run = std::move(action)] { run(); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

} // namespace pelx
