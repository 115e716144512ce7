/*
 * Checks which paths SafetyPolicy allows to be removed and which it refuses, and with what reason.
 * The tests mostly build a policy from a home folder, optionally with installation folders and the
 * program's own files and folders, then hand a table of paths to expectVerdicts, which compares
 * whole verdicts. The first tables are pure path spellings; later tests add environment variables,
 * a user-dirs.dirs file, symbolic links and bind mounts, which have to be in place before the
 * policy is built and asked. Many refused paths stand next to an allowed neighbour, so a rule that
 * grows too wide fails as surely as one that grows too narrow.
 */
#include "SafeDeletion/SafetyPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/mount.h>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"
#include "Support/PrivateMounts.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Marks a case whose path may go; expectVerdicts turns it into Verdict::allowed() and looks up no
// text for it.
constexpr const char* allowed = "";
// Relative paths are refused outright, so "Users/me/file" is not completed from the home or the
// working folder.
constexpr const char* notAbsolute = "Not an absolute path.";
// Counts for a whole ".." component: "/Users/me/Old/../file" is refused, while
// "/Users/me/..hidden" is an ordinary name.
constexpr const char* parentReference = "The path contains a parent reference.";
constexpr const char* startupRoot = "The root of the startup volume is protected.";
// Used for Linux system folders too, and for keyrings with the folders that hold them:
// "/home/me/.local" is refused because share/keyrings lies below it, yet
// "/home/me/.local/share/other" may go.
constexpr const char* systemArea = "Part of macOS or of a system-managed area.";
// Protects the folder but not its contents: "/tmp" is refused and "/tmp/report.txt" is allowed.
constexpr const char* systemFolder = "A system folder itself is never removed.";
// Covers the home itself as well as the folders that homes and mounts live in, such as "/home",
// "/mnt" and "/run/media".
constexpr const char* topLevel = "A top-level folder itself is never removed.";
// Also the answer for another user's home: "/home/other" is refused, but "/home/other/file" is
// not.
constexpr const char* standardFolder = "A standard folder itself is never removed; choose items inside it.";
// Covers trash directories and their files and info folders. What was trashed may go, so
// "Trash/files/a.txt" is allowed, while its record under info is refused, since removing it alone
// would leave the trashed file without its original place.
constexpr const char* volumeService = "A volume service folder is protected.";
// Given to "/media/me" as well as "/media/me/USB", because drives may be mounted at either depth.
constexpr const char* volumeRoot = "The root of a volume is protected.";
// Reaches upwards too: "/home/me/.config" is refused because gcloud below it holds credentials,
// while its neighbour "/home/me/.config/other" stays allowed.
constexpr const char* credentials = "Holds keys or credentials; Pelx Clean never removes it.";
// The bundle itself may go as a whole; what is refused is a path below it. The ending is matched
// without regard to case, as "/Applications/EDITOR.APP/Contents" shows.
constexpr const char* bundle = "Inside an application bundle. Remove the whole application instead.";

// One path with the verdict it must get. The reason is either a plain English key or, where a name
// has to be filled in, text that L has already made.
struct Case {
    std::string path;
    std::string reason; ///< English key; empty when allowed
};

// Uses EXPECT rather than ASSERT, so one wrong verdict does not hide those after it. The trace
// names the policy's home, which matters because the same helper runs for several homes.
void expectVerdicts(const SafetyPolicy& policy, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("home " + policy.home());
        const SafetyPolicy::Verdict verdict = policy.evaluate(c.path);
        // Reasons that a test already built with L pass through L a second time here, so those
        // cases count on L leaving finished text as it is.
        const SafetyPolicy::Verdict expected =
            c.reason.empty() ? SafetyPolicy::Verdict::allowed() : SafetyPolicy::Verdict::denied(L(c.reason));
        // Verdicts are compared whole, so a path refused for the wrong reason fails too. That pins
        // down which rule wins where several could apply.
        EXPECT_EQ(verdict, expected) << c.path << " gave \"" << verdict.reason << "\"";
    }
}

