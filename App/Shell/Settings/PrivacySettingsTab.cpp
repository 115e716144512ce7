#include "Shell/Settings/PrivacySettingsTab.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "CleanupPlanner/Permissions.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Shell/Settings/ElidedPathLabel.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

constexpr int statusSymbolSide = 14;

QPushButton* button(const QString& title, QWidget* parent) {
    auto* result = new QPushButton(title, parent);
    result->setAutoDefault(false);
    return result;
}

/// A row of widgets, centred vertically, for the value side of a form row.
QWidget* row(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* result = new QWidget(parent);
    auto* layout = new QHBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
    return result;
}

} // namespace

PrivacySettingsTab::PrivacySettingsTab(AppModel& model, std::function<void(const std::string&)> reveal,
                                       QWidget* parent)
    : QWidget(parent), model_(model) {
    const QFont caption = textFont(TextStyle::caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);

    auto* accessBox = new QGroupBox(qt(L("Access")), this);
    auto* access = new QFormLayout(accessBox);
    accessSymbol_ = new QLabel(accessBox);
    access_ = new TextLabel(QString(), textFont(TextStyle::body), std::nullopt, accessBox);
    access_->setObjectName("settings.fullDiskAccess");
    auto* openSettings = button(qt(L("Open Settings")), accessBox);
    openSettings->setObjectName("settings.openSettings");
    // The read-permission link is the program's own page, opened by the main window; nothing
    // outside opens.
    connect(openSettings, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(Permissions::fullDiskAccessSettingsURL())));
    });
    auto* checkAgain = button(qt(L("Check Again")), accessBox);
    checkAgain->setObjectName("settings.checkAgain");
    connect(checkAgain, &QPushButton::clicked, &model_, [this] { model_.refreshEnvironment(); });
    access->addRow(qt(L("Full Disk Access")),
                   row({accessSymbol_, access_, openSettings, checkAgain}, accessBox));
    auto* explanation = new TextLabel(
        qt(L(
            "Optional. Without it Pelx Clean still works on everything macOS lets it read, and tells you "
            "what was "
            "not read. With it, protected folders (Mail, Safari data, the Trash, other apps' containers) are "
            "included. It never gives access to system files protected by System Integrity Protection, and "
            "Pelx "
            "Clean never asks for an administrator password.")),
        caption, Token::textSecondary, accessBox);
    explanation->setWordWrap(true);
    access->addRow(explanation);
    layout->addWidget(accessBox);

    auto* privacyBox = new QGroupBox(qt(L("Privacy")), this);
    auto* privacy = new QFormLayout(privacyBox);
    auto* promises = new TextLabel(qt(L("Pelx Clean has no account, no network code, no analytics and no "
                                        "advertising. Scan results stay in "
                                        "memory; only volume samples, watched-folder sizes, cleanup logs and "
                                        "your saved actions are stored, in "
                                        "a local database.")),
                                   textFont(TextStyle::callout), std::nullopt, privacyBox);
    promises->setWordWrap(true);
    privacy->addRow(promises);
    // Always the default file, also when this run opened another one or keeps history in memory.
    const std::string database = HistoryStore::defaultPath();
    QFont mono = textFont(TextStyle::caption);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    auto* path = new ElidedPathLabel(qt(abbreviatingHome(database)), privacyBox);
    path->setObjectName("settings.databasePath");
    path->setFont(mono);
    auto* revealDatabase = button(qt(L("Reveal")), privacyBox);
    connect(revealDatabase, &QPushButton::clicked, this, [reveal = std::move(reveal), database] {
        if (reveal) reveal(database);
    });
    privacy->addRow(qt(L("Local database")), row({path, revealDatabase}, privacyBox));
    auto* erase = button(qt(L("Erase History…")), privacyBox);
    erase->setObjectName("settings.eraseHistory");
    connect(erase, &QPushButton::clicked, this, &PrivacySettingsTab::askToErase);
    privacy->addRow(erase);
    layout->addWidget(privacyBox);
    layout->addStretch(1);

    connect(&model_, &AppModel::fullDiskAccessChanged, this, &PrivacySettingsTab::showAccess);
    connect(&Appearance::shared(), &Appearance::changed, this, &PrivacySettingsTab::showAccess);
    showAccess();
}

void PrivacySettingsTab::showAccess() {
    const bool granted = model_.fullDiskAccess();
    const Token colour = granted ? Token::low : Token::textSecondary;
    accessSymbol_->setPixmap(Symbols::pixmap(granted ? "checkmark.circle.fill" : "minus.circle",
                                             tokenColor(colour), statusSymbolSide));
    access_->setText(qt(granted ? L("Granted") : L("Not granted")));
    QPalette colours = access_->palette();
    colours.setColor(QPalette::WindowText, tokenColor(colour));
    access_->setPalette(colours);
}

void PrivacySettingsTab::askToErase() {
    auto* confirm = new QMessageBox(QMessageBox::Warning, QString(),
                                    qt(L("Erase all recorded samples and cleanup logs?")),
                                    QMessageBox::NoButton, window());
    confirm->setObjectName("settings.eraseConfirmation");
    confirm->setInformativeText(qt(L("Your files are not affected. This cannot be undone.")));
    confirm->setWindowModality(Qt::WindowModal);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* eraseButton = confirm->addButton(qt(L("Erase")), QMessageBox::DestructiveRole);
    eraseButton->setObjectName("settings.erase");
    QPushButton* cancel = confirm->addButton(qt(L("Cancel")), QMessageBox::RejectRole);
    // Return must not erase: only Cancel is a default button.
    eraseButton->setAutoDefault(false);
    confirm->setDefaultButton(cancel);
    confirm->setEscapeButton(cancel);
    connect(eraseButton, &QPushButton::clicked, &model_, [this] { model_.eraseHistory(); });
    confirm->open();
}

} // namespace pelx
