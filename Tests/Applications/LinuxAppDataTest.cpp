// The user's data of Linux applications: associated files, uninstall items, removal commands and
// the leftovers of removed applications, on fake installations.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "Applications/AppInventory.h"
#include "Applications/InstalledInventory.h"
#include "Applications/LeftoverFinder.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

// This resolver claims no identifier, so a search given it decides from the inventory and the
// folders alone.
const LeftoverFinder::Resolver answersNo = [](const std::string&) { return false; };

// Every test gets a fresh temporary folder with a fake machine inside. `machine` is built from
// `dir`, so `dir` has to stay declared first: members are constructed in order of declaration and
// destroyed in reverse.
class LinuxAppDataTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};

    /// A folder of `bytes` bytes of data under the home.
    std::string data(const std::string& relative, size_t bytes = 40000) const {
        // The bytes go into one file called `data` inside the named folder. The default of 40000
        // lies well above the 16384-byte minimum the leftovers test searches with, so a folder
        // made without a size is never dropped there for being small.
        return machine.write(machine.home() + "/" + relative + "/data", std::string(bytes, 'd'));
    }

    // Discovery runs anew on each call, so whatever a test needs to be found must be on the fake
    // machine before it calls this.
    InstalledInventory inventory() const { return InstalledInventory::discover(machine.sources(), "en_US"); }

    // The result refers into `inventory.apps`, so the inventory must be kept in a variable that
    // outlives it. An unknown id throws, which fails the test at once instead of leaving a
    // reference to nothing.
    static const InstalledApp& app(const InstalledInventory& inventory, const std::string& id) {
        for (const InstalledApp& app : inventory.apps)
            if (app.bundleID == id) return app;
        throw std::runtime_error("no application " + id);
    }

    // The order of the leftovers is kept, so comparing the result with a list checks the sorting
    // too.
    static std::vector<std::string> paths(const std::vector<Leftover>& leftovers) {
        std::vector<std::string> out;
        for (const Leftover& leftover : leftovers)
            out.push_back(leftover.location + "/" + leftover.identifier);
        return out;
    }
};

TEST_F(LinuxAppDataTest, AssociatedFilesOfAFlatpakAreItsSandboxAndXdgEntries) {
    machine.flatpak(machine.userFlatpak(), "org.example.Notes", "", "", "Notes");
    data(".var/app/org.example.Notes", 90000);
    data(".config/org.example.Notes", 20000);
    data(".cache/org.example.Notes.thumbnails", 10000);
    data(".local/share/Notes", 30000);
    data("snap/org.example.Notes");
    machine.write(machine.home() + "/.config/autostart/org.example.Notes.desktop", "[Desktop Entry]\n");
    // `~/.local/state` becomes a link to a folder outside the home that holds an entry named
    // exactly after the application. A search that followed the link would report it as one more
    // associated file.
    std::filesystem::create_directories(dir / "outside/org.example.Notes");
    std::filesystem::create_directories(machine.home() + "/.local");
    std::filesystem::create_directory_symlink(dir / "outside", machine.home() + "/.local/state");

    const InstalledInventory found = inventory();
    const InstalledApp& notes = app(found, "org.example.Notes");
    const std::vector<AssociatedFile> files = AppInventory::associatedFiles(notes, machine.home());
    std::vector<std::pair<std::string, AssociatedFile::Confidence>> got;
    // Cuts the home and the slash after it, so the expected paths can be written relative to the
    // home.
    for (const AssociatedFile& file : files)
        got.emplace_back(file.path.substr(machine.home().size() + 1), file.confidence);
    using C = AssociatedFile::Confidence;
    const std::vector<std::pair<std::string, AssociatedFile::Confidence>> expected{
        {".var/app/org.example.Notes", C::identifier},
        {".local/share/Notes", C::nameMatch},
        {".config/org.example.Notes", C::identifier},
        {".cache/org.example.Notes.thumbnails", C::identifier},
        {".config/autostart/org.example.Notes.desktop", C::identifier},
    };
    // The sizes written above give the order: 90000, 30000, 20000 and 10000 bytes, then the
    // autostart entry of a few bytes. The folder called just `Notes` matches by name only, so it
    // carries the weaker confidence but still sorts by its size.
    EXPECT_EQ(got, expected)
        << "largest first; a linked XDG folder and another source's sandbox are not searched";
    EXPECT_EQ(files.front().location, "~/.var/app");

    const std::vector<CleanupItem> items = AppInventory::uninstallItems(notes, files);
    ASSERT_EQ(items.size(), files.size()) << "the Flatpak's own folder is never an item";
    for (const CleanupItem& item : items) EXPECT_NE(item.path, notes.path);
    EXPECT_EQ(AppInventory::removalCommand(notes), "flatpak uninstall --user org.example.Notes");
}