// The documented examples (home /Users/me), then the Linux areas playing the same roles (home /home/me).
TEST(SafetyPolicyTest, EveryRuleOnItsExamples) {
    // The placeholder takes the package's folder name as it stands in the path. The package itself
    // is allowed; "resources/1.jpg" inside it gets this reason.
    const std::string library =
        L("Inside a library package (%@). Use the application that owns it.", "Photos Library.photoslibrary");
    // Groups the cases by the home their policy is built with, because several rules depend on it:
    // "/var/home/me/Documents" is a standard folder only for a home under /var/home. Aliases are
    // resolved before the rules apply, so "/System/Volumes/Data/Users/me/Desktop" is judged as
    // "/Users/me/Desktop". A parent reference is refused without being resolved, even where the
    // result would be protected anyway, as in "Trash/files/x/../../info". Names are matched whole:
    // "/lib" is a system area, "/library-backup" is not.
    const std::pair<const char*, std::vector<Case>> table[] = {
        {"/Users/me",
         {
             {"Users/me/file", notAbsolute},
             {"/Users/me/Old/../file", parentReference},
             {"/Users/me/..hidden", allowed},
             {"/", startupRoot},
             {"//", startupRoot},
             {"/tmp", systemFolder},
             {"/tmp/report.txt", allowed},
             {"/var/log", systemArea},
             {"/private/var/tmp", systemArea},
             {"/private/var/tmp/x", allowed},
             {"/private/var/folders/ab/cdef/T", systemFolder},
             {"/private/var/folders/ab/cdef/T/cache", allowed},
             {"/System/Volumes/Data/Users/me/Desktop", standardFolder},
             {"/System/Volumes/Data", systemArea},
             {"/Users/me/Library/Keychains/login.keychain-db", systemArea},
             {"/Users/me/Library/Caches", standardFolder},
             {"/Users/me/Library/Caches/com.example.app", allowed},
             {"/Users/me/.Trash", standardFolder},
             {"/Users/me/.Trash/old.zip", allowed},
             {"/Users/me/.cache", allowed},
             {"/Users/me/.ssh", credentials},
             {"/Users/me/.ssh/id_ed25519", credentials},
             // A folder that holds a credential folder goes no more than the folder itself.
             {"/Users/me/.config", credentials},
             {"/Users/me/.config/gcloud", credentials},
             {"/Users/other", standardFolder},
             {"/Library/Caches", standardFolder},
             {"/Users/Shared", topLevel},
             {"/Users/Shared/Downloads", allowed},
             {"/Users/me", topLevel},
             {"/Users/me/Desktop", standardFolder},
             {"/Users/me/Desktop/", standardFolder},
             {"/Users/me/./Desktop", standardFolder},
             {"/Users/me/Desktop/old.txt", allowed},
             {"/Volumes/Backup", volumeRoot},
             {"/Volumes/Backup/.Spotlight-V100", volumeService},
             {"/Volumes/Backup/.Trashes/501", volumeService},
             {"/Volumes/Backup/.Spotlight-V100/Store-V2", allowed},
             {"/Volumes/Backup/.Trashes/501/file", allowed},
             {"/Applications/Editor.app", allowed},
             {"/Applications/Editor.app/Contents/Resources", bundle},
             {"/Applications/EDITOR.APP/Contents", bundle},
             {"/Users/me/Pictures/Photos Library.photoslibrary", allowed},
             {"/Users/me/Pictures/Photos Library.photoslibrary/resources/1.jpg", library},
         }},
        {"/home/me",
         {
             {"/boot/vmlinuz", systemArea},
             {"/efi", systemArea},
             {"/lib", systemArea},
             {"/lib64/ld-linux-x86-64.so.2", systemArea},
             {"/libx32", systemArea},
             {"/lib32/libc.so.6", systemArea},
             {"/library-backup", allowed},
             {"/libertine/font.otf", allowed},
             {"/proc/1", systemArea},
             {"/sys/kernel", systemArea},
             {"/run/user/1000", systemArea},
             {"/root/.bashrc", systemArea},
             {"/srv/www", systemArea},
             {"/snap/core", systemArea},
             {"/lost+found", systemArea},
             {"/nix/store/abc", systemArea},
             {"/etc/passwd", systemArea},
             {"/usr/share/doc", systemArea},
             {"/var/cache/apt", systemArea},
             {"/var/tmp/build", allowed},
             {"/home/me/.local/share/keyrings", systemArea},
             {"/home/me/.local/share/keyrings/login.keyring", systemArea},
             {"/home/me/.local/share/other", allowed},
             {"/home/me/.local/share", systemArea},
             {"/home/me/.local", systemArea},
             {"/home/me/.config/gcloud/credentials.db", credentials},
             {"/home/me/.config", credentials},
             {"/home/me/.config/other", allowed},
             {"/home", topLevel},
             {"/media", topLevel},
             {"/mnt", topLevel},
             {"/home/me", topLevel},
             {"/home/other", standardFolder},
             {"/home/other/file", allowed},
             {"/home/me/Documents", standardFolder},
             {"/home/me/Documents/draft.odt", allowed},
             {"/mnt/data", volumeRoot},
             {"/mnt/data/folder", allowed},
             {"/media/me", volumeRoot},
             {"/media/me/USB", volumeRoot},
             {"/media/me/USB/photo.jpg", allowed},
             // udisks mounts removable drives here on many distributions.
             {"/run/media", topLevel},
             {"/run/media/me", volumeRoot},
             {"/run/media/me/USB", volumeRoot},
             {"/run/media/me/USB/photo.jpg", allowed},
             {"/run/media/me/USB/.Trash-1000", volumeService},
             {"/run/media/me/USB/.Trash-1000/files/x", allowed},
             {"/run/mediax", systemArea},
             // The XDG user folders, by their usual names when no user-dirs.dirs names them.
             {"/home/me/Videos", standardFolder},
             {"/home/me/Templates", standardFolder},
             {"/home/me/Videos/clip.mp4", allowed},
             {"/home/me/Movies", standardFolder},
             // Trash directories with their files/ and info/ folders are service folders.
             {"/home/me/.local/share/Trash", volumeService},
             {"/home/me/.local/share/Trash/files", volumeService},
             {"/home/me/.local/share/Trash/info", volumeService},
             {"/home/me/.local/share/Trash/info/a.txt.trashinfo", volumeService},
             {"/home/me/.local/share/Trash/expunged", volumeService},
             {"/home/me/.local/share/Trash/files/a.txt", allowed},
             {"/home/me/.local/share/Trash/files/dir/inner", allowed},
             {"/media/me/USB/.Trash-1000", volumeService},
             {"/media/me/USB/.Trash-1000/files", volumeService},
             {"/media/me/USB/.Trash-1000/info/x.trashinfo", volumeService},
             {"/media/me/USB/.Trash-1000/files/x", allowed},
             {"/mnt/data/.Trash", volumeService},
             {"/mnt/data/.Trash/1000", volumeService},
             {"/mnt/data/.Trash/1000/info", volumeService},
             {"/mnt/data/.Trash/1000/files/x", allowed},
             // Other spellings of the same trash folders are refused alike.
             {"/home/me/.local/share/Trash/files/", volumeService},
             {"/home/me/.local/share/Trash//files", volumeService},
             {"/home/me/.local/share/Trash/./files", volumeService},
             {"//home/me/.local/share/Trash/info/x.trashinfo", volumeService},
             {"/home/me/.local/share/Trash/files/./", volumeService},
             {"/home/me/.local/share/Trash/files/x/../../info", parentReference},
             {"/home/me/.local/share/Trash/files/..", parentReference},
             {"/media/me/USB/.Trash/1000/./info/x", volumeService},
             {"/media/me/USB/.Trash-1000/", volumeService},
             {"/mnt/data/.Trash-x", allowed},
             {"/mnt/data/Trash", allowed},
             {"/home/me/.ssh/config", credentials},
             {"/home/me/.password-store/bank.gpg", credentials},
             {"/home/me/Apps/Tool.app/Contents/MacOS/tool", bundle},
         }},
        // Image-based systems keep the homes under /var/home.
        {"/var/home/me",
         {
             {"/var/home/me/Documents/draft.odt", allowed},
             {"/var/home/me/.cache/thumbnails", allowed},
             {"/var/home/me/Documents", standardFolder},
             {"/var/home/me", topLevel},
             {"/var/home", topLevel},
             {"/var/home/other", standardFolder},
             {"/var/home/other/file", allowed},
             {"/var/home/me/.ssh/id_rsa", credentials},
             {"/var/home/me/.local/share/keyrings", systemArea},
             {"/var/home/me/.local/share/Trash/info", volumeService},
             {"/var/homework", systemArea},
             {"/var/lib/flatpak", systemArea},
         }},
    };
    // The policy gets the home alone, with no installation folders and no places of the program,
    // so these verdicts come from the built-in rules.
    for (const auto& [home, cases] : table) expectVerdicts(SafetyPolicy(home), cases);
}

