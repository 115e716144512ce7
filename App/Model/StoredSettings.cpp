/*
 * Keeps the preferences as values under fixed key names and tells listeners about each write.
 * Setters go through `write`, which stores, syncs and then emits `changed`. Getters go through
 * `read`, and the typed ones parse the raw text on top of that. No value is cached here, so each
 * call opens its own QSettings.
 */
#include "Model/StoredSettings.h"

namespace pelx {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view raw) { return QString::fromLatin1(raw.data(), qsizetype(raw.size())); }

using Key = StoredSettings::Key;
// These names are what the store holds: after renaming one, values saved under the old name are no
// longer found and the default is read instead.
constexpr EnumNames<Key, 6> keyNames{{{Key::onboarded, "onboarded"},
                                      {Key::appearance, "appearance"},
                                      {Key::density, "density"},
                                      {Key::mapPalette, "mapPalette"},
                                      {Key::sizeKind, "sizeKind"},
                                      {Key::showPackageContents, "showPackageContents"}}};

} // namespace

StoredSettings& StoredSettings::shared() {
    static StoredSettings* instance = new StoredSettings; // lives as long as the process
    return *instance;
}

QSettings StoredSettings::store() { return QSettings(QString(organization), QString(application)); }

QString StoredSettings::name(Key key) { return text(keyNames.name(key)); }

// The fallback is only returned, not stored, so `isStored` stays false after a read.
QVariant StoredSettings::read(Key key, const QVariant& fallback) const {
    return store().value(name(key), fallback);
}

void StoredSettings::write(Key key, const QVariant& value) {
    {
        QSettings settings = store();
        settings.setValue(name(key), value);
        settings.sync();
    }
    // Emitted after the sync, so a directly connected slot that reads the key gets the new value.
    // It also fires when the value is unchanged, so a slot that writes the same key again would
    // recurse.
    emit changed(key);
}

bool StoredSettings::isStored(Key key) const { return store().contains(name(key)); }

bool StoredSettings::onboarded() const { return read(Key::onboarded, false).toBool(); }
QString StoredSettings::appearance() const {
    return read(Key::appearance, QStringLiteral("system")).toString();
}
QString StoredSettings::densityText() const {
    return read(Key::density, text(rawValue(Density::comfortable))).toString();
}
QString StoredSettings::mapPaletteText() const {
    return read(Key::mapPalette, text(rawValue(MapPalette::pelx))).toString();
}
QString StoredSettings::sizeKindText() const {
    return read(Key::sizeKind, text(rawValue(SizeKind::allocated))).toString();
}
bool StoredSettings::showPackageContents() const { return read(Key::showPackageContents, false).toBool(); }

// The default stands here for unrecognised text and in `densityText` for a missing key; change
// both together.
Density StoredSettings::density() const {
    return densityFromRawValue(densityText().toStdString()).value_or(Density::comfortable);
}
// A stored "Colorblind" fails the case-sensitive match and reads as `pelx`, while `mapPaletteText`
// still returns "Colorblind".
MapPalette StoredSettings::mapPalette() const {
    return mapPaletteFromRawValue(mapPaletteText().toStdString()).value_or(MapPalette::pelx);
}
SizeKind StoredSettings::sizeKind() const {
    return sizeKindFromRawValue(sizeKindText().toStdString()).value_or(SizeKind::allocated);
}

void StoredSettings::setOnboarded() { write(Key::onboarded, true); }
void StoredSettings::setAppearance(const QString& value) { write(Key::appearance, value); }
void StoredSettings::setDensity(Density density) { write(Key::density, text(rawValue(density))); }
void StoredSettings::setMapPalette(MapPalette palette) { write(Key::mapPalette, text(rawValue(palette))); }
void StoredSettings::setSizeKind(SizeKind kind) { write(Key::sizeKind, text(rawValue(kind))); }
void StoredSettings::setShowPackageContents(bool show) { write(Key::showPackageContents, show); }

} // namespace pelx
