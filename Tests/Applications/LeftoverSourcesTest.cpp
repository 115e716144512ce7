// Leftovers come only from sources that were read: fake machines whose Snap, Flatpak and AppImage
// sources are missing, moved, linked, broken or unreadable, each with the proposals it must give.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "Applications/InstalledInventory.h"
#include "Applications/LeftoverFinder.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

namespace fs = std::filesystem;

/// One fake machine: what its sources hold, and what its environment says.
struct Machine {
    // The members refer to objects of the test, which must outlive this struct. A setup receives a
    // const Machine and can still change all three, because const does not reach through a
    // reference.
    test::FakeLinuxApps& apps;
    ApplicationSources& sources;
    // Stands for the process environment. A setup fills it first and then calls
    // moveWithEnvironment.
    std::map<std::string, std::string>& environment;

    [[nodiscard]] std::string at(const std::string& relative) const { return apps.root() + "/" + relative; }
    [[nodiscard]] std::string conf(const std::string& name) const {
        return at("etc/flatpak/installations.d/" + name);
    }
    /// A Snap mounted under `mount` at revision 5, without an image.
    void mounted(const std::string& mount, const std::string& name) const {
        // Must come before the link: writing the file creates the Snap's folder, and a link cannot
        // be made in a folder that is missing.
        apps.write(mount + "/" + name + "/5/meta/snap.yaml", "name: " + name + "\n");
        // The target is relative, so it resolves beside the link whether the Snap is reached
        // through /snap or /var/lib/snapd/snap.
        fs::create_directory_symlink("5", mount + "/" + name + "/current");
    }
    /// org.example.Notes deployed in the installation at `relative`.
    std::string notesIn(const std::string& relative) const {
        apps.flatpak(at(relative), "org.example.Notes", "", "");
        // The absolute path is returned so that deploying and declaring an installation fit in one
        // expression, as in declare(file, id, notesIn(...)).
        return at(relative);
    }
    /// A declaration of the installation `id` at `path`, written to `file`.
    std::string declare(const std::string& file, const std::string& id, const std::string& path) const {
        // The id goes between the quotes as it is, which lets a row use one with a space. The path
        // of the written file is returned for rows that then overwrite it or change its mode.
        return apps.write(file, "[Installation \"" + id + "\"]\nPath=" + path + "\nDisplayName=Extra\n");
    }
    void moveWithEnvironment() const {
        // The sources already exist when a setup runs, so a changed variable has no effect on them
        // until this call.
        sources.moveFlatpakInstallations([this](const char* name) -> std::optional<std::string> {
            const auto value = environment.find(name);
            // An unset variable is reported as no value, which keeps it distinct from one set to
            // an empty string.
            return value == environment.end() ? std::nullopt : std::optional(value->second);
        });
    }
};

// Rows are filled in by position. The fields about unread sources come last and have defaults, so
// a row whose search is complete ends after its proposals.
struct Row {
    const char* name;
    // Runs once the common home data is written and before the inventory is discovered.
    std::function<void(const Machine&)> setup;
    std::vector<std::string> proposed; ///< in any order
    /// Empty: the search is complete. Else the source the note names, with `unreadPaths`.
    std::string unreadSource = {};
    // The note must name every one of these, not just the first.
    std::vector<std::string> unreadPaths = {}; ///< relative to the machine's root
    // Needed where a setup removes permissions with chmod, because the superuser can read such
    // files and folders anyway.
    bool unprivileged = false;
};

// Every machine's home holds the same data; each row says which of it must be proposed.
const std::string player = "~/.var/app/org.removed.Player"; // a removed Flatpak's: always a leftover
// Owned once org.example.Notes is deployed in an installation that was found and read.
const std::string notes = "~/.var/app/org.example.Notes";
// Owned by a Snap called firefox, known from its mount or its image.
const std::string firefox = "~/snap/firefox";
const std::string gone = "~/snap/gone"; // a removed Snap's
// Nothing installed in any row owns this, yet it is proposed only when all sources were read,
// since its name does not tell which source it came from.
const std::string chat = "~/.config/com.removed.Chat";
// Claimed by an AppImage whose first word matches the last piece, Zettlr.
const std::string zettlr = "~/.local/share/com.zettlr.Zettlr";

