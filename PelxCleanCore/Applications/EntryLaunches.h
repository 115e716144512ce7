#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/EntryUnread.h"
#include "Applications/LaunchLookups.h"
#include "Applications/ScriptFile.h"
#include "Applications/WordExpansion.h"
#include "Platform/Applications/DesktopEntry.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// What desktop entries may start, read the way the desktop starts them, for telling which
/// folders hold which programs. Nothing is ever run. Every status is read through a
/// `PlaceResolver`, so a program or a path on a mount that may hang (any kind not known to
/// answer) and does not answer is left unknown instead of waited on.
///
/// One object serves one batch of entries (it remembers every place it looked up). Not for use
/// by two threads at once; make one per batch.
class EntryLaunches {
public:
    /// A word of an entry found as a regular file.
    struct File {
        std::string named; ///< where the word was found, tidied, its links not followed
        std::string path;  ///< where it leads: its real path, links followed
        /// Each link met on the way from `named` to `path` (the last part or a folder on the way,
        /// and every link of a chain), by its own place and by where it leads.
        std::vector<std::string> links;

        friend bool operator==(const File&, const File&) = default;
    };

    /// What one entry may start.
    struct Launch {
        /// The real path (links followed) of the regular file the entry runs: past `env`, a
        /// shell's `-c` (its first command with a program) and launchers of other programs
        /// (`nice`, `prime-run`...: the first later word naming an executable file; a program that
        /// starts its arguments, `timeout`, a terminal's `-e`, when it is given one; a script that
        /// starts a word the entry gives it, "$@": that word's file; for a runtime lying in the
        /// folder of the file it runs, `runtimeFile`: the nearest folder above the file named after
        /// it, else the folder it lies in); for a bare name its first match in the search path. Nothing when
        /// it cannot be told: missing, on a mount that does not answer, no regular file, or no program past a
        /// launcher.
        std::optional<std::string> program;
        /// `program` as the entry names it, before its links are followed: tidied, "~" read, and
        /// for a bare name the match in the search path.
        std::optional<std::string> named;
        /// Everything the entry names, each tidied as written and, where it can be followed, where
        /// it leads, with every link met on the way by its own place and by where it leads: every
        /// word of `Exec`, `TryExec`, each action's `Exec`, a shell's `-c` string and each script
        /// it runs that is a path written from the root, the home or as a `file://` URL, and every
        /// bare or relative word, and each element of a ":" list, where something is found
        /// (`files`), and the folders it starts in (`folders`).
        std::vector<std::string> paths;
        /// Every word found as a regular file, once per place it was found: the program, the
        /// scripts and files it is given, the launchers themselves.
        std::vector<File> files;
        /// The folders the entry's programs start in: `Path=`, `env -C`, a `cd` in a `-c` string;
        /// as written and where they lead.
        std::vector<std::string> folders;
        /// The real path of every regular file a command of the entry may start, in the order
        /// read: each command's program in `Exec`, each action's `Exec` and a shell's `-c` string,
        /// and past a launcher each file before the program it starts (an interpreter's script, a
        /// runtime's jar), and past a program that starts its arguments (`timeout`, a terminal's
        /// `-e`: `CommandWords::startsArguments`) the first later word naming an executable file.
        /// What a `TryExec` or an argument names is not started, nor what the scripts it runs start:
        /// that is their program's own doing, its files counted in `paths`; but a file the entry
        /// gives a script that the script starts (a launcher script's `exec "$@"`) is started.
        std::vector<std::string> started;
        /// The runtime the entry's `Exec` starts first, past `env` (`CommandWords::isRuntime`: `java`,
        /// `python3`, `wine`...), as written, when it runs a file it is given itself.
        std::optional<std::string> runtime;
        /// The real path of the file `runtime` runs: its first word that is neither an option nor
        /// an option's value (`CommandWords::isValueOption`: a class path), when that is a regular
        /// file, found beside where it starts first (`java -jar app.jar`, `python3 tool.py`).
        /// Nothing when that word is no file (a class name) or there is none.
        std::optional<std::string> runtimeFile;
        /// The text the entry starts from, to be searched for places no reading knows: its `Exec`,
        /// `TryExec`, `Path` and each action's `Exec` after the format's escapes, then the text of
        /// each file it reads, scripts and an interpreter's code alike (as read, at most 64 KiB each).
        std::vector<std::string> texts;
        /// Where the words that may be anything past a fixed start lead (a glob whose folder cannot
        /// be listed, a substitution not expanded, a variable set by `read`, a reading past the
        /// caps): each start as an absolute path, as written and through where its folder leads
        /// ("~/opt/alpha-$(cat f)" gives "/home/u/opt/alpha-"). Any place whose path starts with
        /// one, or lying under one, may be what the entry starts.
        std::vector<std::string> openStarts;
        /// For each file read as an interpreter's code (not shell) that may reach the home (`~`,
        /// `HOME`, `expanduser`, `Path.home()`...: `CodeText::reachesHome`), the strings it quotes,
        /// a line each: such code may build a path in the home from a folder's name written apart.
        std::vector<std::string> homeCode;
        /// True when something the entry may start could not be read (a script past its limits or
        /// on a mount that does not answer, a word that may lead anywhere): what it starts is not
        /// fully known.
        bool unknown = false;
        /// Why the entry is `unknown`: the first reason met.
        using Unread = EntryUnread;
        Unread unread = Unread::none;
        /// The file the launch was read from, where its reader knows it (an entry's file, a
        /// program folder that cannot be listed), to name it to the user; empty otherwise.
        std::string from{};