TEST_F(LinuxAppDataTest, RemovalFollowsTheSource) {
    machine.snap("notes", "3", "name: notes\n", 5000);
    machine.snap("notes_work", "4", "name: notes\n", 5000); // a parallel instance
    machine.appImage("Tool-1.0.AppImage");
    machine.userEntry("mine", "[Desktop Entry]\nType=Application\nName=Mine\n");
    machine.flatpak(machine.systemFlatpak(), "org.example.Sys", "", "");
    const InstalledInventory found = inventory();

    struct Case {
        const char* id;
        std::optional<std::string> command;
        bool bundleItem;
    };
    // Only the AppImage is itself a file to remove, so it has an item and no command. Snaps and
    // Flatpaks have a command and no item, and the parallel instance keeps its full name
    // `notes_work`. The plain user entry has neither.
    const Case cases[] = {
        {"notes", "snap remove notes", false},
        {"notes_work", "snap remove notes_work", false},
        {"Tool-1.0.AppImage", {}, true},
        {"mine", {}, false},
        {"org.example.Sys", "flatpak uninstall --system org.example.Sys", false},
    };
    for (const Case& c : cases) {
        const InstalledApp& subject = app(found, c.id);
        EXPECT_EQ(AppInventory::removalCommand(subject), c.command) << c.id;
        // With no associated files passed in, an item can only stand for the application itself.
        const auto items = AppInventory::uninstallItems(subject, {});
        EXPECT_EQ(items.size(), c.bundleItem ? 1u : 0u) << c.id;
        if (c.bundleItem) {
            EXPECT_EQ(items.front().path, subject.path);
        }
    }

    // Text shown for copying never carries what a hostile name would add to a command line.
    InstalledApp hostile = app(found, "notes");
    // The object is a copy of the Snap that gave `snap remove notes` above, with nothing but its
    // name changed, so the missing command must come from the name.
    hostile.bundleID = "notes; rm -rf ~";
    EXPECT_FALSE(AppInventory::removalCommand(hostile));
    hostile = app(found, "org.example.Sys");
    hostile.bundleID = "org.example.$(id)";
    EXPECT_FALSE(AppInventory::removalCommand(hostile));
    hostile.source = AppSource::package;
    hostile.package = "vim`id`";
    EXPECT_FALSE(AppInventory::removalCommand(hostile));
}

TEST_F(LinuxAppDataTest, AProgramUnpackedInTheHomeIsSizedAndRemovedWithItsEntry) {
    const std::string home = machine.home();
    data(".local/opt/Discord", 200000);
    machine.write(home + "/.local/opt/Discord/Discord", "program");
    // The path of the written entry is kept because the table below expects it as the first item,
    // ahead of the program's folder.
    const std::string chat =
        machine.userEntry("discord", "[Desktop Entry]\nType=Application\nName=Discord\nExec=" + home +
                                         "/.local/opt/Discord/Discord\n");
    data(".config/discord", 30000);
    // This program lies in the folder of JetBrains Toolbox. It is measured like the others, but
    // the manager is reported and nothing is put up for removal.
    data(".local/share/JetBrains/Toolbox/apps/intellij-idea", 100000);
    machine.write(home + "/.local/share/JetBrains/Toolbox/apps/intellij-idea/bin/idea.sh", "program");
    machine.userEntry("jetbrains-idea",
                      "[Desktop Entry]\nType=Application\nName=IDEA\nExec=\"" + home +
                          "/.local/share/JetBrains/Toolbox/apps/intellij-idea/bin/idea.sh\" %f\n");
    data("opt/Tool", 50000);
    // Here the program stands behind `env A=1`. The table expects its folder to be left alone: no
    // item, and a size that only has to exist.
    machine.userEntry("wrapped", "[Desktop Entry]\nType=Application\nName=Wrapped\nExec=env A=1 " + home +
                                     "/opt/Tool/tool\n");
    const InstalledInventory found = inventory();
    // Measuring returns a new application and leaves `found` as discovered, so each call starts
    // from the unmeasured state.
    const auto measured = [&](const std::string& id) { return AppInventory::measure(app(found, id)); };

    struct Case {
        const char* id;
        std::vector<std::string> selected; ///< what "Select Application Only" puts up for removal
        int64_t atLeast;                   ///< bytes its size on disk holds at least
        std::string manager;
    };
    const Case cases[] = {
        {"discord", {chat, home + "/.local/opt/Discord"}, 200000, ""},
        {"jetbrains-idea", {}, 100000, "JetBrains Toolbox"},
        {"wrapped", {}, 0, ""},
    };
    for (const Case& c : cases) {
        const InstalledApp application = measured(c.id);
        std::vector<std::string> selected;
        // The empty list keeps `~/.config/discord` out, although it holds data: only the
        // application's own parts may appear.
        for (const CleanupItem& item : AppInventory::uninstallItems(application, {}))
            selected.push_back(item.path);
        EXPECT_EQ(selected, c.selected) << c.id;
        EXPECT_EQ(application.isRemovableFile(), !c.selected.empty()) << c.id;
        EXPECT_EQ(application.manager, c.manager) << c.id;
        // An assertion that ends the test, because the next check dereferences the optional size.
        ASSERT_TRUE(application.sizeOnDisk()) << c.id;
        EXPECT_GE(*application.sizeOnDisk(), c.atLeast) << c.id;
        EXPECT_FALSE(AppInventory::removalCommand(application)) << c.id;
    }
    const InstalledApp chatApp = measured("discord");
    // The size shown is the space allocated to the entry plus that of its companion folder, each
    // measured separately.
    EXPECT_EQ(*chatApp.sizeOnDisk(),
              chatApp.measurement->allocated + chatApp.companionMeasurement->allocated);
    EXPECT_EQ(chatApp.measurement->fileType, S_IFREG) << "the entry itself";
    // The logical size counts the bytes of content, here 200000 of data and the 7 of `program`,
    // whatever the file system allocates for them.
    EXPECT_GE(chatApp.companionMeasurement->logical, 200000);
}

