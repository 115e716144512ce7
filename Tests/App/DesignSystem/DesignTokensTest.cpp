// Tokens per appearance, how the appearance is chosen, palettes, densities, category symbols,
// text styles, the focus spring, and the legibility of the control colours and the style.
#include <QApplication>
#include <QCursor>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>

#include "AppTestMain.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/CategorySymbol.h"
#include "DesignSystem/Contrast.h"
#include "DesignSystem/ControlColors.h"
#include "DesignSystem/DesignStyle.h"
#include "DesignSystem/Spring.h"
#include "DesignSystem/TextStyle.h"
#include "Model/Density.h"
#include "Model/MapPalette.h"
#include "Platform/DesktopSettings.h"
#include "Platform/PortalSettings.h"
#include "ScreenParts/SegmentedPicker.h"
#include "StorageAccounting/Localizer.h"

using namespace pelx;

namespace {

/// A desktop that answers from a script and counts how often it was asked.
class FakeDesktop final : public DesktopSettings {
public:
    // Empty means the desktop gives no answer, which differs from answering light.
    std::optional<ColorScheme> scheme;
    std::optional<bool> animations;
    // Counts colorScheme() calls only; animationsEnabled() leaves it alone.
    int asked = 0;
    std::optional<ColorScheme> colorScheme() override {
        ++asked;
        return scheme;
    }
    std::optional<bool> animationsEnabled() override { return animations; }
};

} // namespace

