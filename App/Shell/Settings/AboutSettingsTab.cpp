#include "Shell/Settings/AboutSettingsTab.h"

#include <QFormLayout>

#include "DesignSystem/Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int safetyRulesWidth = 380;

} // namespace

AboutSettingsTab::AboutSettingsTab(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(24, 20, 24, 20);
    const QFont body = textFont(TextStyle::body);
    const QFont caption = textFont(TextStyle::caption);

    auto* version = new TextLabel(qt(AppModel::appVersion()), body, std::nullopt, this);
    version->setObjectName("settings.version");
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(qt(L("Version")), version);
    form->addRow(qt(L("Updates")),
                 new TextLabel(qt(L("Manual: download new versions from the release page.")), body,
                               std::nullopt, this));
    auto* offline = new TextLabel(
        qt(L("Pelx Clean does not check for updates on its own because it never connects to the network.")),
        caption, Token::textSecondary, this);
    offline->setWordWrap(true);
    form->addRow(offline);
    auto* rules =
        new TextLabel(qt(L("Removal always goes through the preview. System folders, standard folders "
                           "themselves, application internals and photo-library internals are refused by "
                           "the deletion engine regardless of what asks.")),
                      caption, Token::textSecondary, this);
    rules->setWordWrap(true);
    // Its own height for the fixed width: the form alone gives it too few lines and cuts the last.
    rules->setFixedWidth(safetyRulesWidth);
    rules->setMinimumHeight(rules->heightForWidth(safetyRulesWidth));
    rules->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->addRow(qt(L("Safety rules")), rules);
}

} // namespace pelx
