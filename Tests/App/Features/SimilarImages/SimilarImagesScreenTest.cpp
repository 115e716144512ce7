// The similar-images screen against a real model and a real search over generated pictures:
// the states around the search in both methods, the cards built as they come into view, the
// checkbox going through the model (which refuses the last image of a group), and Quick Look.
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestMain.h"
#include "DesignSystem/Components/Checkbox.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/Thumbnail.h"
#include "Features/SimilarImages/SimilarGroupCard.h"
#include "Features/SimilarImages/SimilarGroupList.h"
#include "Features/SimilarImages/SimilarImageTile.h"
#include "Features/SimilarImages/SimilarImagesScreen.h"
#include "GeneratedPictures.h"
#include "Model/AppModel.h"
#include "QuickLookRecorder.h"

using namespace pelx;

namespace {

LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

/// The generated pictures in a folder of their own.
struct Pictures {
    // The members are initialised in the order they are declared, so the folder exists before
    // `root` takes its path and `written` fills it. They are destroyed in reverse, and
    // QTemporaryDir then deletes the pictures. The tests declare this object before the model and
    // the screen, so the files outlast both.
    QTemporaryDir folder;
    QString root = folder.path();
    test::SimilarPictures written{root};
    std::string a = written.a, aSmall = written.aSmall;
    std::string b = written.b, bSmall = written.bSmall;
};

} // namespace

// One recorder serves every test in the class, so the checks read only the last entry of its list.
class SimilarImagesScreenTest : public QObject {
    Q_OBJECT

    test::QuickLookRecorder quickLook_;

