/*
 * Describes small Linux homes that each hold one unpacked program, and checks what the
 * installed-application inventory makes of them. singleProgramLayouts supplies the cases as plain
 * data; expectJudged builds one of them in a temporary machine, runs the discovery and compares
 * the row of the first desktop entry with the layout's expectations. The order matters there:
 * files, links and entries, then the caller's additions, must all be in place before the discovery
 * runs. The helpers that return file contents also decide file modes, because the checker
 * recognises a program by its exact bytes or by a leading "#!".
 */
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Applications/AppInventory.h"
#include "Applications/InstalledInventory.h"
#include "Platform/Files/PathComponents.h"
#include "Support/FakeLinuxApps.h"

namespace pelx::test {

/// Common layouts of one program unpacked in the home: whatever its own entries name in its folder
/// (its TryExec, configuration, libraries, runtime, the folders it starts in, a helper script of its
/// own) leaves the folder its own, one row taking it whole; a second program that a command of any
/// entry starts there, or another program's entry naming the folder in any spelling, leaves it only
/// named. An entry or a wrapper starting the program and something else is never taken with it.
struct SingleProgramLayout {
    const char* what;
    // Written without a leading or trailing slash, as it is joined to the home and compared as a
    // whole string. Its last part also becomes the Name of every entry: "opt/ide-2024.1" gives
    // Name=ide-2024.1.
    const char* folder; ///< under the home
    /// Under the home, or from the machine's root when it starts with "/" (its "/usr/bin" is then
    /// on the search path): contents.
    std::vector<std::pair<std::string, std::string>> files;
    // The first entry must be the program's own, because its row is the one judged. The text
    // continues the main group, and it may open further groups such as "[Desktop Action update]".
    std::vector<std::string> entries; ///< each entry's keys after its name
    // Chooses which of two fields must hold the folder: companion when true, programFolder when
    // false. The other one must then be empty.
    bool own = true;
    // The target comes first, as in ln -s. Both ends are joined to the home, so the links are
    // absolute, and a chain is written by naming one link as the target of the next:
    // "opt/alpha/beta" to "bin/beta", then "bin/beta" to ".local/bin/beta".
    std::vector<std::pair<std::string, std::string>> links = {}; ///< target, link; under the home
    // Set to false when a later entry belongs to something else. That entry's own row is then not
    // checked, but the entry must still stay out of what is taken with the program. The flag has
    // no effect when `own` is false.
    bool oneRow = true; ///< when `own`, every entry is the program's own: one row
    /// Under the home: what goes with the program besides its folder and entries (a link that
    /// starts it). Nothing else outside the folder is ever taken or offered with it.
    std::vector<std::string> goes = {};
};

/// The first bytes of an ELF program: what the layouts' programs are.
inline std::string elfProgram() {
    // The length is given because the text ends in a zero byte, which a plain C string would drop.
    // The literal is split after the first byte because a hex escape takes in as many hex digits
    // as follow, and the E of ELF is one.
    return std::string("\x7f"
                       "ELF\x02\x01\x01\x00",
                       8);
}

/// A Java archive as a program ships it: a zip file holding its manifest.
inline std::string javaArchive() {
    // The explicit length keeps the zero bytes inside the archive, and has to change with the
    // contents. The breaks before "1", "B" and "c" stop the preceding hex escapes from swallowing
    // them. Every archive in the layouts has these same bytes, so alpha.jar and beta.jar differ
    // only by path. Being neither the ELF text nor a script, an archive is written without execute
    // permission.
    return std::string("PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00!X\x1c\xa2I\xf2"
                       "1\x00\x00\x00"
                       "1\x00\x00\x00\x14\x00\x00\x00META-INF/MANIFEST.MFManifest-Version: "
                       "1.0\x0d\x0aMain-Class: alpha.Main\x0d\x0a\x0d\x0aPK\x01\x02\x14\x03\x14\x00\x00\x00"
                       "\x00\x00\x00\x00!X\x1c\xa2I\xf2"
                       "1\x00\x00\x00"
                       "1\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00"
                       "META-INF/MANIFEST.MFPK\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00"
                       "B\x00\x00\x00"
                       "c\x00\x00\x00\x00\x00",
                       187);
}

/// A game overlay's launcher as distributions install it: a shell script that sets the overlay up
/// and then runs the words it is given.
inline std::string overlayLauncher() {
    // The script names no program itself: what runs is whatever follows it on the command line, so
    // "mangohud ~/opt/alpha/alpha" has to be judged by its second word. The case statement adds
    // the library only once. An LD_PRELOAD of "a.so" becomes "a.so:liboverlay_shim.so", while an
    // empty one becomes the library name without a stray colon. The raw string keeps the quotes
    // and dollar signs as the shell must see them.
    return R"(#!/bin/sh
if [ "$#" -eq 0 ]; then
    echo "usage: $(basename "$0") PROGRAM [ARGUMENTS...]" >&2
    exit 1
fi
if [ "$1" = "--dlsym" ]; then
    OVERLAY_DLSYM=1
    shift
fi
OVERLAY_LIB="liboverlay_shim.so"
case ":${LD_PRELOAD-}:" in
    *:"$OVERLAY_LIB":*) ;;
    *) LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD:}$OVERLAY_LIB" ;;
