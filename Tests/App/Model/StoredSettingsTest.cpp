// The six stored settings: defaults that are never written, readings of unrecognised texts,
// a round trip through the store on disk, and change notifications.
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "AppTestMain.h"
#include "Model/StoredSettings.h"

using namespace pelx;

// Checks the shared settings object against the store beneath it, which is opened separately
// through QSettings or by its file name. The object and the store outlive each test, so the store
// is emptied before every one of them. QSettings objects for the same organization and application
// share their values within a process, which is how the shared object sees what a test clears or
// writes on its own.
class StoredSettingsTest : public QObject {
    Q_OBJECT

    static QString storeFile() {
        // QSettings' native place on Unix: the configuration folder, then the organization, then
        // the application with ".conf". It is spelled out so that changing either name makes the
        // disk test fail.
        return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Pelx Clean/Pelx Clean.conf";
    }
    static void clear() {
        QSettings(StoredSettings::organization, StoredSettings::application).clear();
        // Writes the emptied store to disk at once, so no value of an earlier test is left in the
        // file.
        QSettings(StoredSettings::organization, StoredSettings::application).sync();
    }

private slots:
    // Qt Test calls init before each test function.
    void init() { clear(); }

    void aFreshStoreReadsTheDefaultsAndStaysEmpty() {
        const StoredSettings& settings = StoredSettings::shared();
        QCOMPARE(settings.onboarded(), false);
        QCOMPARE(settings.appearance(), QStringLiteral("system"));
        QCOMPARE(settings.densityText(), QStringLiteral("comfortable"));
        QCOMPARE(settings.mapPaletteText(), QStringLiteral("pelx"));
        QCOMPARE(settings.sizeKindText(), QStringLiteral("allocated"));
        QCOMPARE(settings.showPackageContents(), false);
        QVERIFY(settings.density() == Density::comfortable);
        QVERIFY(settings.mapPalette() == MapPalette::pelx);
        QVERIFY(settings.sizeKind() == SizeKind::allocated);
        // Comes after the getters on purpose: one that stored its default while reading would be
        // caught here.
        for (const auto key : {StoredSettings::Key::onboarded, StoredSettings::Key::appearance,
                               StoredSettings::Key::density, StoredSettings::Key::mapPalette,
                               StoredSettings::Key::sizeKind, StoredSettings::Key::showPackageContents})
            QVERIFY(!settings.isStored(key));
        QVERIFY(QSettings(StoredSettings::organization, StoredSettings::application).allKeys().isEmpty());
    }

    void writesReachTheStoreOnDiskUnderTheFixedNames() {
        StoredSettings& settings = StoredSettings::shared();
        settings.setOnboarded();
        settings.setAppearance(QStringLiteral("dark"));
        settings.setDensity(Density::compact);
        settings.setMapPalette(MapPalette::colorblind);
        settings.setSizeKind(SizeKind::logical);
        settings.setShowPackageContents(true);
        // No sync and no event loop has run since the setters, while QSettings by itself puts
        // writing off until the event loop does. The setters must therefore have written the file
        // themselves.
        QVERIFY(QFile::exists(storeFile()));

        const QSettings disk(storeFile(), QSettings::IniFormat);
        QCOMPARE(disk.value("onboarded").toBool(), true);
        QCOMPARE(disk.value("appearance").toString(), QStringLiteral("dark"));
        // Choices are stored as words and not as enum numbers, so reordering an enum leaves stored
        // settings readable.
        QCOMPARE(disk.value("density").toString(), QStringLiteral("compact"));
        QCOMPARE(disk.value("mapPalette").toString(), QStringLiteral("colorblind"));
        QCOMPARE(disk.value("sizeKind").toString(), QStringLiteral("logical"));
        QCOMPARE(disk.value("showPackageContents").toBool(), true);

        QVERIFY(settings.density() == Density::compact);
        QVERIFY(settings.mapPalette() == MapPalette::colorblind);
        QVERIFY(settings.sizeKind() == SizeKind::logical);
        QVERIFY(settings.showPackageContents());
    }

    void unrecognisedTextsReadAsTheDefaultCaseAndStayStored() {
        // Matching is case-sensitive: "Compact" is not "compact", so the density stays
        // comfortable. The appearance case must stay last, because the check after the loop reads
        // what the final round left in the store.
        const struct {
            const char* key;
            const char* stored;
        } cases[] = {{"density", "Compact"}, {"mapPalette", "Colorblind"}, {"mapPalette", ""},
                     {"sizeKind", ""},       {"sizeKind", "Logical"},      {"appearance", "Dark"}};
        const StoredSettings& settings = StoredSettings::shared();
        for (const auto& c : cases) {
            clear();
            // Written around the settings object, whose setters for these choices take enum values
            // and could not store such a text.
            QSettings(StoredSettings::organization, StoredSettings::application).setValue(c.key, c.stored);
            QVERIFY(settings.density() == Density::comfortable);
            QVERIFY(settings.mapPalette() == MapPalette::pelx);
            QVERIFY(settings.sizeKind() == SizeKind::allocated);
            // Falling back to a default must not repair or remove the stored text.
            QCOMPARE(
                QSettings(StoredSettings::organization, StoredSettings::application).value(c.key).toString(),
                QString::fromLatin1(c.stored));
        }
        // The appearance text is handed on unchanged: only exactly "dark" picks dark.
        QCOMPARE(settings.appearance(), QStringLiteral("Dark"));
    }

    void everyWriteNotifiesItsKey() {
        StoredSettings& settings = StoredSettings::shared();
        QSignalSpy changed(&settings, &StoredSettings::changed);
        settings.setSizeKind(SizeKind::logical);
        // The store was just emptied, so this palette is already the one in effect. The write must
        // notify all the same, which makes two signals and not one.
        settings.setMapPalette(MapPalette::pelx);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).value<StoredSettings::Key>(), StoredSettings::Key::sizeKind);
        QCOMPARE(changed.at(1).at(0).value<StoredSettings::Key>(), StoredSettings::Key::mapPalette);
    }
};

PELX_APP_TEST_MAIN(StoredSettingsTest)
#include "StoredSettingsTest.moc"
