#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Applications/EntryLaunches.h"
#include "Applications/ScriptLanguage.h"
#include "Applications/ShellStartup.h"
#include "Applications/ShellText.h"
#include "Applications/WordExpansion.h"
#include "Applications/WordPlaces.h"

namespace pelx {

class ScriptReading;

/// One entry's command lines read word by word the way the desktop and a shell start them: past
/// `env`, a shell's options and its `-c` string, launchers (`CommandWords::isLauncher`) and the
/// runtimes that run the file they are given, each word's places noted (`WordPlaces`), the
/// program chosen and what each command starts noted in the launch, a script met handed to
/// `ScriptReading`. Also reads shell text: each simple command in turn, a `cd` changing where
/// the next start. One entry's; not for use by two threads at once.
class CommandReading {
public:
    using Variables = WordExpansion::Variables;

    /// Where words are read: their scope, how deep in shell strings and in scripts.
    struct Context {
        const WordExpansion::Scope* scope;
        int nesting = 0;
        int scripts = 0;
    };

    CommandReading(WordPlaces& words, ScriptReading& scripts, EntryLaunches::Launch& launch);

    /// `words` from `at` as a command line started in `current`: the desktop's, or one of a
    /// shell's (`simple`, with what it reads). Each word is read once.
    void command(const std::vector<std::string>& words, size_t at, std::string current,
                 const Context& context, const ShellText::Command* simple = nullptr);

    /// A shell string: each of its commands in turn, a `cd` changing where the next start. A
    /// script's `#!` line is a command of its own (`interpreterLine`).
    void shellText(std::string_view text, std::string current, const Context& context);

    /// The `#!` line `text` starts with, if any, read as a command: the interpreter it starts.
    void interpreterLine(std::string_view text, const std::string& current, const Context& context);

    /// While false (`TryExec`, the actions, what scripts start), no program is chosen.
    void setChoosing(bool choosing) {
        choosing_ = choosing;
        launcher_ = launcher_ && choosing;
    }

    /// The variables every string read set, each its possible values.
    [[nodiscard]] Variables& variables() { return variables_; }

    /// A scope for the commands of a shell named `shellName` read in `context`: the variables read
    /// so far and the session's, braces expanded as that shell does; no arguments.
    [[nodiscard]] WordExpansion::Scope scopeFor(const Context& context, std::string_view shellName);

    [[nodiscard]] WordPlaces& words() { return words_; }

private:
    /// Where a word is a program: first in its command, after a launcher (an executable file
    /// only), the file a runtime reads itself (never as a shell script), or the script a shell
    /// runs (read whatever its mode).
    enum class Where { first, afterLauncher, runtimeFile, shellScript };