esac
exec env OVERLAY=1 LD_PRELOAD="$LD_PRELOAD" "$@"
)";
}

// The initialisers are positional, so a field can be left out only together with all those after
// it. A row that stops after its entries expects the folder to be the program's own and to give
// one row; a bare false after the entries means the folder is only named. Rows that expect links,
// separate rows or extra paths spell out the fields in between.
inline std::vector<SingleProgramLayout> singleProgramLayouts() {
    // This must be the same text that expectJudged compares with, since that match is what makes a
    // file executable.
    const std::string binary = elfProgram();
    // A launcher script starting the program's binary beside it.
    const auto script = [](const std::string& binaryName) {
        // script("ide") runs the file ide in the script's own folder, wherever that was unpacked,
        // and passes the arguments on. It relies on $0 being the script's real path. Started
        // through a link, $0 would name the link's folder, which is why the linked editor script
        // resolves it with readlink -f first.
        return "#!/bin/sh\nexec \"$(dirname \"$0\")/" + binaryName + "\" \"$@\"\n";
    };
    // Many rows differ from another in one detail that turns the answer. The updater in opt/notes
    // leaves the folder the program's own while only its action runs it, but not once a second
    // entry starts it too. With a bundled Java runtime, both commands start the same java file, so
    // only the archive tells a second program from the first. Likewise "~/opt/alpha" lies in the
    // home while "/opt/alpha" is another place, so an entry using the latter must not count
    // against the folder.
    return {
        {"TryExec beside a launcher script",
         "opt/ide-2024.1",
         {{"opt/ide-2024.1/bin/ide.sh", script("ide")}, {"opt/ide-2024.1/bin/ide", binary}},
         {"Exec=~/opt/ide-2024.1/bin/ide.sh %f\nTryExec=~/opt/ide-2024.1/bin/ide\n"}},
        {"TryExec the program a launcher starts",
         "opt/render",
         {{"opt/render/render-launcher", binary}, {"opt/render/render", binary}},
         {"Exec=~/opt/render/render-launcher\nTryExec=~/opt/render/render\n"}},
        {"an action running its own updater",
         "opt/notes",
         {{"opt/notes/notes", binary}, {"opt/notes/updater.sh", script("notes")}},
         {"Exec=~/opt/notes/notes %U\n[Desktop Action update]\nExec=~/opt/notes/updater.sh\n"}},
        {"Path= a folder inside",
         "opt/game",
         {{"opt/game/bin/game", binary}, {"opt/game/data/level1.pak", "data"}},
         {"Exec=~/opt/game/bin/game\nPath=~/opt/game/data\n"}},
        {"its configuration file",
         "opt/vault",
         {{"opt/vault/vault", binary}, {"opt/vault/vault.ini", "[vault]\n"}},
         {"Exec=~/opt/vault/vault --config ~/opt/vault/vault.ini\n"}},
        {"a runtime given with -vm",
         "opt/modeler",
         {{"opt/modeler/modeler", binary}, {"opt/modeler/jre/bin/java", binary}},
         {"Exec=~/opt/modeler/modeler -vm ~/opt/modeler/jre/bin/java\n"}},
        {"env with its library folder",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"opt/alpha/lib/libalpha.so", binary}},
         {"Exec=env LD_LIBRARY_PATH=~/opt/alpha/lib ~/opt/alpha/alpha\n"}},
        {"env with a variable naming its folder",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}},
         {"Exec=env ALPHA_HOME=~/opt/alpha ~/opt/alpha/alpha %F\n"}},
        {"TryExec its real binary",
         "opt/alpha",
         {{"opt/alpha/alpha", script("alpha.bin")}, {"opt/alpha/alpha.bin", binary}},
         {"Exec=~/opt/alpha/alpha\nTryExec=~/opt/alpha/alpha.bin\n"}},
        {"one entry, one program", "opt/tool", {{"opt/tool/tool", binary}}, {"Exec=~/opt/tool/tool %U\n"}},
        {"in its bin, with its icon",
         ".local/opt/Editor",
         {{".local/opt/Editor/bin/editor", binary}, {".local/opt/Editor/share/editor.png", "png"}},
         {"Exec=~/.local/opt/Editor/bin/editor\nIcon=~/.local/opt/Editor/share/editor.png\n"}},
        {"a menu entry and an autostart entry",
         "opt/chat",
         {{"opt/chat/chat", binary}},
         {"Exec=~/opt/chat/chat\n", "Exec=~/opt/chat/chat --start-minimized\nNoDisplay=true\n"}},
        {"actions starting the program itself",
         "opt/browser",
         {{"opt/browser/browser", binary}},
         {"Exec=~/opt/browser/browser %u\n[Desktop Action private]\nExec=~/opt/browser/browser --private\n"}},
        {"Path= its folder",
         "opt/app-1.2",
         {{"opt/app-1.2/app", binary}},
         {"Exec=./app\nPath=~/opt/app-1.2\n"}},
        {"a shell changing into its folder",
         "opt/player",
         {{"opt/player/player", binary}, {"opt/player/skins/dark.skin", "skin"}},
         {"Exec=sh -c \"cd ~/opt/player && ./player --skin skins/dark.skin\"\n"}},
        {"a bare name through a link in ~/.local/bin",
         "opt/sync",
         {{"opt/sync/sync", binary}},
         {"Exec=sync-client\n"},
         true,
         {{"opt/sync/sync", ".local/bin/sync-client"}},
         true,
         {".local/bin/sync-client"}},
        // A link to its own command-line script, which starts the program and nothing else.
        {"a link in ~/.local/bin to its command-line script",
         "opt/editor",
         {{"opt/editor/editor", binary},
          {"opt/editor/bin/editor",
           "#!/bin/sh\nexec \"$(dirname \"$(readlink -f \"$0\")\")/../editor\" \"$@\"\n"}},
         {"Exec=~/opt/editor/editor %F\n"},
         true,
         {{"opt/editor/bin/editor", ".local/bin/editor"}},
         true,
         {".local/bin/editor"}},
        {"a link in ~/bin to its script naming its folder",
         "opt/studio",
         {{"opt/studio/studio", binary},
          {"opt/studio/bin/studio.sh",
           "#!/bin/sh\nSTUDIO_HOME=\"$HOME/opt/studio\"\nexec \"$STUDIO_HOME/studio\" --cli \"$@\"\n"}},
         {"Exec=~/opt/studio/studio\n"},
         true,
         {{"opt/studio/bin/studio.sh", "bin/studio"}},
         true,
         {"bin/studio"}},
        // A wrapper outside the folder starting the program and something else is no entry of
        // the program's: never taken with it. It starts nothing else in the folder, which stays
        // the program's own.
        {"a wrapper in ~/bin starting it, then rsync",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"bin/alpha-sync", "#!/bin/sh\n~/opt/alpha/alpha \"$@\"\nexec rsync -a ~/work/ ~/backup/\n"},
          {"/usr/bin/rsync", binary}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=~/bin/alpha-sync\n"},
         true,
         {{"bin/alpha-sync", ".local/bin/alpha-sync"}},
         false},
        {"a wrapper in ~/bin starting it and Beta",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"opt/beta/beta", binary},
          {"bin/alpha-beta", "#!/bin/sh\n~/opt/beta/beta &\nexec ~/opt/alpha/alpha \"$@\"\n"}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=~/bin/alpha-beta\n"},
         true,
         {{"bin/alpha-beta", ".local/bin/alpha-beta"}},
         false},
        {"an entry starting it, then rsync",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"/usr/bin/rsync", binary}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=sh -c '~/opt/alpha/alpha; exec rsync -a ~/work/ ~/backup/'\n"},
         true,
         {},
         false},
        {"its data folder as an option's value",
         "opt/wiki",
         {{"opt/wiki/wiki", binary}, {"opt/wiki/data/index", "data"}},
         {"Exec=~/opt/wiki/wiki --data-dir=~/opt/wiki/data\n"}},
        {"its plugins folder",
         "opt/daw",
         {{"opt/daw/daw", binary}, {"opt/daw/plugins/reverb.so", binary}},
         {"Exec=~/opt/daw/daw --plugins ~/opt/daw/plugins\n"}},
        {"its bin on PATH",
         "opt/kit",
         {{"opt/kit/bin/kit", binary}},
         {"Exec=env PATH=~/opt/kit/bin:/usr/bin ~/opt/kit/bin/kit\n"}},
        {"in ~/Applications, started in its folder",
         "Applications/Viewer",
         {{"Applications/Viewer/viewer", binary}, {"Applications/Viewer/viewer.conf", "conf"}},
         {"Exec=~/Applications/Viewer/viewer -c viewer.conf\nPath=~/Applications/Viewer\n"}},
        {"started through a game overlay's launcher script, its action too",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"/usr/bin/mangohud", overlayLauncher()}},
         {"Exec=mangohud ~/opt/alpha/alpha %U\n[Desktop Action safe]\nExec=mangohud ~/opt/alpha/alpha "
          "--safe\n"}},
        {"started through timeout",
         "opt/tool",
         {{"opt/tool/tool", binary}, {"/usr/bin/timeout", binary}},
         {"Exec=timeout 8h ~/opt/tool/tool\n"}},
        {"a terminal of its own, its action starting a shell",
         "opt/kitty",
         {{"opt/kitty/bin/kitty", binary}},
         {"Exec=~/opt/kitty/bin/kitty\n[Desktop Action shell]\nExec=~/opt/kitty/bin/kitty -e bash\n"}},
        {"its own Java runtime running its archive",
         "opt/alpha",
         {{"opt/alpha/alpha.jar", javaArchive()}, {"opt/alpha/jre/bin/java", binary}},
         {"Exec=~/opt/alpha/jre/bin/java -Xmx2g -jar ~/opt/alpha/alpha.jar %F\n"}},
        {"its own Python running its main script",
         "opt/alpha",
         {{"opt/alpha/main.py", "import sys\nprint('alpha', sys.argv)\n"},
          {"opt/alpha/python/bin/python3", binary}},
         {"Exec=~/opt/alpha/python/bin/python3 ~/opt/alpha/main.py\n"}},
        {"its own Java runtime running its archive in another folder of it",
         "opt/alpha",
         {{"opt/alpha/lib/alpha.jar", javaArchive()}, {"opt/alpha/jre/bin/java", binary}},
         {"Exec=~/opt/alpha/jre/bin/java -jar ~/opt/alpha/lib/alpha.jar\n"}},
        {"its own Java runtime running its archive of a release in another folder of it",
         "opt/alpha",
         {{"opt/alpha/lib/alpha-2.1.jar", javaArchive()}, {"opt/alpha/jre/bin/java", binary}},
         {"Exec=~/opt/alpha/jre/bin/java -Xmx1g -jar ~/opt/alpha/lib/alpha-2.1.jar\n"}},
        {"its script gathering its plugins with a recursive pattern",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"opt/alpha/plugins/net/net.so", binary},
          {"opt/alpha/alpha.sh", "#!/bin/bash\nshopt -s globstar\nfor p in ~/opt/alpha/plugins/**/*.so; do\n"
                                 "    ALPHA_PLUGINS=\"$ALPHA_PLUGINS:$p\"\ndone\nexport ALPHA_PLUGINS\nexec "
                                 "~/opt/alpha/alpha \"$@\"\n"}},
         {"Exec=~/opt/alpha/alpha.sh %F\n"}},
        {"the system's Java running its archive",
         "opt/alpha",
         {{"opt/alpha/alpha.jar", javaArchive()}, {"/usr/bin/java", binary}},
         {"Exec=java -jar ~/opt/alpha/alpha.jar\n"}},
        // A second program in the folder, or another program's entry naming it, still counts.
        {"its action starting a second program",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"opt/alpha/beta", binary}},
         {"Exec=~/opt/alpha/alpha\n[Desktop Action beta]\nExec=~/opt/alpha/beta\n"},
         false},
        {"its action starting a second program through the overlay its entry uses",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"opt/alpha/beta", binary}, {"/usr/bin/mangohud", overlayLauncher()}},
         {"Exec=mangohud ~/opt/alpha/alpha\n[Desktop Action beta]\nExec=mangohud ~/opt/alpha/beta\n"},
         false},
        {"its own Java runtime running a second program's archive in an action",
         "opt/alpha",
         {{"opt/alpha/alpha.jar", javaArchive()},
          {"opt/alpha/beta.jar", javaArchive()},
          {"opt/alpha/jre/bin/java", binary}},
         {"Exec=~/opt/alpha/jre/bin/java -jar ~/opt/alpha/alpha.jar\n[Desktop Action beta]\n"
          "Exec=~/opt/alpha/jre/bin/java -jar ~/opt/alpha/beta.jar\n"},
         false},
        {"its own Java runtime running a second program's archive beside its own in another folder",
         "opt/alpha",
         {{"opt/alpha/lib/alpha.jar", javaArchive()},
          {"opt/alpha/lib/beta.jar", javaArchive()},
          {"opt/alpha/jre/bin/java", binary}},
         {"Exec=~/opt/alpha/jre/bin/java -jar ~/opt/alpha/lib/alpha.jar\n[Desktop Action beta]\n"
          "Exec=~/opt/alpha/jre/bin/java -jar ~/opt/alpha/lib/beta.jar\n"},
         false},
        {"its own Java runtime running another program's archive",
         "opt/alpha",
         {{"opt/alpha/alpha.jar", javaArchive()},
          {"opt/alpha/jre/bin/java", binary},
          {"opt/beta/beta.jar", javaArchive()}},
         {"Exec=~/opt/alpha/jre/bin/java -jar ~/opt/alpha/alpha.jar\n",
          "Exec=~/opt/alpha/jre/bin/java -jar ~/opt/beta/beta.jar\n"},
         false},
        {"its helper script that another program's entry starts",
         "opt/notes",
         {{"opt/notes/notes", binary}, {"opt/notes/updater.sh", script("notes")}},
         {"Exec=~/opt/notes/notes\n[Desktop Action update]\nExec=~/opt/notes/updater.sh\n",
          "Exec=/usr/bin/env ~/opt/notes/updater.sh --check\n"},
         false},
        {"its TryExec that another program's entry starts",
         "opt/render",
         {{"opt/render/render-launcher", binary}, {"opt/render/render", binary}},
         {"Exec=~/opt/render/render-launcher\nTryExec=~/opt/render/render\n",
          "Exec=~/opt/render/render --batch\n"},
         false},
        {"a wrapper in ~/bin starting it and a second program in its folder",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"opt/alpha/beta", binary},
          {"bin/alpha-beta", "#!/bin/sh\n~/opt/alpha/beta &\nexec ~/opt/alpha/alpha \"$@\"\n"}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=~/bin/alpha-beta\n"},
         false},
        // A link to a script of the folder that starts more than the program.
        {"a link in ~/.local/bin to a script of its folder starting a second program there",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"opt/alpha/beta", binary},
          {"opt/alpha/bin/beta", "#!/bin/sh\nexec ~/opt/alpha/beta \"$@\"\n"}},
         {"Exec=~/opt/alpha/alpha\n"},
         false,
         {{"opt/alpha/bin/beta", ".local/bin/beta"}}},
        {"a chain of links in the program folders to a second program of its folder",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"opt/alpha/beta", binary}},
         {"Exec=~/opt/alpha/alpha\n"},
         false,
         {{"opt/alpha/beta", "bin/beta"}, {"bin/beta", ".local/bin/beta"}}},
        {"a link in ~/.local/bin to its script starting something else of the home",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"tools/notify", binary},
          {"opt/alpha/bin/alpha", "#!/bin/sh\n~/tools/notify alpha\nexec ~/opt/alpha/alpha \"$@\"\n"}},
         {"Exec=~/opt/alpha/alpha\n"},
         false,
         {{"opt/alpha/bin/alpha", ".local/bin/alpha"}}},
        {"a link in ~/.local/bin to its script starting another folder's program",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"opt/beta/beta", binary},
          {"opt/alpha/bin/alpha", "#!/bin/sh\n~/opt/beta/beta --daemon &\nexec ~/opt/alpha/alpha \"$@\"\n"}},
         {"Exec=~/opt/alpha/alpha\n"},
         false,
         {{"opt/alpha/bin/alpha", ".local/bin/alpha"}}},
        {"another program's entry naming its folder as a URL",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}, {"opt/alpha/beta.html", "<html>"}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=xdg-open file://$HOME/opt/alpha/beta.html\n"},
         false},
        {"another program's entry naming its folder through a data folder",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}},
         {"Exec=~/opt/alpha/alpha\n",
          "Exec=sh -c 'exec \"${XDG_DATA_HOME:-$HOME/.local/share}/../../opt/alpha/beta\"'\n"},
         false},
        {"another program's script writing its folder from the root through the home",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"tools/beta-start",
           "#!/bin/sh\ncat > ~/.config/beta.conf <<EOF\ndata=@HOME@/opt/alpha/beta-data\nEOF\n"
           "exec beta-real\n"}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=~/tools/beta-start\n"},
         false},
        // The same name from the root is another place: the folder stays the program's own.
        {"another program's entry starting a quoted path from the root",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=\"/opt/alpha/alpha\" --server\n"},
         true,
         {},
         false},
        {"another program's script setting a folder from the root",
         "opt/alpha",
         {{"opt/alpha/alpha", binary},
          {"tools/alpha-server",
           "#!/bin/sh\nALPHA_DIR=\"/opt/alpha\"\nexec \"$ALPHA_DIR/alpha\" --server\n"}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=~/tools/alpha-server\n"},
         true,
         {},
         false},
        {"another program's entry opening a file URL from the root",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=xdg-open file:///opt/alpha/manual.html\n"},
         true,
         {},
         false},
        {"another program's entry under /usr/local/opt",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=/usr/local/opt/alpha/bin/alpha\n"},
         true,
         {},
         false},
        {"a second program's archive of a release in its folder",
         "opt/beta",
         {{"opt/beta/alpha-2.1.jar", javaArchive()},
          {"opt/beta/beta", binary},
          {"opt/beta/jre/bin/java", binary}},
         {"Exec=~/opt/beta/jre/bin/java -jar ~/opt/beta/alpha-2.1.jar\n", "Exec=~/opt/beta/beta\n"},
         false},
        {"another program's entry under Homebrew's prefix",
         "opt/alpha",
         {{"opt/alpha/alpha", binary}},
         {"Exec=~/opt/alpha/alpha\n", "Exec=/home/linuxbrew/.linuxbrew/opt/alpha/bin/alpha\n"},
         true,
         {},
         false},
    };
}