// Works on the environment the test process was started with and changes nothing in it, unlike the
// next test, which sets its own values.
TEST(SafetyPolicyTest, TheHomeTrashFollowsTheDataFolderOfTheOwnHome) {
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    // Must come before the strings below are built: making a std::string from a null pointer is
    // undefined behaviour. With either variable unset the test fails here instead of skipping.
    ASSERT_TRUE(home && data);
    const SafetyPolicy policy(home);
    // Asks just whether the folder is refused, without fixing the reason. The next line checks the
    // other side: an item lying in that folder may go.
    EXPECT_FALSE(policy.evaluate(std::string(data) + "/Trash/files").isAllowed());
    EXPECT_TRUE(policy.evaluate(std::string(data) + "/Trash/files/old").isAllowed());
}

// The data folder comes from XDG_DATA_HOME for the own home, however $HOME is spelt: its
// keyrings and Trash are protected there, and so is any folder holding them.
TEST(SafetyPolicyTest, TheOwnHomesDataFolderIsProtectedWhereverItLives) {
    test::TempDir dir;
    const std::string home = dir.makeDir("home");
    // Lies outside the home on purpose. Under the home's usual .local/share the default rule could
    // protect it, and the test would not show that XDG_DATA_HOME is followed.
    const std::string data = dir.makeDir("elsewhere/data");
    // Three spellings of one folder. The policy has to recognise its home as the own one in each,
    // or it would not apply XDG_DATA_HOME to it.
    for (const std::string& spelling : {home, home + "/", home + "//"}) {
        SCOPED_TRACE("HOME=" + spelling);
        test::ScopedEnvironment environment;
        environment.set("HOME", spelling);
        // The trailing slash is deliberate: the cases below name the folder without it, so the
        // policy must tidy the value before comparing.
        environment.set("XDG_DATA_HOME", data + "/");
        // Builds one policy from the raw spelling and one from what platform::homeDirectory()
        // returns, after both variables are set; the two must agree on all the cases.
        for (const SafetyPolicy& policy : {SafetyPolicy(spelling), SafetyPolicy(platform::homeDirectory())}) {
            // The usual .local/share keyrings and Trash stay protected although the data folder
            // has moved; the new place is added and does not replace the old one. "elsewhere" is
            // refused merely because the data folder lies in it.
            expectVerdicts(policy, {
                                       {(data + "/keyrings"), systemArea},
                                       {(data + "/keyrings/login.keyring"), systemArea},
                                       {data, systemArea},
                                       {(dir / "elsewhere"), systemArea},
                                       {(data + "/Trash"), volumeService},
                                       {(data + "/Trash/files"), volumeService},
                                       {(data + "/Trash/files/old"), allowed},
                                       {(data + "/other"), allowed},
                                       {(home + "/.local/share/Trash/files"), volumeService},
                                       {(home + "/.local/share/Trash/files/old"), allowed},
                                       {(home + "/.local/share/keyrings"), systemArea},
                                   });
        }
    }
}

