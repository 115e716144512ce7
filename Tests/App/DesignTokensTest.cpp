// Tokens per appearance, how the appearance is chosen, palettes, densities, category symbols,
// text styles and the focus spring.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "AppTestMain.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/CategorySymbol.h"
#include "DesignSystem/Density.h"
#include "DesignSystem/MapPalette.h"
#include "DesignSystem/Spring.h"
#include "DesignSystem/TextStyle.h"
#include "Platform/DesktopSettings.h"
#include "Platform/PortalSettings.h"
#include "StorageAccounting/Localizer.h"

using namespace pelx;

namespace {

/// A desktop that answers from a script and counts how often it was asked.
class FakeDesktop final : public DesktopSettings {
public:
    // An empty value means the desktop gives no answer, which the tests tell apart from an
    // explicit light or dark.
    std::optional<ColorScheme> scheme;
    std::optional<bool> animations;
    // Counts calls to colorScheme() only; animationsEnabled() leaves it alone.
    int asked = 0;
    std::optional<ColorScheme> colorScheme() override {
        ++asked;
        return scheme;
    }
    std::optional<bool> animationsEnabled() override { return animations; }
};

} // namespace

// The tests share process-wide state: the one Appearance, the application palette and the
// Localizer's locale. A test that changes any of it ends with the light scheme or en_US again, so
// the next one does not depend on the order of the slots. The class is declared in a .cpp, so its
// moc output has to be included after it, at the end.
class DesignTokensTest : public QObject {
    Q_OBJECT
private slots:
    void tokensResolvePerAppearance() {
        const struct {
            Token token;
            uint32_t light;
            uint32_t dark;
        } cases[] = {
            {Token::canvas, 0xF4F5FA, 0x0A0D18},        {Token::surface, 0xFFFFFF, 0x141828},
            {Token::surfaceRaised, 0xFFFFFF, 0x1B2034}, {Token::hairline, 0xE3E6EF, 0x262C44},
            {Token::textSecondary, 0x5A6072, 0x9AA2B8}, {Token::textTertiary, 0x8A90A2, 0x6B738C},
            {Token::accent, 0x0A9E96, 0x2DD4BF},        {Token::accentSecondary, 0x5B5BF0, 0x8484FF},
            {Token::low, 0x16A34A, 0x4ADE80},           {Token::review, 0xD97706, 0xFBBF24},
            {Token::high, 0xDC2626, 0xF87171},
        };
        // A token added to allTokens without a row here fails at once, before any colour is
        // compared.
        QCOMPARE(std::size(cases), allTokens.size());
        Appearance& appearance = Appearance::shared();
        for (const auto& c : cases) {
            appearance.setScheme(ColorScheme::light);
            // rgb() gives 0xAARRGGBB, so the mask drops the alpha byte: 0xFFF4F5FA becomes
            // 0xF4F5FA, as the table writes it. The next check covers alpha by itself.
            QCOMPARE(appearance.color(c.token).rgb() & 0xFFFFFF, c.light);
            QCOMPARE(appearance.color(c.token).alpha(), 255);
            appearance.setScheme(ColorScheme::dark);
            QCOMPARE(appearance.color(c.token).rgb() & 0xFFFFFF, c.dark);
        }
        appearance.setScheme(ColorScheme::light);
    }

