/*
 * Answers questions about single words of a command line: whether a program starts another,
 * whether an option takes the words after it, where a shell's or interpreter's code sits. The
 * answers come from constant tables and short parses of the word given, so no call depends on an
 * earlier one. Functions taking a `program` reduce it to its last path component first; those
 * taking a `name` or `runtime` compare it as it stands, so a path must be cut down before the
 * call. For inline code two calls work together: `inlineCode` picks the interpreter's letters and
 * `isCodeOption` tests a word against them.
 */
#include "Applications/CommandWords.h"

#include <algorithm>
#include <set>

#include "Platform/Files/PathComponents.h"

namespace pelx::CommandWords {
namespace {

// The value of a hexadecimal digit in either case, 0 to 15. Anything else gives -1, so a caller
// must test for a negative result before doing arithmetic with it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Programs whose arguments name the program that really runs.
const std::set<std::string_view>& launchers() {
    // Names are matched whole, so "python" is found here but "python3" is not;
    // `isVersionedInterpreter` covers the numbered forms.
    static const std::set<std::string_view> names{"env",          "sh",           "mksh",
                                                  "ash",          "bash",         "dash",
                                                  "zsh",          "fish",         "ksh",
                                                  "csh",          "tcsh",         "flatpak",
                                                  "snap",         "java",         "javaw",
                                                  "python",       "perl",         "ruby",
                                                  "node",         "nodejs",       "lua",
                                                  "php",          "wine",         "wine64",
                                                  "mono",         "dotnet",       "gjs",
                                                  "electron",     "pkexec",       "sudo",
                                                  "doas",         "nice",         "ionice",
                                                  "nohup",        "setsid",       "taskset",
                                                  "firejail",     "bwrap",        "systemd-run",
                                                  "gtk-launch",   "xdg-open",     "exo-open",
                                                  "kioclient",    "kioclient5",   "gio",
                                                  "appimage-run", "prime-run",    "gamemoderun",
                                                  "optirun",      "primusrun",    "torsocks",
                                                  "proxychains",  "proxychains4", "steam",
                                                  "xterm",        "konsole",      "gnome-terminal",
                                                  "tclsh",        "wish",         "pypy",
                                                  "luajit"};
    return names;
}

/// "python3", "python3.11", "perl5.36": an interpreter with its version.
bool isVersionedInterpreter(std::string_view name) {
    // Each base here also stands in `launchers`, which answers for the bare name.
    for (const std::string_view base :
         {"python", "pypy", "perl", "ruby", "lua", "php", "node", "java", "tclsh", "wish"}) {
        // A name equal to its base is passed over because `all_of` on an empty rest would be true
        // and call it versioned.
        if (!name.starts_with(base) || name.size() == base.size()) continue;
        // Only digits and dots may follow the base: "python3.11" leaves "3.11" and passes, while
        // "python3-config" stops at the "-" and "javaw" at the "w".
        if (std::ranges::all_of(name.substr(base.size()),
                                [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return true;
    }
    return false;
}

} // namespace

// Either the exact name or a numbered interpreter will do: "/usr/bin/perl5.36" is not in the set,
// but leaves "5.36" after "perl" and so counts.
bool isLauncher(std::string_view program) {
    const std::string name = lastPathComponent(program);
    return launchers().contains(name) || isVersionedInterpreter(name);
}

// These names are kept apart from `launchers`, and `isLauncher` is false for them, so a caller
// interested in both kinds must ask both. Names are matched whole, with no version stripped.
bool startsArguments(std::string_view program) {
    static const std::set<std::string_view> names{"timeout",
                                                  "stdbuf",
                                                  "chrt",
                                                  "dbus-run-session",
                                                  "dbus-launch",
                                                  "gamescope",
                                                  "x-terminal-emulator",
                                                  "xfce4-terminal",
                                                  "mate-terminal",
                                                  "lxterminal",
                                                  "terminator",
                                                  "tilix",
                                                  "kitty",
                                                  "alacritty",
                                                  "foot",
                                                  "urxvt",
                                                  "rxvt",
                                                  "wezterm",
                                                  "kgx",
                                                  "qterminal",
                                                  "ptyxis",
                                                  "terminology",
                                                  "sakura",
                                                  "uxterm",
                                                  "strace",
                                                  "ltrace",
                                                  "valgrind",
                                                  "valgrind.bin",
                                                  "gdb",
                                                  "perf",
                                                  "flatpak-spawn",
                                                  "systemd-inhibit",
                                                  "unshare",
                                                  "setpriv"};
    return names.contains(lastPathComponent(program));
}

// How many words after `option` belong to it, so that a reader can step over them to the program.
// Zero covers an unknown launcher, an unknown option and an option holding its value in the same
// word: `timeout -s KILL app` gives 1 for "-s", while "--signal=KILL" matches nothing and gives 0.
size_t optionValues(std::string_view program, std::string_view option) {
    // Each launcher's options whose value may be the next word (their manuals'), by how many words
    // they take; an option left out only lets its value be tried as the program, which starts it
    // where it names one.
    struct Options {
        // Compared with the last path component of the program. A launcher may have several rows,
        // one for each count of words, as bwrap does.
        std::string_view launcher;
        size_t values;
        // Exactly one blank must stand between options: a doubled or trailing one would make an
        // empty entry that an empty `option` could match.
        std::string_view options; // separated by blanks
    };
    static constexpr Options table[] = {
        {"strace", 1, "-a -b -e -E -I -o -O -p -P -s -S -u -X --output --attach --user --env --string-limit"},
        {"ltrace", 1, "-a -A -D -e -F -l -n -o -p -s -u -w -x --output --library --indent --config"},
        {"gdb", 1,
         "-x -ex -ix -iex -p -c -d -s -e -se -b -l -cd -D -tty --command --eval-command --init-command "
         "--init-eval-command --pid --core --directory --symbols --exec --se --data-directory --tty"},
        {"perf", 1,
         "-o -e -p -t -c -F -C -G -m -u -I -r -x -i --output --event --pid --tid --count --freq --cpu "
         "--cgroup --mmap-pages --uid --interval-print --repeat --field-separator --input"},
        {"flatpak-spawn", 1, "--directory --env --unset-env --forward-fd --app-path --usr-path"},
        {"systemd-inhibit", 1, "--what --who --why --mode"},
        {"systemd-run", 1,
         "-u --unit -p --property --description --slice -H --host -M --machine --uid --gid --nice -E "
         "--setenv --working-directory --on-active --on-boot --on-startup --on-unit-active "
         "--on-unit-inactive --on-calendar --timer-property --path-property --socket-property "
         "--service-type"},
        {"unshare", 1,
         "-S --setuid -G --setgid -R --root -w --wd --propagation --map-user --map-group --map-users "
         "--map-groups"},
        {"setpriv", 1,
         "--reuid --regid --groups --inh-caps --ambient-caps --bounding-set --securebits --pdeathsig "
         "--selinux-label --apparmor-profile --landlock-access --landlock-rule"},
        {"timeout", 1, "-k --kill-after -s --signal"},
        {"nice", 1, "-n --adjustment"},
        {"ionice", 1, "-c --class -n --classdata -p --pid -P --pgid -u --uid"},
        {"sudo", 1,
         "-u --user -g --group -C --close-from -D --chdir -h --host -p --prompt -r --role -t --type -U "
         "--other-user -T --command-timeout"},
        {"doas", 1, "-u -C"},
        {"pkexec", 1, "--user"},
        {"bwrap", 1,
         "--chdir --dev --proc --tmpfs --mqueue --dir --remount-ro --unsetenv --lock-file --sync-fd --uid "
         "--gid --hostname --seccomp --add-seccomp-fd --info-fd --json-status-fd --block-fd "
         "--userns-block-fd --userns --userns2 --pidns --cap-add --cap-drop --perms --size --args "
         "--exec-label --file-label --argv0"},
        {"bwrap", 2,
         "--bind --bind-try --dev-bind --dev-bind-try --ro-bind --ro-bind-try --symlink --setenv --file "
         "--bind-data --ro-bind-data --chmod"},
    };
    const std::string name = lastPathComponent(program);
    for (const Options& entry : table) {
        // The search goes on through later rows after a launcher's first one: for bwrap,
        // "--ro-bind" is not among the options taking one word and is found in the next row,
        // giving 2.
        if (entry.launcher != name) continue;
        for (std::string_view rest = entry.options; !rest.empty();) {
            const size_t blank = rest.find(' ');
            // The whole piece is compared, not a prefix, so "--dev" is not mistaken for
            // "--dev-bind", which takes a different number of words.
            if (rest.substr(0, blank) == option) return entry.values;
            // The last option has no blank after it; the rest is then dropped whole, which ends
            // the loop.
            rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
        }
    }
    return 0;
}

// For such a program the first plain word is a subcommand, and not yet a program to start.
bool takesSubcommand(std::string_view program) { return lastPathComponent(program) == "perf"; }

// Tells the subcommands that run a command given after them from the others: `perf record app`
// starts app, while "report" is not in the set.
bool subcommandStarts(std::string_view program, std::string_view subcommand) {
    // Those of one word; the reading takes a second one of these after another (`perf sched record`).
    static const std::set<std::string_view> starting{"record", "stat", "trace", "ftrace", "iostat"};
    return takesSubcommand(program) && starting.contains(subcommand);
}

// Where `su` or `runuser` is given a shell string by `word`. No value means the word gives none;
// `npos` means the string is the next word; any other number is the offset in `word` where it
// begins. A caller must therefore test for `npos` before using the result as an offset.
std::optional<size_t> shellCommandAt(std::string_view program, std::string_view word) {
    const std::string name = lastPathComponent(program);
    if (name != "su" && name != "runuser") return std::nullopt;
    if (word.starts_with("--")) {
        const size_t equals = word.find('=');
        const std::string_view option = word.substr(0, equals);
        if (option != "--command" && option != "--session-command") return std::nullopt;
        // "--command=ls" has its "=" at 9, so the string starts at 10. With nothing after the "="
        // the offset equals the word's length: an empty string, not the next word.
        return equals == std::string_view::npos ? std::string_view::npos : equals + 1;
    }
    // A cluster of short options, as getopt reads it: the first that takes a value takes the
    // rest of the word, or the next word.
    for (size_t at = 1; word.starts_with('-') && at < word.size(); ++at) {
        // "-lc" ends at its "c", so the string is the next word; "-cls" gives 2, where "ls"
        // begins.
        if (word[at] == 'c') return at + 1 < word.size() ? at + 1 : std::string_view::npos;
        // In "-uc" the "c" is the value of "-u", a user's name, so the scan must stop before
        // taking it for the command option.
        if (std::string_view("gGsuw").find(word[at]) != std::string_view::npos) return std::nullopt;
    }
    return std::nullopt;
}

// An exact match on a bare name: neither "/bin/sh" nor a name with a version is found.
bool isShell(std::string_view name) {
    static const std::set<std::string_view> names{"sh",   "bash", "dash", "zsh", "ksh",
                                                  "mksh", "ash",  "fish", "csh", "tcsh"};
    return names.contains(name);
}

// Answers by exclusion: a name not listed here counts as expanding braces, including one that is
// no known shell.
bool expandsBraces(std::string_view name) {
    return name != "sh" && name != "dash" && name != "ash" && name != "busybox" && name != "posh";
}

// The bare name of the interpreter that the text's `#!` line starts, whether or not it is a shell.
// Text without such a line, or whose line names no program, counts as "sh".
std::string scriptShell(std::string_view text) {
    if (!text.starts_with("#!")) return "sh";
    // The length leaves out the two characters of "#!": with the line break at 9, "#!/bin/sh"
    // gives 7 characters, "/bin/sh". Without a line break, `npos - 2` is still larger than any
    // text, so `substr` takes all the rest.
    std::string_view line = text.substr(2, text.find('\n') - 2);
    // The program, then past `env` its first word that is neither an option nor an assignment.
    bool env = false;
    while (!line.empty()) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // Without a blank ahead the word is the whole rest of the line. Removing it from `line`
        // makes every pass advance.
        const std::string_view word = line.substr(0, line.find_first_of(" \t"));
        line.remove_prefix(word.size());
        // Only blanks were left, as after a bare `env`.
        if (word.empty()) break;
        // Without a slash `rfind` gives `npos`, and adding 1 wraps to 0, which keeps the whole
        // word.
        const std::string_view name = word.substr(word.rfind('/') + 1);
        if (!env && name == "env") {
            env = true;
            continue;
        }
        // In "#!/usr/bin/env -S LANG=C bash -e", "-S" and "LANG=C" are passed over and "bash" is
        // returned; the "-e" after it is never looked at. Before `env` nothing is skipped.
        if (env && (word.starts_with('-') || isAssignment(word))) continue;
        return std::string(name);
    }
    return "sh";
}

// Words of the shell's grammar that can stand where a command's name would. The match is on the
// whole word, so "{" counts but "{a,b}" does not.
bool isShellKeyword(std::string_view word) {
    static const std::set<std::string_view> words{"if",    "then",  "else", "elif",   "fi",      "do", "done",
                                                  "while", "until", "for",  "case",   "esac",    "in", "{",
                                                  "}",     "!",     "time", "select", "function"};
    return words.contains(word);
}

// Builtins whose arguments may themselves be assignments, as in `export PATH=/opt/bin`.
bool isDeclaration(std::string_view word) {
    static const std::set<std::string_view> words{"export", "local", "readonly", "declare", "typeset"};
    return words.contains(word);
}

// Gives the letters that introduce code for the interpreter `name`, and those that may stand
// before them in one cluster. A version may follow the base name: "python3.11" gets python's
// entry. An unknown name gets a default `InlineCode`.
InlineCode inlineCode(std::string_view name) {
    // Each interpreter's flags that take no value (its manual's); an option taking one (perl's
    // -I, -M, -i, python's -W, -X, -m) is left out, so a cluster holding it is no code option.
    static const std::pair<std::string_view, InlineCode> interpreters[] = {
        {"python", {"c", "bBdEiIOPqsSuvx"}},
        {"perl", {"eE", "acflnpsStTUvwWX"}},
        {"ruby", {"e", "acdlnpsSvwy"}},
        {"nodejs", {"ep", "p"}},
        {"node", {"ep", "p"}},
        {"php", {"r", ""}},
        {"lua", {"e", ""}}};
    for (const auto& [base, code] : interpreters) {
        // A prefix alone does not decide: "nodejs" also starts with "node", but its rest "js" is
        // no version, so the two entries cannot be confused whatever their order.
        if (!name.starts_with(base)) continue;
        if (std::ranges::all_of(name.substr(base.size()),
                                [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return code;
    }
    return {};
}

// Trailing digits and dots are dropped before the lookup, so "python3.11" is found as "python". A
// name made only of them becomes empty and is no runtime. Shells and wrappers such as `env` are
// not among these.
bool isRuntime(std::string_view name) {
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.'))
        name.remove_suffix(1);
    static constexpr std::string_view runtimes[] = {
        "java",   "javaw", "python", "perl", "ruby",     "node",  "nodejs", "lua",  "php",   "wine",
        "wine64", "mono",  "dotnet", "gjs",  "electron", "tclsh", "wish",   "pypy", "luajit"};
    return std::ranges::find(runtimes, name) != std::end(runtimes);
}

// True when the word after `option` is its value, and so not the file the runtime is to run: in
// `java -cp lib.jar Main`, "lib.jar" belongs to "-cp". An option with its value attached does not
// match.
bool isValueOption(std::string_view runtime, std::string_view option) {
    while (!runtime.empty() && ((runtime.back() >= '0' && runtime.back() <= '9') || runtime.back() == '.'))
        runtime.remove_suffix(1);
    static const std::set<std::pair<std::string_view, std::string_view>> options{
        {"java", "-cp"},
        {"java", "-classpath"},
        {"java", "--class-path"},
        {"java", "-p"},
        {"java", "--module-path"},
        {"java", "--upgrade-module-path"},
        {"java", "--add-modules"},
        {"python", "-W"},
        {"python", "-X"},
        {"node", "-r"},
        {"node", "--require"},
        {"ruby", "-I"},
        {"ruby", "-r"},
        {"php", "-c"},
        {"php", "-d"},
        {"lua", "-l"}};
    // Done after the version is dropped, so that "nodejs18" becomes "nodejs" and then "node"; the
    // table needs only one set of rows for both names.
    if (runtime == "javaw") runtime = "java";
    if (runtime == "nodejs") runtime = "node";
    return options.contains({runtime, option});
}

// True when the code is given with this option. The last letter must be a code option and each
// letter before it a flag without a value: for node "-pe" passes, but "-ep" does not, since "e"
// would take the "p" as its code.
bool isCodeOption(std::string_view word, const InlineCode& code) {
    // The long forms count only for an interpreter with an "e" option, so not for python, whose
    // letter is "c".
    if (word == "--eval" || word == "--print") return code.options.find('e') != std::string_view::npos;
    // The length test comes first, so a lone "-" or an empty word is turned down before its
    // characters are read.
    if (word.size() < 2 || word[0] != '-' || code.options.find(word.back()) == std::string_view::npos)
        return false;
    // The letters between the dash and the last one. For "-c" there are none, and `all_of` on
    // nothing is true, so the plain option passes.
    const std::string_view flags = word.substr(1, word.size() - 2);
    return std::ranges::all_of(flags, [&](char c) { return code.flags.find(c) != std::string_view::npos; });
}

// Whether the word is a variable's name, "=" and a value. The first "=" divides them: "A=b=c" sets
// A, "A=" is an assignment of nothing, and "=x" has no name. The dashes in "--mode=x" keep options
// out.
bool isAssignment(std::string_view word) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos) return false;
    return std::ranges::all_of(word.substr(0, equals), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::optional<std::string> urlPath(std::string_view url) {
    url.remove_prefix(7);
    const size_t slash = url.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (const std::string_view host = url.substr(0, slash); !host.empty() && host != "localhost")
        return std::nullopt;
    // The slash itself stays, so the path is absolute: "localhost/opt/My%20App?x" becomes
    // "/opt/My%20App?x".
    url.remove_prefix(slash);
    // The query and fragment are cut before decoding; in the other order a "%3F" that belongs to a
    // file's name would become a "?" and end the path there.
    url = url.substr(0, url.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        // Both digits must lie within the text and be hexadecimal; otherwise the "%" is kept as an
        // ordinary character, as in "100%" or "%zz".
        if (url[i] == '%' && i + 2 < url.size() && hexDigit(url[i + 1]) >= 0 && hexDigit(url[i + 2]) >= 0) {
            // "%20" gives 2 * 16 + 0 = 32, a blank. Decoded characters are not read again, so
            // "%2541" ends as "%41".
            path += static_cast<char>(hexDigit(url[i + 1]) * 16 + hexDigit(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

// The elements of a colon-separated list in their order, duplicates kept and empty ones left out:
// "/usr/bin::/bin:" gives two. They are views into `list`, so its text must outlive them.
std::vector<std::string_view> listElements(std::string_view list) {
    std::vector<std::string_view> elements;
    // `start` may equal the size after a trailing colon or with an empty list; that pass finds
    // nothing, adds nothing and moves `start` past the end.
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) elements.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return elements;
}

} // namespace pelx::CommandWords
