/*
 * Checks how launch options are parsed from text and merged from two sources, and the section
 * tables and task phases the model uses. Window sizes and booleans are table-driven: a `_data`
 * slot fills the rows and Qt Test runs the slot of the same name once for each. The merging tests
 * build an argument list and an INI file in a temporary folder and pass both to
 * `LaunchOptions::read`. The section and phase tests need no set-up, and no test relies on another
 * having run.
 */
#include <QSettings>
#include <QTest>

#include "Model/AppSection.h"
#include "Model/LaunchOptions.h"
#include "Model/ModelTestSuite.h"
#include "Model/TaskPhase.h"
#include "Support/TempDir.h"

namespace pelx::test {

// Declared in a source file with `Q_OBJECT`, so the moc output has to be included at the end of
// this file.
class LaunchOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void windowSize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("plain") << "1280x800" << true << 1280.0 << 800.0;
        QTest::newRow("upper-case X is no separator") << "1280X800" << false << 0.0 << 0.0;
        QTest::newRow("three numbers") << "1280x800x600" << false << 0.0 << 0.0;
        // Splits into "1280", "wide" and "800"; the word is dropped and the two numbers left make
        // a size.
        QTest::newRow("a word is dropped before counting") << "1280xwidex800" << true << 1280.0 << 800.0;
        QTest::newRow("empty pieces") << "x1280xx800x" << true << 1280.0 << 800.0;
        QTest::newRow("one number") << "1280" << false << 0.0 << 0.0;
        QTest::newRow("fractions") << "1280.5x800.25" << true << 1280.5 << 800.25;
        // "inf" is dropped like a word, leaving 800 and 600. Were it counted, this would be three
        // numbers and so no size.
        QTest::newRow("infinity is no number") << "infx800x600" << true << 800.0 << 600.0;
        QTest::newRow("nan is no number") << "nanx800" << false << 0.0 << 0.0;
        // The space spoils " 1280" as a number, so only 800 is left, and one number is no size.
        QTest::newRow("spaces make no number") << " 1280x800" << false << 0.0 << 0.0;
        // Both pieces are numbers, so a size is returned, with each side raised to the minimum.
        QTest::newRow("zero and negative are raised")
            << "0x-5" << true << LaunchOptions::smallestWindowSide << LaunchOptions::smallestWindowSide;
        // Each side is limited on its own: the width comes down to the maximum while 800 stays.
        QTest::newRow("huge is reduced") << "1e300x800" << true << LaunchOptions::largestWindowSide << 800.0;
    }
    void windowSize() {
        QFETCH(QString, text);
        QFETCH(bool, present);
        QFETCH(double, width);
        QFETCH(double, height);
        const std::optional<LaunchOptions::Size> size = LaunchOptions::parseWindowSize(text.toStdString());
        QCOMPARE(size.has_value(), present);
        // Rows that expect no size end here; their zero width and height are only fillers.
        if (!size) return;
        QCOMPARE(size->width, width);
        QCOMPARE(size->height, height);
    }

    void booleans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        // A number other than zero counts as true, negative and fractional ones too.
        for (const char* yes : {"YES", "yes", "true", "TRUE", "1", "2", "-1", "0.5"})
            QTest::newRow(yes) << yes << true;
        for (const char* no : {"NO", "no", "false", "0", "0.0", "", "maybe", "y"})
            QTest::newRow(no) << no << false;
    }
    void booleans() {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(LaunchOptions::parseBool(text.toStdString()), value);
    }

    void commandLineOverSettings() {
        const TempDir folder;
        // Declared after `folder`, so it is destroyed first and can still write its pending
        // changes there.
        QSettings settings(QString::fromStdString(folder / "options.conf"), QSettings::IniFormat);
        settings.setValue("PelxStore", "/from/settings");
        settings.setValue("PelxScanRoot", "/scan/me");
        settings.setValue("PelxAutoAnalyze", "NO");
        settings.setValue("PelxSkipOnboarding", "YES");
        // `PelxStore` and `PelxAutoAnalyze` are also in the settings with other values, so they
        // show which source wins; `PelxScanRoot` and `PelxSkipOnboarding` are only in the settings
        // and must come through.
        const QStringList arguments{"pelx-clean",       "-PelxStore", "memory",          "-PelxHome", "",
                                    "-PelxAutoAnalyze", "true",       "-PelxWindowSize", "800x600"};
        const LaunchOptions options = LaunchOptions::read(arguments, settings);
        QCOMPARE(options.storePath, std::optional<std::string>("memory"));
        // An option given with an empty value is present, not absent.
        QCOMPARE(options.home, std::optional<std::string>(""));
        QCOMPARE(options.scanRoot, std::optional<std::string>("/scan/me"));
        QVERIFY(options.autoAnalyze);
        QVERIFY(options.skipOnboarding);
        QCOMPARE(options.windowSize, std::optional(LaunchOptions::Size{800, 600}));
        QVERIFY(!options.section);
        QVERIFY(!options.exportDirectory);
        QVERIFY(!options.appearance);
    }

    void absentOptions() {
        const TempDir folder;
        const QSettings settings(QString::fromStdString(folder / "empty.conf"), QSettings::IniFormat);
        const LaunchOptions options = LaunchOptions::read({"pelx-clean", "-PelxSection"}, settings);
        QVERIFY(!options.section); // a key without a value is no option
        QVERIFY(!options.autoAnalyze);
        QVERIFY(!options.skipOnboarding);
        QVERIFY(!options.windowSize);
    }

    void sections() {
        // Adding or removing a section means changing this count.
        QCOMPARE(AppSections::all().size(), size_t{13});
        QCOMPARE(AppSections::fromRawValue("largeFiles"), std::optional(AppSection::largeFiles));
        // The match is exact: neither other capitals nor a spaced form is accepted.
        for (const char* text : {"LargeFiles", "Large Files", "storage", ""})
            QVERIFY2(!AppSections::fromRawValue(text), text);
        for (const AppSection section : AppSections::all()) {
            QCOMPARE(AppSections::fromRawValue(AppSections::rawValue(section)), std::optional(section));
            int groups = 0;
            for (const AppSectionGroup& group : AppSections::groups())
                groups += static_cast<int>(std::ranges::count(group.sections, section));
            // Zero would mean a section missing from the groups, two or more that it is listed
            // repeatedly.
            QCOMPARE(groups, 1);
        }
        std::vector<AppSection> grouped;
        for (const AppSectionGroup& group : AppSections::groups())
            grouped.insert(grouped.end(), group.sections.begin(), group.sections.end());
        // Stricter than the count above: the groups, joined in order, must also give the order of
        // `all()`.
        QVERIFY(std::ranges::equal(grouped, AppSections::all()));
        QCOMPARE(AppSections::title(AppSection::caches), std::string("Caches & Logs"));
    }

    void phases() {
        QCOMPARE(TaskPhase::failed("a"), TaskPhase::failed("a"));
        QVERIFY(TaskPhase::failed("a") != TaskPhase::failed("b"));
        // The kind of phase is compared as well as the message.
        QVERIFY(TaskPhase::done() != TaskPhase::failed(""));
        QCOMPARE(TaskPhase::idle(), TaskPhase());
        QVERIFY(TaskPhase::idle() != TaskPhase::running());
    }
};

// The class has no header, so this function is how other sources create the test; the caller owns
// the result.
std::unique_ptr<QObject> makeLaunchOptionsTest() { return std::make_unique<LaunchOptionsTest>(); }

} // namespace pelx::test

#include "LaunchOptionsTest.moc"
