#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a word of a command line is, as a shell or an interpreter reads it: pure text tests used
/// to read desktop entries (`EntryLaunches`). Nothing is run or looked up. Any thread.
namespace pelx::CommandWords {

/// True when `program` (a path or a name) starts other programs named in its arguments: `env`, a
/// shell, an interpreter or runtime (with its version: "python3.11"), a sandbox, a terminal, a
/// launcher such as `nice` or `prime-run`.
[[nodiscard]] bool isLauncher(std::string_view program);

/// True when `program` (a path or a name) starts the first of its arguments past its own options
/// and their values that names a program: `timeout`, a terminal's `-e`, a compositor's `--`. Unlike
/// `isLauncher`'s programs, such a program is a program of its own when it is given none (a
/// terminal unpacked in the home is its row's program).
[[nodiscard]] bool startsArguments(std::string_view program);

/// The number of words after `option` that the launcher `program` (`startsArguments`, `isLauncher`;
/// a path or a name) reads as that option's values, never as the program it starts: `strace -o
/// FILE`, `gdb -ex COMMAND`, `bwrap --bind FROM TO`. 0 for any other option, and for one whose
/// value is attached ("--output=FILE", "-oFILE").
[[nodiscard]] size_t optionValues(std::string_view program, std::string_view option);

/// True when the launcher `program`'s first operand is a subcommand (`perf stat`), never a program.
[[nodiscard]] bool takesSubcommand(std::string_view program);

/// True when the subcommand `subcommand` of `program` (`takesSubcommand`) starts the words after
/// it (`perf record`, `perf stat`, and as the second word of another: `perf sched record`); any
/// other starts nothing of them (`perf report`).
[[nodiscard]] bool subcommandStarts(std::string_view program, std::string_view subcommand);

/// Where the command line that `program` gives a shell to run lies when its option word `word`
/// names it (`su -c`, `su -lc`, `runuser --command`, `su --session-command`): the offset of its
/// attached value in `word` ("--command=LINE", "-lcLINE"), or npos when it is the next word.
/// Nothing for any other word, a value-taking option's cluster among them ("-sc": the shell "c").
[[nodiscard]] std::optional<size_t> shellCommandAt(std::string_view program, std::string_view word);

/// A shell whose `-c` string is read as commands: sh, bash, dash, zsh, ksh, mksh, ash, fish, csh,
/// tcsh.
[[nodiscard]] bool isShell(std::string_view name);

/// True when the shell `name` expands braces ("{a,b}"): bash, zsh, ksh, fish, csh; not sh, dash,
/// ash or busybox.
[[nodiscard]] bool expandsBraces(std::string_view name);

/// The shell a script's `text` runs in: the program its `#!` line names (directly or through
/// `env` and its options), else "sh", as the launcher runs a text without one.
[[nodiscard]] std::string scriptShell(std::string_view text);

/// A word a shell reads before the command of a list ("if", "then", "!"...): no program.
[[nodiscard]] bool isShellKeyword(std::string_view word);

/// A word that sets the variables after it ("export", "local"...).
[[nodiscard]] bool isDeclaration(std::string_view word);

/// "NAME=value" with a name a shell accepts.
[[nodiscard]] bool isAssignment(std::string_view word);

/// How an interpreter takes inline code: the letters of the options after which it reads code
/// ("c" for `python3 -c`, "eE" for `perl -e`), and the letters of its flags that take no value,
/// which may stand before one of them in a cluster (`perl -le`, `python3 -Ic`).
struct InlineCode {
    std::string_view options;
    std::string_view flags;
};

/// How the interpreter `name` takes inline code; no options for anything else. A version after the
/// name counts ("python3.11").
[[nodiscard]] InlineCode inlineCode(std::string_view name);

/// A runtime that runs the file it is given itself, not through a shell: a virtual machine, an
/// interpreter (with its version: "python3.11"), a compatibility layer.
[[nodiscard]] bool isRuntime(std::string_view name);

/// Whether the runtime `runtime` (`isRuntime`, with its version) reads the word after `option` as
/// the option's value, not as the file it runs: `java -cp`, `python3 -W`, `node -r`...
[[nodiscard]] bool isValueOption(std::string_view runtime, std::string_view option);

/// Whether `word` is an option after which `code`'s interpreter reads code: one of its options
/// ("-c"), a cluster of its flags ending in one ("-le"), or `--eval` and `--print` for one reading
/// "-e". An option with a value attached ("-Ilib/site") is none.
[[nodiscard]] bool isCodeOption(std::string_view word, const InlineCode& code);

/// The path of a `file://` URL, percent-decoded; nothing when it names another host.
[[nodiscard]] std::optional<std::string> urlPath(std::string_view url);

/// The non-empty elements of a ":" list.
[[nodiscard]] std::vector<std::string_view> listElements(std::string_view list);

} // namespace pelx::CommandWords
