// Every section of the main window at the default size and at the smallest, and the cleanup
// results in their two sheets, in English and in Canadian French, on a scanned home with enough
// of everything to fill each list: nothing is wider than its view (no sideways scrolling, no row
// wider than its list), no label or button is cut, no one-line text is shortened with "…", and a
// candidate title only when it is longer than its whole line. A path deeper than any window is
// shown shortened in the middle, with its last folder. The home is the process's own, so every
// path reads "~/…" whatever the temporary folder is called.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

#include "AppTestMain.h"
#include "DesignSystem/Components/PathText.h"
#include "DesignSystem/Components/TextLine.h"
#include "GeneratedPictures.h"
#include "Model/AppModel.h"
#include "Model/AppSection.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "ScreenParts/Candidates/CandidateText.h"
#include "ScreenParts/Cleanup/CleanupResultsRules.h"
#include "Shell/RootWindow.h"
#include "StorageAccounting/Localizer.h"

using namespace pelx;

Q_DECLARE_METATYPE(pelx::AppSection)

namespace {

/// A folder under the home too deep for any window to show its path whole.
const QString deepFolder = QStringLiteral(
    "Archives/2026/customer-projects/northern-lights-photography-studio/raw-exports/client-deliveries");

/// The fewest letters a candidate's title or folder keeps when shortened.
constexpr qsizetype shortestTitle = 16;
constexpr qsizetype shortestFolder = 8;

/// A file of `bytes` bytes at `relative` under `home`; `fill` makes equal contents equal files.
void write(const QString& home, const QString& relative, int bytes, char fill = 'x') {
    const QString path = home + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    out.write(QByteArray(bytes, fill));
}

/// A Flatpak of the home's own installation with a long identifier, so its removal command is
/// long; returns its folder.
QString userFlatpak(const QString& home, const QString& id) {
    const QString app = home + "/.local/share/flatpak/app/" + id;
    const QString deploy = app + "/x86_64/stable/c0ffee";
    write(home, deploy.mid(home.size() + 1) + "/files/bin/tool", 50'000);
    QFile origin(deploy + "/deploy");
    if (!origin.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(origin.fileName()));
    origin.write(QByteArray("flathub\0\0", 9));
    origin.close();
    QDir().mkpath(deploy + "/export/share/applications");
    QFile entry(deploy + "/export/share/applications/" + id + ".desktop");
    if (!entry.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(entry.fileName()));
    entry.write("[Desktop Entry]\nType=Application\nName=Painter Studio\n");
    entry.close();
    QFile::link("c0ffee", app + "/x86_64/stable/active");
    QFile::link("x86_64/stable", app + "/current");
    return app;
}

/// Where a widget sits, for the failure message.
QString nameOf(const QWidget* widget) {
    QStringList chain;
    for (const QWidget* w = widget; w != nullptr && chain.size() < 4; w = w->parentWidget())
        chain.prepend(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
    return chain.join('/');
}

/// What does not fit in `window`: views wider than their viewport, rows wider than their list,
/// labels and buttons narrower than their smallest size or shorter than their wrapped text,
/// one-line texts shortened with "…", candidate titles shortened while sharing their line or to
/// fewer than `shortestTitle` letters, and candidate folders to fewer than `shortestFolder`. A
/// text naming `deepFolder` is shortened in the middle, keeping its start and its last folder.
QStringList misfits(const QWidget& window) {
    QStringList found;
    for (const QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>())
        if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0)
            found << nameOf(area) + " is wider than its view";
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || view->model() == nullptr) continue;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->visualRect(view->model()->index(row, 0)).right() > view->viewport()->rect().right()) {
                found << nameOf(view) + QStringLiteral(" row %1 is wider than the list").arg(row);
                break;
            }
    }
    for (const CandidateList* list : window.findChildren<CandidateList*>()) {
        if (!list->isVisible()) continue;
        for (int row = 0; row < list->rows().rowCount(); ++row) {
            const CandidateListModel::Row& shown = list->rows().row(row);
            if (shown.kind != CandidateListModel::Kind::candidate) continue;
            // A title longer than its whole line may be shortened, never to make room for more.
            const QString title = QString::fromStdString(CandidateText::title(shown.item));
            const CandidateDelegate::Geometry parts = list->rowGeometry(shown.item.path);
            if (parts.title != title &&
                (parts.badge.center().y() < parts.path.top() || parts.title.size() < shortestTitle))
                found << nameOf(list) + " title shortened: " + title + " as " + parts.title;
            const QString folder = PathText::folderText(shown.item.path);
            if (parts.folder != folder && parts.folder.size() < shortestFolder)
                found << nameOf(list) + " folder shortened: " + folder + " as " + parts.folder;
        }
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        if (label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                              : label->width() < label->minimumSizeHint().width())
            found << nameOf(label) + " cut: " + label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->width() < button->minimumSizeHint().width())
            found << nameOf(button) + " cut: " + button->text();
    for (const TextLine* line : window.findChildren<TextLine*>()) {
        if (!line->isVisible()) continue;
        const auto [scale, shown] = line->fitted(line->width());
        if (line->text().contains(deepFolder)) {
            const QString text = line->text();
            if (!shown.contains(u'…') || !shown.startsWith(text.section('/', 0, 0) + '/') ||
                !shown.endsWith('/' + text.section('/', -1)))
                found << nameOf(line) + " not shortened in the middle: " + shown;
        } else if (std::pair(scale, shown) != std::pair(1.0, line->text())) {
            found << nameOf(line) + " shortened: " + line->text();
        }
    }
    return found;
}