/// Lays `layout` out on a fresh machine, `beside` adding what else the machine holds (other
/// entries, programs on its search path), and checks its row: its folder taken whole when `own`,
/// else only named, and never anything inside it.
inline void expectJudged(const SingleProgramLayout& layout,
                         const std::function<void(const FakeLinuxApps&, ApplicationSources&)>& beside = {}) {
    // Kept for comparing contents below, where equality marks a file as a program.
    const std::string binary = elfProgram();
    // Gives a pointer into the inventory's own list, valid only while that inventory lives
    // unchanged. Null means the entry has no row, which is the wanted answer for an entry folded
    // into the program's row.
    const auto find = [](const InstalledInventory& inventory, const std::string& id) -> const InstalledApp* {
        for (const InstalledApp& app : inventory.apps)
            if (app.bundleID == id) return &app;
        return nullptr;
    };
    // A new folder for each call lets many layouts use the same "opt/alpha" without meeting each
    // other's files. It is declared before the machine built in it, and so outlives it.
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};
    const std::string home = machine.home();
    const std::string folder = home + "/" + layout.folder;
    // The home's path is known only at run time, so a layout marks it with @HOME@:
    // "data=@HOME@/opt/alpha/beta-data" becomes "data=", the home, then "/opt/alpha/beta-data".
    // The 6 is the marker's length. The search resumes where the inserted text begins, so the home
    // itself must not contain the marker. "~" and "$HOME" are left alone, as reading them is part
    // of what is tested.
    const auto withHome = [&](std::string text) {
        for (size_t at = text.find("@HOME@"); at != std::string::npos; at = text.find("@HOME@", at))
            text.replace(at, 6, home);
        return text;
    };
    ApplicationSources sources = machine.sources();
    // A leading slash puts the file under the machine's root, so "/usr/bin/rsync" never touches
    // the real one; other names go under the home. ELF programs and "#!" scripts get mode 0755 and
    // everything else 0644, so the Python main script, which has no "#!" line, is readable but not
    // executable. The test for a program looks at the contents before the home is filled in.
    for (const auto& [file, contents] : layout.files) {
        ::chmod(
            machine
                .write(file.starts_with('/') ? machine.root() + file : home + "/" + file, withHome(contents))
                .c_str(),
            contents == binary || contents.starts_with("#!") ? 0755 : 0644);
        // This replaces the search path instead of adding to it, so only the layout's own /usr/bin
        // is searched. Doing it again for a second file there changes nothing.
        if (file.starts_with("/usr/bin/")) sources.searchPath = {machine.root() + "/usr/bin"};
    }
    for (const auto& [target, name] : layout.links) {
        // A link cannot be made in a folder that does not exist, and ".local/bin" may hold no file
        // of the layout.
        std::filesystem::create_directories(std::filesystem::path(home + "/" + name).parent_path());
        std::filesystem::create_symlink(home + "/" + target, home + "/" + name);
    }
    // The two lists run in step: ids[i] finds the row of an entry, and entries[i] is the path of
    // its file.
    std::vector<std::string> ids;
    std::vector<std::string> entries;
    for (const std::string& keys : layout.entries) {
        // The number is the list's size before the insertion, so the first entry is entry0, the
        // next entry1.
        ids.push_back("entry" + std::to_string(ids.size()));
        // All entries get the same Name, even one standing for another program, so the name cannot
        // be what tells them apart. The layout's keys follow directly and still belong to the main
        // group until they open another.
        entries.push_back(machine.userEntry(ids.back(), "[Desktop Entry]\nType=Application\nName=" +
                                                            std::string(lastPathComponent(layout.folder)) +
                                                            "\n" + withHome(keys)));
    }

    // Runs last before the discovery, so it can add entries and also change the search path set
    // above. The default is an empty function, which must not be called.
    if (beside) beside(machine, sources);
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const InstalledApp* app = find(inventory, ids.front());
    // The checks below dereference the row, so a missing one ends this call here. Only this
    // function returns; a caller looping over the layouts goes on to the next.
    ASSERT_TRUE(app) << layout.what;
    // Exactly one of the two fields may name the folder. Both are checked in each case, so a
    // folder reported as taken and as only named at once fails.
    EXPECT_EQ(app->companion, layout.own ? folder : "") << layout.what;
    EXPECT_EQ(app->programFolder, layout.own ? "" : folder) << layout.what;
    if (layout.own && layout.oneRow) {
        // The later entries must have been folded into the first one's row. For the chat layout,
        // entry1 with --start-minimized must not show up as a second application.
        for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(find(inventory, ids[i]), nullptr) << layout.what;
    }
    // What "Select Application Only" takes, with the entries offered beside it: the folder whole
    // or nothing of it, and with it only the program's own entries and what `goes`.
    std::vector<std::string> taken = app->entries;
    // Paths are gathered in a list, not a set, so that a folder offered twice can still be
    // noticed.
    for (const CleanupItem& item : AppInventory::uninstallItems(*app, {})) taken.push_back(item.path);
    // One exactly: a folder listed both with the entries and among the items would count two and
    // fail.
    EXPECT_EQ(std::ranges::count(taken, folder), layout.own ? 1 : 0) << layout.what;
    // The added slash limits the match to paths inside the folder, so a neighbour such as
    // "opt/alpha-old" would not count. It holds for a folder that is only named as well: none of
    // its files may be offered one by one.
    EXPECT_EQ(
        std::ranges::count_if(taken, [&](const std::string& path) { return path.starts_with(folder + "/"); }),
        0)
        << layout.what;
    // Starts empty and stays so for every layout whose folder is only named, as none of those
    // lists anything in `goes`. There not even the first entry may be taken.
    std::set<std::string> expected;
    if (layout.own) expected.insert({entries.front(), folder});
    // The first entry is in the set already, and inserting it again does no harm.
    if (layout.own && layout.oneRow) expected.insert(entries.begin(), entries.end());
    // For opt/sync the set ends up with entry0's file, the folder and ".local/bin/sync-client"
    // under the home.
    for (const std::string& path : layout.goes) expected.insert(home + "/" + path);
    // Comparing whole sets also catches what should have stayed behind, such as the link
    // ".local/bin/alpha-sync" or the second entry that starts its wrapper. Order and repeats are
    // lost here, which is why the folder was counted separately.
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()), expected) << layout.what;
}

} // namespace pelx::test