// A repository's store goes whole or not at all: one file of it removed breaks the repository.
TEST(SafetyPolicyTest, RepositoryStoresGoWholeButNeverPieceByPiece) {
    // The reason names the store as the path spells it, so "/home/me/Projects/tool/.GIT/HEAD" must
    // report ".GIT" and not a lower-case form.
    const auto inside = [](const char* store) {
        return L("Inside a repository store (%@). Use its version control tool.", store);
    };
    // A bare repository such as "tool.git" counts as a store by its ending. ".gitignore" and
    // ".github" merely begin like one and must stay allowed.
    expectVerdicts(SafetyPolicy("/home/me"),
                   {
                       {"/home/me/Projects/tool/.git", allowed},
                       {"/home/me/Projects/tool/.git/config", inside(".git")},
                       {"/home/me/Projects/tool/.git/hooks/pre-commit.sample", inside(".git")},
                       {"/home/me/Projects/tool/.GIT/HEAD", inside(".GIT")},
                       {"/home/me/Projects/old/.svn/wc.db", inside(".svn")},
                       {"/home/me/Projects/old/.hg/store", inside(".hg")},
                       {"/home/me/Mirrors/tool.git/packed-refs", inside("tool.git")},
                       {"/home/me/Projects/tool/.gitignore", allowed},
                       {"/home/me/Projects/tool/.github/workflows/ci.yml", allowed},
                   });
}