std::vector<Row> rows() {
    // With Flatpak unread, data under ~/.var/app may still have an owner, and so may the folders
    // in ~/.config and ~/.local/share. Only the Snap data can be judged.
    const std::vector<std::string> flatpakUnread{gone, firefox};
    // The reverse case: with Snap unread, only the Flatpak data can be judged.
    const std::vector<std::string> snapUnread{player, notes};
    // All six folders except the one belonging to Notes.
    const std::vector<std::string> notesInstalled{player, firefox, gone, chat, zettlr};
    return {
        // Snap.
        {"snapd absent: nothing is installed by it",
         [](const Machine&) {},
         {player, notes, firefox, gone, chat, zettlr}},
        {"a Snap mounted under /var/lib/snapd/snap with no /snap link",
         [](const Machine& m) { m.mounted(m.at("var/lib/snapd/snap"), "firefox"); },
         {player, notes, gone, chat, zettlr}},
        {"/snap a link to /var/lib/snapd/snap",
         [](const Machine& m) {
             m.mounted(m.at("var/lib/snapd/snap"), "firefox");
             // The same Snap is now reachable by two paths, and the result must be the same as
             // without the link.
             fs::create_directory_symlink(m.at("var/lib/snapd/snap"), m.at("snap"));
         },
         {player, notes, gone, chat, zettlr}},
        {"a Snap known by its image alone; partial downloads are not installed",
         [](const Machine& m) {
             // The owner is the part before the underscore: "firefox_12.snap" claims
             // ~/snap/firefox whatever its revision.
             m.apps.write("var/lib/snapd/snaps/firefox_12.snap", "image");
             // An unfinished download must not protect ~/snap/gone, which stays among the
             // proposals.
             m.apps.write("var/lib/snapd/snaps/partial/gone_3.snap", "half");
         },
         {player, notes, gone, chat, zettlr}},
        {"snapd present with nothing listable",
         [](const Machine& m) { fs::create_directories(m.at("var/lib/snapd")); },
         snapUnread,
         "Snap",
         {"var/lib/snapd"}},
        {"snapd's folders present and unlistable",
         [](const Machine& m) {
             // Either the mount or the image would reveal firefox on its own, so both folders are
             // closed, and only after they have been filled. The note has to name both.
             m.mounted(m.at("var/lib/snapd/snap"), "firefox");
             m.apps.write("var/lib/snapd/snaps/firefox_5.snap", "image");
             ::chmod(m.at("var/lib/snapd/snap").c_str(), 0);
             ::chmod(m.at("var/lib/snapd/snaps").c_str(), 0);
         },
         snapUnread,
         "Snap",
         {"var/lib/snapd/snap", "var/lib/snapd/snaps"},
         true},

        // Flatpak.
        {"a declared installation",
         [](const Machine& m) { m.declare(m.conf("extra.conf"), "extra", m.notesIn("mnt/extra")); },
         notesInstalled},
        {"a declaration that is a link to a regular file",
         [](const Machine& m) {
             m.declare(m.at("etc/real/extra.conf"), "extra", m.notesIn("mnt/extra"));
             // The declaration was written elsewhere, so nothing has created this folder yet, and
             // the link needs it.
             fs::create_directories(m.at("etc/flatpak/installations.d"));
             fs::create_symlink(m.at("etc/real/extra.conf"), m.conf("extra.conf"));
         },
         notesInstalled},
        {"installations.d a link to the declarations",
         [](const Machine& m) {
             m.declare(m.at("etc/real.d/extra.conf"), "extra", m.notesIn("mnt/extra"));
             // Only the parent is created, since installations.d itself must not exist when the
             // link takes its name.
             fs::create_directories(m.at("etc/flatpak"));
             fs::create_directory_symlink(m.at("etc/real.d"), m.at("etc/flatpak/installations.d"));
         },
         notesInstalled},
        {"a declared installation whose id has a space",
         [](const Machine& m) { m.declare(m.conf("disk.conf"), "my disk", m.notesIn("mnt/extra")); },
         notesInstalled},
        {"a declared installation reached through a link",
         [](const Machine& m) {
             m.notesIn("mnt/extra");
             fs::create_directory_symlink(m.at("mnt/extra"), m.at("mnt/linked"));
             // The declared path goes through the link and ends in a slash, a spelling that
             // differs from the real folder but must lead to the same deployment.
             m.declare(m.conf("extra.conf"), "extra", m.at("mnt/linked/"));
         },
         notesInstalled},
        {"a declaration over 1 MiB",
         [](const Machine& m) {
             const std::string path = m.declare(m.conf("big.conf"), "extra", m.notesIn("mnt/extra"));
             // Replaces the declaration with an equally well-formed one followed by 1048576 filler
             // bytes. Its size is thus the only reason it goes unread.
             m.apps.write(path, "[Installation \"extra\"]\nPath=" + m.at("mnt/extra") + "\n" +
                                    std::string(1 << 20, '#') + "\n");
         },
         flatpakUnread,
         "Flatpak",
         {"etc/flatpak/installations.d/big.conf"}},
        {"a declaration of garbage",
         [](const Machine& m) {
             // Notes is really deployed here, so proposing its data would be wrong. The unread
             // declaration must hold it back.
             m.notesIn("mnt/extra");
             // The explicit length keeps the bytes after the embedded NUL, where a plain C string
             // would end. The literal is split after \x7f because the E of ELF would otherwise be
             // read as another hex digit.
             m.apps.write(m.conf("extra.conf"), std::string("\x7f"
                                                            "ELF\0\xff\xfe[Installation",
                                                            17));
         },
         flatpakUnread,
         "Flatpak",
         {"etc/flatpak/installations.d/extra.conf"}},
        {"a declaration whose header cannot be read",
         [](const Machine& m) {
             // The stray quote inside the id makes the header unreadable, although the path below
             // it is correct.
             m.apps.write(m.conf("extra.conf"),
                          "[Installation \"ex\"tra\"]\nPath=" + m.notesIn("mnt/extra") + "\n");
         },
         flatpakUnread,
         "Flatpak",
         {"etc/flatpak/installations.d/extra.conf"}},
        {"a declaration with a relative path",
         [](const Machine& m) {
             m.notesIn("mnt/extra");
             // The path lacks its leading slash. The folder exists under the machine's root, but a
             // relative path does not say where it starts, so the declaration counts as unread.
             m.declare(m.conf("extra.conf"), "extra", "mnt/extra");
         },
         flatpakUnread,
         "Flatpak",
         {"etc/flatpak/installations.d/extra.conf"}},
        {"a dangling link as a declaration",
         [](const Machine& m) {
             m.notesIn("mnt/extra");
             fs::create_directories(m.at("etc/flatpak/installations.d"));
             // The link is created even though its target does not exist. A folder entry that
             // leads nowhere counts as an unread declaration, not as an absent one.
             fs::create_symlink(m.at("etc/nowhere.conf"), m.conf("extra.conf"));
         },
         flatpakUnread,
         "Flatpak",
         {"etc/flatpak/installations.d/extra.conf"}},
        {"an unreadable declaration",
         [](const Machine& m) {
             // The path is kept because the mode can only be removed after the file has been
             // written.
             const std::string path = m.declare(m.conf("extra.conf"), "extra", m.notesIn("mnt/extra"));
             ::chmod(path.c_str(), 0);
         },
         flatpakUnread,
         "Flatpak",
         {"etc/flatpak/installations.d/extra.conf"},
         true},
        {"a declared installation whose folder is missing",
         [](const Machine& m) { m.declare(m.conf("extra.conf"), "extra", m.at("mnt/unplugged")); },
         flatpakUnread,
         "Flatpak",
         {"mnt/unplugged"}},
        {"the system installation a dangling link",
         [](const Machine& m) {
             fs::create_directories(m.at("var/lib"));
             // A link that leads nowhere, perhaps to a disk not attached, differs from having no
             // system installation: the latter leaves the search complete, as in the rows that
             // create none.
             fs::create_directory_symlink(m.at("mnt/unplugged/flatpak"), m.apps.systemFlatpak());
         },
         flatpakUnread,
         "Flatpak",
         {"var/lib/flatpak"}},
        {"FLATPAK_USER_DIR moves the user installation",
         [](const Machine& m) {
             // The added slash checks that a value ending in one still leads to the installation.
             m.environment["FLATPAK_USER_DIR"] = m.notesIn("elsewhere/user") + "/";
             m.moveWithEnvironment();
         },
         notesInstalled},
        {"FLATPAK_SYSTEM_DIR moves the system installation",
         [](const Machine& m) {
             m.environment["FLATPAK_SYSTEM_DIR"] = m.notesIn("elsewhere/system");
             m.moveWithEnvironment();
         },
         notesInstalled},

        // AppImages: data named after an AppImage's first word belongs to it.
        {"an AppImage in ~/Applications",
         [](const Machine& m) { m.apps.appImage("Zettlr-3.0.2-x86_64.AppImage"); },
         {player, notes, firefox, gone, chat}},
        {"an AppImage in ~/.local/bin, named without case",
         [](const Machine& m) { m.apps.appImage("zettlr.AppImage", m.apps.home() + "/.local/bin"); },
         {player, notes, firefox, gone, chat}},
        {"an AppImage in ~/bin",
         [](const Machine& m) { m.apps.appImage("Zettlr_3.AppImage", m.apps.home() + "/bin"); },
         {player, notes, firefox, gone, chat}},
        {"an AppImage in the downloads folder",
         [](const Machine& m) {
             // The folder's name is known only from user-dirs.dirs, and its accented letters must
             // survive the reading.
             m.apps.appImage("Zettlr-3.0.2-x86_64.AppImage", m.apps.home() + "/Téléchargements");
         },
         {player, notes, firefox, gone, chat}},
        {"an AppImage in ~/Applications that is a link to one kept elsewhere",
         [](const Machine& m) {
             const std::string image =
                 m.apps.appImage("Zettlr-3.0.2-x86_64.AppImage", m.apps.home() + "/Software");
             fs::create_directories(m.apps.home() + "/Applications");
             // The link's name, "current", says nothing about Zettlr and has no AppImage suffix,
             // so the claim must come from the file it points to.
             fs::create_symlink(image, m.apps.home() + "/Applications/current");
         },
         {player, notes, firefox, gone, chat}},
        {"a home entry starting an AppImage from a program folder",
         [](const Machine& m) {
             const std::string image =
                 m.apps.appImage("Zettlr-3.0.2-x86_64.AppImage", m.apps.home() + "/opt");
             // The image lies in ~/opt and is claimed through this entry's Exec line, whose %U is
             // not part of the path.
             m.apps.userEntry("zettlr",
                              "[Desktop Entry]\nType=Application\nName=Zettlr\nExec=" + image + " %U\n");
         },
         {player, notes, firefox, gone, chat}},
        {"a home entry starting an AppImage through a link",
         [](const Machine& m) {
             const std::string image =
                 m.apps.appImage("Zettlr-3.0.2-x86_64.AppImage", m.apps.home() + "/opt");
             fs::create_directories(m.apps.home() + "/tools");
             fs::create_symlink(image, m.apps.home() + "/tools/notes");
             // Neither the entry nor the link mentions Zettlr, so the link has to be followed to
             // the image's name. An entry called Notes does not claim the data of
             // org.example.Notes, which is still proposed.
             m.apps.userEntry("notes", "[Desktop Entry]\nType=Application\nName=Notes\nExec=" +
                                           m.apps.home() + "/tools/notes\n");
         },
         {player, notes, firefox, gone, chat}},
        {"links to no AppImage, and an entry starting a FIFO, claim nothing",
         [](const Machine& m) {
             // Each item below carries Zettlr's name without being an AppImage: links to a text
             // file, to nothing and to a folder, then a FIFO. A claim by any of them would remove
             // zettlr from the proposals.
             const std::string folder = m.apps.home() + "/Applications";
             const std::string text = m.apps.write(m.apps.home() + "/notes.txt", "zip");
             fs::create_directories(folder);
             fs::create_symlink(text, folder + "/Zettlr.AppImage");
             fs::create_symlink(folder + "/missing", folder + "/Zettlr-2.AppImage");
             fs::create_directory_symlink(m.apps.home(), folder + "/Zettlr-3.AppImage");
             ::mkfifo((m.apps.home() + "/Zettlr.AppImage").c_str(), 0600);
             // Opening a FIFO for reading normally blocks until something writes to it, so a
             // search that opened this program without checking its type would hang.
             m.apps.userEntry("zettlr", "[Desktop Entry]\nType=Application\nName=Zettlr\nExec=" +
                                            m.apps.home() + "/Zettlr.AppImage\n");
         },
         {player, notes, firefox, gone, chat, zettlr}},
        {"a file named like an AppImage that is none",
         [](const Machine& m) {
             // The name and the folder are right and only the content is not, so a claim has to
             // depend on what the file holds.
             m.apps.write(m.apps.home() + "/Téléchargements/Zettlr-3.0.2-x86_64.AppImage", "zip");
         },
         {player, notes, firefox, gone, chat, zettlr}},
        {"an AppImage named after a generic word or a short one",
         [](const Machine& m) {
             // "Desktop" could end the identifier of many unrelated applications and "Vim" is very
             // short, so neither word may claim data. The two folders written here are proposed
             // along with the usual six.
             m.apps.appImage("Desktop-1.0.AppImage");
             m.apps.write(m.apps.home() + "/.config/org.vendor.Desktop/data", std::string(40000, 'd'));
             m.apps.appImage("Vim-9.1.AppImage");
             m.apps.write(m.apps.home() + "/.config/org.vendor.Vim/data", std::string(40000, 'd'));
         },
         {player, notes, firefox, gone, chat, zettlr, "~/.config/org.vendor.Desktop",
          "~/.config/org.vendor.Vim"}},
    };
}