    std::optional<WordPlaces::Match> consider(std::string_view word, const std::string& current,
                                              const Context& context, bool runtimeFile = false);
    /// `env`'s options and assignments from `at`; the position of the command it runs. A folder
    /// it changes into becomes `current`; a string it splits is read as a command of its own.
    size_t env(const std::vector<std::string>& words, size_t at, std::string& current,
               const Context& context);
    /// A shell's options from `at` (the shell's word just before). The startup files it reads as
    /// an interactive or login shell are read first, as scripts (`startup`). With `-c`, its string
    /// is read as commands, `$0`, `$1`… the words after it, and nothing is left; else the position
    /// of the script it runs, the end of `words` when it reads its commands from its input (no
    /// script, or `-s`).
    std::optional<size_t> shell(const std::vector<std::string>& words, size_t at, const std::string& current,
                                const Context& context);
    /// The startup files (`ShellStartup::files`) that the shell named `shell` reads as `kind`, in
    /// the home or where a variable names them (`$ZDOTDIR`, `$BASH_ENV`: what the command, the
    /// session or an earlier file set), each read as a script of the entry's, so that what they
    /// set (`PATH`, aliases, functions) counts for the command read next. One whose place cannot
    /// be told leaves the launch `unknown`; a missing one is nothing.
    void startup(std::string_view shell, ShellStartup::Kind kind, const std::string& current,
                 const Context& context);
    /// The file `word` names that `.` or `source` reads (a bare name found in the search path, as
    /// the shell finds it), read as shell text of the entry's, whatever its mode.
    void source(std::string_view word, const std::string& current, const Context& context);
    /// `match`, a file a shell reads itself, read as shell text; nothing, or `unknown` when
    /// `match` is none and its place could not be told.
    void readsShellFile(const std::optional<NamedPlaces::Match>& match, const std::string& current,
                        const Context& context);
    /// `for NAME in WORDS` from NAME at `at`: NAME holds each word as the shell expands it, a
    /// pattern matched against the folders; without "in", the script's arguments.
    void loop(const std::vector<std::string>& words, size_t at, const std::string& current,
              const Context& context);
    /// Inline code `word` in `language`, read as its code (`ScriptReading::code`); when a shell's
    /// text gives it (`inShell`), each reading of the word, as the shell expands it before the
    /// interpreter sees it.
    void inlineCode(std::string_view word, ScriptLanguage language, const std::string& current,
                    const Context& context, bool inShell);
    /// awk's words from `at`: each file its `-f` (`--file`, `-E`, gawk's `-i`) names read as awk
    /// code, its `-e` text too, else its first operand as its program; the words after, its files
    /// and assignments, only considered.
    void awk(const std::vector<std::string>& words, size_t at, const std::string& current,
             const Context& context, bool inShell);
    /// Adds `values` to what the variable `name` may hold.
    void remember(std::string_view name, std::vector<std::string> values);
    /// An assignment `word` read in `context`: its variable remembered, and a `PATH=`'s folders
    /// added to the lookup of later bare words.
    void assign(std::string_view word, const Context& context);
    /// Notes `match` as started by a command of the entry; what a script it runs starts is that
    /// script's own doing, unless `entrys`: one of the words the entry gave the script.
    void start(const WordPlaces::Match& match, bool entrys = false);
    void choose(const WordPlaces::Match& match, bool entrys = false);
    /// `word` where a program is (`where`): its match chosen when choosing, and read when a script
    /// (its `$1`… being `arguments`), or as `interpreted`'s code when it is the file an interpreter
    /// is given. A file the entry's own command gives a script is noted (`given_`): the script
    /// starting it is a launcher, and the entry starts it. False when it names no program there.
    bool program(std::string_view word, const std::string& current, const Context& context, Where where,
                 std::span<const std::string> arguments = {},
                 std::optional<ScriptLanguage> interpreted = std::nullopt);
    /// The arguments `words` give a program, each its readings in `scope`, at most `count` of
    /// them: a field code (`DesktopEntry::fieldCode`) is the words the launcher puts in its place
    /// (for `%f` none or one, for `%F` none or any number, for `%i` none or two), each naming
    /// nothing, so that the words after it hold each place they may be moved to.
    [[nodiscard]] static std::vector<std::vector<std::string>>
    argumentReadings(std::span<const std::string> words, const WordExpansion::Scope& scope, size_t count);
    /// `shift [N]` at `at`: each of `scope`'s positional words may now also be the one moved into
    /// its place (a function's own words are not told from the script's).
    static void shift(const std::vector<std::string>& words, size_t at, WordExpansion::Scope& scope);
    /// The functions `text` defines that only print what they are given: each body seen whole,
    /// every command of it the shell's `echo` or `printf` (its output read by no other command,
    /// written to no place a variable names), a program that only prints what its words make
    /// (`basename`, `date`…), another such function, `exit` or `return`. A name also defined
    /// otherwise is none.
    [[nodiscard]] static std::set<std::string, std::less<>> printers(const ShellText& text);
    /// `set [OPTIONS] [--] WORDS` at `at`: when it gives words ("$@" among them the words it had),
    /// each of `scope`'s positional words may now also be the one given in its place, and one it
    /// had none for, also none (it may stand in a branch not taken, as `shift`).
    static void set(const std::vector<std::string>& words, size_t at, WordExpansion::Scope& scope);
    /// `words` from `at` with a word that is only every argument of the script or shell string
    /// read in `scope` ("$@", "$*") put as those arguments (one word naming nothing when it is
    /// given none), and a word that is only one of them ("$1") as that argument: each as its one
    /// plain reading, else as a word to expand ("${2}"). The shell runs them as words of the command.
    [[nodiscard]] static std::vector<std::string> withArguments(const std::vector<std::string>& words,
                                                                size_t at, const WordExpansion::Scope& scope);

    WordPlaces& words_;
    ScriptReading& scripts_;
    EntryLaunches::Launch& launch_;
    bool choosing_ = true;
    /// The entry's program is a launcher (a program that starts its arguments, or a script read
    /// that may start the entry's words): the first program it starts of them takes its place.
    bool launcher_ = false;
    Variables variables_;
    /// The files the entry's own commands name as a script's arguments: their real paths, and the
    /// readings of the words naming them.
    std::unordered_set<std::string> given_;
    std::unordered_set<std::string> givenWords_;
    /// While the runtime `Exec` starts first (`Launch::runtime`) is still to be given its file: the
    /// next word that is no option, unless it is an option's value, is that file.
    enum class RuntimeFile { given, awaited, afterValueOption } runtimeFile_ = RuntimeFile::given;
    std::string runtimeName_; ///< the last part of `Launch::runtime`
    std::string runtimePath_; ///< where `Launch::runtime` leads; empty when it is not found
    /// A text read so far may have made `echo` or `printf` a function or an alias: what they are
    /// given may be started.
    bool printersRedefined_ = false;
    /// The functions of the shell text being read that only print (`printers`): what they are
    /// given is a message, as `echo`'s words are.
    std::set<std::string, std::less<>> printers_;
};

} // namespace pelx
