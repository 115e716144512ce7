#pragma once

#include <optional>
#include <string_view>

namespace pelx {

/// The language a program's text is written in, as the kernel starts it: shell text, or code of
/// an interpreter, whose words are no commands. Pure text tests; any thread.
enum class ScriptLanguage {
    shell, ///< sh, bash, dash, zsh, ksh, mksh, ash, busybox sh, fish, csh, tcsh: commands
    python,
    perl,
    ruby,
    javascript, ///< node, nodejs, gjs
    lua,
    php,
    tcl, ///< tclsh, wish
    awk,
    other, ///< code of an interpreter none of the above: its words are no commands either
};

/// The language the interpreter `name` (a path or a name, with its version: "python3.11")
/// reads; nothing for a program that runs no text of its own (`java`, `wine`) or is not known.
[[nodiscard]] std::optional<ScriptLanguage> interpreterLanguage(std::string_view name);

/// The language of the program text `text` as the kernel starts it: the interpreter its `#!` line
/// names, directly, through `env` (its options, assignments and `-S` string passed) or `busybox`;
/// `other` for one not known; shell without a `#!` line, as the launcher then runs it through
/// /bin/sh.
[[nodiscard]] ScriptLanguage scriptLanguage(std::string_view text);

} // namespace pelx
