// Every symbol name the windows and shared components use has its own drawing, and a drawing
// is painted in the colour asked for.
#include <QTest>

#include <set>

#include "AppTestMain.h"
#include "DesignSystem/CategorySymbol.h"
#include "DesignSystem/Components/RiskBadge.h"
#include "DesignSystem/Symbols.h"

using namespace pelx;

namespace {

// Symbol names of the shell and the shared components (sidebar sections, toolbar, bars,
// onboarding, file icons, checkboxes, risks, file categories). A screen adds its own names
// here with their drawings.
const char* const usedNames[] = {
    "gauge.with.dots.needle.33percent",
    "square.grid.3x3.square",
    "doc.viewfinder",
    "doc.on.doc",
    "photo.on.rectangle.angled",
    "internaldrive",
    "hammer",
    "arrow.down.circle",
    "square.grid.2x2",
    "trash",
    "chart.xyaxis.line",
    "bolt",
    "doc.richtext",
    "folder.badge.gearshape",
    "arrow.clockwise",
    "exclamationmark.circle",
    "checklist",
    "ruler",
    "hand.raised",
    "lock.shield",
    "key",
    "lock",
    "checkmark.square.fill",
    "square",
    "folder.fill",
    "doc",
    "info.circle",
    "checkmark.circle.fill",
    "eye.circle.fill",
    "exclamationmark.triangle.fill",
    "gearshape",
    "minus.circle",
    // Storage map.
    "arrow.up",
    "arrow.up.left.and.down.right.magnifyingglass",
    "sidebar.right",
    "square.on.square.dashed",
    "link",
    "circle.dotted",
    // candidate rows, overview
    "play.circle",
    "chevron.up",
    "house",
    "folder",
    "internaldrive.fill",
    "externaldrive.fill",
    "network",
    "eye.slash",
    "chevron.left",
    "chevron.right",
    "checkmark.seal",
    // history, reports, actions
    "minus.circle",
    "xmark.bin",
    "bolt.fill",
    "ellipsis.circle",
    "chart.pie",
    // Cleanup preview and results sheets.
    "trash.circle.fill",
    "xmark.bin.circle.fill",
    "arrow.uturn.right.circle",
    "exclamationmark.octagon.fill",
    "hand.raised.circle.fill",
    // Applications.
    "questionmark.folder",
};

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void everyUsedNameHasADrawing() {
        std::set<std::string> names(std::begin(usedNames), std::end(usedNames));
        for (const FileCategory category : allFileCategories) names.insert(std::string(symbolName(category)));
        for (const Risk risk : allRisks) names.insert(RiskBadge::riskSymbol(risk));
        for (const std::string& name : names) QVERIFY2(Symbols::has(name), name.c_str());
        // Every drawing is one of them: no stray file under a misspelt name.
        for (const QString& drawn : Symbols::names())
            QVERIFY2(names.count(drawn.toStdString()), qPrintable(drawn + " is drawn but not used"));
    }

    void drawingsAreTintedAtPaintTime() {
        const QColor accent(0x2D, 0xD4, 0xBF);
        for (const QString& name : Symbols::names()) {
            const QImage image = Symbols::pixmap(name.toStdString(), accent, 24, 2.0).toImage();
            QCOMPARE(image.size(), QSize(48, 48));
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() < 255) continue; // edges: premultiplied rounding
                    QCOMPARE(pixel.rgb(), accent.rgb());
                    ++inked;
                }
            }
            QVERIFY2(inked > 20, qPrintable(name + " draws almost nothing"));
        }
    }

    void whiteDetailsAreHoles() {
        // The check mark inside the filled square lets the row behind it show through.
        const QImage image = Symbols::pixmap("checkmark.square.fill", Qt::black, 24, 4.0).toImage();
        int holes = 0;
        for (int y = 30; y < 66; ++y)
            for (int x = 30; x < 66; ++x) holes += image.pixelColor(x, y).alpha() == 0;
        QVERIFY(holes > 20);
    }

    void anUnknownNameDrawsNothing() {
        QTest::ignoreMessage(QtWarningMsg, "No drawing for the symbol no.such.symbol");
        QVERIFY(Symbols::pixmap("no.such.symbol", Qt::black, 16).isNull());
        QVERIFY(!Symbols::has("no.such.symbol"));
    }
};

PELX_APP_TEST_MAIN(SymbolsTest)
#include "SymbolsTest.moc"
