// The applications section against a real model over a generated home whose ~/Applications
// holds a few bundles and whose Library holds their files and one leftover: the installed list's
// filter, order and selection, the detail pane's facts and buttons, the leftovers tab, and the
// empty states. The ordering and the detail's texts are also checked directly on constructed
// applications, where the cases need values a generated bundle cannot have.
#include <filesystem>
#include <sys/stat.h>

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "AppTestMain.h"
#include "Applications/AppInventory.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Applications/AppDetail.h"
#include "Features/Applications/AppIconView.h"
#include "Features/Applications/AppListModel.h"
#include "Features/Applications/AppListOrder.h"
#include "Features/Applications/ApplicationsScreen.h"
#include "Model/QtText.h"
#include "Platform/AppIcons.h"
#include "ScreenFixture.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/PrivateMounts.h"

using namespace pelx;
using namespace pelx::test;

Q_DECLARE_METATYPE(std::vector<pelx::InstalledApp>)
Q_DECLARE_METATYPE(std::optional<pelx::SignatureInfo>)

namespace {

/// Writes an application bundle under ~/Applications: its Info.plist and an executable of
/// `bytes` bytes.
std::string bundle(const GeneratedHome& home, const std::string& name, const std::string& identifier,
                   const std::string& version, const std::string& build, qint64 bytes) {
    const std::string relative = "Applications/" + name + ".app";
    const std::string plist = home.path() + "/" + relative + "/Contents/Info.plist";
    home.file(relative + "/Contents/MacOS/" + name, bytes);
    home.file(relative + "/Contents/Info.plist", 0);
    QFile out(qt(plist));
    if (out.open(QIODevice::WriteOnly))
        out.write(qt("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>" +
                     identifier + "</string><key>CFBundleName</key><string>" + name +
                     "</string><key>CFBundleShortVersionString</key><string>" + version +
                     "</string><key>CFBundleVersion</key><string>" + build +
                     "</string><key>CFBundleExecutable</key><string>" + name + "</string></dict></plist>\n")
                      .toUtf8());
    return home.path() + "/" + relative;
}

void writeText(const std::string& path, const std::string& text) {
    QDir().mkpath(QFileInfo(qt(path)).path());
    QFile out(qt(path));
    if (out.open(QIODevice::WriteOnly))
        out.write(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

/// A Flatpak of the home's own installation, from Flathub, with a metainfo file and its desktop
/// entry; returns its folder.
std::string userFlatpak(const GeneratedHome& home, const std::string& id, const std::string& name) {
    const std::string app = home.path() + "/.local/share/flatpak/app/" + id;
    const std::string deploy = app + "/x86_64/stable/c0ffee";
    home.file(deploy.substr(home.path().size() + 1) + "/files/bin/tool", 50'000);
    writeText(deploy + "/deploy", std::string("flathub\0\0", 9));
    writeText(deploy + "/files/share/metainfo/" + id + ".metainfo.xml",
              "<component><name>" + name +
                  "</name><releases><release version=\"4.2\"/></releases></component>");
    writeText(deploy + "/export/share/applications/" + id + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name + "\n");
    writeText(home.path() + "/.local/share/flatpak/repo/config",
              "[remote \"flathub\"]\nurl=https://dl.flathub.org/repo/\nxa.title=Flathub\n");
    std::filesystem::create_directory_symlink("c0ffee", app + "/x86_64/stable/active");
    std::filesystem::create_directory_symlink("x86_64/stable", app + "/current");
    return app;
}

/// A square PNG of one colour, its folders made.
void writePng(const std::string& path, int side, const QColor& color) {
    QDir().mkpath(QFileInfo(qt(path)).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    image.save(qt(path), "PNG");
}

/// The colour at the middle of `image`.
QColor middleOf(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

/// Three applications of one vendor and another, the Library files of the first (two matched
/// by identifier, one by name only), and a leftover of a vendor with no application.
struct AppsHome {
    GeneratedHome home;
    std::string atlas = bundle(home, "Atlas", "com.vendor.atlas", "2.1", "210", 600'000);
    std::string beacon = bundle(home, "Beacon", "com.vendor.beacon", "1.0", "", 100'000);
    std::string comet = bundle(home, "Comet", "org.other.comet", "5", "5001", 300'000);
    std::string preferences = home.file("Library/Preferences/com.vendor.atlas.plist", 20'000);
    std::string cache = home.file("Library/Caches/com.vendor.atlas/data", 50'000);
    std::string named = home.file("Library/Application Support/Atlas/state", 30'000);
    std::string leftover = home.file("Library/Caches/net.gone.oldtool/blob", 40'000);

    [[nodiscard]] std::string cacheFolder() const { return home.path() + "/Library/Caches/com.vendor.atlas"; }
    [[nodiscard]] std::string namedFolder() const {
        return home.path() + "/Library/Application Support/Atlas";
    }
    [[nodiscard]] std::string leftoverFolder() const {
        return home.path() + "/Library/Caches/net.gone.oldtool";
    }
};

/// The screen shown over an `AppsHome`.
struct Shown {
    AppsHome fixture;
    std::unique_ptr<AppModel> model = modelOf(fixture.home);
    ApplicationsScreen screen{{*model, {}}};

    Shown() {
        screen.resize(1100, 700);
        screen.show();
    }
};

InstalledApp app(const std::string& name, const std::string& identifier, std::optional<int64_t> allocated) {
    InstalledApp made;
    made.path = "/Applications/" + name + ".app";
    made.name = name;
    made.bundleID = identifier;
    if (allocated) {
        made.measurement = Measurement{};
        made.measurement->allocated = *allocated;
    }
    return made;
}

QStringList names(const std::vector<InstalledApp>& apps) {
    QStringList shown;
    for (const InstalledApp& each : apps) shown << qt(each.name);
    return shown;
}

QStringList rows(const QListView& list) {
    QStringList shown;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        shown << list.model()->index(row, 0).data().toString();
    return shown;
}

/// The title of the empty state shown in `widget`, if any.
QString emptyTitle(const QWidget& widget) {
    for (const EmptyState* empty : widget.findChildren<EmptyState*>())
        if (empty->isVisible()) return empty->findChildren<QLabel*>().value(0)->text();
    return {};
}

QString labelText(const QWidget& widget, const char* name) {
    const auto* label = widget.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

bool allMeasured(const AppModel& model) {
    return !model.apps().empty() && std::ranges::all_of(model.apps(), [](const InstalledApp& each) {
        return each.measurement.has_value() && each.signature.has_value();
    });
}

std::vector<std::string> basketPaths(const AppModel& model) {
    std::vector<std::string> paths;
    for (const auto& [path, item] : model.basket()) paths.push_back(path);
    return paths;
}

} // namespace

class ApplicationsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void theListFiltersAndOrders_data() {
        QTest::addColumn<std::vector<InstalledApp>>("apps");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("bySize");
        QTest::addColumn<QStringList>("expected");
        const std::vector<InstalledApp> vendor{app("Notes", "com.Example.notes", 10),
                                               app("Paint", "com.example.paint", 30),
                                               app("Other", "org.else.other", 20)};
        QTest::newRow("identifier prefix, any case")
            << vendor << "COM.example" << false << QStringList{"Notes", "Paint"};
        QTest::newRow("name, any case") << vendor << "paI" << false << QStringList{"Paint"};
        QTest::newRow("trailing space matches no bare name") << vendor << "Paint " << false << QStringList{};
        QTest::newRow("spaces only are a filter too")
            << std::vector{app("Big Tool", "com.a.big", 1), app("Small", "com.a.small", 2)} << " " << true
            << QStringList{"Big Tool"};
        QTest::newRow("empty search keeps all, largest first")
            << vendor << "" << true << QStringList{"Paint", "Other", "Notes"};
        QTest::newRow("unmeasured after measured, equal sizes keep their order")
            << std::vector{app("Waiting", "com.a.w", std::nullopt), app("Small", "com.a.s", 5),
                           app("Even1", "com.a.e1", 50), app("Even2", "com.a.e2", 50)}
            << "" << true << QStringList{"Even1", "Even2", "Small", "Waiting"};
        QTest::newRow("unmeasured and empty keep their order")
            << std::vector{app("Waiting", "com.a.w", std::nullopt), app("Empty", "com.a.e", 0)} << "" << true
            << QStringList{"Waiting", "Empty"};
        QTest::newRow("by name ignoring case, case-only differences keep their order")
            << std::vector{app("beta", "com.a.b", 1), app("alpha", "com.a.a2", 2),
                           app("Alpha", "com.a.a1", 3)}
            << "" << false << QStringList{"alpha", "Alpha", "beta"};
    }

    void theListFiltersAndOrders() {
        QFETCH(std::vector<InstalledApp>, apps);
        QFETCH(QString, search);
        QFETCH(bool, bySize);
        QFETCH(QStringList, expected);
        QCOMPARE(names(AppListOrder::shown(apps, search, bySize)), expected);
    }

    void signatureTexts_data() {
        QTest::addColumn<std::optional<SignatureInfo>>("signature");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("checkedHere");
        using Kind = SignatureInfo::Kind;
        const auto sig = [](Kind kind, std::optional<std::string> authority, bool valid) {
            return std::optional(
                SignatureInfo{.kind = kind, .teamID = {}, .authority = authority, .valid = valid});
        };
        const std::string broken = " — " + L("signature does not validate");
        QTest::newRow("not determined") << std::optional<SignatureInfo>() << "…" << true;
        QTest::newRow("apple, valid")
            << sig(Kind::apple, "Software Signing", true) << qt(L("Apple (system software)")) << true;
        QTest::newRow("app store, broken")
            << sig(Kind::appStore, std::nullopt, false) << qt(L("Mac App Store") + broken) << true;
        QTest::newRow("developer, valid")
            << sig(Kind::developerID, "Developer ID Application: Maker (T1)", true)
            << "Developer ID Application: Maker (T1)" << true;
        QTest::newRow("developer without name, broken")
            << sig(Kind::developerID, std::nullopt, false) << qt(L("Verified publisher") + broken) << true;
        QTest::newRow("ad hoc never carries the suffix")
            << sig(Kind::adHoc, std::nullopt, false) << qt(L("Ad-hoc signature (no identity)")) << true;
        QTest::newRow("unsigned never carries the suffix")
            << sig(Kind::unsigned_, "Someone", false) << qt(L("Not signed")) << true;
        QTest::newRow("other with name, broken")
            << sig(Kind::other, "Local CA", false) << qt("Local CA" + broken) << true;
        QTest::newRow("other without name, valid")
            << sig(Kind::other, std::nullopt, true) << qt(L("Other certificate")) << true;
        // A provenance was never verified here, so it never claims a failed check.
        QTest::newRow("store provenance names its store")
            << sig(Kind::appStore, "Flathub", false) << "Flathub" << false;
        QTest::newRow("store provenance without a name")
            << sig(Kind::appStore, std::nullopt, false) << qt(L("Mac App Store")) << false;
        QTest::newRow("distribution package")
            << sig(Kind::apple, std::nullopt, false) << qt(L("Apple (system software)")) << false;
        // Nothing was checked of what the user installed: no "Not signed" warning, and without
        // a path to its program nothing says where it is.
        QTest::newRow("the user's own program, named without a path")
            << sig(Kind::unsigned_, std::nullopt, false) << QStringLiteral("—") << false;
        QTest::newRow("unknown remote")
            << sig(Kind::other, std::nullopt, false) << qt(L("Other certificate")) << false;
        QTest::newRow("vendor remote")
            << sig(Kind::developerID, "Vendor Apps", false) << "Vendor Apps" << false;
        QTest::newRow("vendor remote without a title names the remote")
            << std::optional(
                   SignatureInfo{.kind = Kind::developerID, .teamID = "vendor-apps", .authority = {}})
            << "vendor-apps" << false;
    }

    void signatureTexts() {
        QFETCH(std::optional<SignatureInfo>, signature);
        QFETCH(QString, expected);
        QFETCH(bool, checkedHere);
        QCOMPARE(qt(AppDetail::signatureText(signature, checkedHere)), expected);
    }

    void theInstalledTabFiltersOrdersAndKeepsTheSelection() {
        Shown shown;
        const AppsHome& fixture = shown.fixture;
        const auto& model = shown.model;
        ApplicationsScreen& screen = shown.screen;
        QTRY_VERIFY(allMeasured(*model));
        auto* list = screen.findChild<QListView*>("apps.list");
        auto* search = screen.findChild<QLineEdit*>("apps.search");
        QTRY_COMPARE(rows(*list), (QStringList{"Atlas", "Comet", "Beacon"}));
        QTRY_COMPARE(emptyTitle(screen), qt(L("Choose an application")));

        // Choosing a row selects its application in the model and shows it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(model->selectedApp(), std::optional(fixture.comet));
        QCOMPARE(labelText(screen, "apps.name"), QStringLiteral("Comet"));

        QTest::keyClicks(search, "COM.VENDOR");
        QCOMPARE(rows(*list), (QStringList{"Atlas", "Beacon"}));
        // Hidden by the filter, the selection stays, and so does its detail.
        QCOMPARE(model->selectedApp(), std::optional(fixture.comet));
        QCOMPARE(labelText(screen, "apps.name"), QStringLiteral("Comet"));

        screen.findChild<QCheckBox*>("apps.largestFirst")->click();
        search->clear();
        QCOMPARE(rows(*list), (QStringList{"Atlas", "Beacon", "Comet"}));
        QVERIFY(list->selectionModel()->isSelected(list->model()->index(2, 0)));

        // The leftovers tab hides the toggle and the field; coming back finds them as they were.
        QTest::keyClicks(search, "at");
        screen.findChild<QToolButton*>("apps.tab.1")->click();
        QVERIFY(!search->isVisible());
        screen.findChild<QToolButton*>("apps.tab.0")->click();
        QVERIFY(search->isVisible());
        QCOMPARE(search->text(), QStringLiteral("at"));
        QCOMPARE(rows(*list), (QStringList{"Atlas"}));

        // A selection that names no listed application shows the placeholder.
        model->setSelectedApp(fixture.home.path() + "/Applications/Gone.app");
        QTRY_COMPARE(emptyTitle(screen), qt(L("Choose an application")));
        QVERIFY(!list->selectionModel()->hasSelection());
        model->setSelectedApp(std::nullopt);
        QTRY_COMPARE(emptyTitle(screen), qt(L("Choose an application")));
        grab(screen, "applications-installed");
    }

    void theDetailShowsFactsAndSelectsTheUninstall() {
        Shown shown;
        const AppsHome& fixture = shown.fixture;
        const auto& model = shown.model;
        ApplicationsScreen& screen = shown.screen;
        QTRY_VERIFY(allMeasured(*model));
        model->setSelectedApp(fixture.atlas);
        QCOMPARE(labelText(screen, "apps.version"), QStringLiteral("2.1 (210)"));
        QCOMPARE(labelText(screen, "apps.signedBy"), qt(L("Not signed")));
        QCOMPARE(labelText(screen, "apps.team"), QStringLiteral("—"));
        QCOMPARE(labelText(screen, "apps.lastUsed"), qt(L("Not recorded by Spotlight")));
        QVERIFY(labelText(screen, "apps.size") != QStringLiteral("…"));

        // Once the Library was searched, the files are listed, largest first, and the second
        // button selects the bundle with the identifier-matched files only.
        QTRY_VERIFY(model->associated().contains(fixture.atlas));
        auto* files = screen.findChild<CandidateList*>("apps.associated");
        QVERIFY(files != nullptr);
        QCOMPARE(files->rows().rowCount(), 4); // the section's header and three files
        QCOMPARE(files->rows().row(1).item.path, fixture.cacheFolder());
        auto* withFiles = screen.findChild<QPushButton*>("apps.selectUninstall");
        QVERIFY(withFiles->isEnabled());
        withFiles->click();
        withFiles->click();
        std::vector<std::string> expected{fixture.atlas, fixture.cacheFolder(), fixture.preferences};
        std::ranges::sort(expected);
        QCOMPARE(basketPaths(*model), expected);
        QCOMPARE(model->basket().at(fixture.atlas).category, CleanupCategory::application);

        // The name-only match enters only through its own checkbox.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->checkboxRect(fixture.namedFolder()).center());
        QVERIFY(model->isSelected(fixture.namedFolder()));
        QCOMPARE(model->basket().at(fixture.namedFolder()).risk, Risk::high);

        // An application with an empty build and no Library files.
        model->setBasket({});
        model->setSelectedApp(fixture.beacon);
        QCOMPARE(labelText(screen, "apps.version"), QStringLiteral("1.0 ()"));
        QTRY_VERIFY(screen.findChild<QLabel*>("apps.noAssociated") != nullptr);
        QVERIFY(screen.findChild<QPushButton*>("apps.selectUninstall")->isEnabled());
        screen.findChild<QPushButton*>("apps.selectApp")->click();
        screen.findChild<QPushButton*>("apps.selectApp")->click();
        QCOMPARE(basketPaths(*model), std::vector<std::string>{fixture.beacon});
        grab(screen, "applications-detail");

        // Coming back to an application already seen shows its files at once.
        model->setSelectedApp(fixture.atlas);
        QVERIFY(screen.findChild<CandidateList*>("apps.associated") != nullptr);
    }

    /// A Flatpak is removed by flatpak: the detail shows the command to copy instead of selecting
    /// its folder, and the second button selects only its data in the home.
    void aFlatpakOffersItsRemovalCommandAndItsData() {
        const GeneratedHome home;
        const std::string notes = userFlatpak(home, "org.example.Notes", "Notes");
        const std::string data = home.folder(".var/app/org.example.Notes");
        home.file(".var/app/org.example.Notes/config/settings", 30'000);
        const auto model = modelOf(home);
        std::vector<std::string> copied;
        ApplicationsScreen screen(
            {*model, {.reveal = {}, .quickLook = {}, .copyText = [&](const std::string& text) {
                          copied.push_back(text);
                      }}});
        screen.resize(1100, 700);
        screen.show();
        QTRY_VERIFY(allMeasured(*model));
        QCOMPARE(names(model->apps()), QStringList{"Notes"});
        model->setSelectedApp(notes);
        QCOMPARE(labelText(screen, "apps.version"), QStringLiteral("4.2"));
        QCOMPARE(labelText(screen, "apps.signedBy"), QStringLiteral("Flathub"));
        QCOMPARE(labelText(screen, "apps.team"), QStringLiteral("flathub"));
        QVERIFY(screen.findChild<QPushButton*>("apps.selectApp") == nullptr);
        QCOMPARE(labelText(screen, "apps.removalCommand"),
                 QStringLiteral("flatpak uninstall --user org.example.Notes"));
        screen.findChild<QPushButton*>("apps.copyRemoval")->click();
        QCOMPARE(copied, std::vector<std::string>{"flatpak uninstall --user org.example.Notes"});

        QTRY_VERIFY(model->associated().contains(notes));
        auto* withFiles = screen.findChild<QPushButton*>("apps.selectUninstall");
        QCOMPARE(withFiles->text(), qt(L("Select Identifier-Matched Data Only")));
        QTRY_VERIFY(withFiles->isEnabled());
        withFiles->click();
        QCOMPARE(basketPaths(*model), std::vector<std::string>{data});
        grab(screen, "applications-flatpak");
    }

    /// A program unpacked in the home is the application its entry starts: its size is the
    /// folder's and the entry's, and both are what "Select Application Only" selects, with the
    /// autostart entry, the Desktop launcher and the link that start it and nothing else, each
    /// saying what it is. One that a manager keeps is left to that manager.
    void aProgramUnpackedInTheHomeIsTheApplication() {
        const GeneratedHome home;
        const std::string program = home.program(".local/opt/Discord/Discord", 400'000);
        const std::string folder = home.path() + "/.local/opt/Discord";
        const std::string entry = home.path() + "/.local/share/applications/discord.desktop";
        writeText(entry, "[Desktop Entry]\nType=Application\nName=Discord\nExec=" + program + "\n");
        const std::string tray = home.path() + "/.config/autostart/discord-tray.desktop";
        writeText(tray, "[Desktop Entry]\nType=Application\nName=Discord\nExec=" + program + " --tray\n");
        const std::string launcher = home.path() + "/Desktop/discord.desktop";
        QDir().mkpath(qt(home.path() + "/Desktop"));
        writeText(launcher, "[Desktop Entry]\nType=Application\nName=Discord\nExec=" + program + "\n");
        const std::string link = home.path() + "/.local/bin/discord";
        QDir().mkpath(qt(home.path() + "/.local/bin"));
        std::filesystem::create_symlink(program, link);
        const std::string settings = home.folder(".config/discord");
        home.file(".config/discord/settings.json", 20'000);
        const std::string managed =
            home.program(".local/share/JetBrains/Toolbox/apps/idea/bin/idea.sh", 100'000);
        const std::string ide = home.path() + "/.local/share/applications/jetbrains-idea.desktop";
        writeText(ide, "[Desktop Entry]\nType=Application\nName=IDEA\nExec=\"" + managed + "\" %f\n");
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.resize(1100, 700);
        screen.show();
        QTRY_VERIFY(allMeasured(*model));
        QCOMPARE(names(model->apps()), (QStringList{"Discord", "IDEA"}));

        model->setSelectedApp(entry);
        const std::optional<int64_t> size = model->apps().front().sizeOnDisk();
        QVERIFY(size && *size >= 400'000);
        QCOMPARE(labelText(screen, "apps.size"), qt(ByteFormat::string(*size)));
        auto* appOnly = screen.findChild<QPushButton*>("apps.selectApp");
        QVERIFY(appOnly != nullptr);
        appOnly->click();
        std::vector<std::string> expected{entry, folder, tray, launcher, link};
        std::ranges::sort(expected);
        QCOMPARE(basketPaths(*model), expected);
        // Each says what it is.
        QCOMPARE(model->basket().at(entry).reason, L("Menu entry of %@ (%@).", "Discord", "discord"));
        QCOMPARE(model->basket().at(tray).reason, L("Startup entry of %@ (%@).", "Discord", "discord"));
        QCOMPARE(model->basket().at(launcher).reason,
                 L("Desktop launcher of %@ (%@).", "Discord", "discord"));
        QCOMPARE(model->basket().at(link).reason, L("Link that starts %@ (%@).", "Discord", "discord"));
        QTRY_VERIFY(model->associated().contains(entry));
        auto* withFiles = screen.findChild<QPushButton*>("apps.selectUninstall");
        QCOMPARE(withFiles->text(), qt(L("Select Application and Identifier-Matched Files")));
        withFiles->click();
        expected.push_back(settings);
        std::ranges::sort(expected);
        QCOMPARE(basketPaths(*model), expected);

        model->setBasket({});
        model->setSelectedApp(ide);
        QVERIFY(screen.findChild<QPushButton*>("apps.selectApp") == nullptr);
        QCOMPARE(labelText(screen, "apps.removalNote"), qt(L("Remove it with %@.", "JetBrains Toolbox")));
        QVERIFY(model->apps().back().sizeOnDisk() >= 100'000);
        QTRY_VERIFY(model->associated().contains(ide));
        withFiles = screen.findChild<QPushButton*>("apps.selectUninstall");
        QCOMPARE(withFiles->text(), qt(L("Select Identifier-Matched Data Only")));
        QVERIFY(!withFiles->isEnabled()); // it has no identifier-matched data to select
        QVERIFY(model->basket().empty());
    }

    /// An entry that runs a Java archive in the home with `java -jar` from its `Path=` is the row of
    /// that archive: its size is the archive's folder's, the detail says where it is, and "Select
    /// Application Only" takes the folder with the entry.
    void aJavaArchiveAnEntryRunsIsTheApplication() {
        const GeneratedHome home;
        home.file("opt/gamma/launcher.jar", 700'000);
        const std::string entry = home.path() + "/.local/share/applications/gamma.desktop";
        writeText(entry, "[Desktop Entry]\nType=Application\nName=Gamma\nExec=java -jar launcher.jar %U\n"
                         "Path=" +
                             home.path() + "/opt/gamma\n");
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.resize(1100, 700);
        screen.show();
        QTRY_VERIFY(allMeasured(*model));
        QCOMPARE(names(model->apps()), QStringList{"Gamma"});
        model->setSelectedApp(entry);
        const std::optional<int64_t> size = model->apps().front().sizeOnDisk();
        QVERIFY(size && *size >= 700'000);
        QCOMPARE(labelText(screen, "apps.size"), qt(ByteFormat::string(*size)));
        QVERIFY(labelText(screen, "apps.signedBy") != QStringLiteral("—"));
        auto* appOnly = screen.findChild<QPushButton*>("apps.selectApp");
        QVERIFY(appOnly != nullptr);
        appOnly->click();
        QCOMPARE(basketPaths(*model), (std::vector<std::string>{entry, home.path() + "/opt/gamma"}));
    }

    /// An AppImage started through a link is its file and the link, and "Select Application Only"
    /// takes its menu entry with them: the entry would start nothing. Its associated files list the
    /// entry as a menu entry, never as settings and data, and the data button takes it once.
    void anAppImageTakesItsMenuEntryWithIt() {
        const GeneratedHome home;
        const std::string image = home.path() + "/opt/Zettlr-3.0.2-x86_64.AppImage";
        writeText(image, std::string("\x7f"
                                     "ELF\x02\x01\x01\x00"
                                     "AI\x02",
                                     11) +
                             std::string(50'000, 'i'));
        const std::string link = home.path() + "/Applications/Zettlr.AppImage";
        QDir().mkpath(qt(home.path() + "/Applications"));
        std::filesystem::create_symlink(image, link);
        const std::string entry = home.path() + "/.local/share/applications/zettlr.desktop";
        writeText(entry, "[Desktop Entry]\nType=Application\nName=Zettlr\nExec=" + link + " %U\n");
        const std::string settings = home.folder(".config/Zettlr.AppImage");
        home.file(".config/Zettlr.AppImage/settings.json", 20'000);
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.resize(1100, 700);
        screen.show();
        QTRY_VERIFY(allMeasured(*model));
        QCOMPARE(names(model->apps()), QStringList{"Zettlr"});

        model->setSelectedApp(image);
        auto* appOnly = screen.findChild<QPushButton*>("apps.selectApp");
        QVERIFY(appOnly != nullptr);
        appOnly->click();
        std::vector<std::string> expected{image, link, entry};
        std::ranges::sort(expected);
        QTRY_COMPARE(basketPaths(*model), expected);
        QCOMPARE(model->basket().at(entry).reason, L("Menu entry of %@ (%@).", "Zettlr", "Zettlr.AppImage"));

        QTRY_VERIFY(model->associated().contains(image));
        auto* files = screen.findChild<CandidateList*>("apps.associated");
        QVERIFY(files != nullptr);
        QCOMPARE(files->rows().rowCount(), 3); // the section's header and two files
        for (int row = 1; row < 3; ++row) {
            const CleanupItem& item = files->rows().row(row).item;
            const bool isEntry = item.path == entry;
            QVERIFY2(isEntry || item.path == settings, item.path.c_str());
            QCOMPARE(item.consequence,
                     isEntry ? L("The menu no longer shows this entry. Your documents are not touched.")
                             : L("Settings and local data of the application stored here are lost. A later "
                                 "reinstall starts fresh."));
        }
        model->setBasket({});
        screen.findChild<QPushButton*>("apps.selectUninstall")->click();
        expected.push_back(settings);
        std::ranges::sort(expected);
        QTRY_COMPARE(basketPaths(*model), expected);
        QCOMPARE(model->basket().at(entry).category, CleanupCategory::application);
    }

    /// A program whose folder may hold more (another program, a checkout), or that lies elsewhere
    /// in the home, stays listed, sized as its program file: the detail names the folder and
    /// nothing of it is selected, neither by "Select Application Only" nor with the data. A
    /// program's own folder in the same place is still selected, and every item says what it is.
    void aFolderThatMayHoldOtherProgramsIsOnlyNamed() {
        const GeneratedHome home;
        const auto entry = [&](const std::string& id, const std::string& name, const std::string& program) {
            const std::string path = home.path() + "/.local/share/applications/" + id + ".desktop";
            writeText(path,
                      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program + " %u\n");
            return path;
        };
        const std::string alpha =
            entry("alpha", "Alpha", home.program("opt/shared-tools/bin/alpha", 200'000));
        entry("beta", "Beta", home.program("opt/shared-tools/bin/beta", 200'000));
        home.file("opt/shared-tools/beta-projects/work.db", 300'000);
        const std::string foo = entry("foo", "Foo", home.program("Applications/Games/foo/foo", 200'000));
        entry("bar", "Bar", home.program("Applications/Games/bar/bar", 200'000));
        home.file("Applications/Games/bar/saves/slot1", 100'000);
        const std::string writer = entry("writer", "Writer", home.program("opt/suite/writer", 200'000));
        const std::string calc = entry("calc", "Calc", home.program("opt/suite/calc", 200'000));
        const std::string gadget =
            entry("gadget", "Gadget", home.program("opt/gadget/build/gadget", 200'000));
        home.file("opt/gadget/.git/HEAD", 100);
        const std::string tool = entry("tool", "Tool", home.program("src/tool/tool", 200'000));
        home.file("src/tool/.git/HEAD", 100);
        // A script another entry starts from Alpha's folder, with its data beside it.
        const std::string alphaAlone =
            entry("alpha-alone", "Alpha Alone", home.program("opt/alpha/alpha", 200'000));
        home.file("opt/alpha/beta.py", 1'000);
        home.file("opt/alpha/beta-data/work.db", 300'000);
        writeText(home.path() + "/.local/share/applications/beta-script.desktop",
                  "[Desktop Entry]\nType=Application\nName=Beta Script\nExec=python3 beta.py\nPath=" +
                      home.path() + "/opt/alpha\n");
        // A wrapper script in ~/.local/bin that starts another program from Delta's folder.
        const std::string deltaAlone =
            entry("delta-alone", "Delta Alone", home.program("opt/delta/delta", 200'000));
        home.program("opt/delta/epsilon", 1'000);
        home.file("opt/delta/epsilon-data/work.db", 300'000);
        const std::string wrapper = home.path() + "/.local/bin/epsilon";
        writeText(wrapper, "#!/bin/sh\n# Epsilon's launcher\nexec \"$HOME/opt/delta/epsilon\" \"$@\"\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        writeText(home.path() + "/.local/share/applications/epsilon.desktop",
                  "[Desktop Entry]\nType=Application\nName=Epsilon\nExec=epsilon %F\n");
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.resize(1100, 700);
        screen.show();
        QTRY_VERIFY(allMeasured(*model));
        const auto listed = [&](const std::string& path) {
            return *std::ranges::find(model->apps(), path, &InstalledApp::path);
        };

        const struct {
            std::string entry;
            std::string folder;
        } named[] = {{alpha, "~/opt/shared-tools"}, {writer, "~/opt/suite"}, {calc, "~/opt/suite"},
                     {gadget, "~/opt/gadget"},      {tool, "~/src/tool"},    {alphaAlone, "~/opt/alpha"},
                     {deltaAlone, "~/opt/delta"}};
        for (const auto& [path, folder] : named) {
            const InstalledApp app = listed(path);
            model->selectUninstall(app, {}); // as "Select Application Only" would
            QCOMPARE(basketPaths(*model), std::vector<std::string>{});
            QVERIFY(app.sizeOnDisk() && *app.sizeOnDisk() >= 200'000 && *app.sizeOnDisk() < 300'000);
            model->setSelectedApp(path);
            QVERIFY(screen.findChild<QPushButton*>("apps.selectApp") == nullptr);
            QCOMPARE(labelText(screen, "apps.programFolderNote"),
                     qt(L("The program is in %@. Pelx Clean cannot tell that this folder holds only this "
                          "application, so nothing of it is selected.",
                          folder)));
            QTRY_VERIFY(model->associated().contains(path));
            // No identifier-matched data either: the data button has nothing to select.
            auto* withFiles = screen.findChild<QPushButton*>("apps.selectUninstall");
            QVERIFY(!withFiles->isEnabled());
            // Pressed all the same, it selects nothing of the shared folder either.
            withFiles->setEnabled(true);
            withFiles->click();
            QCOMPARE(basketPaths(*model), std::vector<std::string>{});
        }

        // Only named because an entry could not be read: the note says so.
        InstalledApp unread = listed(foo);
        unread.programFolder = home.path() + "/Applications/Games/foo";
        unread.programFolderUnread = true;
        const AppDetail detail({*model, {}}, unread, std::nullopt);
        QCOMPARE(labelText(detail, "apps.programFolderNote"),
                 qt(L("The program is in %@. Pelx Clean could not read everything that a menu or startup "
                      "entry starts, so nothing of this folder is selected.",
                      "~/Applications/Games/foo")));
        // With the entry and the reason the reading gave: the user knows what to look at.
        unread.programFolderUnreadFrom = home.path() + "/.local/share/applications/beta.desktop";
        unread.programFolderUnreadWhy = EntryUnread::largeScript;
        const AppDetail detailed({*model, {}}, unread, std::nullopt);
        QCOMPARE(labelText(detailed, "apps.programFolderNote"),
                 qt(L("The program is in %@. Pelx Clean could not read everything that %@ starts (%@), so "
                      "nothing of this folder is selected.",
                      "~/Applications/Games/foo", "~/.local/share/applications/beta.desktop",
                      L("a script it runs is over 64 KiB"))));
        // A folder of launchers that could not be listed: what its entries start is unknown.
        unread.programFolderUnreadFrom = home.path() + "/Desk";
        unread.programFolderUnreadWhy = EntryUnread::unlistedFolder;
        const AppDetail unlisted({*model, {}}, unread, std::nullopt);
        QCOMPARE(labelText(unlisted, "apps.programFolderNote"),
                 qt(L("The program is in %@. Pelx Clean could not read what the entries in %@ start (%@), so "
                      "nothing of this folder is selected.",
                      "~/Applications/Games/foo", "~/Desk",
                      L("the folder is on a disk that does not answer or cannot be listed"))));

        model->setSelectedApp(foo);
        QCOMPARE(labelText(screen, "apps.programFolderNote"), QStringLiteral("<none>"));
        auto* appOnly = screen.findChild<QPushButton*>("apps.selectApp");
        QVERIFY(appOnly != nullptr);
        appOnly->click();
        const std::string fooFolder = home.path() + "/Applications/Games/foo";
        QCOMPARE(basketPaths(*model), (std::vector<std::string>{foo, fooFolder}));
        QCOMPARE(model->basket().at(foo).reason, L("Menu entry of %@ (%@).", "Foo", "foo"));
        QCOMPARE(model->basket().at(fooFolder).reason, L("Program folder of %@ (%@).", "Foo", "foo"));
    }

    void theDetailFollowsTheLoadOfItsFiles() {
        const AppsHome fixture;
        const auto model = modelOf(fixture.home);
        InstalledApp atlas = *AppInventory::read(fixture.atlas);
        atlas = AppInventory::measure(atlas);
        const AssociatedFile named{.path = fixture.namedFolder(),
                                   .location = "Library/Application Support",
                                   .confidence = AssociatedFile::Confidence::nameMatch,
                                   .measurement = {}};
        const AssociatedFile shared{.path = fixture.home.path() + "/Library/Group Containers/T1.group",
                                    .location = "Library/Group Containers",
                                    .confidence = AssociatedFile::Confidence::sharedGroup,
                                    .measurement = {}};

        // Not loaded yet: the application alone can be selected.
        AppDetail loading({*model, {}}, atlas, std::nullopt);
        QVERIFY(loading.findChild<QPushButton*>("apps.selectApp")->isEnabled());
        QVERIFY(!loading.findChild<QPushButton*>("apps.selectUninstall")->isEnabled());
        QVERIFY(loading.findChild<CandidateList*>("apps.associated") == nullptr);

        // Files of which none matches by identifier: the second button selects only the bundle.
        AppDetail loaded({*model, {}}, atlas, std::vector{named, shared});
        auto* withFiles = loaded.findChild<QPushButton*>("apps.selectUninstall");
        QVERIFY(withFiles->isEnabled());
        QCOMPARE(loaded.findChild<CandidateList*>("apps.associated")->rows().rowCount(), 3);
        withFiles->click();
        QCOMPARE(basketPaths(*model), std::vector<std::string>{fixture.atlas});

        // The buttons sit side by side where they fit, one above the other where they do not.
        auto* appOnly = loaded.findChild<QPushButton*>("apps.selectApp");
        loaded.resize(1000, 700);
        loaded.show();
        QTRY_VERIFY(withFiles->x() > appOnly->geometry().right() &&
                    withFiles->y() < appOnly->geometry().bottom());
        loaded.resize(360, 700);
        QTRY_VERIFY(withFiles->y() > appOnly->geometry().bottom());
        QVERIFY(withFiles->geometry().right() < loaded.viewport()->width());

        // A bundle not measured yet is measured off the main thread: it is selected once that
        // measurement comes back, with its size.
        model->setBasket({});
        AppDetail unmeasured({*model, {}}, *AppInventory::read(fixture.atlas), std::vector<AssociatedFile>{});
        unmeasured.findChild<QPushButton*>("apps.selectApp")->click();
        QVERIFY(model->basket().empty());
        QTRY_COMPARE(basketPaths(*model), std::vector<std::string>{fixture.atlas});
        QCOMPARE(model->basket().at(fixture.atlas).measurement.allocated, atlas.measurement->allocated);
    }

    /// An icon key is found where the desktop finds it: in its theme at the nearest size, in
    /// the first icon folder that has it, in the themes the theme inherits (a loop read once),
    /// then hicolor (also without its index.theme, as Flatpak exports it), then unthemed; an
    /// absolute key is that file. Anything else, and a file that is no picture, is no icon.
    void iconsAreFoundAsTheDesktopFindsThem() {
        const QTemporaryDir root;
        const std::string base = root.path().toStdString();
        writeText(base + "/system/Pelx-Test/index.theme",
                  "[Icon Theme]\nName=Pelx Test\nInherits=Loop,hicolor\nDirectories=16x16/apps,48x48/apps\n\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        writeText(base + "/system/Loop/index.theme",
                  "[Icon Theme]\nInherits=Pelx-Test\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n");
        writePng(base + "/system/Pelx-Test/16x16/apps/themed.png", 16, Qt::yellow);
        writePng(base + "/system/Pelx-Test/48x48/apps/themed.png", 48, Qt::red);
        writePng(base + "/system/Pelx-Test/48x48/apps/mine.png", 48, Qt::yellow);
        writePng(base + "/user/Pelx-Test/48x48/apps/mine.png", 48, Qt::green);
        writePng(base + "/system/Loop/32x32/apps/looped.png", 32, Qt::cyan);
        writePng(base + "/user/hicolor/64x64/apps/inherited.png", 64, Qt::darkGreen);
        writeText(base + "/flatpak/hicolor/scalable/apps/org.example.Flat.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                  "<rect width=\"16\" height=\"16\" fill=\"#0000ff\"/></svg>");
        writePng(base + "/pixmaps/legacy.png", 32, Qt::darkYellow);
        writePng(base + "/own/icon.png", 128, Qt::magenta);
        writeText(base + "/own/text.png", "no picture");
        QVERIFY(::mkfifo((base + "/own/fifo.png").c_str(), 0600) == 0);
        IconTheme theme({.bases = {base + "/user", base + "/system", base + "/flatpak"},
                         .unthemed = {base + "/pixmaps"},
                         .theme = "Pelx-Test"});
        const struct {
            const char* name;
            std::string key;
            QColor expected; // invalid: no icon
        } cases[] = {
            {"the theme's nearest size", "themed", Qt::red},
            {"named with its ending", "themed.png", Qt::red},
            {"the first icon folder first", "mine", Qt::green},
            {"an inherited theme", "looped", Qt::cyan},
            {"hicolor without its index", "inherited", Qt::darkGreen},
            {"Flatpak's exports, scalable", "org.example.Flat", Qt::blue},
            {"unthemed", "legacy", Qt::darkYellow},
            {"an absolute path", base + "/own/icon.png", Qt::magenta},
            {"nowhere", "missing", {}},
            {"a relative path", "own/icon", {}},
            {"no picture", base + "/own/text.png", {}},
            {"a FIFO never blocks", base + "/own/fifo.png", {}},
            {"no key", "", {}},
        };
        for (const auto& c : cases) {
            const QImage image = AppIcons::load(theme, c.key, 48);
            if (!c.expected.isValid()) {
                QVERIFY2(image.isNull(), c.name);
                continue;
            }
            QVERIFY2(!image.isNull(), c.name);
            QVERIFY2(image.width() <= 48 && image.height() <= 48, c.name);
            QVERIFY2(middleOf(image) == c.expected, c.name);
        }
    }

    /// An icon folder on a disk that does not answer holds no load: it is asked once a load,
    /// within the time-out, and passed over, so the icon is found in the next folder, an icon
    /// that leads onto the disk is no icon, and the next load is not held either.
    void anIconFolderOnASilentDiskHoldsNoLoad() {
        const QTemporaryDir root;
        const std::string base = root.path().toStdString();
        const std::string silent = base + "/silent";
        QVERIFY(std::filesystem::create_directories(silent));
        writePng(base + "/system/hicolor/48x48/apps/answered.png", 48, Qt::green);
        writePng(base + "/pixmaps/other.png", 32, Qt::blue);
        std::filesystem::create_symlink(silent + "/far.png", base + "/pixmaps/far.png");
        PrivateMounts mounts;
        if (!mounts.unavailable().empty()) QSKIP(mounts.unavailable().c_str());
        if (const auto why = mounts.mountSilent(silent)) QSKIP(why->c_str());
        IconTheme theme(
            {.bases = {silent, base + "/system"}, .unthemed = {base + "/pixmaps"}, .theme = "hicolor"});
        QCOMPARE(middleOf(AppIcons::load(theme, "answered", 48)), QColor(Qt::green));
        QVERIFY(AppIcons::load(theme, "far", 48).isNull());
        QVERIFY(AppIcons::load(theme, silent + "/own.png", 48).isNull());
        QCOMPARE(middleOf(AppIcons::load(theme, "other", 48)), QColor(Qt::blue));
    }

    /// The session's icon folders come from HOME and the XDG variables, the theme from the
    /// platform theme, as the desktop reads them.
    void theIconPlacesAreTheSessions() {
        const QByteArray home = qgetenv("HOME");
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        const QString theme = QIcon::themeName();
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_DIRS", dataDirs);
            QIcon::setThemeName(theme);
        });
        QIcon::setThemeName(QStringLiteral("Pelx-Test"));
        qputenv("XDG_DATA_DIRS", "relative/share:/d1::/d2/");
        const std::string user = home.toStdString();
        IconTheme::Places places = IconTheme::ofDesktop();
        QCOMPARE(places.theme, std::string("Pelx-Test"));
        QCOMPARE(places.bases,
                 (std::vector<std::string>{user + "/.icons", user + "/.local/share/icons", "/d1/icons",
                                           "/d2/icons", user + "/.local/share/flatpak/exports/share/icons",
                                           "/var/lib/flatpak/exports/share/icons"}));
        qputenv("XDG_DATA_DIRS", "");
        places = IconTheme::ofDesktop();
        QCOMPARE(std::vector(places.bases.begin() + 2, places.bases.begin() + 4),
                 (std::vector<std::string>{"/usr/local/share/icons", "/usr/share/icons"}));
    }

    /// A row and the detail show the entry's icon from the user's icon folder once it is loaded;
    /// an entry without one shows the application symbol.
    void theRowAndTheDetailShowTheDesktopsIcon() {
        const GeneratedHome home;
        const std::string painter = home.path() + "/.local/share/applications/painter.desktop";
        writeText(painter, "[Desktop Entry]\nType=Application\nName=Painter\nExec=painter\n"
                           "Icon=org.example.PelxTestPainter\n");
        writeText(home.path() + "/.local/share/applications/plain.desktop",
                  "[Desktop Entry]\nType=Application\nName=Plain\nExec=plain\n");
        writePng(qgetenv("HOME").toStdString() +
                     "/.local/share/icons/hicolor/32x32/apps/org.example.PelxTestPainter.png",
                 32, Qt::red);
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.resize(1100, 700);
        screen.show();
        QTRY_VERIFY(allMeasured(*model));
        auto* list = screen.findChild<QListView*>("apps.list");
        QVERIFY(list != nullptr);
        QCOMPARE(rows(*list), (QStringList{"Painter", "Plain"}));
        // The icon's square: 10 pixels in, 28 wide, centred on the row.
        const auto iconMiddle = [&](int row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            return list->viewport()->grab().toImage().pixelColor(rect.left() + 10 + 14, rect.center().y());
        };
        QTRY_COMPARE(iconMiddle(0), QColor(Qt::red));
        QImage plainIcon =
            list->viewport()
                ->grab(QRect(list->visualRect(list->model()->index(1, 0)).left() + 10,
                             list->visualRect(list->model()->index(1, 0)).center().y() - 14, 28, 28))
                .toImage();
        int inked = 0;
        for (int y = 0; y < plainIcon.height(); ++y)
            for (int x = 0; x < plainIcon.width(); ++x) {
                QVERIFY(plainIcon.pixelColor(x, y) != QColor(Qt::red));
                inked += plainIcon.pixelColor(x, y) != plainIcon.pixelColor(0, 0) ? 1 : 0;
            }
        QVERIFY2(inked > 0, "the symbol is drawn");

        // The pane is made again as its files load: the icon is looked up each time.
        model->setSelectedApp(painter);
        const auto detailIcon = [&] {
            auto* icon = screen.findChild<AppIconView*>("apps.icon");
            return icon != nullptr ? middleOf(icon->grab().toImage()) : QColor();
        };
        QTRY_COMPARE(detailIcon(), QColor(Qt::red));
    }

    void aSystemApplicationShowsTheBannerAndNoButtons() {
        const GeneratedHome home;
        const auto model = modelOf(home);
        InstalledApp system = app("Calculator", "com.apple.calculator", 2'000'000);
        system.path = "/System/Applications/Calculator.app";
        system.isSystem = true;
        system.version = "11.0";
        system.build = "200";
        system.signature =
            SignatureInfo{.kind = SignatureInfo::Kind::apple, .teamID = {}, .authority = {}, .valid = true};
        AppDetail detail({*model, {}}, system, std::vector<AssociatedFile>{});
        QVERIFY(detail.findChild<QWidget*>("apps.systemBanner") != nullptr);
        QCOMPARE(labelText(detail, "apps.version"), QStringLiteral("11.0 (200)"));
        QCOMPARE(labelText(detail, "apps.signedBy"), qt(L("Apple (system software)")));
        for (const char* absent :
             {"apps.selectApp", "apps.selectUninstall", "apps.associated", "apps.noAssociated"})
            QVERIFY2(detail.findChild<QWidget*>(absent) == nullptr, absent);
        // Its row says it belongs to the system instead of giving its version.
        QCOMPARE(AppListModel::caption(system), qt(L("Part of macOS")));
        QCOMPARE(AppListModel::caption(app("Tool", "com.a.t", 1)), QString());
    }

    /// Nothing was checked of what the user installed: its detail says where the program is (the
    /// home only for a program in it), while a bundle whose signature was read and found missing
    /// stays "Not signed".
    void aProgramOfTheUserSaysWhereItIsInsteadOfNotSigned() {
        const GeneratedHome home;
        const auto model = modelOf(home);
        const std::string homePath = PathDisplay::home();
        const std::string entry = homePath + "/.local/share/applications/tool.desktop";
        struct Case {
            const char* name;
            AppSource source;
            std::string path;
            std::string program;
            std::string companion;
            QString expected;
        };
        const Case cases[] = {
            {"AppImage",
             AppSource::appImage,
             homePath + "/Applications/Tool.AppImage",
             {},
             {},
             qt(L("Installed in your home folder"))},
            {"entry of a program in the home",
             AppSource::desktopEntry,
             entry,
             homePath + "/bin/tool",
             {},
             qt(L("Installed in your home folder"))},
            {"entry of a program unpacked in the home", AppSource::desktopEntry, entry,
             homePath + "/.local/opt/Tool/tool", homePath + "/.local/opt/Tool",
             qt(L("Installed in your home folder"))},
            {"entry of a program elsewhere",
             AppSource::desktopEntry,
             entry,
             "/opt/Foo/foo",
             {},
             qt(L("Installed in %@", "/opt/Foo"))},
            {"entry of a program named without a path",
             AppSource::desktopEntry,
             entry,
             "foo",
             {},
             QStringLiteral("—")},
            {"bundle", AppSource::bundle, homePath + "/Applications/Tool.app", {}, {}, qt(L("Not signed"))},
        };
        for (const Case& c : cases) {
            InstalledApp shown = app("Tool", "tool", 4096);
            shown.source = c.source;
            shown.path = c.path;
            shown.program = c.program;
            shown.companion = c.companion;
            shown.signature = SignatureInfo{};
            const AppDetail detail({*model, {}}, shown, std::vector<AssociatedFile>{});
            QVERIFY2(labelText(detail, "apps.signedBy") == c.expected,
                     qPrintable(QString::fromUtf8(c.name) + ": " + labelText(detail, "apps.signedBy")));
        }
    }

    void noBundlesShowsThatNoneWasFound() {
        const GeneratedHome home;
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.show();
        QTRY_VERIFY(model->appsPhase() == TaskPhase::done());
        QTRY_COMPARE(emptyTitle(screen), qt(L("No applications found")));
        QVERIFY(!screen.findChild<QListView*>("apps.list")->isVisible());
        grab(screen, "applications-none");
    }

    void theLeftoversTabSearchesOnlyWhenAsked() {
        Shown shown;
        const AppsHome& fixture = shown.fixture;
        const auto& model = shown.model;
        ApplicationsScreen& screen = shown.screen;
        QTRY_VERIFY(allMeasured(*model));
        screen.findChild<QToolButton*>("apps.tab.1")->click();
        QTRY_COMPARE(emptyTitle(screen), qt(L("Look for leftover files")));
        QVERIFY(model->leftoversPhase() == TaskPhase::idle());

        QPushButton* search = nullptr;
        for (auto* button : screen.findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == qt(L("Search"))) search = button;
        QVERIFY(search != nullptr);
        search->click();
        QTRY_VERIFY(model->leftoversPhase() == TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("leftovers.list");
        QTRY_VERIFY(list->isVisible());
        // The list shows from the running phase on; the rows of the result follow in a later turn.
        QTRY_COMPARE(list->rows().rowCount(), 2);
        QCOMPARE(list->rows().row(1).item.path, fixture.leftoverFolder());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->checkboxRect(fixture.leftoverFolder()).center());
        QCOMPARE(basketPaths(*model), std::vector<std::string>{fixture.leftoverFolder()});
        grab(screen, "applications-leftovers");
    }

    /// Leftovers listed by a search that could not read a source come with the note naming it,
    /// above the list; a search that read everything shows none.
    void listedLeftoversOfAPartialSearchNameTheSourceNotRead() {
        Shown shown;
        const AppsHome& fixture = shown.fixture;
        const auto& model = shown.model;
        ApplicationsScreen& screen = shown.screen;
        QTRY_VERIFY(model->appsPhase() == TaskPhase::done());
        screen.findChild<QToolButton*>("apps.tab.1")->click();
        const auto noteShown = [&]() -> QString {
            const auto* note = screen.findChild<QWidget*>("leftovers.note");
            if (note == nullptr || !note->isVisible()) return {};
            QStringList texts;
            for (const QLabel* label : note->findChildren<QLabel*>()) texts << label->text();
            return texts.join(' ');
        };
        model->loadLeftovers();
        QTRY_VERIFY(model->leftoversPhase() == TaskPhase::done());
        QTRY_COMPARE(screen.findChild<CandidateList*>("leftovers.list")->rows().rowCount(), 2);
        QVERIFY(model->leftoversComplete());
        QCOMPARE(noteShown(), QString());

        // The home's Flatpak installation cannot be read (a link that leads to itself).
        const std::string flatpak = fixture.home.path() + "/.local/share/flatpak";
        QDir().mkpath(qt(fixture.home.path() + "/.local/share"));
        QVERIFY(QFile::link(qt(flatpak), qt(flatpak)));
        model->loadLeftovers();
        QTRY_VERIFY(!model->leftoversComplete());
        QTRY_VERIFY(model->leftoversPhase() == TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("leftovers.list");
        QTRY_COMPARE(list->rows().rowCount(), 2);
        QCOMPARE(list->rows().row(1).item.path, fixture.leftoverFolder());
        QTRY_COMPARE(noteShown(), qt(model->leftoversNote()));
        QVERIFY(noteShown().contains(qt(flatpak)));
        QVERIFY(list->isVisible());
        grab(screen, "applications-leftovers-partial");
    }

    /// With no application found at all nothing can be told apart: the empty state says so
    /// instead of claiming that everything matches.
    void aSearchWithoutApplicationsSaysWhyItProposesNothing() {
        const GeneratedHome home;
        home.file(".var/app/org.removed.Player/data", 40'000);
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.show();
        screen.findChild<QToolButton*>("apps.tab.1")->click();
        model->loadLeftovers();
        QTRY_VERIFY(model->leftoversPhase() == TaskPhase::done());
        QVERIFY(model->leftovers().empty());
        QTRY_COMPARE(emptyTitle(screen), qt(L("No likely leftovers")));
        bool explained = false;
        for (const QLabel* label : screen.findChildren<QLabel*>())
            explained = explained ||
                        (label->isVisible() &&
                         label->text().startsWith(
                             qt(L("No installed application was found, so no data can be told to belong "
                                  "to a removed one. Looked for applications in the desktop's application "
                                  "folders, Flatpak, Snap and AppImage folders."))));
        QVERIFY(explained);
    }

    void aSearchThatFindsNothingSaysSo() {
        const GeneratedHome home;
        home.file("Library/Caches/com.vendor.only/data", 40'000);
        bundle(home, "Only", "com.vendor.only", "1", "1", 10'000);
        const auto model = modelOf(home);
        ApplicationsScreen screen({*model, {}});
        screen.show();
        screen.findChild<QToolButton*>("apps.tab.1")->click();
        QTRY_VERIFY(model->appsPhase() == TaskPhase::done());
        model->loadLeftovers();
        QTRY_VERIFY(model->leftoversPhase() == TaskPhase::done());
        QTRY_COMPARE(emptyTitle(screen), qt(L("No likely leftovers")));
    }
};

PELX_APP_TEST_MAIN(ApplicationsScreenTest)
#include "ApplicationsScreenTest.moc"