    // Clicks the find button and waits until the result is both in the model and on the screen. It
    // returns void because QTRY_VERIFY leaves with a bare return when it fails.
    static void search(SimilarImagesScreen& screen, AppModel& model) {
        screen.findChild<QPushButton*>("similar.find")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!model.similarPhase().isRunning() && model.similar().has_value(), 60000);
        // The model having a result is not enough, as the tests go on to look inside cards. The
        // pointers are tested before `isVisible()`, since the list may not be there yet and
        // `card(0)` is null until that card is built.
        QTRY_VERIFY(screen.list() != nullptr && screen.list()->card(0) != nullptr &&
                    screen.list()->card(0)->isVisible());
    }

    /// Shows the screen, scans `root` and searches it with the model's method.
    static void showSearched(SimilarImagesScreen& screen, AppModel& model, const QString& root) {
        screen.resize(1000, 800);
        screen.show();
        model.startScan(root.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(model.scan().has_value() && !model.scanPhase().isRunning(), 20000);
        search(screen, model);
    }

    /// The card whose group holds `path`, among the built ones.
    static SimilarGroupCard* cardOf(const SimilarImagesScreen& screen, const std::string& path) {
        // `cardCount()` includes cards not built yet, for which `card(i)` is null; those are
        // skipped, so a group further down the list can go unfound.
        for (int i = 0; i < screen.list()->cardCount(); ++i)
            if (SimilarGroupCard* card = screen.list()->card(i))
                for (const SimilarImageTile* tile : card->findChildren<SimilarImageTile*>())
                    if (tile->path() == path) return card;
        return nullptr;
    }

    static SimilarImageTile* tileOf(const SimilarImagesScreen& screen, const std::string& path) {
        for (SimilarImageTile* tile : screen.findChildren<SimilarImageTile*>())
            if (tile->path() == path) return tile;
        return nullptr;
    }

    static Checkbox* checkboxOf(const SimilarImagesScreen& screen, const std::string& path) {
        // Call this only for a path whose tile is already built, because the result of `tileOf` is
        // used directly. The tests look the checkbox up again for each step and keep no pointer to
        // it.
        return tileOf(screen, path)->findChild<Checkbox*>();
    }

private slots:
    void withoutAScanTheScreenOffersToScanHome() {
        AppModel model(memoryStore());
        SimilarImagesScreen screen(quickLook_.context(model));
        QVERIFY(screen.findChild<EmptyState*>() != nullptr);
        QCOMPARE(screen.findChild<QPushButton*>()->text(), QStringLiteral("Scan Home Folder"));
    }

    void bothMethodsGroupTheCopies() {
        Pictures pictures;
        AppModel model(memoryStore());
        SimilarImagesScreen screen(quickLook_.context(model));
        screen.resize(1000, 800);
        screen.show();
        model.startScan(pictures.root.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(model.scan().has_value() && !model.scanPhase().isRunning(), 20000);

        auto* method = screen.findChild<QComboBox*>("similar.method");
        auto* find = screen.findChild<QPushButton*>("similar.find");
        QVERIFY(method && find);
        QCOMPARE(method->currentText(), QStringLiteral("Fast"));
        QCOMPARE(find->text(), QStringLiteral("Find Similar Images"));

        search(screen, model);
        QCOMPARE(find->text(), QStringLiteral("Search Again"));
        QCOMPARE(model.similar()->mode, SimilarMode::fast);
        // Checked before the comparison below, where two null cards would count as equal.
        QVERIFY(cardOf(screen, pictures.a) != nullptr);
        QCOMPARE(cardOf(screen, pictures.a), cardOf(screen, pictures.aSmall));
        QVERIFY(cardOf(screen, pictures.b) != cardOf(screen, pictures.a));
        QVERIFY(!screen.list()->fallbackShown());

        // Picking thorough after a fast search: the result's method differs from the picker's.
        method->activated(method->findText("Thorough (finds crops)"));
        QCOMPARE(model.similarMode(), SimilarMode::thorough);
        QVERIFY(screen.list()->fallbackShown());
        // Calling the signal stands in for a person's choice, since setting the index from code
        // does not emit `activated`. The kept result is still the fast one, so going back makes
        // picker and result agree without a new search.
        method->activated(method->findText("Fast"));
        QVERIFY(!screen.list()->fallbackShown());

        method->activated(method->findText("Thorough (finds crops)"));
        search(screen, model);
        QCOMPARE(model.similar()->mode, SimilarMode::thorough);
        QVERIFY(!screen.list()->fallbackShown());
        QVERIFY(cardOf(screen, pictures.a) != nullptr);
        QCOMPARE(cardOf(screen, pictures.a), cardOf(screen, pictures.aSmall));
    }

    void theModelKeepsOneImageOfEachGroup() {
        Pictures pictures;
        AppModel model(memoryStore());
        SimilarImagesScreen screen(quickLook_.context(model));
        showSearched(screen, model, pictures.root);

        // The order of clicks matters: once `a` is selected, `aSmall` is the only image of the
        // group still unselected, so selecting it too has to be refused.
        checkboxOf(screen, pictures.a)->click();
        QVERIFY(model.isSelected(pictures.a));
        QVERIFY(checkboxOf(screen, pictures.a)->isOn());
        checkboxOf(screen, pictures.aSmall)->click(); // the last one: refused
        QCOMPARE(model.errorMessage(),
                 std::optional<std::string>(
                     "At least one image of each group stays. Deselect another image first."));
        QVERIFY(!model.isSelected(pictures.aSmall));
        // The click may not leave the box ticked by itself: after a refusal it has to show the
        // model's state again.
        QVERIFY(!checkboxOf(screen, pictures.aSmall)->isOn());
        // Cleared so that the last check of this test sees only errors raised by the two clicks
        // that follow.
        model.setErrorMessage(std::nullopt);
        // Deselecting `a` first frees the group's one reserved place, so the same click on
        // `aSmall` that was refused above now goes through.
        checkboxOf(screen, pictures.a)->click();
        checkboxOf(screen, pictures.aSmall)->click();
        QVERIFY(!model.isSelected(pictures.a));
        QVERIFY(model.isSelected(pictures.aSmall));
        QVERIFY(!model.errorMessage().has_value());
    }

    void quickLookComparesTheGroupAndOpensOneImage() {
        Pictures pictures;
        AppModel model(memoryStore());
        SimilarImagesScreen screen(quickLook_.context(model));
        showSearched(screen, model, pictures.root);
        const SimilarGroup& group = model.similar()->groups.front();
        std::vector<std::string> paths;
        // The paths are copied in the order of the group's images, and Quick Look must receive
        // them in exactly that order.
        for (const SimilarImage& image : group.images) paths.push_back(image.path);

        SimilarGroupCard* card = screen.list()->card(0);
        for (QPushButton* button : card->findChildren<QPushButton*>())
            if (button->text() == "Compare in Preview") button->click();
        QCOMPARE(quickLook_.shown.back(), paths);

        // The second image is used on purpose: a handler that opened the group's first image, or
        // the whole group again, would fail the check below.
        QTest::mouseDClick(tileOf(screen, paths[1])->findChild<Thumbnail*>(), Qt::LeftButton);
        QCOMPARE(quickLook_.shown.back(), std::vector<std::string>{paths[1]});
    }

    void cardsAreBuiltAsTheyComeIntoView() {
        AppModel model(memoryStore());
        SimilarResult result;
        // No search runs here: the groups are made by hand and handed straight to the list. 201 is
        // one more than the 200 cards the list holds.
        for (int g = 0; g < 201; ++g) {
            SimilarGroup group;
            group.id = "/g" + std::to_string(g) + "/0.png";
            group.confidence = 0.9;
            for (int i = 0; i < 2; ++i)
                group.images.push_back({.path = "/g" + std::to_string(g) + "/" + std::to_string(i) + ".png",
                                        .pixelWidth = 640,
                                        .pixelHeight = 480,
                                        .logicalSize = 100'000});
            result.groups.push_back(group);
        }
        SimilarGroupList list(quickLook_.context(model), result);
        list.resize(800, 600);
        list.show();
        QCOMPARE(list.cardCount(), 200); // and nothing tells of the 201st
        // Polled, because the cards need not be built by the time `show()` returns.
        QTRY_VERIFY(list.builtCount() > 1);
        // Far fewer than 200 built cards shows that only those near the visible part were made;
        // the last one, at index 199, is still null.
        QVERIFY(list.builtCount() < 20);
        QVERIFY(list.card(199) == nullptr);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QTRY_VERIFY(list.card(199) != nullptr);
        // Jumping to the end may add the cards around it, but not the ones passed over; building
        // those too would bring the count close to 200.
        QVERIFY(list.builtCount() < 40);
    }

    void theConfidenceIsTruncated_data() {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("shown");
        // 87.6 becomes 87 and 99.9 becomes 99, where rounding would give 88 and 100. So 100%
        // appears only for a full 1.0. NaN has no defined conversion to an integer in C++, so it
        // needs a result of its own, 0%.
        QTest::newRow("0.876") << 0.876 << "confidence 87%";
        QTest::newRow("0.999") << 0.999 << "confidence 99%";
        QTest::newRow("1") << 1.0 << "confidence 100%";
        QTest::newRow("nan") << std::nan("") << "confidence 0%";
    }
    void theConfidenceIsTruncated() {
        QFETCH(double, confidence);
        QFETCH(QString, shown);
        QCOMPARE(SimilarGroupCard::confidenceText(confidence), shown);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included below, after
// the class definition.
PELX_APP_TEST_MAIN(SimilarImagesScreenTest)
#include "SimilarImagesScreenTest.moc"