        /// Leaves the launch `unknown`, for `why` unless an earlier reason is kept.
        void markUnknown(Unread why) {
            if (!unknown) unread = why;
            unknown = true;
        }

        friend bool operator==(const Launch&, const Launch&) = default;
    };

    /// What the entries are read against.
    struct Environment {
        std::string home; ///< as written; "~", "$HOME" and "${HOME}" are read as it (empty: no home)
        /// PATH's folders, a relative one read against the folder the entry starts in; the home's
        /// ".local/bin" is searched after them.
        std::vector<std::string> searchPath;
        platform::PlaceResolver::Sources places = {};
        /// What the session gives every program it starts (`SessionVariables`): a variable no
        /// script sets is read from here, else it is empty.
        WordExpansion::Variables variables = {};
    };

    explicit EntryLaunches(Environment environment);

    /// The entry in `file`, followed through its links to a regular file on a mount that answers;
    /// nothing otherwise (`DesktopEntry::read`).
    [[nodiscard]] std::optional<DesktopEntry> read(const std::string& file, std::string_view locale);

    /// The files named "*.desktop" directly in `folder` (its links followed), in name order;
    /// none when it is missing or no folder. Nothing when it cannot be listed (on a mount that
    /// does not answer, a folder it may not read, a loop of links): what it holds is not known.
    [[nodiscard]] std::optional<std::vector<std::string>> entryFiles(const std::string& folder);

