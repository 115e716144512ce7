#include "Shell/Settings/GeneralSettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

#include <functional>
#include <utility>
#include <vector>

#include "DesignSystem/Components/TextLabel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

using Key = StoredSettings::Key;

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A picker of (title, stored text) choices bound to `key`: `read` gives the stored text,
/// `write` stores a chosen one.
QComboBox* picker(const QString& name, const std::vector<std::pair<QString, QString>>& choices, Key key,
                  std::function<QString()> read, std::function<void(const QString&)> write, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const auto& [title, value] : choices) box->addItem(title, value);
    const auto show = [box, read = std::move(read)] { box->setCurrentIndex(box->findData(read())); };
    show();
    QObject::connect(box, &QComboBox::activated, box,
                     [box, write = std::move(write)](int index) { write(box->itemData(index).toString()); });
    QObject::connect(&StoredSettings::shared(), &StoredSettings::changed, box, [key, show](Key changed) {
        if (changed == key) show();
    });
    return box;
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(QWidget* parent) : QWidget(parent) {
    StoredSettings& settings = StoredSettings::shared();
    auto* form = new QFormLayout(this);
    form->setContentsMargins(24, 20, 24, 20);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    form->addRow(qt(L("Appearance")),
                 picker(
                     "settings.appearance",
                     {{qt(L("Match System")), "system"}, {qt(L("Light")), "light"}, {qt(L("Dark")), "dark"}},
                     Key::appearance, [&settings] { return settings.appearance(); },
                     [&settings](const QString& value) { settings.setAppearance(value); }, this));

    form->addRow(qt(L("List density")),
                 picker(
                     "settings.density",
                     {{qt(L("Comfortable")), qt(rawValue(Density::comfortable))},
                      {qt(L("Compact")), qt(rawValue(Density::compact))}},
                     Key::density, [&settings] { return settings.densityText(); },
                     [&settings](const QString& value) {
                         settings.setDensity(
                             densityFromRawValue(value.toStdString()).value_or(Density::comfortable));
                     },
                     this));

    std::vector<std::pair<QString, QString>> palettes;
    for (const MapPalette palette : allMapPalettes)
        palettes.emplace_back(qt(title(palette)), qt(rawValue(palette)));
    form->addRow(qt(L("Storage map colours")),
                 picker(
                     "settings.mapPalette", palettes, Key::mapPalette,
                     [&settings] { return settings.mapPaletteText(); },
                     [&settings](const QString& value) {
                         settings.setMapPalette(
                             mapPaletteFromRawValue(value.toStdString()).value_or(MapPalette::pelx));
                     },
                     this));

    form->addRow(qt(L("Sizes in the storage map")),
                 picker(
                     "settings.sizeKind",
                     {{qt(L("Size on disk (allocated blocks)")), qt(rawValue(SizeKind::allocated))},
                      {qt(L("Content size (file length)")), qt(rawValue(SizeKind::logical))}},
                     Key::sizeKind, [&settings] { return settings.sizeKindText(); },
                     [&settings](const QString& value) {
                         settings.setSizeKind(
                             sizeKindFromRawValue(value.toStdString()).value_or(SizeKind::allocated));
                     },
                     this));

    auto* packages = new QCheckBox(qt(L("Open applications and other packages in the storage map")), this);
    packages->setObjectName("settings.showPackageContents");
    packages->setChecked(settings.showPackageContents());
    connect(packages, &QCheckBox::clicked, this,
            [&settings](bool on) { settings.setShowPackageContents(on); });
    connect(&settings, &StoredSettings::changed, packages, [packages, &settings](Key key) {
        if (key == Key::showPackageContents) packages->setChecked(settings.showPackageContents());
    });
    form->addRow(packages);

    auto* note =
        new TextLabel(qt(L("The language follows macOS (English and Canadian French). Motion follows "
                           "“Reduce motion” in System Settings > Accessibility.")),
                      textFont(TextStyle::caption), Token::textSecondary, this);
    note->setWordWrap(true);
    form->addRow(note);
}

} // namespace pelx