/// What does not fit in `window` once its layout has settled: looked at after each turn of the
/// event loop, the lists' delayed layouts done at once, until `settledLooks` looks in a row
/// agree, at most `mostTurns` turns. A misfit that stays is reported at once, not waited out.
QStringList settledMisfits(const QWidget& window) {
    constexpr int settledLooks = 5;
    constexpr int mostTurns = 500;
    QStringList found = misfits(window);
    for (int same = 1, turn = 0; same < settledLooks && turn < mostTurns; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A list lays its rows out on a timer after a change, some a while after a resize.
        for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
            if (view->isVisible()) view->doItemsLayout();
        QStringList now = misfits(window);
        same = now == found ? same + 1 : 1;
        found = std::move(now);
    }
    return found;
}

/// The failure message of a row: the row, then what does not fit.
QByteArray misfitReport(const QStringList& found) {
    return (QString::fromUtf8(QTest::currentDataTag()) + ": " + found.join("\n")).toUtf8();
}

bool busy(const AppModel& model) {
    for (const TaskPhase* phase : {&model.scanPhase(), &model.duplicatePhase(), &model.similarPhase(),
                                   &model.cachesPhase(), &model.developerPhase(), &model.downloadsPhase(),
                                   &model.trashPhase(), &model.appsPhase(), &model.leftoversPhase()})
        if (phase->isRunning()) return true;
    return false;
}

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppModel> model_;
    std::unique_ptr<RootWindow> window_;
    QString flatpak_; // shown in the applications section: its removal command is long
    bool cleaned_ = false;

    /// Moves the cache candidates to the Trash once, for the results of a run with more rows
    /// than the sheet shows; the sections were judged before.
    void cleanOnce() {
        if (cleaned_) return;
        model_->loadCaches(false);
        QTRY_VERIFY(!busy(*model_) && model_->caches().size() >= 24);
        model_->select(model_->caches());
        model_->reviewBasket();
        QTRY_VERIFY(model_->preview().has_value());
        model_->confirm(*model_->preview(), model_->preview()->plan, true);
        QTRY_VERIFY(!model_->cleaning() && model_->lastReport().has_value() && model_->showResults());
        QVERIFY(std::ranges::all_of(model_->lastReport()->records, CleanupResultsRules::canPutBack));
        cleaned_ = true;
    }

    /// Waits until `sheet`'s results list scrolls, then judges the settled sheet.
    static void judgeResults(const QWidget& sheet) {
        auto* list = sheet.findChild<QAbstractItemView*>("results.list");
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->isVisible() && list->verticalScrollBar()->maximum() > 0);
        const QStringList found = settledMisfits(sheet);
        QVERIFY2(found.isEmpty(), misfitReport(found).constData());
    }