// Installed applications go through their package tool: neither an installation folder, nor
// anything in it, nor a folder holding one is ever moved to the Trash.
TEST(SafetyPolicyTest, TheInsidesOfInstalledApplicationsAreRefused) {
    const std::string reason = L("Part of an installed application. Use its removal command instead.");
    const std::string user = "/home/me/.local/share/flatpak";
    // The second argument lists the installation folders. The relative entry sits among real ones
    // so that the others are seen to work with it present.
    const SafetyPolicy policy("/home/me",
                              {user + "/app", user + "/runtime", user + "/repo", user + "/exports",
                               "/data/flatpak/app", "/var/lib/snapd/snaps", "relative/ignored"});
    // The snap file lies in a listed folder yet must get the system-area reason, so that rule wins
    // over this one. The flatpak folder is refused as the holder of listed folders, while "db"
    // beside them is allowed, and "/data/flatpak-old" shows that a shared beginning of a name is
    // not enough.
    expectVerdicts(policy,
                   {
                       {user + "/app", reason},
                       {user + "/app/org.mozilla.firefox/x86_64/stable/active/files/lib/libxul.so", reason},
                       {user + "/runtime/org.gnome.Platform", reason},
                       {user + "/repo/objects/ab/cdef.file", reason},
                       {user + "/exports/share/applications/org.mozilla.firefox.desktop", reason},
                       {user, reason},
                       {"/data/flatpak/app/org.gimp.GIMP", reason},
                       {"/data/flatpak", reason},
                       {"/var/lib/snapd/snaps/firefox_4536.snap", systemArea},
                       // What lies beside the installation folders stays the user's.
                       {user + "/db", allowed},
                       {user + "/appstream-cache", allowed},
                       {"/home/me/.local/share/flatpak-builder/cache", allowed},
                       {"/home/me/.var/app/org.mozilla.firefox/cache", allowed},
                       {"/data/flatpak-old", allowed},
                   });
    // The same kind of path without a list is allowed: the protection comes from the folders
    // handed in, not from knowing flatpak's layout.
    EXPECT_EQ(SafetyPolicy("/home/me").evaluate(user + "/app/org.x.Y/current").reason, "");
}

