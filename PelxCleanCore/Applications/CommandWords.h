#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a word of a command line is, as a shell or an interpreter reads it: pure text tests used
/// to read desktop entries (`EntryLaunches`). Nothing is run or looked up. Any thread.
namespace pelx::CommandWords {

/// A shell whose `-c` string is read as commands: sh, bash, dash, zsh, ksh, fish, csh, tcsh.
[[nodiscard]] bool isShell(std::string_view name);

/// A word a shell reads before the command of a list ("if", "then", "!"...): no program.
[[nodiscard]] bool isShellKeyword(std::string_view word);

/// A word that sets the variables after it ("export", "local"...).
[[nodiscard]] bool isDeclaration(std::string_view word);

/// "NAME=value" with a name a shell accepts.
[[nodiscard]] bool isAssignment(std::string_view word);

/// The options after which the interpreter `name` reads inline code: "c" for `python3 -c`, "eE"
/// for `perl -e`...; empty for anything else. A version after the name counts ("python3.11").
[[nodiscard]] std::string_view inlineCodeOptions(std::string_view name);

/// A runtime that runs the file it is given itself, not through a shell: a virtual machine, an
/// interpreter (with its version: "python3.11"), a compatibility layer.
[[nodiscard]] bool isRuntime(std::string_view name);

/// Whether the runtime `runtime` (`isRuntime`, with its version) reads the word after `option` as
/// the option's value, not as the file it runs: `java -cp`, `python3 -W`, `node -r`...
[[nodiscard]] bool isValueOption(std::string_view runtime, std::string_view option);

/// Whether `word` is one of `options` ("-c", "-le" ending in one of them, `--eval`, `--print`).
[[nodiscard]] bool isCodeOption(std::string_view word, std::string_view options);

/// The strings quoted in an interpreter's code ('…', "…" or `…`), a backslash keeping the next
/// character; in time linear in its length.
[[nodiscard]] std::vector<std::string> quotedStrings(std::string_view code);

/// The path of a `file://` URL, percent-decoded; nothing when it names another host.
[[nodiscard]] std::optional<std::string> urlPath(std::string_view url);

/// The non-empty elements of a ":" list.
[[nodiscard]] std::vector<std::string_view> listElements(std::string_view list);

} // namespace pelx::CommandWords