// Sorts a copy, so the caller's list keeps the order in which the search returned it. Duplicates
// remain, and an item proposed twice is a mismatch.
std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::ranges::sort(paths);
    return paths;
}

/// What the search of the machine proposes that the row does not expect, or "".
std::string mismatch(const Row& row, const test::FakeLinuxApps& apps, const ApplicationSources& sources) {
    const InstalledInventory inventory = InstalledInventory::discover(sources, "en_US");
    // The minimum of 16384 bytes is below the smallest folder written, 30000 bytes, so size
    // excludes nothing. The resolver claims nothing either, which leaves the inventory to decide.
    const LeftoverFinder::HomeSearch search =
        LeftoverFinder::findInHome(inventory, apps.home(), 16384, [](const std::string&) { return false; });
    std::vector<std::string> proposed;
    for (const Leftover& leftover : search.leftovers)
        proposed.push_back(leftover.location + "/" + leftover.identifier);
    std::string failure;
    // On a difference the whole list found is reported, not just the items that differ.
    if (sorted(proposed) != sorted(row.proposed)) {
        failure += "proposed:";
        for (const std::string& path : proposed) failure += " " + path;
    }
    // The search must be complete exactly when the row names no unread source. A wrong "complete"
    // fails as surely as a wrong "incomplete".
    if (search.complete != row.unreadSource.empty())
        failure += " complete: " + std::to_string(search.complete);
    // The note must contain both the source's name followed by an opening parenthesis and the full
    // path. Rows without unread paths skip this check.
    for (const std::string& path : row.unreadPaths)
        if (search.note.find(row.unreadSource + " (") == std::string::npos ||
            search.note.find(apps.root() + "/" + path) == std::string::npos)
            failure += " note lacks " + row.unreadSource + " " + path + ": " + search.note;
    // Returned as text, so the caller makes the same single assertion whether or not the search
    // ran unprivileged.
    return failure;
}