private slots:
    void initTestCase() {
        // The process's home: the built-in actions name its downloads folder.
        const QString home = QDir::homePath();
        // More of each than a section shows at once, so every list scrolls.
        for (int i = 0; i < 24; ++i) {
            const QString n = QString::number(i).rightJustified(2, '0');
            write(home, ".cache/tool-" + n + "/data", 70'000 + i * 1'000);
            write(home, "Downloads/installer-" + n + ".deb", 5'000 + i);
            write(home, "Documents/report-" + n + ".bin", 20'000 + i, char('a' + i));
            write(home, "Desktop/report-" + n + " (copy).bin", 20'000 + i, char('a' + i));
        }
        write(home, ".var/app/org.example.Painter/cache/tiles", 80'000);
        write(home, "snap/sketcher/common/.cache/tiles", 80'000);
        flatpak_ = userFlatpak(home, "org.example.PainterStudioProfessional");
        write(home, ".var/app/org.example.PainterStudioProfessional/config/settings", 30'000);
        for (const char* tool : {".cache/pip/http/data", ".cache/yarn/v6/data", ".cache/go-build/00/data"})
            write(home, tool, 90'000);
        QDir().mkpath(home + "/Pictures");
        const test::SimilarPictures pictures(home + "/Pictures");

        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home.toStdString();
        launch.skipOnboarding = true;
        model_ = std::make_unique<AppModel>(launch);
        const Workflow deep{"5A1F0C4E-9B7D-4E21-8C3A-2F6B1D0E9A47",
                            "Archive duplicates",
                            {WorkflowStep::scanFolder((home + "/" + deepFolder + "/Downloads").toStdString()),
                             WorkflowStep::findDuplicates(1)},
                            false};
        model_->save(deep);
        QVERIFY(std::ranges::count(model_->workflows(), deep) == 1);
        window_ = std::make_unique<RootWindow>(*model_);
        window_->show();
        model_->startScan(model_->home());
        QTRY_VERIFY(model_->scan().has_value() && !model_->scanPhase().isRunning());
        model_->setDuplicateMinimumMB(0);
        model_->findDuplicates();
        QTRY_VERIFY(model_->duplicates().has_value() && !busy(*model_));
        model_->findSimilar();
        QTRY_VERIFY(model_->similar().has_value() && !busy(*model_));
        QVERIFY(!model_->duplicates()->groups.empty());
        QVERIFY(!model_->similar()->groups.empty());
    }

    void cleanupTestCase() {
        Localizer::setLocale("en_US");
        window_.reset();
        model_.reset();
    }

    void everySectionFits_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<AppSection>("section");
        for (const auto& [name, size, locale] : {std::tuple{"default", QSize(1280, 820), "en_US"},
                                                 std::tuple{"smallest", QSize(980, 620), "en_US"},
                                                 std::tuple{"default fr_CA", QSize(1280, 820), "fr_CA"},
                                                 std::tuple{"smallest fr_CA", QSize(980, 620), "fr_CA"}})
            for (const AppSection section : AppSections::all())
                QTest::addRow("%s %s", name, std::string(AppSections::rawValue(section)).c_str())
                    << size << QString(locale) << section;
    }

    void everySectionFits() {
        QFETCH(QSize, size);
        QFETCH(QString, locale);
        QFETCH(AppSection, section);
        // Screens are made anew at each switch, in the language in force then.
        Localizer::setLocale(locale.toStdString());
        window_->resize(size);
        model_->setSection(section);
        // The new screen shows, and the old one goes, on the next turns of the event loop; then
        // the section loads what it shows.
        const QString screen = "screen." + QString::fromUtf8(AppSections::rawValue(section));
        QTRY_VERIFY(window_->findChildren<QWidget*>(QRegularExpression("^screen\\.")).size() == 1 &&
                    window_->findChild<QWidget*>(screen) != nullptr &&
                    window_->findChild<QWidget*>(screen)->isVisible());
        QTRY_VERIFY(!busy(*model_));
        if (section == AppSection::applications) {
            model_->setSelectedApp(flatpak_.toStdString());
            QTRY_VERIFY(model_->associated().contains(flatpak_.toStdString()));
            // The detail pane is made anew for the files found.
            QTRY_VERIFY(window_->findChild<CandidateList*>("apps.associated") != nullptr &&
                        window_->findChild<CandidateList*>("apps.associated")->isVisible());
        }
        QCOMPARE(window_->size(), size);
        const QStringList found = settledMisfits(*window_);
        QVERIFY2(found.isEmpty(), misfitReport(found).constData());
    }

    void resultsFit_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("fromHistory");
        for (const char* locale : {"en_US", "fr_CA"})
            for (const bool fromHistory : {false, true})
                QTest::addRow("%s %s", fromHistory ? "history details" : "results sheet", locale)
                    << QString(locale) << fromHistory;
    }

    // The results of a cleanup, in the sheet that follows it and in History > Details, over the
    // smallest window.
    void resultsFit() {
        QFETCH(QString, locale);
        QFETCH(bool, fromHistory);
        window_->resize(980, 620);
        cleanOnce();
        // Sheets are made in the language in force when they open.
        model_->setShowResults(false);
        Localizer::setLocale(locale.toStdString());
        if (!fromHistory) {
            model_->setShowResults(true);
            QWidget* sheet = nullptr;
            QTRY_VERIFY((sheet = window_->findChild<QWidget*>("resultsSheet")) != nullptr &&
                        sheet->isVisible());
            judgeResults(*sheet);
            return;
        }
        model_->setSection(AppSection::history);
        QAbstractButton* details = nullptr;
        QTRY_VERIFY((details = window_->findChild<QAbstractButton*>("history.details")) != nullptr &&
                    details->isVisible());
        details->click();
        QDialog* sheet = nullptr;
        for (QDialog* open : window_->findChildren<QDialog*>("history.results"))
            if (open->isVisible()) sheet = open;
        QVERIFY(sheet != nullptr);
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        judgeResults(*sheet);
    }
};

PELX_APP_TEST_MAIN(WindowFitTest)
#include "WindowFitTest.moc"