// Qt Test runs the slots in the order they are declared, and Appearance is shared between them.
// There is no init() here, so a test that changes the shared scheme must end on light itself.
class DesignTokensTest : public QObject {
    Q_OBJECT
private slots:
    // Sets each scheme in turn on the shared Appearance and reads the token back through it, so
    // this covers both the colour table and the switch between its columns.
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
        // Ties the table to the token list: adding a token without a row here fails the test.
        QCOMPARE(std::size(cases), allTokens.size());
        Appearance& appearance = Appearance::shared();
        for (const auto& c : cases) {
            appearance.setScheme(ColorScheme::light);
            // QColor::rgb() fills the top byte with 0xFF, so the mask leaves just the red, green
            // and blue to compare. Opacity is checked separately on the next line.
            QCOMPARE(appearance.color(c.token).rgb() & 0xFFFFFF, c.light);
            QCOMPARE(appearance.color(c.token).alpha(), 255);
            appearance.setScheme(ColorScheme::dark);
            QCOMPARE(appearance.color(c.token).rgb() & 0xFFFFFF, c.dark);
        }
        appearance.setScheme(ColorScheme::light);
    }

    void switchingSchemeRecoloursThePaletteAndNotifiesOnce() {
        Appearance& appearance = Appearance::shared();
        appearance.setScheme(ColorScheme::light);
        // The spy starts after the scheme is set to light, so a change made by that first call
        // isn't counted.
        QSignalSpy changed(&appearance, &Appearance::changed);
        appearance.setScheme(ColorScheme::dark);
        // Setting the scheme already in force must stay silent; a second signal here would make
        // the count 2.
        appearance.setScheme(ColorScheme::dark);
        QCOMPARE(changed.count(), 1);
        // Read without turning the event loop, so setScheme() must have replaced the application
        // palette by the time it returns.
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 Tokens::color(Token::canvas, ColorScheme::dark));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), Tokens::rgb(0x2DD4BF));
        appearance.setScheme(ColorScheme::light);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Tokens::rgb(0xF4F5FA));
    }

    // Runs follow() with a fresh scripted desktop for each row. The exact words "light" and "dark"
    // decide alone; other strings defer to the desktop, and light is the result when it has no
    // answer.
    void appearanceChoiceFollowsTheDesktopOnlyWhenNotExplicit() {
        const struct {
            const char* choice;
            std::optional<ColorScheme> desktop;
            ColorScheme expected;
            // An explicit choice must not query the desktop at all, even when the resulting scheme
            // would be the same.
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
            FakeDesktop desktop;
            desktop.scheme = c.desktop;
            Appearance::shared().follow(QString::fromLatin1(c.choice), desktop);
            // Appearance is not reset between rows, so a row that expects light after a dark one
            // also shows that follow() overwrites the earlier scheme.
            QCOMPARE(Appearance::shared().scheme(), c.expected);
            // Only whether the desktop was asked matters, not how many times.
            QCOMPARE(desktop.asked > 0, c.asksDesktop);
        }
        Appearance::shared().setScheme(ColorScheme::light);
    }

    void portalValuesAndAMissingBus() {
        QCOMPARE(PortalSettings::schemeFromPortal(1), std::optional(ColorScheme::dark));
        QCOMPARE(PortalSettings::schemeFromPortal(2), std::optional(ColorScheme::light));
        // Zero is the portal's "no preference", and values beyond 2 are treated the same way: both
        // yield no scheme rather than a guess.
        QVERIFY(!PortalSettings::schemeFromPortal(0));
        QVERIFY(!PortalSettings::schemeFromPortal(7));
        // The test's session bus address leads nowhere: no answer, and light in the end.
        PortalSettings portal;
        QVERIFY(!portal.colorScheme());
        QVERIFY(!portal.animationsEnabled());
        // With no answer about animations the default is to animate.
        QVERIFY(animationsWanted(portal));
        Appearance::shared().follow(QStringLiteral("system"), portal);
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
    }

    // Feeds signals straight into settingChanged(), so no bus is needed. One portal object lives
    // through all rows and its remembered scheme carries over, which makes the order of the rows
    // part of the test.
    void portalAnnouncementsOfTheSchemeAreKeptAndPassedOn() {
        PortalSettings portal;
        QSignalSpy announced(&portal, &DesktopSettings::colorSchemeChanged);
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        const QString scheme = QStringLiteral("color-scheme");
        // Each signal in turn: what the desktop then prefers, and whether it is passed on.
        const struct {
            QString group;
            QString key;
            QVariant value;
            // What colorScheme() must return after the signal, also for rows that are ignored. Row
            // four carries 2 but belongs to another group, so dark stays until row five.
            std::optional<ColorScheme> prefers;
            // True only where the remembered preference really changes. The last row moves from
            // light to no preference, and that counts as a change too.
            bool passedOn;
        } signals_[] = {
            {appearance, scheme, QVariant(uint(1)), ColorScheme::dark, true},
            {appearance, scheme, QVariant(uint(1)), ColorScheme::dark, false}, // no change
            {appearance, QStringLiteral("accent-color"), QVariant(uint(2)), ColorScheme::dark, false},
            {QStringLiteral("org.gnome.desktop.interface"), scheme, QVariant(uint(2)), ColorScheme::dark,
             false},
            // Older portals wrap the value in a second variant.
            {appearance, scheme, QVariant::fromValue(QDBusVariant(QVariant(uint(2)))), ColorScheme::light,
             true},
            {appearance, scheme, QVariant(uint(0)), std::nullopt, true},
        };
        for (const auto& s : signals_) {
            // The spy keeps counting across rows, so each row is judged by the difference.
            const qsizetype before = announced.size();
            // Every value is wrapped once here, as it arrives over D-Bus. The row that already
            // holds a QDBusVariant therefore ends up wrapped twice, and both layers must be peeled
            // off.
            portal.settingChanged(s.group, s.key, QDBusVariant(s.value));
            QCOMPARE(announced.size() - before, s.passedOn ? 1 : 0);
            QCOMPARE(portal.colorScheme(), s.prefers);
        }
    }

    // Only an explicit false turns animations off; the first check has no answer set and still
    // expects them.
    void reduceMotionFollowsTheDesktop() {
        FakeDesktop desktop;
        QVERIFY(animationsWanted(desktop));
        desktop.animations = false;
        QVERIFY(!animationsWanted(desktop));
        desktop.animations = true;
        QVERIFY(animationsWanted(desktop));
    }

    // Checks the spring against the closed formula for a damped oscillation, then checks that the
    // easing curve and the duration derived from it agree with the spring.
    void focusSpringIsTheComputedDampedSpring() {
        QCOMPARE(focusSpring.value(0), 0.0);
        // Damping 0.85 overshoots a little, then settles on 1.
        const double omega = 2 * M_PI / 0.25;
        // Damping slows the oscillation: omega is about 25.13 per second, and the factor of about
        // 0.527 brings it to about 13.24.
        const double damped = omega * std::sqrt(1 - 0.85 * 0.85);
        // Half a damped period is where the first overshoot peaks, here at about 0.237 seconds.
        const double peak = M_PI / damped;
        // At that moment the sine term is zero and the cosine is -1, leaving 1 plus the decayed
        // envelope. With these numbers that is about 1 + exp(-5.07), or 1.006, which fits the 1.01
        // limit below.
        QVERIFY(std::abs(focusSpring.value(peak) - (1 + std::exp(-0.85 * omega * peak))) < 1e-9);
        QVERIFY(focusSpring.value(peak) > 1.0 && focusSpring.value(peak) < 1.01);
        const double settle = focusSpring.settlingTime();
        QVERIFY(settle > 0.3 && settle < 0.4);
        // Samples a full second in 10 ms steps, because a spring that merely crosses 1 at the
        // settling time could still swing out of the tolerance afterwards.
        for (double t = settle; t < settle + 1; t += 0.01)
            QVERIFY(std::abs(focusSpring.value(t) - 1) <= 0.001);
        const QEasingCurve curve = focusSpringCurve();
        QCOMPARE(curve.valueForProgress(0), 0.0);
        // The spring has only come within 0.001 of its goal when it settles, so the end of the
        // curve gets that tolerance instead of an exact 1.
        QVERIFY(std::abs(curve.valueForProgress(1) - 1) <= 0.001);
        // An animation using the curve must run for the settling time, rounded to whole
        // milliseconds, or the motion would be stretched or squeezed.
        QCOMPARE(focusSpringMilliseconds(), int(std::lround(settle * 1000)));
        // At damping 1 the damped frequency is zero, so formulas that divide by it break down.
        // This makes sure the settling time still holds in that limit.
        const Spring critical{0.25, 1.0};
        QVERIFY(std::abs(critical.value(critical.settlingTime()) - 1) <= 0.001);
    }

    // Pins the palette values and the strings they are stored under. Raw values match by exact
    // case, and an unknown or empty string gives no value instead of a default.
    void mapPalettesAndDensities() {
        const PaletteColor application = color(MapPalette::colorblind, FileCategory::application);
        // Components are fractions from 0 to 1, so a byte of 240 becomes 240/255.
        QCOMPARE(application.red, 240 / 255.0);
        QCOMPARE(application.green, 228 / 255.0);
        QCOMPARE(application.blue, 66 / 255.0);
        QCOMPARE(colorValue(MapPalette::pelx, FileCategory::video), 0x8B5CF6u);
        QCOMPARE(colorValue(MapPalette::colorblind, FileCategory::video), 0xCC79A7u);
        QCOMPARE(colorValue(MapPalette::pelx, FileCategory::other), 0x94A3B8u);
        QVERIFY(mapPaletteFromRawValue("colorblind") == MapPalette::colorblind);
        QVERIFY(!mapPaletteFromRawValue("Colorblind"));
        QVERIFY(!mapPaletteFromRawValue(""));
        QVERIFY(densityFromRawValue("compact") == Density::compact);
        QVERIFY(!densityFromRawValue("Compact"));
        QCOMPARE(QString::fromStdString(title(MapPalette::colorblind)),
                 QStringLiteral("Colour-blind friendly"));
        // title() picks its language when called, so the same palette reads differently after this
        // line.
        Localizer::setLocale("fr_CA");
        QCOMPARE(QString::fromStdString(title(MapPalette::colorblind)),
                 QStringLiteral("Adapté au daltonisme"));
        // The locale is process-wide and has to be put back for the tests that follow.
        Localizer::setLocale("en_US");
    }

    void categorySymbols() {
        // Pins only the length of this name, not its text.
        QCOMPARE(symbolName(FileCategory::code).size(), size_t(39));
        QCOMPARE(symbolName(FileCategory::video), std::string_view("film"));
        QCOMPARE(symbolName(FileCategory::other), std::string_view("doc"));
    }

    // Sizes are compared with each other rather than with fixed numbers, since they depend on the
    // application's font. The order is title2, title3, body, callout, caption, from largest to
    // smallest.
    void textStylesKeepTheirOrderAndDigitsLineUp() {
        const qreal body = textFont(TextStyle::body).pointSizeF();
        QCOMPARE(body, QApplication::font().pointSizeF());
        QVERIFY(textFont(TextStyle::title2).pointSizeF() > textFont(TextStyle::title3).pointSizeF());
        QVERIFY(textFont(TextStyle::title3).pointSizeF() > body);
        QVERIFY(textFont(TextStyle::callout).pointSizeF() < body);
        QVERIFY(textFont(TextStyle::caption).pointSizeF() < textFont(TextStyle::callout).pointSizeF());
        QCOMPARE(textFont(TextStyle::headline).weight(), QFont::DemiBold);
        // A weight passed in replaces the style's own.
        QCOMPARE(textFont(TextStyle::body, QFont::Bold).weight(), QFont::Bold);
        // The last argument asks for digits of equal width, so that columns of numbers align and
        // changing figures don't shift. No weight is given, and three styles of different size are
        // tried.
        for (const TextStyle style : {TextStyle::title2, TextStyle::body, TextStyle::caption})
            QVERIFY(hasTabularDigits(textFont(style, std::nullopt, true)));
    }
    // Covers the ratio itself and then the three outcomes of reaching(): a colour that already
    // passes is returned untouched, one that fails moves toward the target just far enough, and if
    // no step passes the target is returned even though it may miss the minimum.
    void contrastArithmetic() {
        // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so white on black
        // gives 1.05 / 0.05 = 21. Swapping the two colours must not change it.
        QCOMPARE(Contrast::ratio(Qt::black, Qt::white), 21.0);
        QCOMPARE(Contrast::ratio(Qt::white, Qt::black), 21.0);
        QCOMPARE(Contrast::ratio(Tokens::rgb(0x0A9E96), Tokens::rgb(0x0A9E96)), 1.0);
        // The classic threshold pair: #767676 is the lightest grey that reads on white, #777777 is not.
        QVERIFY(Contrast::ratio(Tokens::rgb(0x767676), Qt::white) >= Contrast::text);
        // The two greys come to about 4.54:1 and 4.48:1, so this pair holds the text threshold
        // between them.
        QVERIFY(Contrast::ratio(Tokens::rgb(0x777777), Qt::white) < Contrast::text);

        // reaching() takes a list of grounds; here there is just one.
        const std::array<QColor, 1> white{QColor(Qt::white)};
        // Already legible: unchanged. Not legible: the least 5% step toward black that is.
        QCOMPARE(Contrast::reaching(Tokens::rgb(0x222222), Qt::black, white, Contrast::text),
                 Tokens::rgb(0x222222));
        const QColor deepened = Contrast::reaching(Tokens::rgb(0x0A9E96), Qt::black, white, Contrast::text);
        QVERIFY(Contrast::ratio(deepened, Qt::white) >= Contrast::text);
        QVERIFY(Contrast::ratio(deepened, Qt::white) < Contrast::text + 1); // no deeper than it needs
        // Nothing short of the target reaches: the target itself.
        QCOMPARE(Contrast::reaching(Qt::white, Tokens::rgb(0xEEEEEE), white, Contrast::text),
                 Tokens::rgb(0xEEEEEE));
    }

    // Resolves pairs of foreground and background for each scheme and measures their contrast.
    // Changing a token, a palette role or a ControlColors rule can break a pair far from the
    // change, and this table is where that shows.
    void controlColoursAreLegibleInBothSchemes() {
        using Press = ControlColors::Press;
        // A translucent colour as it shows over an opaque one.
        const auto over = [](const QColor& ground, const QColor& tint) {
            // The tint's alpha becomes its share in the mix, and QColor(tint.rgb()) drops it from
            // the colour so it isn't applied twice. The result is opaque, which a contrast ratio
            // needs.
            return Contrast::mix(ground, QColor(tint.rgb()), tint.alphaF());
        };
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // The palette is computed for the scheme passed in, so this loop never switches the
            // shared Appearance and has nothing to restore.
            const QPalette p = Appearance::palette(scheme);
            const auto role = [&p](QPalette::ColorRole r) { return p.color(r); };
            const auto token = [scheme](Token t) { return Tokens::color(t, scheme); };
            const struct {
                const char* what;
                QColor foreground;
                QColor background;
                // Words must reach Contrast::text; outlines, handles and filled shapes are held to
                // Contrast::boundary.
                double minimum;
            } cases[] = {
                {"window text", role(QPalette::WindowText), role(QPalette::Window), Contrast::text},
                {"field text", role(QPalette::Text), role(QPalette::Base), Contrast::text},
                {"placeholder", role(QPalette::PlaceholderText), role(QPalette::Base), Contrast::text},
                {"tooltip", role(QPalette::ToolTipText), role(QPalette::ToolTipBase), Contrast::text},
                {"secondary text on canvas", token(Token::textSecondary), role(QPalette::Window),
                 Contrast::text},
                {"secondary text on surface", token(Token::textSecondary), role(QPalette::Base),
                 Contrast::text},
                {"button", role(QPalette::ButtonText), ControlColors::face(p, Press::none, false),
                 Contrast::text},
                {"hovered button", role(QPalette::ButtonText), ControlColors::face(p, Press::hovered, false),
                 Contrast::text},
                {"pressed button", role(QPalette::ButtonText), ControlColors::face(p, Press::pressed, false),
                 Contrast::text},
                {"default button / selected segment / selected row", role(QPalette::HighlightedText),
                 ControlColors::face(p, Press::none, true), Contrast::text},
                {"hovered default button", role(QPalette::HighlightedText),
                 ControlColors::face(p, Press::hovered, true), Contrast::text},
                {"pressed default button", role(QPalette::HighlightedText),
                 ControlColors::face(p, Press::pressed, true), Contrast::text},
                {"prominent button", ControlColors::filled(Token::accent, scheme).text,
                 ControlColors::filled(Token::accent, scheme).fill, Contrast::text},
                {"pressed prominent button", ControlColors::filled(Token::accent, scheme).text,
                 ControlColors::engaged(ControlColors::filled(Token::accent, scheme).fill,
                                        ControlColors::text(scheme), Press::pressed),
                 Contrast::text},
                {"destructive prominent button", ControlColors::filled(Token::high, scheme).text,
                 ControlColors::filled(Token::high, scheme).fill, Contrast::text},
                {"sidebar row selection", role(QPalette::ButtonText),
                 over(role(QPalette::Window), ControlColors::softSelection(p)), Contrast::text},
                {"list row selection", role(QPalette::Text),
                 over(role(QPalette::Base), ControlColors::softSelection(p)), Contrast::text},
                {"secondary text in a selected row", token(Token::textSecondary),
                 over(role(QPalette::Base), ControlColors::softSelection(p)), Contrast::text},
                {"control outline on canvas", role(QPalette::Dark), role(QPalette::Window),
                 Contrast::boundary},
                {"control outline on surface", role(QPalette::Dark), role(QPalette::Base),
                 Contrast::boundary},
                {"control outline on raised surface", role(QPalette::Dark), token(Token::surfaceRaised),
                 Contrast::boundary},
                {"scroll handle on its groove", role(QPalette::Dark), role(QPalette::Base),
                 Contrast::boundary},
                {"filled control on canvas", role(QPalette::Highlight), role(QPalette::Window),
                 Contrast::boundary},
                {"filled control on surface", role(QPalette::Highlight), role(QPalette::Base),
                 Contrast::boundary},
                {"unticked checkbox", token(Token::textTertiary), role(QPalette::Base), Contrast::boundary},
            };
            for (const auto& c : cases) {
                const double ratio = Contrast::ratio(c.foreground, c.background);
                // The message names the pair, the scheme, both colours and the ratio, since the
                // line number alone would be the same for every row. The four strings are filled
                // in together, which leaves %5 for the number.
                QVERIFY2(
                    ratio >= c.minimum,
                    qPrintable(QStringLiteral("%1 (%2): %3 on %4 is %5:1")
                                   .arg(QLatin1String(c.what), scheme == ColorScheme::dark ? "dark" : "light",
                                        c.foreground.name(), c.background.name())
                                   .arg(ratio, 0, 'f', 2)));
            }
            // A selected list row: the selection over the surface, under primary text and every
            // token its texts and marks are drawn in.
            const QColor selected = ControlColors::selectedRow(scheme);
            QVERIFY(Contrast::ratio(role(QPalette::Text), selected) >= Contrast::text);
            // These are the tokens used as ink. The remaining four, canvas, surface, surfaceRaised
            // and hairline, are grounds and lines, so they are left out.
            for (const Token t : {Token::textSecondary, Token::textTertiary, Token::accent,
                                  Token::accentSecondary, Token::low, Token::review, Token::high}) {
                // A token may be shifted for use on the selection, so the colour tested is the
                // adjusted one and not the plain token.
                const QColor ink = ControlColors::onSelectedRow(t, scheme);
                const double ratio = Contrast::ratio(ink, selected);
                QVERIFY2(ratio >= Contrast::text,
                         qPrintable(QStringLiteral("token %1 on a selected row (%2): %3 on %4 is %5:1")
                                        .arg(int(t))
                                        .arg(scheme == ColorScheme::dark ? "dark" : "light", ink.name(),
                                             selected.name())
                                        .arg(ratio, 0, 'f', 2)));
            }
            // A token that already reads keeps its colour.
            QCOMPARE(ControlColors::onSelectedRow(Token::textSecondary, scheme), token(Token::textSecondary));
        }
        // The dark scheme keeps the accent exactly; only the light one deepens it for white text.
        QCOMPARE(Appearance::palette(ColorScheme::dark).color(QPalette::Highlight), Tokens::rgb(0x2DD4BF));
        // The light red is used as it stands: 0xDC2626 is the token's own light value.
        QCOMPARE(ControlColors::filled(Token::high, ColorScheme::light).fill, Tokens::rgb(0xDC2626));
    }

    // Renders a real picker and reads pixels from it, to show that colours are looked up at paint
    // time and not kept from when the style or the widget was made.
    void theStyleDrawsSegmentsInTheSchemeOfTheMoment() {
        // The application takes ownership of the style. It is installed before the picker is
        // built, so the picker is drawn by it from the start.
        QApplication::setStyle(new DesignStyle);
        Appearance& appearance = Appearance::shared();
        appearance.setScheme(ColorScheme::light);
        // The picker is created without a parent here, so the test owns it. The segment with value
        // 1 starts out selected.
        std::unique_ptr<QWidget> picker(
            segmentedPicker(QStringLiteral("test.picker"), QStringLiteral("Test"), 200,
                            {{QStringLiteral("One"), 1}, {QStringLiteral("Two"), 2}}, 1, [](int) {}));
        // Guarantees at least 200 by 24 pixels, which leaves room for the sample points used
        // below.
        picker->resize(picker->sizeHint().expandedTo(QSize(200, 24)));
        // A shown window, as the application's are (palette changes reach windows that exist), away
        // from the pointer so no segment is hovered.
        QCursor::setPos(0, 0);
        picker->move(400, 400);
        picker->show();
        // Waits until the window is really on screen, because showing it only requests that.
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
        // Segments are found by object name, made of the picker's name and the segment's value.
        auto* chosen = picker->findChild<QWidget*>(QStringLiteral("test.picker.1"));
        auto* other = picker->findChild<QWidget*>(QStringLiteral("test.picker.2"));
        QVERIFY(chosen && other);
        // Just inside the left edge at mid height: past the outline, before the title.
        const auto faceOf = [](QWidget* segment) {
            // grab() paints the widget into a pixmap at once, so each call shows the current
            // colours without waiting for a screen update.
            return segment->grab().toImage().pixelColor(4, segment->height() / 2);
        };
        const auto edgeOf = [](QWidget* segment) {
            // Column 0 is the outline itself.
            return segment->grab().toImage().pixelColor(0, segment->height() / 2);
        };
        // Light comes twice, so the way back from dark is tested as well as the way there.
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
            appearance.setScheme(scheme);
            const QPalette p = Appearance::palette(scheme);
            // The application's palette reaches the widgets with the next turn of the event loop.
            QTRY_COMPARE(faceOf(chosen).rgb(), p.color(QPalette::Highlight).rgb());
            // No waiting is needed here: the check above has already seen the new palette arrive.
            QCOMPARE(faceOf(other).rgb(), p.color(QPalette::Button).rgb());
            // The unselected segment's outline must stand out from the window around it, not
            // merely from its own face.
            QVERIFY(Contrast::ratio(edgeOf(other), p.color(QPalette::Window)) >= Contrast::boundary);
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates is included below, where
// the class definition is already in view.
PELX_APP_TEST_MAIN(DesignTokensTest)
#include "DesignTokensTest.moc"
