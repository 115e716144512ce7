/*
 * Exercises InstalledInventory::discover against small machines built on disk, then checks which
 * rows it returns and what each row carries. Each test writes its desktop entries, Flatpaks,
 * Snaps, AppImages or package lists first and calls discover only afterwards, since the inventory
 * reflects the disk at that moment. Rows are then looked up by id, or flattened to text lines when
 * a whole inventory is compared. Some tests pass a discovered row on to AppInventory for
 * measuring, associated files or a removal command. The recurring rule is that one application
 * gives one row, however many entries start it, and that its provenance survives the merging.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Applications/AppInventory.h"
#include "Applications/InstalledInventory.h"
#include "Platform/Applications/PackageDatabase.h"
#include "StorageAccounting/Measure.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

/// Measures files on disk but reads nothing of the machine's own (no recently-used list, no
/// package database).
AppInventory::InventoryEnvironment fakeEnvironment() {
    AppInventory::InventoryEnvironment environment;
    // Sizes come from the real Measure::item, so tests can compare byte counts of files they
    // wrote. The signature stub returns an empty SignatureInfo, so a provenance wrongly replaced
    // during measuring shows up as a difference from the discovered one.
    environment.measure = Measure::item;
    environment.signature = [](const std::string&) { return SignatureInfo{}; };
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    return environment;
}

// Returns the first row with this id, or null. The pointer leads into inventory.apps, so the
// inventory must outlive it. Ids are not unique across sources: a package and a program in the
// home can both be "firefox", and tests where that happens compare all rows through settled()
// instead.
const InstalledApp* find(const InstalledInventory& inventory, const std::string& id) {
    for (const InstalledApp& app : inventory.apps)
        if (app.bundleID == id) return &app;
    return nullptr;
}

// The order of the two members matters: machine is built from dir, so dir must be declared first.
// It is then also destroyed last, after the machine that refers to it.
class InstalledInventoryTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};
};

// Walks through the keys that decide whether an entry becomes a row at all, a row the menu does
// not show, or a listed one. Hidden=true, Type=Link and a file without a group give no row, while
// NoDisplay=true gives a row with listed set to false.
TEST_F(InstalledInventoryTest, DesktopEntriesAreTheDistributionsApplications) {
    machine.systemEntry("org.example.Editor",
                        "[Desktop Entry]\nType=Application\nName=Editor\nName[fr]=Éditeur\n"
                        "Version=1.5\n");
    machine.systemEntry("helper", "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n");
    machine.systemEntry("gone", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    machine.systemEntry("site", "[Desktop Entry]\nType=Link\nName=Site\n");
    machine.systemEntry("broken", "no group here\n");
    machine.systemEntry("masked", "[Desktop Entry]\nType=Application\nName=Masked\n");
    // The user's file has the same id as the package's entry and overrides it. Hidden=true on a
    // lone entry removes it, as for "gone", but here a package's entry lies beneath, so the row
    // stays and only drops out of the menu.
    machine.userEntry("masked", "[Desktop Entry]\nType=Application\nName=Masked\nHidden=true\n");
    // This entry has no Name key, so the row falls back on the id and is called "my-script".
    machine.userEntry("my-script", "[Desktop Entry]\nType=Application\nExec=run.sh\n");

    // The locale is fr_CA while the entry only has Name[fr]. The lookup has to fall back from
    // language and country to the language alone to find "Éditeur".
    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "fr_CA");
    const InstalledApp* editor = find(inventory, "org.example.Editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, "Éditeur");
    EXPECT_EQ(editor->version, "") << "the entry's Version key is the file format's";
    EXPECT_EQ(editor->source, AppSource::package);
    EXPECT_FALSE(editor->isSystem);
    ASSERT_TRUE(editor->signature);
    // The kind named apple is what a distribution's package gets here. It describes where the
    // application comes from; valid stays false beside it, so the kind alone must not be read as a
    // verified signature.
    EXPECT_EQ(editor->signature->kind, SignatureInfo::Kind::apple);
    EXPECT_FALSE(editor->signature->valid);

    const InstalledApp* helper = find(inventory, "helper");
    ASSERT_TRUE(helper) << "a NoDisplay application is installed";
    EXPECT_FALSE(helper->listed);
    EXPECT_FALSE(find(inventory, "gone"));
    EXPECT_FALSE(find(inventory, "site"));
    EXPECT_FALSE(find(inventory, "broken"));
    const InstalledApp* masked = find(inventory, "masked");
    ASSERT_TRUE(masked) << "the user's hidden copy hides the package's entry, installed still";
    EXPECT_FALSE(masked->listed);
    const InstalledApp* script = find(inventory, "my-script");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->name, "my-script");
    EXPECT_EQ(script->source, AppSource::desktopEntry);

    // listed() leaves out the rows whose listed flag is false and returns the rest in a set order.
    // "Éditeur" comes before "my-script", which neither byte order of the names gives (É starts
    // with 0xC3, above "m") nor byte order of the ids ("my-script" is before
    // "org.example.Editor").
    std::vector<std::string> listed;
    for (const InstalledApp& app : inventory.listed()) listed.push_back(app.name);
    EXPECT_EQ(listed, (std::vector<std::string>{"Éditeur", "my-script"}));
}

// Checks how the program is taken from Exec. Only a user's entry keeps one; for a package's entry
// it stays empty even though Exec holds a full path.
TEST_F(InstalledInventoryTest, AUsersEntryKeepsTheProgramItStarts) {
    machine.systemEntry("packaged",
                        "[Desktop Entry]\nType=Application\nName=Packaged\nExec=/usr/bin/packaged\n");
    machine.userEntry("foo", "[Desktop Entry]\nType=Application\nName=Foo\nExec=\"/opt/Foo/foo\" %U\n");
    machine.userEntry("named", "[Desktop Entry]\nType=Application\nName=Named\nExec=named --quiet\n");
    machine.userEntry("wrapped", "[Desktop Entry]\nType=Application\nName=Wrapped\nExec=env A=1 /opt/W/w\n");
    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    // Quotes, arguments and field codes are stripped: "/opt/Foo/foo" %U becomes /opt/Foo/foo and
    // named --quiet becomes named, left as a bare word and not resolved to a path. A line that
    // goes through env yields nothing, since its first word is not the application's program.
    const std::pair<const char*, const char*> programs[] = {
        {"packaged", ""}, {"foo", "/opt/Foo/foo"}, {"named", "named"}, {"wrapped", ""}};
    for (const auto& [id, program] : programs) {
        const InstalledApp* app = find(inventory, id);
        ASSERT_TRUE(app) << id;
        EXPECT_EQ(app->program, program) << id;
    }
}

// Covers system, user and extra installations together, because a remote's name only means
// something within its own installation. "flathub" is configured in both the system and the user
// installation with different addresses, and each application must be judged by the remote next to
// it.
TEST_F(InstalledInventoryTest, FlatpaksOfEveryInstallationWithTheirProvenance) {
    // The metadata says "Notes" while the exported desktop entry says "Notes FR", so the name
    // expected further down shows which of the two wins. The version 3.2 has only this source.
    const std::string meta =
        "<component><name>Notes</name><releases><release version=\"3.2\"/></releases></component>";
    machine.flatpak(machine.systemFlatpak(), "org.example.Notes", "flathub", meta, "Notes FR");
    machine.remote(machine.systemFlatpak(), "flathub", "https://dl.flathub.org/repo/", true, "Flathub");
    machine.flatpak(machine.userFlatpak(), "com.vendor.Tool", "vendor", "");
    machine.remote(machine.userFlatpak(), "vendor", "https://apps.vendor.example/repo", true, "Vendor Apps");
    machine.flatpak(machine.userFlatpak(), "io.loose.Thing", "loose", "");
    machine.remote(machine.userFlatpak(), "loose", "https://loose.example/repo", false);
    // A remote called "flathub" that is not Flathub's address is not the store.
    machine.flatpak(machine.userFlatpak(), "net.mirror.App", "flathub", "");
    machine.remote(machine.userFlatpak(), "flathub", "https://flathub.org.evil.example/repo", true);
    // The extra installation is known solely through the file in installations.d. Its id comes
    // from the group header, [Installation "extra"], and not from DisplayName, which differs by
    // its capital letter; the expected "--installation=extra" depends on that.
    const std::string extra = dir / "machine/extra-flatpak";
    machine.write("etc/flatpak/installations.d/extra.conf",
                  "[Installation \"extra\"]\nPath=" + extra + "\nDisplayName=Extra\n");
    machine.flatpak(extra, "org.example.Extra", "", "");
    // The application names a remote that is not configured in its installation. The remote's name
    // is still kept as the team, but the kind falls to other, as nothing says what the remote was.
    machine.flatpak(machine.userFlatpak(), "org.example.Orphan", "removed-remote", "");
    // Half installed: no active deployment.
    std::filesystem::create_directories(machine.userFlatpak() + "/app/org.example.Partial/x86_64/stable");

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    // One expected row. team is the remote's name as recorded for the application, authority is
    // the remote's title, and installation is the flatpak option that selects the installation. An
    // empty optional means the row must carry no value, which differs from carrying an empty
    // string.
    struct Expected {
        const char* id;
        SignatureInfo::Kind kind;
        std::optional<std::string> team;
        std::optional<std::string> authority;
        const char* installation;
    };
    // Each line takes another branch of the provenance choice. The store's own address gives
    // appStore, another remote configured with true gives developerID, and one configured with
    // false gives adHoc. With no known remote the kind is other and the authority is the word
    // "Flatpak". A remote without a title leaves the authority unset, as for "loose".
    const Expected cases[] = {
        {"org.example.Notes", SignatureInfo::Kind::appStore, "flathub", "Flathub", "--system"},
        {"com.vendor.Tool", SignatureInfo::Kind::developerID, "vendor", "Vendor Apps", "--user"},
        {"io.loose.Thing", SignatureInfo::Kind::adHoc, "loose", {}, "--user"},
        {"net.mirror.App", SignatureInfo::Kind::developerID, "flathub", {}, "--user"},
        // Where it came from is unknown, not that it is a Flatpak.
        {"org.example.Extra", SignatureInfo::Kind::other, {}, "Flatpak", "--installation=extra"},
        {"org.example.Orphan", SignatureInfo::Kind::other, "removed-remote", "Flatpak", "--user"},
    };
    for (const Expected& e : cases) {
        const InstalledApp* app = find(inventory, e.id);
        ASSERT_TRUE(app) << e.id;
        EXPECT_EQ(app->source, AppSource::flatpak);
        EXPECT_EQ(app->signature->kind, e.kind) << e.id;
        EXPECT_EQ(app->signature->teamID, e.team) << e.id;
        EXPECT_EQ(app->signature->authority, e.authority) << e.id;
        // valid is false for each of these kinds, the store included. The kind is read from
        // configuration and must not be shown as a checked signature.
        EXPECT_FALSE(app->signature->valid) << e.id;
        EXPECT_EQ(app->installation, e.installation) << e.id;
    }
    // No null check is needed here or for com.vendor.Tool below: the loop's ASSERT_TRUE ends the
    // test if one of the rows in the table was not found.
    const InstalledApp* notes = find(inventory, "org.example.Notes");
    EXPECT_EQ(notes->name, "Notes FR") << "the desktop entry's translated name";
    EXPECT_EQ(notes->version, "3.2");
    // The path is the application's folder, above architecture, branch and deployment, not the
    // active deployment inside it.
    EXPECT_EQ(notes->path, machine.systemFlatpak() + "/app/org.example.Notes");
    // With neither metadata nor a desktop entry to give a name, the id serves as the name.
    EXPECT_EQ(find(inventory, "com.vendor.Tool")->name, "com.vendor.Tool");
    EXPECT_FALSE(find(inventory, "org.example.Partial"));
    EXPECT_TRUE(inventory.flatpakIds.contains("org.example.Partial")) << "its data is still not a leftover";
    EXPECT_TRUE(inventory.flatpaksRead);
}

// Gives five applications extra or replaced entries in the user's menu folder and expects exactly
// five rows. Merging must not change the row's source, id or path, though the user's own wording
// may replace the name.
TEST_F(InstalledInventoryTest, OneRowPerApplicationWhateverEntriesTheUserKeeps) {
    machine.flatpak(machine.userFlatpak(), "com.example.Music", "", "", "Music");
    machine.userEntry("com.example.Music",
                      "[Desktop Entry]\nType=Application\nName=Music\nExec=flatpak run com.example.Music\n");
    const std::string tunes = machine.snap("tunes", "42", "name: tunes\ntitle: Tunes\n");
    machine.write(tunes + "/42/meta/gui/tunes.desktop", "[Desktop Entry]\nType=Application\nName=Tunes\n");
    // The file name is the Snap's name, an underscore and the name of the entry in meta/gui.
    // "tunes_tunes" therefore stands for tunes.desktop of the Snap "tunes" and is merged into it.
    machine.userEntry("tunes_tunes", "[Desktop Entry]\nType=Application\nName=Tunes\nExec=/snap/bin/tunes\n");
    const std::string packaged =
        machine.systemEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\n");
    machine.userEntry("editor",
                      "[Desktop Entry]\nType=Application\nName=My Editor\nExec=editor --no-splash\n");
    // An AppImage keeps its file name as id, but takes "Krita Studio" from the entry that starts
    // it. That entry is matched by the quoted path in Exec, not by its name, and is remembered as
    // the row's companion.
    const std::string image = machine.appImage("Krita-5.2.1-x86_64.AppImage");
    const std::string integration = machine.userEntry(
        "appimagekit_0f1e-Krita",
        "[Desktop Entry]\nType=Application\nName=Krita Studio\nExec=\"" + image + "\" %F\n");
    // A dotfile manager's link to the user's own entry.
    const std::string kept = machine.write(machine.home() + "/dotfiles/mine.desktop",
                                           "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    // The row must point to the link in the menu folder and not to the file it leads to. Acting on
    // the resolved path would touch the user's dotfiles instead of the menu entry.
    const std::string linked = machine.home() + "/.local/share/applications/mine.desktop";
    std::filesystem::create_symlink(kept, linked);

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    struct Row {
        std::string name;
        std::string id;
        AppSource source;
        std::string path;
    };
    std::vector<Row> rows;
    for (const InstalledApp& app : inventory.apps)
        rows.push_back({app.name, app.bundleID, app.source, app.path});
    // Listed in the order discover must return, which for these rows is by name: "Music" comes
    // before "My Editor" because "u" sorts before "y". The editor's row mixes two files, with the
    // name from the user's copy and the path from the package's entry.
    const std::vector<Row> expected{
        {"Krita Studio", "Krita-5.2.1-x86_64.AppImage", AppSource::appImage, image},
        {"Mine", "mine", AppSource::desktopEntry, linked},
        {"Music", "com.example.Music", AppSource::flatpak, machine.userFlatpak() + "/app/com.example.Music"},
        {"My Editor", "editor", AppSource::package, packaged},
        {"Tunes", "tunes", AppSource::snap, machine.snapRoot() + "/tunes"},
    };
    // This is an EXPECT and not an ASSERT, so a wrong count still lets the loop compare the rows
    // both lists have. std::min keeps the index within the shorter one.
    EXPECT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < std::min(rows.size(), expected.size()); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
        EXPECT_EQ(rows[i].id, expected[i].id) << i;
        EXPECT_EQ(rows[i].source, expected[i].source) << i;
        EXPECT_EQ(rows[i].path, expected[i].path) << i;
    }
    const InstalledApp* editor = find(inventory, "editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->signature->kind, SignatureInfo::Kind::apple) << "the package's provenance";
    EXPECT_EQ(find(inventory, "Krita-5.2.1-x86_64.AppImage")->companion, integration);

    // The user's copies are the data of the application they copy.
    const std::pair<const char*, std::string> copies[] = {
        {"com.example.Music", machine.home() + "/.local/share/applications/com.example.Music.desktop"},
        {"tunes", machine.home() + "/.local/share/applications/tunes_tunes.desktop"},
        {"editor", machine.home() + "/.local/share/applications/editor.desktop"},
    };
    // Compares the complete list of associated files, so both a lost copy and a stray extra file
    // fail. The user's copy has to turn up here because it no longer has a row of its own through
    // which it could be found.
    for (const auto& [id, copy] : copies) {
        std::vector<std::string> associated;
        for (const AssociatedFile& file : AppInventory::associatedFiles(*find(inventory, id), machine.home()))
            associated.push_back(file.path);
        EXPECT_EQ(associated, std::vector<std::string>{copy}) << id;
    }
}

/// What the inventory made of a machine, one line per row in text order: "<source> <id>", then
/// the file name of its companion after "&" and of each entry it keeps after "+", and "(hidden)"
/// when the menu does not show it.
std::vector<std::string> settled(const InstalledInventory& inventory) {
    // Indexed by the numeric value of AppSource, so the words must stay in the order of its
    // enumerators. A new or moved enumerator needs the same change here, or rows get the wrong
    // label or the index runs past the end.
    constexpr const char* sources[] = {"bundle", "package", "desktopEntry", "flatpak", "snap", "appImage"};
    std::vector<std::string> lines;
    for (const InstalledApp& app : inventory.apps) {
        std::string line = std::string(sources[static_cast<int>(app.source)]) + " " + app.bundleID;
        if (!app.companion.empty()) line += " &" + std::filesystem::path(app.companion).filename().string();
        // A program folder is written after "?". It differs from the companion's "&": the folder
        // is recorded, but it is not claimed by the row, as when several programs share it.
        if (!app.programFolder.empty())
            line += " ?" + std::filesystem::path(app.programFolder).filename().string();
        // Entries are written in the order the row holds them, since only whole lines are sorted
        // below. A case with several kept entries would therefore depend on that order too.
        for (const std::string& entry : app.entries)
            line += " +" + std::filesystem::path(entry).filename().string();
        if (!app.listed) line += " (hidden)";
        lines.push_back(line);
    }
    std::ranges::sort(lines);
    return lines;
}

/// The applications whose associated files in the user's menu folder are not the entries they
/// keep, or "".
std::string entriesNotAssociated(const InstalledInventory& inventory, const std::string& home) {
    // Collects ids, each with a space in front, so a failing comparison with "" names all the
    // applications concerned at once.
    std::string failure;
    const std::string menu = home + "/.local/share/applications/";
    for (const InstalledApp& app : inventory.apps) {
        std::vector<std::string> associated;
        // Only files in the menu folder count; data elsewhere in the home is ignored. A row's
        // companion and its own entry are not in entries and so must not appear here either: for
        // the AppImage with two starters, a-krita.desktop is the companion and only
        // b-krita.desktop is expected.
        for (const AssociatedFile& file : AppInventory::associatedFiles(app, home))
            if (file.path.starts_with(menu)) associated.push_back(file.path);
        std::vector<std::string> kept = app.entries;
        // Both lists are sorted because only their contents matter. Being vectors and not sets,
        // they still differ if one file is reported twice.
        std::ranges::sort(associated);
        std::ranges::sort(kept);
        if (associated != kept) failure += " " + app.bundleID;
    }
    return failure;
}

// A table of small machines, each with the complete list of rows it must give. A user's entry has
// to end up either as a row or attached to one; if it were lost or counted twice, the expected
// lines would not match.
TEST_F(InstalledInventoryTest, EachUserEntryIsOneRowOrPartOfOne) {
    // The text ends with a newline while still inside the [Desktop Entry] group, so a case can
    // append another key such as NoDisplay=true by plain concatenation.
    const auto entry = [](const std::string& exec, const std::string& name = "Tool") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
    };
    // A Snap's entry as snapd exports it from meta/gui.
    const auto provides = [](const test::FakeLinuxApps& m, const std::string& snap,
                             const std::string& revision, const std::string& file) {
        // The file in meta/gui carries no Snap prefix. The prefix belongs to the exported name
        // alone, which is why the cases pair tunes.desktop here with a user's entry called
        // tunes_tunes.
        m.write(m.snapRoot() + "/" + snap + "/" + revision + "/meta/gui/" + file + ".desktop",
                "[Desktop Entry]\nType=Application\nName=Tunes\n");
    };
    // Puts the program in a folder of its own below the home and returns its full path, ready for
    // an Exec line. Because nothing else lives in that folder, the row may claim it, shown as
    // "&firefox".
    const auto homeFirefox = [](const test::FakeLinuxApps& m) {
        return m.write(m.home() + "/.local/opt/firefox/firefox", "#!/bin/sh\n");
    };
    struct Case {
        const char* name;
        std::function<void(const test::FakeLinuxApps&)> setup;
        std::vector<std::string> rows;
    };
    // Expected lines are in byte order, as settled() sorts them, and all rows of the machine must
    // be named. A new case has to keep to that order or it fails even with the right rows.
    const Case cases[] = {
        // Snaps: only an entry the Snap provides is the Snap's.
        {"a Snap's entry that it provides joins it",
         [&](const test::FakeLinuxApps& m) {
             m.snap("tunes", "42", "name: tunes\n");
             provides(m, "tunes", "42", "tunes");
             m.userEntry("tunes_tunes", entry("/snap/bin/tunes"));
         },
         {"snap tunes +tunes_tunes.desktop"}},
        {"an entry named like a Snap's that it does not provide stays a row",
         [&](const test::FakeLinuxApps& m) {
             m.snap("tunes", "42", "name: tunes\n");
             provides(m, "tunes", "42", "tunes");
             // The prefix "tunes_" fits, but the Snap has no mixer.desktop in meta/gui. Matching
             // by prefix alone would hand the user's own program to the Snap.
             m.userEntry("tunes_mixer", entry("/home/me/mixer"));
         },
         {"desktopEntry tunes_mixer", "snap tunes"}},
        {"a parallel instance's entry joins the instance",
         [&](const test::FakeLinuxApps& m) {
             m.snap("tunes", "42", "name: tunes\n");
             provides(m, "tunes", "42", "tunes");
             // The instance's metadata still says "tunes"; its folder name tunes_work is what
             // tells it apart and becomes the row's id. In the entry's name the instance is joined
             // with "+", so tunes+work_tunes splits at the underscore into the instance tunes_work
             // and the file tunes.
             m.snap("tunes_work", "7", "name: tunes\n");
             provides(m, "tunes_work", "7", "tunes");
             m.userEntry("tunes+work_tunes", entry("/snap/bin/tunes_work"));
         },
         {"snap tunes", "snap tunes_work +tunes+work_tunes.desktop"}},
        {"an instance's entry never joins the Snap itself",
         [&](const test::FakeLinuxApps& m) {
             m.snap("tunes", "42", "name: tunes\n");
             provides(m, "tunes", "42", "tunes");
             // Here the instance is not installed. Its entry must stay a row, because giving it to
             // the plain Snap would tie it to an application it does not start.
             m.userEntry("tunes+work_tunes", entry("/snap/bin/tunes_work"));
         },
         {"desktopEntry tunes+work_tunes", "snap tunes"}},
        {"a folder or a link in meta/gui provides nothing",
         [&](const test::FakeLinuxApps& m) {
             const std::string tunes = m.snap("tunes", "42", "name: tunes\n");
             std::filesystem::create_directories(tunes + "/42/meta/gui/tunes.desktop");
             // A regular file is provided so that linked.desktop has a target that exists. The
             // link is thus refused for being a link and not for leading nowhere.
             provides(m, "tunes", "42", "real");
             std::filesystem::create_symlink("real.desktop", tunes + "/42/meta/gui/linked.desktop");
             m.userEntry("tunes_tunes", entry("/snap/bin/tunes"));
             m.userEntry("tunes_linked", entry("/snap/bin/tunes"));
         },
         {"desktopEntry tunes_linked", "desktopEntry tunes_tunes", "snap tunes"}},
        {"a Snap base has no row to take an entry",
         [&](const test::FakeLinuxApps& m) {
             // A base is a runtime for other Snaps and gets no row. Attaching the entry to it
             // would make the user's tool vanish from the inventory, so the entry keeps its own
             // row.
             m.snap("core22", "100", "name: core22\ntype: base\n");
             provides(m, "core22", "100", "tool");
             m.userEntry("core22_tool", entry("/home/me/tool"));
         },
         {"desktopEntry core22_tool"}},

        // Flatpaks.
        {"an entry named after a Flatpak joins it",
         [&](const test::FakeLinuxApps& m) {
             m.flatpak(m.userFlatpak(), "org.example.Music", "", "", "Music");
             m.userEntry("org.example.Music", entry("flatpak run org.example.Music"));
         },
         {"flatpak org.example.Music +org.example.Music.desktop"}},
        {"a half-installed Flatpak has no row to take an entry",
         [&](const test::FakeLinuxApps& m) {
             // Creates the application's folder without an active deployment. The id is known but
             // has no row, so the entry named after it must stand on its own.
             std::filesystem::create_directories(m.userFlatpak() + "/app/org.example.Partial/x86_64/stable");
             m.userEntry("org.example.Partial", entry("/home/me/partial"));
         },
         {"desktopEntry org.example.Partial"}},
        {"an entry starting a Flatpak's exported command joins it, though the command lies in the home",
         [&](const test::FakeLinuxApps& m) {
             // The exported command is a link into the deployment, and both lie under the home
             // with a user installation. The rule that a program in the home makes its entry a row
             // of its own must not apply here, or the Flatpak would appear twice.
             const std::string app = m.flatpak(m.userFlatpak(), "org.example.Music", "", "", "Music");
             const std::string command =
                 m.write(app + "/x86_64/stable/0123abcd/export/bin/org.example.Music", "#!/bin/sh\n");
             std::filesystem::create_directories(m.userFlatpak() + "/exports/bin");
             std::filesystem::create_symlink(command, m.userFlatpak() + "/exports/bin/org.example.Music");
             m.userEntry("org.example.Music", entry(m.userFlatpak() + "/exports/bin/org.example.Music"));
         },
         {"flatpak org.example.Music +org.example.Music.desktop"}},
        {"an entry that shows a Flatpak the menu hides shows its row",
         [&](const test::FakeLinuxApps& m) {
             // The deployment's own entry has NoDisplay=true and the user's copy does not. The
             // copy decides, so the expected line carries no "(hidden)".
             const std::string app = m.flatpak(m.userFlatpak(), "org.example.Music", "", "", "Music");
             m.write(app + "/x86_64/stable/0123abcd/export/share/applications/org.example.Music.desktop",
                     "[Desktop Entry]\nType=Application\nName=Music\nNoDisplay=true\n");
             m.userEntry("org.example.Music", entry("flatpak run org.example.Music"));
         },
         {"flatpak org.example.Music +org.example.Music.desktop"}},

        // Programs unpacked in the home: the entry is the program's row whatever its name.
        {"a user's copy of a package's entry running a home program",
         [&](const test::FakeLinuxApps& m) {
             // Same id, different program: the package starts firefox while the user's entry
             // starts a binary unpacked in the home. These are two installed applications, so both
             // rows remain and share the id "firefox".
             m.systemEntry("firefox", entry("firefox", "Firefox"));
             m.userEntry("firefox", entry(homeFirefox(m), "Firefox"));
         },
         {"desktopEntry firefox &firefox", "package firefox"}},
        {"an entry named after a Flatpak running a home program",
         [&](const test::FakeLinuxApps& m) {
             // The counterpart to the exported command above: the entry has the Flatpak's name,
             // but its program lies outside the Flatpak's installation. What it starts outweighs
             // what it is called.
             m.flatpak(m.userFlatpak(), "org.mozilla.firefox", "", "", "Firefox");
             m.userEntry("org.mozilla.firefox", entry(homeFirefox(m), "Firefox"));
         },
         {"desktopEntry org.mozilla.firefox &firefox", "flatpak org.mozilla.firefox"}},
        {"a user's copy of a package's entry is the package's",
         [&](const test::FakeLinuxApps& m) {
             m.systemEntry("editor", entry("editor", "Editor"));
             m.userEntry("editor", entry("editor --no-splash", "My Editor"));
         },
         {"package editor +editor.desktop"}},
        {"a user's copy that hides a package's entry hides it",
         [&](const test::FakeLinuxApps& m) {
             m.systemEntry("editor", entry("editor", "Editor"));
             m.userEntry("editor", entry("editor") + "NoDisplay=true\n");
         },
         {"package editor +editor.desktop (hidden)"}},
        {"two entries of one home program are its one row",
         [&](const test::FakeLinuxApps& m) {
             const std::string firefox = homeFirefox(m);
             // The longer-named entry is written first, yet "firefox" must be the row and this one
             // the attached entry. The choice may not depend on the order in which files were
             // created.
             m.userEntry("firefox-private", entry(firefox + " --private-window", "Firefox Private"));
             m.userEntry("firefox", entry(firefox, "Firefox"));
         },
         {"desktopEntry firefox &firefox +firefox-private.desktop"}},
        {"two entries of one program in a shared folder are one row that takes nothing",
         [&](const test::FakeLinuxApps& m) {
             // beta sits beside alpha, so opt/shared-tools does not belong to either program. Both
             // rows note it with "?" and neither has a "&" companion, since removing the folder
             // along with alpha would take beta with it.
             const std::string alpha = m.write(m.home() + "/opt/shared-tools/bin/alpha", "#!/bin/sh\n");
             m.write(m.home() + "/opt/shared-tools/bin/beta", "#!/bin/sh\n");
             m.userEntry("alpha", entry(alpha, "Alpha"));
             m.userEntry("alpha-safe", entry(alpha + " --safe", "Alpha Safe"));
             m.userEntry("beta", entry(m.home() + "/opt/shared-tools/bin/beta", "Beta"));
         },
         {"desktopEntry alpha ?shared-tools +alpha-safe.desktop", "desktopEntry beta ?shared-tools"}},

        // A hidden entry (a URL handler) starting a listed row's program is part of that row.
        {"a hidden handler of a home program, its id the shorter",
         [&](const test::FakeLinuxApps& m) {
             const std::string firefox = homeFirefox(m);
             // The hidden handler has the shorter id and sorts first as well, but the listed entry
             // must still become the row. Otherwise Firefox would drop out of the listed
             // applications because of its URL handler.
             m.userEntry("ff", entry(firefox + " --url %u", "Firefox URL") + "NoDisplay=true\n");
             m.userEntry("firefox", entry(firefox + " %F", "Firefox"));
         },
         {"desktopEntry firefox &firefox +ff.desktop"}},
        {"a hidden handler of a program outside the home",
         [&](const test::FakeLinuxApps& m) {
             // The program is written under the machine's root and not its home, so no companion
             // folder is claimed. zz-other shows the other side of the rule: no listed row starts
             // its program, so a hidden entry remains as a hidden row.
             const std::string zoom = m.write("opt/zoom/zoom", "program");
             m.userEntry("zoom-url", entry(zoom + " --url=%u", "Zoom URL") + "NoDisplay=true\n");
             m.userEntry("zoom", entry(zoom + " %U", "Zoom"));
             m.userEntry("zz-other",
                         entry(m.write("opt/other/other", "program"), "Other") + "NoDisplay=true\n");
         },
         {"desktopEntry zoom +zoom-url.desktop", "desktopEntry zz-other (hidden)"}},
        {"a hidden handler of a package's program",
         [&](const test::FakeLinuxApps& m) {
             // The ids differ and the program is what connects the two entries. Both Exec lines
             // hold the same full path, so the handler joins the package's row although a
             // package's row exposes no program of its own.
             const std::string editor = m.write("usr/bin/editor", "program");
             m.systemEntry("editor", entry(editor + " %F", "Editor"));
             m.userEntry("editor-url", entry(editor + " --url %u", "Editor URL") + "NoDisplay=true\n");
         },
         {"package editor +editor-url.desktop"}},

        // AppImages: every entry that starts one is part of its row.
        {"a second entry starting the same AppImage",
         [&](const test::FakeLinuxApps& m) {
             // One Exec line quotes the path and adds %F, the other has the bare path; both must
             // lead to the same image. One entry becomes the companion and the other is kept among
             // the entries.
             const std::string image = m.appImage("Krita-5.2.1-x86_64.AppImage");
             m.userEntry("a-krita", entry("\"" + image + "\" %F", "Krita"));
             m.userEntry("b-krita", entry(image, "Krita Safe Mode"));
         },
         {"appImage Krita-5.2.1-x86_64.AppImage &a-krita.desktop +b-krita.desktop"}},
    };
    for (const Case& c : cases) {
        // Each case gets a new folder and machine, so files from one cannot add rows to the next.
        // The fixture's own machine is not used in this test.
        test::TempDir root;
        const test::FakeLinuxApps fake(root);
        c.setup(fake);
        const InstalledInventory inventory = InstalledInventory::discover(fake.sources(), "en_US");
        EXPECT_EQ(settled(inventory), c.rows) << c.name;
        EXPECT_EQ(entriesNotAssociated(inventory, fake.home()), "") << c.name;
    }
}

/// An entry in a data folder Flatpak or snapd exports to is the application's own: it joins that
/// row and is never a row of its own. One named alike in another folder stays the package's.
TEST_F(InstalledInventoryTest, EntriesFlatpakAndSnapdExportJoinTheirRows) {
    const auto entry = [](const std::string& name, const std::string& more = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + more;
    };
    machine.flatpak(machine.systemFlatpak(), "org.example.Music", "", "", "Music");
    // Ends with a slash so that file names can be appended directly. The same string is later
    // given as a desktop folder, unlike the others without the slash, so recognising an export
    // folder must not depend on that spelling.
    const std::string exports = machine.systemFlatpak() + "/exports/share/applications/";
    machine.write(exports + "org.example.Music.desktop",
                  entry("Music", "Exec=flatpak run org.example.Music\n"));
    // The id is the Flatpak's followed by "." and more, so it counts as another export of
    // org.example.Music. Being hidden, it must neither add a row nor hide the one the first export
    // shows.
    machine.write(exports + "org.example.Music.Player.desktop", entry("Music Player", "NoDisplay=true\n"));
    machine.flatpak(machine.userFlatpak(), "org.example.Paint", "", "", "");
    machine.write(machine.userFlatpak() + "/exports/share/applications/org.example.Paint.desktop",
                  entry("Paint", "Exec=flatpak run org.example.Paint\n"));
    // Named after the user's Flatpak but in the system installation's exports: no export of it.
    machine.flatpak(machine.userFlatpak(), "org.example.Brush", "", "", "Brush");
    machine.write(exports + "org.example.Brush.desktop", entry("Brush", "Exec=brush\n"));
    const std::string tunes = machine.snap("tunes", "42", "name: tunes\ntitle: Tunes\n");
    machine.write(tunes + "/42/meta/gui/tunes.desktop", entry("Tunes"));
    machine.write("var/lib/snapd/desktop/applications/tunes_tunes.desktop",
                  entry("Tunes", "Exec=/snap/bin/tunes\n"));
    // Has the id of an installed Flatpak but lies in the distribution's own folder. Both rows are
    // expected, because joining depends on the folder as well as on the name.
    machine.systemEntry("org.example.Tool", entry("Tool", "Exec=tool\n"));
    machine.flatpak(machine.systemFlatpak(), "org.example.Tool", "", "", "Tool");
    // Of two Flatpaks whose ids start alike, an export joins the one named exactly, else the longest
    // id it starts with and a ".": both hidden but for what joins them.
    for (const std::string id : {"org.example.Editor", "org.example.Editor.Devel"}) {
        // Both Flatpaks start out hidden through their deployed entry. Whichever becomes visible
        // later is the one that received the visible exports, which makes the joining observable
        // although joined exports are not written out by settled().
        const std::string app = machine.flatpak(machine.systemFlatpak(), id, "", "", id);
        machine.write(app + "/x86_64/stable/0123abcd/export/share/applications/" + id + ".desktop",
                      entry(id, "NoDisplay=true\n"));
    }
    machine.write(exports + "org.example.Editor.Devel.desktop", entry("Editor (Devel)"));
    // The id starts with both org.example.Editor and org.example.Editor.Devel, each followed by
    // ".". The longer one must win; if the shorter did, org.example.Editor would lose its
    // "(hidden)" in the expected rows.
    machine.write(exports + "org.example.Editor.Devel.Helper.desktop", entry("Editor Helper"));
    ApplicationSources sources = machine.sources();
    // Replaces the default folders so that the export folders are searched like ordinary data
    // folders. That is how an exported entry could be mistaken for a package's.
    sources.systemDesktopFolders = {machine.root() + "/usr/share/applications",
                                    machine.userFlatpak() + "/exports/share/applications", exports,
                                    machine.root() + "/var/lib/snapd/desktop/applications"};

    const InstalledInventory inventory = InstalledInventory::discover(sources, "en_US");
    // No line has a "+": exported entries join their row without being kept among its entries, as
    // they are not copies made by the user.
    EXPECT_EQ(
        settled(inventory),
        (std::vector<std::string>{"flatpak org.example.Brush", "flatpak org.example.Editor (hidden)",
                                  "flatpak org.example.Editor.Devel", "flatpak org.example.Music",
                                  "flatpak org.example.Paint", "flatpak org.example.Tool",
                                  "package org.example.Brush", "package org.example.Tool", "snap tunes"}));
    const InstalledApp* paint = find(inventory, "org.example.Paint");
    ASSERT_TRUE(paint);
    EXPECT_TRUE(paint->listed) << "shown as its exported entry is";
}

TEST_F(InstalledInventoryTest, SnapsAreMeasuredOnTheirImage) {
    // The last argument sets the size of the Snap's image to 70000 bytes. The title gives the
    // name, and the quotes around the version have to be removed.
    machine.snap("notes", "42", "name: notes\ntitle: Notes Pro\nversion: '5.1'\n", 70000);
    // A revision starting with "x" is how snapd marks a Snap installed from a local file, hence
    // adHoc instead of appStore for this row.
    machine.snap("local-tool", "x1", "name: local-tool\nversion: 0.1\n");
    machine.snap("core22", "100", "name: core22\ntype: base\n");
    // "latest" is neither a number nor an "x" revision, so there is no revision to describe and no
    // row appears.
    machine.snap("bad-rev", "latest", "name: bad\n");

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    const InstalledApp* notes = find(inventory, "notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->name, "Notes Pro");
    EXPECT_EQ(notes->version, "5.1");
    EXPECT_EQ(notes->signature->kind, SignatureInfo::Kind::appStore);
    EXPECT_FALSE(notes->signature->teamID) << "no publisher is claimed without its assertion";
    EXPECT_EQ(find(inventory, "local-tool")->signature->kind, SignatureInfo::Kind::adHoc);
    EXPECT_FALSE(find(inventory, "core22"));
    EXPECT_FALSE(find(inventory, "bad-rev"));
    // A base has no row, yet its name is still recorded, so that code asking whether a Snap is
    // installed finds it.
    EXPECT_TRUE(inventory.snapNames.contains("core22"));

    // Measuring returns a new InstalledApp and leaves the discovered one as it was, so the two
    // signatures can be compared afterwards.
    const InstalledApp measured = AppInventory::measure(*notes, fakeEnvironment());
    ASSERT_TRUE(measured.measurement);
    EXPECT_EQ(measured.measurement->logical, 70000) << "the image, not the mounted revision";
    EXPECT_EQ(measured.signature, notes->signature) << "provenance stays";
}

// The icon is passed on as the entry gives it: a theme name stays a name and a path stays a path,
// and an entry without an Icon key leaves it empty. A Snap has no entry here, so its icon is
// looked up in meta/gui of its revision.
TEST_F(InstalledInventoryTest, EachRowCarriesTheIconTheDesktopDrawsItWith) {
    machine.systemEntry("themed", "[Desktop Entry]\nType=Application\nName=T\nIcon=org.example.Themed\n");
    machine.userEntry("own", "[Desktop Entry]\nType=Application\nName=O\nIcon=/opt/own/own.png\n");
    machine.userEntry("bare", "[Desktop Entry]\nType=Application\nName=B\n");
    const std::string drawn = machine.snap("drawn", "7", "name: drawn\n");
    machine.write(drawn + "/7/meta/gui/icon.png", "png");
    machine.snap("plain", "8", "name: plain\n");
    // Writing a file below icon.svg makes icon.svg itself a folder. The lookup must therefore
    // check for a regular file and not just for something of that name.
    machine.write(machine.snapRoot() + "/plain/8/meta/gui/icon.svg/inside", "a folder is no icon");

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    const std::pair<const char*, std::string> icons[] = {{"themed", "org.example.Themed"},
                                                         {"own", "/opt/own/own.png"},
                                                         {"bare", ""},
                                                         {"drawn", drawn + "/7/meta/gui/icon.png"},
                                                         {"plain", ""}};
    for (const auto& [id, icon] : icons) {
        const InstalledApp* app = find(inventory, id);
        ASSERT_TRUE(app) << id;
        EXPECT_EQ(app->icon, icon) << id;
    }
}

TEST_F(InstalledInventoryTest, AppImagesAreRecognisedByTheirMagic) {
    machine.appImage("Krita-5.2.1-x86_64.AppImage");
    // Has no .AppImage ending, so only its contents can identify it. The script below is the
    // reverse, with the ending and the execute bit but other contents, and must give no row.
    machine.appImage("renamed");
    // A link to one kept elsewhere protects its data but is no application of its own: moving it
    // would move only the link.
    const std::string kept = machine.appImage("Zettlr-3.0.2-x86_64.AppImage", machine.home() + "/opt");
    std::filesystem::create_symlink(kept, machine.home() + "/Applications/Zettlr.AppImage");
    const std::string script = machine.write(machine.home() + "/Applications/Fake.AppImage", "#!/bin/sh\n");
    ::chmod(script.c_str(), 0755);
    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    const InstalledApp* krita = find(inventory, "Krita-5.2.1-x86_64.AppImage");
    ASSERT_TRUE(krita);
    // The version and architecture are cut from the displayed name, so
    // "Krita-5.2.1-x86_64.AppImage" becomes "Krita", while the id keeps the full file name.
    EXPECT_EQ(krita->name, "Krita");
    EXPECT_EQ(krita->signature->kind, SignatureInfo::Kind::unsigned_);
    EXPECT_TRUE(krita->isRemovableFile());
    EXPECT_TRUE(find(inventory, "renamed"));
    EXPECT_FALSE(find(inventory, "Fake.AppImage"));
    EXPECT_FALSE(find(inventory, "Zettlr.AppImage"));
    // The link's name is recorded although the link has no row.
    EXPECT_TRUE(std::ranges::find(inventory.appImageNames, "Zettlr.AppImage") !=
                inventory.appImageNames.end());
}

TEST_F(InstalledInventoryTest, LinkedRootsAreFollowedToTheirInstallation) {
    // Some distributions make /snap a link, and an installation may live on another disk.
    const std::string elsewhere = dir / "disk";
    // Writing the Flatpak first also creates the disk folder, which the rename below needs as the
    // parent of its target. The Snap is built at its normal place and then moved, which frees that
    // path for the link.
    machine.flatpak(elsewhere + "/flatpak", "org.example.Notes", "", "");
    machine.snap("notes", "3", "name: notes\n");
    std::filesystem::rename(machine.snapRoot(), elsewhere + "/snap");
    std::filesystem::create_directory_symlink(elsewhere + "/snap", machine.snapRoot());
    // Nothing has been written at the system installation's path in this test, so the parent
    // folder must be made before the link can be placed in it.
    std::filesystem::create_directories(std::filesystem::path(machine.systemFlatpak()).parent_path());
    std::filesystem::create_directory_symlink(elsewhere + "/flatpak", machine.systemFlatpak());

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    ASSERT_TRUE(find(inventory, "org.example.Notes"));
    // Paths are reported where the files really are and not through the link, for Flatpaks as well
    // as Snaps.
    EXPECT_EQ(find(inventory, "org.example.Notes")->path, elsewhere + "/flatpak/app/org.example.Notes");
    ASSERT_TRUE(find(inventory, "notes"));
    EXPECT_EQ(find(inventory, "notes")->path, elsewhere + "/snap/notes");
    EXPECT_TRUE(inventory.flatpaksRead && inventory.snapsRead);
}

// Separates a source that could not be read from one that is not there. The first must clear its
// flag and be named in unreadable; the second counts as read and empty.
TEST_F(InstalledInventoryTest, UnreadableSourcesAreReported) {
    machine.flatpak(machine.userFlatpak(), "org.example.Notes", "", "");
    machine.flatpak(machine.systemFlatpak(), "org.example.Locked", "", "");
    machine.snap("notes", "3", "name: notes\n");
    ::chmod((machine.systemFlatpak() + "/app").c_str(), 0);
    // The folder with the image files is locked separately from the mounted Snaps, and each must
    // be reported on its own.
    const std::string images = machine.root() + "/var/lib/snapd/snaps";
    ::chmod(machine.snapRoot().c_str(), 0);
    ::chmod(images.c_str(), 0);
    test::allowSearchUpTo(machine.home());
    test::giveToUnprivileged(machine.home());
    // Root is not held back by permission bits, so discovery has to run without privileges for the
    // locked folders to be unreadable. The callback reports a failure as text, and an empty string
    // means that all checks held.
    const std::string failure = test::runUnprivileged([&]() -> std::string {
        const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
        if (!find(inventory, "org.example.Notes")) return "the readable installation is still listed";
        // One locked installation is enough to clear flatpaksRead, even though the user's
        // installation was read and its application is listed. The desktop entries were not
        // touched, so their flag must stay set.
        if (inventory.flatpaksRead || inventory.snapsRead || !inventory.desktopEntriesRead)
            return "sources read";
        using Kind = InstalledInventory::Unreadable::Kind;
        // Compares kind, path and order. The Flatpak entry names the installation's root, although
        // the locked folder is app inside it.
        if (inventory.unreadable !=
            std::vector<InstalledInventory::Unreadable>{{Kind::flatpak, machine.systemFlatpak()},
                                                        {Kind::snap, machine.snapRoot()},
                                                        {Kind::snap, images}})
            return "unreadable sources not named";
        return "";
    });
    EXPECT_EQ(failure, "");

    // A machine with none of the sources. All three flags must be true, so a computer without
    // Flatpak or snapd does not produce a warning about unreadable data.
    test::TempDir empty;
    const InstalledInventory nothing =
        InstalledInventory::discover(test::FakeLinuxApps(empty).sources(), "en_US");
    EXPECT_TRUE(nothing.apps.empty());
    EXPECT_TRUE(nothing.flatpaksRead && nothing.snapsRead && nothing.desktopEntriesRead);
}

// Follows a packaged application from its desktop entry to its package, its size and the command
// that removes it. Discovery alone does not look up the package; measuring does, through the
// environment's callbacks.
TEST_F(InstalledInventoryTest, PackagedApplicationsAreMeasuredThroughTheirPackage) {
    const std::string entry =
        machine.systemEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\n");
    const std::string binary = machine.write("usr/bin/editor", std::string(9000, 'e'));
    // The list holds two folders, two files and a path that does not exist. Only the two files may
    // count, which gives the 2 expected below. The package's name, architecture included, comes
    // from the name of the list file.
    machine.write("var/lib/dpkg/info/editor-gtk:amd64.list",
                  "/usr\n/usr/bin\n" + binary + "\n" + entry + "\n/missing/file\n");
    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "en_US");
    const InstalledApp* editor = find(inventory, "editor");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(AppInventory::removalCommand(*editor)) << "no package known yet";

    AppInventory::InventoryEnvironment environment = fakeEnvironment();
    const std::string database = dir / "machine/var/lib/dpkg";
    // Both callbacks hold database by reference, so environment must not be used after that string
    // is gone.
    environment.packageOwner = [&](const std::string& path) {
        return PackageDatabase::owner(database, path);
    };
    environment.measurePackage = [&](const std::string& package) {
        return AppInventory::measurePackage(database, package);
    };
    const InstalledApp measured = AppInventory::measure(*editor, environment);
    EXPECT_EQ(measured.package, "editor-gtk:amd64");
    ASSERT_TRUE(measured.measurement);
    EXPECT_EQ(measured.measurement->files, 2);
    // The 9000 bytes of the binary plus the desktop entry. Its size is read from disk so that the
    // sum stays right if the entry's text changes.
    EXPECT_EQ(measured.measurement->logical, 9000 + static_cast<int64_t>(std::filesystem::file_size(entry)));
    // The command can be given now because measuring stored the package in the returned row; the
    // discovered one still has none.
    EXPECT_EQ(AppInventory::removalCommand(measured), "sudo apt remove editor-gtk:amd64");
}

} // namespace
} // namespace pelx
