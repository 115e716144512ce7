// The shared layout and file components: texts shown as given, their own texts looked up, the
// drawing rules worth pinning, and what assistive technology is told.
#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <limits>

#include "AppTestMain.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Card.h"
#include "DesignSystem/Components/Checkbox.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/FileMenu.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/PathText.h"
#include "DesignSystem/Components/ProgressLine.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/ProportionBar.h"
#include "DesignSystem/Components/RiskBadge.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/SizeText.h"
#include "DesignSystem/Components/StatTile.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

using namespace pelx;

namespace {

// Searches at every depth and also returns hidden labels. TextLine is not a QLabel, so its text
// never appears here and has to be read separately.
QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Finds subclasses such as ProminentButton too, so an empty list means there is no push button of
// either kind.
QStringList buttonTexts(const QWidget& widget) {
    QStringList texts;
    for (const QPushButton* button : widget.findChildren<QPushButton*>()) texts << button->text();
    return texts;
}

} // namespace

class ComponentsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each test, even one that failed halfway, so tests may switch to
    // French without switching back.
    void cleanup() { Localizer::setLocale("en_US"); }

    /// A text with plural forms shown without its count stops every window test.
    void theTestProgramStopsOnAPluralTextWithoutItsCount() { QVERIFY(Localizer::stopsOnUncountedPlurals()); }

    void proportionBarFill() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const struct {
            double fraction;
            // The fraction is held between 0 and 1, multiplied by the width of 200 and raised to
            // at least 2. So 0.25 gives 50, 1.7 gives 200, and 0.005 gives 1, which becomes 2. NaN
            // needs its own care, since every ordering comparison with it is false and a plain
            // clamp would let it through.
            double expected;
        } cases[] = {{0, 2}, {1.7, 200}, {-0.5, 2}, {nan, 2}, {0.25, 50}, {0.005, 2}, {1, 200}};
        for (const auto& c : cases) QCOMPARE(ProportionBar::fillWidth(c.fraction, 200), c.expected);
        ProportionBar bar(0.5, Token::accent, 6);
        QCOMPARE(bar.height(), 6);
        // The bar is hidden from assistive technology, whatever fraction it draws.
        QVERIFY(QAccessible::queryAccessibleInterface(&bar)->state().invisible);
    }

    void progressLineBarAndCancel() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // No fraction means no value at all, which is different from 0: it selects the busy bar
        // checked below.
        QVERIFY(!ProgressLine::barValue(std::nullopt));
        // Fractions beyond either end stop at that end, so 1.5 gives the full number of steps and
        // -1 gives 0. NaN counts as no progress and must not reach a conversion to int.
        QCOMPARE(*ProgressLine::barValue(1.5), ProgressLine::barSteps);
        QCOMPARE(*ProgressLine::barValue(-1), 0);
        QCOMPARE(*ProgressLine::barValue(nan), 0);

        ProgressLine indeterminate(QStringLiteral("Scanning"), QStringLiteral("/a/b"), std::nullopt);
        const QProgressBar* bar = indeterminate.findChild<QProgressBar*>();
        QCOMPARE(bar->maximum(), 0); // Qt's busy bar
        // No cancel action was passed, so no button is made.
        QVERIFY(indeterminate.findChildren<QPushButton*>().isEmpty());

        int cancelled = 0;
        // Set before the line is built, so that its own button text is looked up in French while
        // the texts passed in stay as they are.
        Localizer::setLocale("fr_CA");
        ProgressLine running(QStringLiteral("Scanning"), QStringLiteral("12 files"), 1.5,
                             [&] { ++cancelled; });
        QCOMPARE(running.findChild<QProgressBar*>()->value(), ProgressLine::barSteps);
        QCOMPARE(buttonTexts(running), QStringList{QStringLiteral("Annuler")});
        QTest::mouseClick(running.findChild<QPushButton*>(), Qt::LeftButton);
        QCOMPARE(cancelled, 1);
        QCOMPARE(labelTexts(running), QStringList{QStringLiteral("Scanning")}); // shown as given
        // The detail is held in a TextLine, which is why the label list above has only the title.
        QCOMPARE(running.findChild<TextLine*>()->text(), QStringLiteral("12 files"));
    }

    void actionButtonsOnlyWithTitleAndAction() {
        int ran = 0;
        const auto action = [&] { ++ran; };
        // A button needs both a title and an action. Each component is tried once with an empty
        // action and once without a title, and neither may show a button.
        QVERIFY(buttonTexts(EmptyState("doc", "T", "M", QStringLiteral("Go"), {})).isEmpty());
        QVERIFY(buttonTexts(EmptyState("doc", "T", "M", std::nullopt, action)).isEmpty());
        QVERIFY(buttonTexts(InfoBanner("lock", "T", QStringLiteral("Go"), {})).isEmpty());
        QVERIFY(buttonTexts(InfoBanner("lock", "T", std::nullopt, action)).isEmpty());

        EmptyState empty("doc.viewfinder", "Nothing matches", "No item passes these filters.",
                         QStringLiteral("Scan Home Folder"), action);
        QCOMPARE(labelTexts(empty), (QStringList{"Nothing matches", "No item passes these filters."}));
        QPushButton* button = empty.findChild<QPushButton*>();
        QCOMPARE(button->text(), QStringLiteral("Scan Home Folder"));
        QVERIFY(qobject_cast<ProminentButton*>(button) != nullptr); // filled with the accent
        // In a dialog, an auto-default button can be the one that Enter presses; this one must not
        // be.
        QVERIFY(!button->autoDefault());
        QTest::mouseClick(button, Qt::LeftButton);
        InfoBanner banner("lock", "Full Disk Access is off.", QStringLiteral("Open Settings"), action);
        QTest::mouseClick(banner.findChild<QPushButton*>(), Qt::LeftButton);
        // Both components share one counter, so 2 means one run from each click.
        QCOMPARE(ran, 2);
        QCOMPARE(labelTexts(banner), QStringList{"Full Disk Access is off."});
    }

    void sectionTitleIsOneHeader() {
        SectionTitle plain(QStringLiteral("Analyze storage"), std::nullopt);
        // Without a subtitle there is no second label, not even an empty one.
        QCOMPARE(labelTexts(plain).size(), 1);
        SectionTitle both(QStringLiteral("Analyze storage"),
                          QStringLiteral("A scan reads names and sizes only."));
        QCOMPARE(labelTexts(both), (QStringList{"Analyze storage", "A scan reads names and sizes only."}));
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&both);
        QCOMPARE(spoken->role(), QAccessible::Heading);
        // The two labels are not offered as children, so a screen reader meets one heading and
        // does not read the texts a second time.
        QCOMPARE(spoken->childCount(), 0);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Analyze storage"));
        QCOMPARE(spoken->text(QAccessible::Description),
                 QStringLiteral("A scan reads names and sizes only."));
    }

    void statTileReadsAsOneElementAndShrinksBeforeTruncating() {
        StatTile tile(QStringLiteral("Scanned"), QStringLiteral("1.23 GB"), QStringLiteral("in 12 folders"));
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&tile);
        QCOMPARE(spoken->childCount(), 0);
        // The three texts are joined with commas into one name, and the parts are not offered
        // separately.
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Scanned, 1.23 GB, in 12 folders"));

        TextLine value(QStringLiteral("123,456,789,012 files"));
        value.setMinimumScale(0.7);
        // The width of the text at full size. The widths tried below are derived from it, so the
        // test does not depend on the font installed.
        const int natural = value.fontMetrics().horizontalAdvance(value.text());
        const auto [roomy, whole] = value.fitted(natural + 10);
        QCOMPARE(roomy, 1.0);
        QCOMPARE(whole, value.text());
        // At 85% of the natural width a scale of about 0.85 is enough. That is above the minimum
        // of 0.7, so the text shrinks and stays whole.
        const auto [slightly, shrunk] = value.fitted(int(natural * 0.85));
        QVERIFY(slightly < 1.0 && slightly >= 0.7);
        QVERIFY(!shrunk.endsWith(QChar(0x2026)));
        // A third of the width would need a scale near 0.33. The scale stops at 0.7 and the rest
        // is cut, with the ellipsis character U+2026 at the end.
        const auto [least, cut] = value.fitted(natural / 3);
        QCOMPARE(least, 0.7);
        QVERIFY(cut.endsWith(QChar(0x2026)));
    }

    void statTileDetailIsCutWithAnEllipsisAfterTwoLines() {
        const QFont caption = textFont(TextStyle::caption);
        const QString detail =
            QStringLiteral("Range: some files share storage with other files of this plan");
        // The width of the whole detail on one line. The test widths are derived from it, so they
        // give the same number of lines in any font.
        const int width = QFontMetrics(caption).horizontalAdvance(detail);
        // Counts the lines Qt itself breaks the text into at a given width, independently of the
        // code under test.
        const auto lines = [&](const QString& text, int at) {
            QTextLayout layout(text, caption);
            layout.beginLayout();
            int count = 0;
            // A line takes as much text as fits its width, so the width must be set before the
            // next line is created. createLine() returns an invalid line once the text is used up,
            // which ends the count.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++count)
                line.setLineWidth(at);
            layout.endLayout();
            return count;
        };
        // One line, two lines: shown whole; three: the second line ends in "…".
        QCOMPARE(StatTile::clamped(detail, caption, width + 4, 2), detail);
        // At two thirds of the width the text needs one and a half lines, so it fits in two. At
        // one third it needs at least three, as breaking at words wastes some room.
        QCOMPARE(StatTile::clamped(detail, caption, width * 2 / 3, 2), detail);
        const QString cut = StatTile::clamped(detail, caption, width / 3, 2);
        QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
        // The ellipsis takes room too, so the cut text is measured again to show that it really
        // stays within two lines.
        QCOMPARE(lines(cut, width / 3), 2);

        // The tile cuts its own detail at the width it is given.
        StatTile tile(QStringLiteral("Estimated recoverable"), QStringLiteral("1 GB"), detail);
        tile.resize(width / 3, 200);
        tile.show();
        // The cut depends on the width the tile gets from its layout, so it is waited for. The
        // detail is the last of the tile's labels.
        QTRY_VERIFY(labelTexts(tile).last().endsWith(QChar(0x2026)));
        QCOMPARE(QAccessible::queryAccessibleInterface(&tile)->text(QAccessible::Name),
                 QStringLiteral("Estimated recoverable, 1 GB, ") + detail); // read whole
    }

    void riskBadges() {
        const struct {
            Risk risk;
            const char* title;
            const char* symbol;
            Token token;
        } cases[] = {{Risk::low, "Low risk", "checkmark.circle.fill", Token::low},
                     {Risk::review, "Review required", "eye.circle.fill", Token::review},
                     {Risk::high, "High risk", "exclamationmark.triangle.fill", Token::high}};
        for (const auto& c : cases) {
            RiskBadge badge(c.risk);
            QCOMPARE(labelTexts(badge), QStringList{QString::fromLatin1(c.title)});
            QCOMPARE(QAccessible::queryAccessibleInterface(&badge)->text(QAccessible::Name),
                     QString::fromLatin1(c.title));
            // Comparing with a string_view compares the characters, not the addresses.
            QCOMPARE(RiskBadge::riskSymbol(c.risk), std::string_view(c.symbol));
            QCOMPARE(RiskBadge::riskToken(c.risk), c.token);
            const QColor background = RiskBadge::background(c.risk);
            // rgb() leaves out the alpha, so this compares the colour alone and the opacity is
            // checked next.
            QCOMPARE(background.rgb(), tokenColor(c.token).rgb());
            // The tolerance allows for alpha kept in 8 bits: 0.13 of 255 is about 33, and 33/255
            // is 0.1294.
            QVERIFY(std::abs(background.alphaF() - 0.13) < 0.005);
        }
    }

    void sizeTextUsesTheByteFormat() {
        // A negative size is shown as zero, without a minus sign.
        QCOMPARE(SizeText(-5).text(), QStringLiteral("Zero kB"));
        // Units are decimal: 1,234,567,890 divided by 10^9 is 1.2346, shown with two decimals.
        QCOMPARE(SizeText(1'234'567'890, QFont::DemiBold).text(), QStringLiteral("1.23 GB"));
    }

    void aWrappedTextLabelMeasuresAsAPlainLabelAfterEveryChange() {
        // Heights are kept per width; each change that moves the lines must measure anew.
        TextLabel label(QStringLiteral("A few words"), textFont(TextStyle::body), std::nullopt);
        // A label's height depends on its width only when it wraps.
        label.setWordWrap(true);
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setWordWrap(true);
        // Copies to the plain label everything that moves the lines, then compares the heights.
        // The plain QLabel is the reference, so the test needs no fixed pixel values.
        const auto same = [&](const char* step) {
            plain.setText(label.text());
            plain.setFont(label.font());
            plain.setContentsMargins(label.contentsMargins());
            plain.setIndent(label.indent());
            // 60 comes twice with another width in between, so the second answer can come from the
            // kept heights and must still be right.
            for (const int width : {60, 200, 60, 1000})
                QVERIFY2(label.heightForWidth(width) == plain.heightForWidth(width),
                         qPrintable(QStringLiteral("%1 at %2").arg(step).arg(width)));
        };
        same("first");
        // Remembered so that a height kept from the short text would be noticed once the text is
        // longer.
        const int short60 = label.heightForWidth(60);
        label.setText(QStringLiteral("Many more words than fit on one line of sixty pixels, so they wrap"));
        same("longer text");
        QVERIFY(label.heightForWidth(60) > short60);
        label.setFont(textFont(TextStyle::title2));
        same("larger font");
        // The right margin takes 40 pixels from the text's width, and the top and bottom add 20 to
        // the height, so kept heights are wrong in both respects.
        label.setContentsMargins(0, 10, 40, 10);
        same("margins");
        label.setIndent(30);
        same("indent");
        // Asks for 39 different widths, from 10 to 390. The widths compared afterwards must be
        // right whether or not their heights are still kept.
        for (int width = 10; width < 400; width += 10)
            QVERIFY(label.heightForWidth(width) > 0); // past the kept few
        same("after many widths");
    }

    void cardHoldsItsContentPadded() {
        // Created without a parent. The card becomes its parent and so deletes it, which is why
        // the test does not.
        auto* content = new QLabel(QStringLiteral("inside"));
        Card card(content, 16);
        QCOMPARE(content->parentWidget(), &card);
        QCOMPARE(card.layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    }

    void pathTextShowsTheFolderWithTilde() {
        const std::string home = PathDisplay::home();
        QCOMPARE(PathText::folderText(home + "/Documents/report.pdf"), QStringLiteral("~/Documents"));
        // A file directly in the home folder leaves the tilde alone, without a slash after it.
        QCOMPARE(PathText::folderText(home + "/notes.txt"), QStringLiteral("~"));
        QCOMPARE(PathText::folderText("/srv/data/a.bin"), QStringLiteral("/srv/data"));
        PathText text(home + "/Documents/report.pdf");
        // The tooltip keeps the full path, file name included, with no tilde.
        QCOMPARE(text.toolTip(), QString::fromStdString(home + "/Documents/report.pdf"));
    }

    void fileMenuItemsInOrderWithTheFullPath() {
        const std::string path = PathDisplay::home() + "/Documents/report.pdf";
        std::vector<std::string> calls;
        // Each action writes down what it was given, so the calls can be compared with the menu's
        // order and with the exact path.
        const FileActions actions{
            [&](const std::string& p) { calls.push_back("reveal " + p); },
            [&](const std::vector<std::string>& ps) {
                calls.push_back("look " + ps.at(0) + " of " + std::to_string(ps.size()));
            },
            [&](const std::string& t) { calls.push_back("copy " + t); },
        };
        QMenu menu;
        FileMenu::addItems(menu, path, actions);
        QStringList titles;
        for (QAction* item : menu.actions()) {
            titles << item->text();
            // Triggered in menu order, so a title wired to the wrong action shows up as a call out
            // of place.
            item->trigger();
        }
        QCOMPARE(titles, (QStringList{"Show in File Manager", "Preview", "Copy Path"})); // Linux wording
        // Preview takes a list of paths, and the menu passes a list of one. The paths arrive in
        // full, not shortened with a tilde.
        QCOMPARE(calls,
                 (std::vector<std::string>{"reveal " + path, "look " + path + " of 1", "copy " + path}));

        Localizer::setLocale("fr_CA");
        QMenu french;
        // The titles are looked up when the items are added, so the locale is set before this menu
        // is filled.
        FileMenu::addItems(french, path, actions);
        QCOMPARE(french.actions().at(2)->text(), QStringLiteral("Copier le chemin"));
    }

    void checkboxIsAStatelessToggle() {
        int toggled = 0;
        // A click only runs the callback. What the box shows changes through setOn(), so a caller
        // that keeps the selection elsewhere must pass the new state back.
        Checkbox box(false, QStringLiteral("report.pdf"), [&] { ++toggled; });
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&box);
        QCOMPARE(spoken->role(), QAccessible::CheckBox);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("report.pdf"));
        QCOMPARE(spoken->text(QAccessible::Value), QStringLiteral("Not selected"));
        QVERIFY(spoken->state().checkable && !spoken->state().checked);

        // The box is never shown or laid out, so it gets its size here; mouseClick() aims at the
        // centre of the widget.
        box.resize(box.sizeHint());
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(toggled, 1);
        QVERIFY(!box.isOn()); // only the caller changes what it shows

        box.setOn(true);
        // The interface fetched before the change is used again: it reads the box at each
        // question, so it gives the new state.
        QCOMPARE(spoken->text(QAccessible::Value), QStringLiteral("Selected"));
        QVERIFY(spoken->state().checked);
        Localizer::setLocale("fr_CA");
        // The spoken value follows the locale as well, although the box was built in English.
        QCOMPARE(spoken->text(QAccessible::Value), QStringLiteral("Sélectionné"));
    }
};

PELX_APP_TEST_MAIN(ComponentsTest)
#include "ComponentsTest.moc"