TEST_F(LinuxAppDataTest, LeftoversAreTheDataOfRemovedApplications) {
    machine.flatpak(machine.userFlatpak(), "org.example.Notes", "", "");
    machine.snap("notes", "3", "name: notes\n");
    machine.snap("core22", "1", "name: core22\ntype: base\n");
    machine.systemEntry("org.example.Editor", "[Desktop Entry]\nType=Application\nName=Editor\n");
    data(".var/app/org.example.Notes");         // installed
    data(".var/app/org.removed.Player", 50000); // removed Flatpak
    // Large enough and belonging to nothing installed, yet not expected below: its name lacks the
    // dotted form of an application ID.
    data(".var/app/not-an-id");
    data("snap/notes");                      // installed
    data("snap/core22");                     // a base counts as installed
    data("snap/gone", 60000);                // removed Snap
    data(".config/com.removed.Chat", 70000); // removed application
    data(".config/org.example.Editor");      // installed
    data(".config/org.example.Viewer");      // same vendor: kept
    data(".local/share/Slack");              // not named after an identifier
    data(".cache/com.tiny.Thing", 100);      // too small

    const InstalledInventory found = inventory();
    const LeftoverFinder::HomeSearch search =
        LeftoverFinder::findInHome(found, machine.home(), 16384, answersNo);
    // The Player's 50000 bytes come before the Chat's 70000 because Flatpak data leads. Among the
    // rest, 70000 precedes the 60000 of `snap/gone`.
    EXPECT_EQ(paths(search.leftovers),
              (std::vector<std::string>{"~/.var/app/org.removed.Player", "~/.config/com.removed.Chat",
                                        "~/snap/gone"}))
        << "Flatpak data first, then the rest largest first";
    EXPECT_TRUE(search.complete);
    EXPECT_EQ(search.leftovers.front().path, machine.home() + "/.var/app/org.removed.Player");

    // The same search with a resolver that knows one identifier: only that folder drops out, and
    // the order of the others stays.
    const LeftoverFinder::HomeSearch claimed = LeftoverFinder::findInHome(
        found, machine.home(), 16384, [](const std::string& id) { return id == "com.removed.Chat"; });
    EXPECT_EQ(paths(claimed.leftovers),
              (std::vector<std::string>{"~/.var/app/org.removed.Player", "~/snap/gone"}));
}

TEST_F(LinuxAppDataTest, NothingIsProposedForWhatCouldNotBeChecked) {
    data(".var/app/org.removed.Player");
    data("snap/gone");
    data(".config/com.removed.Chat");

    // No application at all: nothing can be told apart, and the note says so.
    const LeftoverFinder::HomeSearch none =
        LeftoverFinder::findInHome(inventory(), machine.home(), 0, answersNo);
    EXPECT_TRUE(none.leftovers.empty());
    EXPECT_NE(none.note.find("No installed application was found"), std::string::npos) << none.note;
    EXPECT_FALSE(none.complete);

    // Unreadable Snap folders: its data folders and the XDG folders are left alone, Flatpak data is not.
    machine.flatpak(machine.userFlatpak(), "org.example.Notes", "", "");
    // With a Flatpak and a Snap installed, the case of no application at all no longer applies,
    // and what follows depends on the unreadable folders alone.
    machine.snap("notes", "3", "name: notes\n");
    ::chmod(machine.snapRoot().c_str(), 0);
    ::chmod((machine.root() + "/var/lib/snapd/snaps").c_str(), 0);
    // Root may read a folder whatever its mode, so the modes of 0 only count for a process without
    // privileges. The home is prepared for such a process first.
    test::allowSearchUpTo(machine.home());
    test::giveToUnprivileged(machine.home());
    // Discovery happens inside the call, so it meets the unreadable folders too. The checks return
    // a text instead of using EXPECT, and the empty text means that all of them held.
    const std::string failure = test::runUnprivileged([&]() -> std::string {
        const LeftoverFinder::HomeSearch partial =
            LeftoverFinder::findInHome(inventory(), machine.home(), 0, answersNo);
        if (paths(partial.leftovers) != std::vector<std::string>{"~/.var/app/org.removed.Player"})
            return "proposed what could not be checked";
        if (partial.complete) return "claimed to be complete";
        if (partial.note.find(machine.snapRoot()) == std::string::npos)
            return "no word of the Snap root: " + partial.note;
        if (partial.note.find("~/.var/app") == std::string::npos)
            return "no word of where it looked: " + partial.note;
        return "";
    });
    EXPECT_EQ(failure, "");
}

} // namespace
} // namespace pelx