// The program's own places are never moved, wherever the launch options and the data home put
// them: the history file with its side files and session journals, its data and settings folders
// with everything in them, and every folder holding one of them; what lies beside them stays the
// user's.
TEST(SafetyPolicyTest, TheProgramsOwnPlacesAreRefused) {
    const std::string reason = L("Holds Pelx Clean's own history or settings; Pelx Clean never removes it.");
    const std::string data = "/home/me/apps/share/Pelx Clean", config = "/home/me/.config/Pelx Clean";
    // Kept outside the home and away from both own folders, so its protection can come from
    // nothing but the files entry.
    const std::string history = "/data/kept/history.sqlite";
    // The two lists protect differently: a file covers itself and its side files, a folder covers
    // all that lies in it. Both also cover the folders above them.
    const SafetyPolicy policy("/home/me", {},
                              {.files = {history, "relative/ignored"}, .folders = {data, config}});
    // The -wal, -shm and -journal names are SQLite's companions of the database; a -wal file may
    // hold committed changes not yet written back, so it must not go alone. Side files are known
    // by their particular endings, not by a shared beginning: "history.sqlite2" is allowed.
    // Likewise "/data/keptOld" is not taken for something in "/data/kept".
    expectVerdicts(policy, {
                               {history, reason},
                               {history + "-wal", reason},
                               {history + "-shm", reason},
                               {history + "-journal", reason},
                               {history + ".0A1B2C3D-0000-4000-8000-000000000001.journal", reason},
                               {history + ".0A1B2C3D-0000-4000-8000-000000000001.journal-new", reason},
                               {"/data/kept", reason},
                               {"/data", reason},
                               {"//data/./kept/history.sqlite", reason},
                               {data, reason},
                               {data + "/history.sqlite", reason},
                               {config + "/Pelx Clean.conf", reason},
                               {"/home/me/apps/share", reason},
                               {"/home/me/apps", reason},
                               // Beside them, the user's own.
                               {"/data/kept/history.sqlite2", allowed},
                               {"/data/kept/other.sqlite", allowed},
                               {"/data/keptOld", allowed},
                               {"/home/me/apps/share/Pelx Clean Old", allowed},
                               {"/home/me/.config/other", allowed},
                           });
    // Nothing given, nothing of the kind refused.
    EXPECT_TRUE(SafetyPolicy("/home/me").evaluate(history).isAllowed());
}

// The program's own places are known however a path reaches them, and however they were given:
// through a linked home (as /home -> /var/home) or a link to the data folder. A link itself may
// go: moving it leaves what it leads to in place. Real folders and links.
TEST(SafetyPolicyTest, TheProgramsOwnPlacesAreKnownThroughLinks) {
    const test::TempDir dir;
    const std::string reason = L("Holds Pelx Clean's own history or settings; Pelx Clean never removes it.");
    // Both strings name the same folder, but the linked one leads nowhere until the next line
    // creates the "home" link.
    const std::string real = dir.makeDir("var/home/me"), linked = dir / "home/me";
    std::filesystem::create_directory_symlink(dir / "var/home", dir / "home");
    // Creates the data folder, but neither history.sqlite nor notes/a.txt. The cases naming them
    // therefore need the links in the existing part of a path resolved even when its last name is
    // absent.
    dir.makeDir("var/home/me/.local/share/Pelx Clean/notes");
    dir.makeDir("var/home/me/Documents");
    std::filesystem::create_directory_symlink(real + "/.local/share/Pelx Clean", real + "/shortcut");
    // Runs with the own places given through the link and by their real path; both must protect
    // both spellings.
    for (const std::string& given : {linked, real}) {
        SCOPED_TRACE("given as " + given);
        const std::string data = given + "/.local/share/Pelx Clean";
        // The home stays in its linked form in both rounds, so in the second one the home and the
        // own places are spelt differently.
        const SafetyPolicy policy(linked, {}, {.files = {data + "/history.sqlite"}, .folders = {data}});
        // The link "shortcut" may itself go, but a path that continues through it is judged by
        // where it arrives: "shortcut/notes/a.txt" is refused. The history's file name elsewhere,
        // as in Documents, means nothing.
        expectVerdicts(policy, {
                                   {linked + "/.local/share/Pelx Clean/history.sqlite", reason},
                                   {real + "/.local/share/Pelx Clean/history.sqlite", reason},
                                   {real + "/.local/share/Pelx Clean/history.sqlite-wal", reason},
                                   {real + "/.local/share", reason},
                                   {linked + "/.local/share/Pelx Clean", reason},
                                   {linked + "/shortcut/history.sqlite", reason},
                                   {linked + "/shortcut/notes/a.txt", reason},
                                   {linked + "/shortcut", allowed},
                                   {real + "/Documents/history.sqlite", allowed},
                               });
    }
}