    /// What `entry` may start, read the way the desktop and a shell would and leaning towards
    /// finding more. Every word of `Exec` and `TryExec` (after the format's quoting, a backslash
    /// keeping the next character, and its field codes), of each action's `Exec` and of any
    /// shell's `-c` string (split leniently, `ShellText`, and expanded as the shell would,
    /// `WordExpansion`, with `$USER` the home's last part, `$PWD` the folder the command starts
    /// in, a variable no script sets as the session gives it (`Environment::variables`) or empty,
    /// braces where that shell expands them, and a pattern matched against the folders'
    /// listings) may be a path and a program: written
    /// from the root, as a `file://` URL, or with "~", "$HOME" or "${HOME}"; relative to the folder
    /// it starts in (`Path=`, else the home, and a folder `env -C` or a `cd` changes into); a bare
    /// word also by name in the search path, the folders a `PATH=` assignment added and
    /// "~/.local/bin". A bare or relative word counts only where something is found; a word
    /// starting with "-" only by its value after "="; the value after "=" and each element of a
    /// ":" list are tried too, an element only where something is found. Each quoted string of an
    /// interpreter's code, inline (`python3 -c`, `perl -e`, `node -e`, awk's program...) or in a
    /// file, is tried as such a word as written: the language's own interpolations are no shell's,
    /// and "~" is the home only where the code expands it (`CodeText::expandsTilde`). A program
    /// found that is a text file (`ScriptFile`) is read in the language its `#!` line names
    /// (`ScriptLanguage`; shell without one, or when a shell is given it): shell text as a `-c`
    /// string, an interpreter's code for the strings it quotes (`CodeText`), its other words no
    /// commands; `$0` is its path as named and where it leads, `$1`… and "$@" the words it is given
    /// (none: "$@" names nothing), so that a script running them is a launcher: what the entry gives
    /// it to start, the entry starts. A field code of an `Exec` (`%f`, `%U`, `%i`) is the words the
    /// launcher puts there, naming nothing, and so many or none: each word after it may be the
    /// argument of its written place or of any place those words move it to. So is the file an interpreter is
    /// given (`python3 tool.py`, `perl tool.pl`, `awk -f tool.awk`: its code, whatever its mode),
    /// and the lines of a
    /// here-document (or a here-string) a shell or an interpreter given no program reads (`sh
    /// <<EOF`, `python3 - <<EOF`), and, before its command, the startup files the shell reads as
    /// it starts (`ShellStartup`: an interactive or login bash's, any zsh's in `$ZDOTDIR`, a
    /// non-interactive bash's `$BASH_ENV`, fish's, csh's), what they set counting for it. Each file is read
    /// once, and again only for other words of the entry's: met again (itself through `$0`, a re-exec, a
    /// cycle of scripts) it adds nothing. The entry is `unknown` when a file is more than three deep, too
    /// large, holds a NUL or is unreadable, when more than a few dozen would be read, when a shell or an
    /// interpreter reads its program from a pipe or a file (`… | sh`, `sh < file`), or when a program's place
    /// cannot be told (a mount that does not answer, a loop of links, a search folder that cannot be listed
    /// before its match). An `Exec` whose quotes do not close names no program, but its words count. A word
    /// that still cannot be told past a fixed start (a substitution not expanded, a variable set by `read`, a
    /// value past the readings cap, a pattern in a folder that cannot be listed) is noted by that start
    /// (`openStarts`); a program, or a path, with nothing fixed before it leaves the entry
    /// `unknown` (`Unread::anywhere`). Nothing is run. Reads in time
    /// linear in the entry's and its scripts' length (`looks`); the search folders are listed and
    /// each file read once per object. An entry read alike before by this object (the same words
    /// of `Exec`, and the same `TryExec`, `Path` and actions: an autostart copy of a menu entry,
    /// the program folders' reading of a script an entry runs) is not read again: its launch is
    /// the one read then, its texts starting with its own.
    [[nodiscard]] Launch of(const DesktopEntry& entry);

    /// Where `path` leads, through the resolver's time-out (`PlaceResolver::resolve`).
    [[nodiscard]] std::optional<platform::PlaceResolver::Place> place(const std::string& path);

    /// What the readings made of the file at `path` (a real path) when one of them read it as a
    /// program that may be a script (`ScriptFile`); nothing when none did: a file a runtime runs
    /// itself (`java -jar`, `python3 tool.py`) or that only a launcher was given is never read so.
    [[nodiscard]] const ScriptFile* scriptRead(const std::string& path) const;

    /// The places, listings and scripts asked for so far, remembered ones included, and the
    /// characters of words expanded (`WordExpansion::Scope::work`): the work of the readings, which
    /// grows linearly with what they read.
    [[nodiscard]] size_t looks() const { return lookups_.looks(); }

private:
    /// What a reading of an entry depends on: its `Exec` split into words (as written when it does
    /// not split), `TryExec`, `Path` and each action's `Exec`.
    struct Reading {
        std::optional<std::vector<std::string>> words;
        std::optional<std::string> unsplit;
        std::optional<std::string> tryExec;
        std::optional<std::string> workingFolder;
        std::vector<std::string> actionExecs;

        auto operator<=>(const Reading&) const = default;
    };

    /// What `entry` may start, its texts those of the scripts read only.
    [[nodiscard]] Launch read(const DesktopEntry& entry);

    /// Where the bare program name `word` leads when reading it as that path names and decides
    /// the same: a plain name found in one folder of the search path and "~/.local/bin" only,
    /// every one of them listed, none beside in the home. Nothing otherwise.
    [[nodiscard]] std::optional<std::string> onlyMatch(const std::string& word);

    Environment environment_;
    LaunchLookups lookups_;
    std::map<Reading, Launch> readings_; // each reading made, by what it depends on
};

} // namespace pelx