TEST(LeftoverSourcesTest, OnlyWhatReadSourcesCannotOwnIsProposed) {
    for (const Row& row : rows()) {
        // Each row has its own machine, so links, modes and declarations cannot carry over to the
        // next.
        test::TempDir dir;
        test::FakeLinuxApps apps(dir);
        std::map<std::string, std::string> environment;
        const auto data = [&](const std::string& relative, size_t bytes) {
            apps.write(apps.home() + "/" + relative + "/data", std::string(bytes, 'd'));
        };
        // An installed application that owns none of the six folders. It shares "org.example" with
        // Notes, whose data is proposed all the same when Notes is not installed.
        apps.systemEntry("org.example.Editor", "[Desktop Entry]\nType=Application\nName=Editor\n");
        apps.write(apps.home() + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        data(".var/app/org.removed.Player", 50000);
        data(".var/app/org.example.Notes", 60000);
        data("snap/firefox", 90000);
        data("snap/gone", 30000);
        data(".config/com.removed.Chat", 70000);
        data(".local/share/com.zettlr.Zettlr", 80000);
        ApplicationSources sources = apps.sources(); // after user-dirs.dirs: it names the downloads
        // The Machine lasts only for this call, but what the setup changes through its references
        // remains in apps, sources and environment.
        row.setup(Machine{apps, sources, environment});

        std::string failure;
        if (row.unprivileged) {
            // Follows the setup, so that the files a row adds to the home exist before it is
            // handed over.
            test::allowSearchUpTo(apps.home());
            test::giveToUnprivileged(apps.home());
            failure = test::runUnprivileged([&] { return mismatch(row, apps, sources); });
        } else {
            failure = mismatch(row, apps, sources);
        }
        // Does not stop the loop, so one run reports every failing row by its name.
        EXPECT_EQ(failure, "") << row.name;
    }
}

} // namespace
} // namespace pelx