// A bind mount shows a folder at another place, which no path tells: the program's own places are
// known there by their device and inode, whether the mount shows an own folder, the folder holding
// one, or the folder of a history stored elsewhere, and through a link to such a mount. Real bind
// mounts in a private mount namespace.
TEST(SafetyPolicyTest, TheProgramsOwnPlacesAreKnownThroughBindMounts) {
    const test::TempDir dir;
    test::PrivateMounts mounts;
    const std::string reason = L("Holds Pelx Clean's own history or settings; Pelx Clean never removes it.");
    const std::string home = dir.makeDir("home/me"), share = dir.makeDir("home/me/.local/share");
    // Holds the path of the notes folder, one level below the own folder; parentPath(data) is what
    // the mount and the policy use further down.
    const std::string data = dir.makeDir("home/me/.local/share/Pelx Clean/notes");
    dir.writeFile("home/me/.local/share/Pelx Clean/notes/a.txt", "a");
    const std::string store = dir.makeDir("store");
    // Mounts an own folder, the folder holding it, and the folder meant for the history. Where
    // mounting is not possible the test is skipped with the reason given, as GTEST_SKIP returns
    // from the test body.
    for (const auto& [from, to] :
         {std::pair(parentPath(data), dir.makeDir("mnt/data")), std::pair(share, dir.makeDir("mnt/share")),
          std::pair(store, dir.makeDir("mnt/store"))})
        if (const auto why = mounts.mount(from.c_str(), to, nullptr, MS_BIND)) GTEST_SKIP() << *why;
    std::filesystem::create_directory_symlink(dir / "mnt/data", dir / "link");
    // Built after the mounts. Neither the history file nor the .config folder was created, so the
    // policy must cope with places that have no inode of their own yet; the history can then be
    // known by its existing folder together with its name.
    const SafetyPolicy policy(
        home, {},
        {.files = {store + "/history.sqlite"}, .folders = {parentPath(data), home + "/.config/Pelx Clean"}});
    // "mnt/share" is refused because the own folder lies in it, while "other.txt" beside that
    // folder is allowed. "mnt/store" shows the finer line for a file: the history and its -wal are
    // refused, another file in the same folder is not. The link to a mount may go, though a path
    // through it may not.
    expectVerdicts(policy, {
                               {dir / "mnt/data", reason},
                               {dir / "mnt/data/history.sqlite", reason},
                               {dir / "mnt/data/notes", reason},
                               {dir / "mnt/data/notes/a.txt", reason},
                               {dir / "mnt/share", reason},
                               {dir / "mnt/share/Pelx Clean", reason},
                               {dir / "mnt/share/Pelx Clean/notes/a.txt", reason},
                               {dir / "mnt/share/other.txt", allowed},
                               {dir / "mnt/store/history.sqlite", reason},
                               {dir / "mnt/store/history.sqlite-wal", reason},
                               {dir / "mnt/store/other.txt", allowed},
                               {dir / "link/notes/a.txt", reason},
                               {dir / "link", allowed},
                           });
}

