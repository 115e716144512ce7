/*
 * Tests how installed applications are found, read and measured. Most tests build bundles in a
 * fresh temporary folder: one bundle's Info.plist is read into an application record, folders are
 * searched for such bundles, and a measuring step then fills the optional fields that reading
 * leaves empty. The last test replaces that step's sources with lambdas, so it needs no bundle on
 * disk. The recently used list is the exception to the temporary folders: it lies in the process's
 * own data folder, so the test that writes it also removes it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>

#include "Applications/AppInventory.h"
#include "Support/BundleFixture.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::PlistDictionary;

// Keeps the order of the applications, so comparing the result with a list checks the sorting too.
std::vector<std::string> names(const std::vector<InstalledApp>& apps) {
    std::vector<std::string> out;
    for (const InstalledApp& app : apps) out.push_back(app.name);
    return out;
}

// The order of the folders is compared as well as their names. HOME must be set, since a string
// cannot be built from a null pointer.
TEST(AppInventoryTest, DefaultDirectoriesGoByTheProcessHome) {
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(AppInventory::defaultDirectories(),
              (std::vector<std::string>{"/Applications", "/Applications/Utilities", home + "/Applications",
                                        "/System/Applications", "/System/Applications/Utilities"}));
}

TEST(AppInventoryTest, ReadsNameVersionAndBuildFromXmlAndBinaryInfo) {
    struct Case {
        const char* what;
        PlistDictionary info;
        std::optional<std::string> name; // nothing: not listed
        std::string version, build;
    };
    // The name comes from the display name, then the bundle name, then the file name. A value that
    // is not a string counts as absent and the next source is tried, but an empty string is
    // present and ends the search. The identifier is stricter: absent, not a string or empty, it
    // keeps the bundle from being read at all.
    const Case cases[] = {
        {"display name first",
         {{"CFBundleIdentifier", "com.example.tool"},
          {"CFBundleDisplayName", "Shown"},
          {"CFBundleName", "Short"},
          {"CFBundleShortVersionString", "2.1"},
          {"CFBundleVersion", "210"}},
         "Shown",
         "2.1",
         "210"},
        {"bundle name next",
         {{"CFBundleIdentifier", "com.example.tool"}, {"CFBundleName", "Short"}},
         "Short",
         "",
         ""},
        {"non-string display name falls through",
         {{"CFBundleIdentifier", "com.example.tool"},
          {"CFBundleDisplayName", int64_t{7}},
          {"CFBundleName", "Short"}},
         "Short",
         "",
         ""},
        {"file name without extension", {{"CFBundleIdentifier", "com.example.tool"}}, "My Tool", "", ""},
        {"empty display name is a name",
         {{"CFBundleIdentifier", "com.example.tool"}, {"CFBundleDisplayName", ""}, {"CFBundleName", "Short"}},
         "",
         "",
         ""},
        {"non-string versions are empty",
         {{"CFBundleIdentifier", "com.example.tool"},
          {"CFBundleShortVersionString", int64_t{2}},
          {"CFBundleVersion", true}},
         "My Tool",
         "",
         ""},
        {"no identifier", {{"CFBundleName", "Short"}}, std::nullopt, "", ""},
        {"non-string identifier",
         {{"CFBundleIdentifier", int64_t{1}}, {"CFBundleName", "Short"}},
         std::nullopt,
         "",
         ""},
        {"empty identifier", {{"CFBundleIdentifier", ""}}, std::nullopt, "", ""},
    };
    // Each case runs with the Info.plist as XML and as binary, and both must give the same result.
    // A new folder each time keeps one case's bundle from being read by the next.
    for (const bool binary : {false, true}) {
        for (const Case& c : cases) {
            test::TempDir dir;
            // Cases without a usable name in the Info.plist expect this file name less its
            // extension, "My Tool".
            const std::string bundle = dir / "My Tool.app";
            test::makeBundle(bundle, c.info, binary);
            const auto app = AppInventory::read(bundle);
            // Compares presence only. Past this check and the next line both sides hold a value,
            // so reading the expected name below is sound.
            ASSERT_EQ(app.has_value(), c.name.has_value()) << c.what << (binary ? " binary" : " xml");
            if (!app) continue;
            EXPECT_EQ(app->path, bundle);
            EXPECT_EQ(app->name, *c.name) << c.what;
            EXPECT_EQ(app->bundleID, "com.example.tool");
            EXPECT_EQ(app->version, c.version) << c.what;
            EXPECT_EQ(app->build, c.build) << c.what;
            EXPECT_FALSE(app->isSystem);
            // Reading leaves these three empty; they are filled by measure.
            EXPECT_FALSE(app->signature || app->measurement || app->lastUsed);
        }
    }
}

TEST(AppInventoryTest, ShallowBundleAndWhatIsNoBundle) {
    test::TempDir dir;
    // The last two arguments ask for a binary Info.plist and for the shallow layout.
    test::makeBundle(dir / "Shallow.app", {{"CFBundleIdentifier", "com.example.shallow"}}, true, true);
    const auto shallow = AppInventory::read(dir / "Shallow.app");
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->bundleID, "com.example.shallow");
    EXPECT_EQ(shallow->name, "Shallow");

    dir.writeFile("File.app", "not a folder");
    dir.makeDir("Empty.app");
    // The text breaks off inside a key, so it cannot be parsed.
    dir.writeFile("Garbage.app/Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>CFBundle");
    // A well-formed plist whose root is an array: the seven characters of "<dict/>" are swapped
    // for "<array/>". Were that text not found, replace would throw, so the case cannot pass with
    // a dictionary by accident.
    dir.writeFile(
        "Array.app/Contents/Info.plist",
        test::plistBytes({}, false).replace(test::plistBytes({}, false).find("<dict/>"), 7, "<array/>"));
    for (const char* name : {"File.app", "Empty.app", "Garbage.app", "Array.app", "Missing.app"})
        EXPECT_FALSE(AppInventory::read(dir / name)) << name;
}

TEST(AppInventoryTest, InfoPlistThroughASymbolicLinkIsNotRead) {
    test::TempDir dir;
    const std::string real = test::makeBundle(dir / "Real.app", {{"CFBundleIdentifier", "com.example.real"}});
    // Linked.app and its Contents are real folders; only the Info.plist is a link, so the link
    // alone decides the result.
    dir.makeDir("Linked.app/Contents");
    ASSERT_EQ(::symlink(real.c_str(), (dir / "Linked.app/Contents/Info.plist").c_str()), 0);
    EXPECT_FALSE(AppInventory::read(dir / "Linked.app"));
}

TEST(AppInventoryTest, SystemBundlesByPathPrefix) {
    struct Case {
        const char* path;
        bool system;
    };
    // The prefixes match whole folder names and heed case: "/SystemX" and "/Library/AppleX" share
    // the letters but not the folder, and "/system" differs in case.
    const Case cases[] = {
        {"/Library/Apple/System/Library/CoreServices/Tool.app", true},
        {"/System/Applications/Tool.app", true},
        {"/Applications/Tool.app", false},
        {"/system/Applications/Tool.app", false},
        {"/SystemX/Tool.app", false},
        {"/Library/AppleX/Tool.app", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AppInventory::isSystemPath(c.path), c.system) << c.path;
}

TEST(AppInventoryTest, DiscoverTakesTopLevelBundlesOnceSortedByName) {
    test::TempDir dir;
    const std::string apps = dir.makeDir("Applications");
    const std::string utilities = dir.makeDir("Utilities");
    test::makeBundle(apps + "/zeta.app", {{"CFBundleIdentifier", "com.example.zeta"}});
    test::makeBundle(apps + "/Alpha.app", {{"CFBundleIdentifier", "com.example.alpha"}}, true);
    test::makeBundle(apps + "/Tool.app", {{"CFBundleIdentifier", "com.example.tool.a"}});
    test::makeBundle(utilities + "/Tool.app", {{"CFBundleIdentifier", "com.example.tool.b"}});
    // From here on nothing is listed: the extension in capitals, another extension after it, a
    // bundle one folder deeper, one without an identifier, and a folder without an Info.plist.
    test::makeBundle(apps + "/Tools.APP", {{"CFBundleIdentifier", "com.example.upper"}});
    test::makeBundle(apps + "/Tools.app.bak", {{"CFBundleIdentifier", "com.example.backup"}});
    test::makeBundle(apps + "/Nested/Inner.app", {{"CFBundleIdentifier", "com.example.inner"}});
    test::makeBundle(apps + "/Broken.app", {{"CFBundleName", "No identifier"}});
    dir.makeDir("Applications/Empty.app");

    // The first folder is given twice but its bundles are listed once. The last two do not exist
    // and add nothing, without spoiling the rest.
    const auto found =
        AppInventory::discover({apps, utilities, apps, dir / "missing", dir / "Applications/zeta.app/x"});
    EXPECT_EQ(names(found), (std::vector<std::string>{"Alpha", "Tool", "Tool", "zeta"}));
    ASSERT_EQ(found.size(), 4u);
    // Two applications may share a name: being at different paths, both are kept, here with the
    // one from the first folder ahead.
    EXPECT_EQ(found[1].path, apps + "/Tool.app");
    EXPECT_EQ(found[2].path, utilities + "/Tool.app");
    EXPECT_TRUE(AppInventory::discover({}).empty());
    EXPECT_TRUE(AppInventory::discover({dir / "missing"}).empty());
}

TEST(AppInventoryTest, LastUsedComesFromTheRecentlyUsedList) {
    test::TempDir dir;
    const std::string file = dir.writeFile("report 1.txt", "x");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(dataHome);
    const std::string list = std::string(dataHome) + "/recently-used.xbel";
    // Rewrites the whole list and sets its modification time by hand. Both dates used below have
    // the same length, so the file's size stays equal, and two quick writes might otherwise carry
    // nearly the same time.
    const auto write = [&](const char* date, time_t mtime) {
        FILE* out = std::fopen(list.c_str(), "w");
        // The space in the file name is written as %20, so a match needs the address decoded. The
        // path is an argument and not part of the format, so its percent sign is left alone.
        std::fprintf(
            out,
            "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n"
            "<bookmark href=\"file://%s\" added=\"2020-01-01T00:00:00Z\" modified=\"%s\"/>\n</xbel>\n",
            (dir.path() + "/report%201.txt").c_str(), date);
        std::fclose(out);
        const utimbuf times{mtime, mtime};
        ::utime(list.c_str(), &times);
    };
    write("2024-05-06T07:08:09Z", 1000);
    // The date is the entry's "modified", not its "added" of 2020: 19849 days of 86400 seconds,
    // plus 25689 seconds for 07:08:09, make 1714979289.
    EXPECT_EQ(AppInventory::lastUsed(file), Date(std::chrono::seconds(1714979289)));
    EXPECT_FALSE(AppInventory::lastUsed(dir / "other"));
    write("2024-05-06T07:08:10Z", 2000); // a changed list is read again
    EXPECT_EQ(AppInventory::lastUsed(file), Date(std::chrono::seconds(1714979290)));
    // With the list gone, the date read before must not be remembered. This also leaves no list
    // behind for other tests in the process.
    std::remove(list.c_str());
    EXPECT_FALSE(AppInventory::lastUsed(file));
}

TEST(AppInventoryTest, MeasureFillsEveryOptionalField) {
    test::TempDir dir;
    test::makeBundle(dir / "Tool.app", {{"CFBundleIdentifier", "com.example.tool"}});
    dir.writeFile("Tool.app/Contents/Resources/data", std::string(10000, 'x'));
    const auto app = AppInventory::read(dir / "Tool.app");
    ASSERT_TRUE(app);
    const InstalledApp measured = AppInventory::measure(*app);
    ASSERT_TRUE(measured.measurement);
    // The Info.plist and the data file; the first adds to the size, hence "at least" below.
    EXPECT_EQ(measured.measurement->files, 2);
    EXPECT_GE(measured.measurement->logical, 10000);
    ASSERT_TRUE(measured.signature);
    // A missing signature is an answer of its own kind, not an empty field.
    EXPECT_EQ(measured.signature->kind, SignatureInfo::Kind::unsigned_);
    EXPECT_FALSE(measured.lastUsed);

    // The old measurement is carried over on purpose: measuring a path that does not exist must
    // clear it rather than keep it, while the signature field still gets an answer.
    InstalledApp gone = *app;
    gone.path = dir / "Gone.app";
    gone.measurement = measured.measurement;
    const InstalledApp refreshed = AppInventory::measure(gone);
    EXPECT_FALSE(refreshed.measurement);
    EXPECT_TRUE(refreshed.signature);
}

TEST(AppInventoryTest, MeasureTakesEachFieldFromTheEnvironment) {
    InstalledApp app;
    app.path = "/nowhere/Tool.app";
    const Date used = Date(std::chrono::seconds(1'714'979'289));
    const SignatureInfo signed_{.kind = SignatureInfo::Kind::developerID,
                                .teamID = "TEAM",
                                .authority = "Developer ID Application: Example (TEAM)",
                                .valid = true};
    // Collects the path of every question put to the lambdas below, which hold it by reference.
    std::vector<std::string> asked;
    AppInventory::InventoryEnvironment environment{
        .measure = [&](const std::string& path) -> std::optional<Measurement> {
            asked.push_back(path);
            Measurement measurement;
            measurement.allocated = 4096;
            return measurement;
        },
        .signature =
            [&](const std::string& path) {
                asked.push_back(path);
                return signed_;
            },
        .lastUsed = [&](const std::string& path) -> std::optional<Date> {
            asked.push_back(path);
            return used;
        },
    };
    const InstalledApp measured = AppInventory::measure(app, environment);
    // Three questions, and all three fields filled below, mean each lambda was asked exactly once,
    // with the application's own path.
    EXPECT_EQ(asked, std::vector<std::string>(3, app.path));
    ASSERT_TRUE(measured.measurement);
    EXPECT_EQ(measured.measurement->allocated, 4096);
    EXPECT_EQ(measured.signature, signed_);
    EXPECT_EQ(measured.lastUsed, used);

    // Absent answers replace what the application held before.
    environment.measure = [](const std::string&) { return std::optional<Measurement>(); };
    // The signature lambda stays as it was; only the two emptied answers are checked after this.
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    const InstalledApp refreshed = AppInventory::measure(measured, environment);
    EXPECT_FALSE(refreshed.measurement);
    EXPECT_FALSE(refreshed.lastUsed);
}

} // namespace
} // namespace pelx