    void switchingSchemeRecoloursThePaletteAndNotifiesOnce() {
        Appearance& appearance = Appearance::shared();
        // Starts from a known scheme before the spy exists, so a change left over from another
        // test is not counted.
        appearance.setScheme(ColorScheme::light);
        QSignalSpy changed(&appearance, &Appearance::changed);
        appearance.setScheme(ColorScheme::dark);
        // Asking for the scheme already in force must stay silent: two calls, one signal.
        appearance.setScheme(ColorScheme::dark);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 Tokens::color(Token::canvas, ColorScheme::dark));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), Tokens::rgb(0x2DD4BF));
        appearance.setScheme(ColorScheme::light);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Tokens::rgb(0xF4F5FA));
    }

    void appearanceChoiceFollowsTheDesktopOnlyWhenNotExplicit() {
        const struct {
            const char* choice;
            std::optional<ColorScheme> desktop;
            ColorScheme expected;
            // An explicit choice must be settled without a question to the desktop, not merely end
            // in the right scheme.
            bool asksDesktop;
        } cases[] = {
            {"light", ColorScheme::dark, ColorScheme::light, false},
            {"dark", std::nullopt, ColorScheme::dark, false},
            {"system", ColorScheme::dark, ColorScheme::dark, true},
            {"system", std::nullopt, ColorScheme::light, true},     // no portal answer: light
            {"Dark", ColorScheme::light, ColorScheme::light, true}, // any other case follows the system
            {"Dark", std::nullopt, ColorScheme::light, true},
            {"", ColorScheme::dark, ColorScheme::dark, true},
        };
        for (const auto& c : cases) {
            // A new fake for each row, so that asked starts at 0 and belongs to this choice alone.
            FakeDesktop desktop;
            desktop.scheme = c.desktop;
            Appearance::shared().follow(QString::fromLatin1(c.choice), desktop);
            QCOMPARE(Appearance::shared().scheme(), c.expected);
            QCOMPARE(desktop.asked > 0, c.asksDesktop);
        }
        Appearance::shared().setScheme(ColorScheme::light);
    }

    void portalValuesAndAMissingBus() {
        // The desktop portal's colour scheme is 1 for dark and 2 for light. Both 0, which states
        // no preference, and a number outside the known ones count as no answer.
        QCOMPARE(PortalSettings::schemeFromPortal(1), std::optional(ColorScheme::dark));
        QCOMPARE(PortalSettings::schemeFromPortal(2), std::optional(ColorScheme::light));
        QVERIFY(!PortalSettings::schemeFromPortal(0));
        QVERIFY(!PortalSettings::schemeFromPortal(7));
        // The test's session bus address leads nowhere: no answer, and light in the end.
        PortalSettings portal;
        QVERIFY(!portal.colorScheme());
        QVERIFY(!portal.animationsEnabled());
        // With no answer about animations they stay on; only an explicit false turns them off.
        QVERIFY(animationsWanted(portal));
        Appearance::shared().follow(QStringLiteral("system"), portal);
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
    }

    void reduceMotionFollowsTheDesktop() {
        FakeDesktop desktop;
        QVERIFY(animationsWanted(desktop));
        desktop.animations = false;
        QVERIFY(!animationsWanted(desktop));
        desktop.animations = true;
        QVERIFY(animationsWanted(desktop));
    }

    void focusSpringIsTheComputedDampedSpring() {
        QCOMPARE(focusSpring.value(0), 0.0);
        // Damping 0.85 overshoots a little, then settles on 1.
        const double omega = 2 * M_PI / 0.25;
        // With omega about 25.13 rad/s, the damped frequency is 25.13 * 0.527, or 13.24. The first
        // peak then comes at pi / 13.24, about 0.237 s, and exceeds 1 by exp(-5.07), about 0.0063,
        // which fits the bound of 1.01 below.
        const double damped = omega * std::sqrt(1 - 0.85 * 0.85);
        const double peak = M_PI / damped;
        QVERIFY(std::abs(focusSpring.value(peak) - (1 + std::exp(-0.85 * omega * peak))) < 1e-9);
        QVERIFY(focusSpring.value(peak) > 1.0 && focusSpring.value(peak) < 1.01);
        const double settle = focusSpring.settlingTime();
        QVERIFY(settle > 0.3 && settle < 0.4);
        // One sample at the settling time would not do, since the spring could be crossing 1 on
        // its way out of the band. A full second in steps of 10 ms shows that it stays within
        // 0.001.
        for (double t = settle; t < settle + 1; t += 0.01)
            QVERIFY(std::abs(focusSpring.value(t) - 1) <= 0.001);
        const QEasingCurve curve = focusSpringCurve();
        QCOMPARE(curve.valueForProgress(0), 0.0);
        // A spring nears 1 without a set end, so the last value of the curve gets the same
        // tolerance of 0.001 and not an exact comparison.
        QVERIFY(std::abs(curve.valueForProgress(1) - 1) <= 0.001);
        QCOMPARE(focusSpringMilliseconds(), int(std::lround(settle * 1000)));
        // At damping 1 the damped frequency is omega * sqrt(1 - 1) = 0, so a formula that divides
        // by it cannot be used. This checks that settling time and value still agree there.
        const Spring critical{0.25, 1.0};
        QVERIFY(std::abs(critical.value(critical.settlingTime()) - 1) <= 0.001);
    }

    void mapPalettesAndDensities() {
        const PaletteColor application = color(MapPalette::colorblind, FileCategory::application);
        QCOMPARE(application.red, 240 / 255.0);
        QCOMPARE(application.green, 228 / 255.0);
        QCOMPARE(application.blue, 66 / 255.0);
        QCOMPARE(colorValue(MapPalette::pelx, FileCategory::video), 0x8B5CF6u);
        QCOMPARE(colorValue(MapPalette::colorblind, FileCategory::video), 0xCC79A7u);
        QCOMPARE(colorValue(MapPalette::pelx, FileCategory::other), 0x94A3B8u);
        QVERIFY(mapPaletteFromRawValue("colorblind") == MapPalette::colorblind);
        // Raw values match by exact case, and an empty string gives no palette rather than a
        // default.
        QVERIFY(!mapPaletteFromRawValue("Colorblind"));
        QVERIFY(!mapPaletteFromRawValue(""));
        QVERIFY(densityFromRawValue("compact") == Density::compact);
        QVERIFY(!densityFromRawValue("Compact"));
        QCOMPARE(QString::fromStdString(title(MapPalette::colorblind)),
                 QStringLiteral("Colour-blind friendly"));
        // The title is looked up when it is asked for, so the same call changes language with the
        // locale.
        Localizer::setLocale("fr_CA");
        QCOMPARE(QString::fromStdString(title(MapPalette::colorblind)),
                 QStringLiteral("Adapté au daltonisme"));
        Localizer::setLocale("en_US");
    }

    void categorySymbols() {
        // For this symbol only the length of the name is fixed; the two below compare the whole
        // name.
        QCOMPARE(symbolName(FileCategory::code).size(), size_t(39));
        QCOMPARE(symbolName(FileCategory::video), std::string_view("film"));
        QCOMPARE(symbolName(FileCategory::other), std::string_view("doc"));
    }

    void textStylesKeepTheirOrderAndDigitsLineUp() {
        const qreal body = textFont(TextStyle::body).pointSizeF();
        // Body takes the application font's size. The other styles are compared only with each
        // other and with body, so the test holds for whatever size the platform sets: title2 >
        // title3 > body > callout > caption.
        QCOMPARE(body, QApplication::font().pointSizeF());
        QVERIFY(textFont(TextStyle::title2).pointSizeF() > textFont(TextStyle::title3).pointSizeF());
        QVERIFY(textFont(TextStyle::title3).pointSizeF() > body);
        QVERIFY(textFont(TextStyle::callout).pointSizeF() < body);
        QVERIFY(textFont(TextStyle::caption).pointSizeF() < textFont(TextStyle::callout).pointSizeF());
        QCOMPARE(textFont(TextStyle::headline).weight(), QFont::DemiBold);
        QCOMPARE(textFont(TextStyle::body, QFont::Bold).weight(), QFont::Bold);
        // No weight is passed, which leaves the style its own, and true asks for digits of equal
        // width.
        for (const TextStyle style : {TextStyle::title2, TextStyle::body, TextStyle::caption})
            QVERIFY(hasTabularDigits(textFont(style, std::nullopt, true)));
    }
};

PELX_APP_TEST_MAIN(DesignTokensTest)
#include "DesignTokensTest.moc"