TEST(SafetyPolicyTest, TheUserFoldersComeFromUserDirsWhenItNamesThem) {
    test::TempDir dir;
    const std::string home = dir.makeDir("home");
    const std::string config = dir.makeDir("config");
    test::ScopedEnvironment environment;
    environment.set("HOME", home);
    // Points the policy at the folder where user-dirs.dirs is written below; the file has to exist
    // before the policy is built.
    environment.set("XDG_CONFIG_HOME", config);
    // The C++ escapes leave Mod\"eles in the file, which must be read as the name Mod"eles.
    // "$HOME" has to be expanded by the reader. A desktop set to the bare home is the
    // xdg-user-dirs way of saying there is none.
    dir.writeFile("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                           "XDG_DESKTOP_DIR=\"$HOME\"\n"
                                           "XDG_VIDEOS_DIR=\"$HOME/Media/Clips\"\n"
                                           "XDG_MUSIC_DIR=\"$HOME/Media/Clips/Music\"\n"
                                           "XDG_TEMPLATES_DIR=\"" +
                                               dir.path() + "/shared/Mod\\\"eles\"\n");
    // Videos and Templates lose their protection because the file names other places for them,
    // while Desktop keeps its own. Media is allowed although it holds Clips: unlike credentials, a
    // standard folder does not protect the folders above it.
    expectVerdicts(SafetyPolicy(home), {
                                           {(home + "/Media/Clips"), standardFolder},
                                           {(home + "/Media/Clips/a.mp4"), allowed},
                                           // A user folder inside another: both protected.
                                           {(home + "/Media/Clips/Music"), standardFolder},
                                           {(home + "/Media/Clips/Music/a.mp3"), allowed},
                                           {(dir / "shared/Mod\"eles"), standardFolder},
                                           {(home + "/Videos"), allowed},
                                           {(home + "/Templates"), allowed},
                                           {(home + "/Media"), allowed},
                                           {(home + "/Desktop"), standardFolder},
                                       });
}

TEST(SafetyPolicyTest, NormalizeStandardisesAndMapsAliases) {
    const std::string home = std::getenv("HOME");
    // The tilde cases compare with the normalized home, not the raw one, since HOME may itself lie
    // under an alias such as /var. Aliases match whole names, so "/tmpx" is untouched, and
    // "/System/Volumes/Data" alone keeps its form. The byte FF is not valid UTF-8 and must survive
    // unchanged, because Linux file names are plain bytes and an altered one would name another
    // file.
    const std::pair<const char*, std::string> cases[] = {
        {"/a//b/./c/", "/a/b/c"},
        {"~/x", SafetyPolicy::normalize(home + "/x")},
        {"~", SafetyPolicy::normalize(home)},
        {"/tmp", "/private/tmp"},
        {"/tmpx", "/tmpx"},
        {"/etc/hosts", "/private/etc/hosts"},
        {"/var", "/private/var"},
        {"/System/Volumes/Data/Users", "/Users"},
        {"/System/Volumes/Data", "/System/Volumes/Data"},
        {"rel/./x/", "rel/x"},
        {"/caf\xC3\xA9/\xFF", "/caf\xC3\xA9/\xFF"},
    };
    // Checks the tilde separately, because the table's expected value for it is itself made by
    // normalize and depends on HOME.
    EXPECT_TRUE(SafetyPolicy::normalize("~/x").starts_with("/")) << "the tilde is expanded";
    for (const auto& [path, expected] : cases) EXPECT_EQ(SafetyPolicy::normalize(path), expected) << path;
    // The home is stored without its trailing slash, so paths can be joined to it and compared
    // with it in one form.
    EXPECT_EQ(SafetyPolicy("/Users/me/").home(), "/Users/me");
    // The two sizes are pinned so that an entry added to or dropped from either list has to be a
    // deliberate change, made here as well.
    EXPECT_EQ(SafetyPolicy::standardHomeFolders().size(), 10u);
    EXPECT_EQ(SafetyPolicy::librariesWithPrivateStructure().size(), 11u);
}

} // namespace
} // namespace pelx
