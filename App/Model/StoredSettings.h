#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include "FileScanner/SizeKind.h"
#include "Model/Density.h"
#include "Model/MapPalette.h"

namespace pelx {

/// The user's six preferences, kept in the per-user settings store (QSettings under fixed
/// organisation and application names, so the file is $XDG_CONFIG_HOME/Pelx Clean/Pelx Clean.conf,
/// the same store the launch options are read over). A key without a stored value reads as its
/// default, and reading never writes: a default stays unstored until a control writes a value.
/// Stored texts are not validated: readers interpret them (exactly "dark", exactly "compact",
/// …) and leave unrecognised ones in the store. Every write through `shared()` emits
/// `changed`, so a view bound to a key redraws wherever the change came from. Main thread.
class StoredSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* organization = "Pelx Clean";
    static constexpr const char* application = "Pelx Clean";

    enum class Key { onboarded, appearance, density, mapPalette, sizeKind, showPackageContents };
    Q_ENUM(Key)

    [[nodiscard]] static StoredSettings& shared();

    /// The key's name in the store ("onboarded", "appearance", …).
    [[nodiscard]] static QString name(Key key);

    // Raw values, the default when nothing is stored.
    [[nodiscard]] bool onboarded() const;           ///< default false
    [[nodiscard]] QString appearance() const;       ///< default "system"
    [[nodiscard]] QString densityText() const;      ///< default "comfortable"
    [[nodiscard]] QString mapPaletteText() const;   ///< default "pelx"
    [[nodiscard]] QString sizeKindText() const;     ///< default "allocated"
    [[nodiscard]] bool showPackageContents() const; ///< default false

    // Readings: the one recognised text selects its case, anything else the default case.
    [[nodiscard]] Density density() const;       ///< compact only for exactly "compact"
    [[nodiscard]] MapPalette mapPalette() const; ///< colorblind only for exactly "colorblind"
    [[nodiscard]] SizeKind sizeKind() const;     ///< logical only for exactly "logical"

    /// Set when the user finishes onboarding; nothing sets it back.
    void setOnboarded();
    void setAppearance(const QString& value);
    void setDensity(Density density);
    void setMapPalette(MapPalette palette);
    void setSizeKind(SizeKind kind);
    void setShowPackageContents(bool show);

    /// Whether the store holds a value for `key` (defaults are never stored).
    [[nodiscard]] bool isStored(Key key) const;

signals:
    void changed(pelx::StoredSettings::Key key);

private:
    StoredSettings() = default;
    [[nodiscard]] QVariant read(Key key, const QVariant& fallback) const;
    void write(Key key, const QVariant& value);
    [[nodiscard]] static QSettings store();
};

} // namespace pelx
