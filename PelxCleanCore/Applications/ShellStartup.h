#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The startup files a shell reads before its command, so that what they set (a `PATH`, an alias,
/// a function) counts as part of it. Pure; any thread.
namespace pelx::ShellStartup {

/// Whether a shell starts as an interactive or a login shell, from its options.
struct Kind {
    bool interactive = false; ///< "-i", or "i" among short options ("-ic")
    bool login = false;       ///< "-l", "--login", or "l" among short options ("-lc")
};

/// What the option `option` of a shell (a word starting with "-") says of its kind, added to `kind`.
void note(std::string_view option, Kind& kind);

/// A startup file: `name` in the folder the variable `variable` names, or, where it is unset or
/// empty, in the folder `fallback` of the home; with no name, the file the variable names itself,
/// none where it is unset or empty. With no variable, `name` in the home.
struct File {
    std::string variable; ///< "ZDOTDIR", "BASH_ENV"...; empty: the home
    std::string fallback; ///< from the home ("" is the home itself)
    std::string name;     ///< may be a pattern ("conf.d/*.fish")

    friend bool operator==(const File&, const File&) = default;
};

/// The files that the shell named `shell` ("bash", "zsh"...) reads when started as `kind`, in the
/// order it reads them: zsh's ".zshenv" always, ".zprofile" and ".zlogin" for a login shell,
/// ".zshrc" for an interactive one, all in `$ZDOTDIR`; bash's ".bash_profile", ".bash_login" and
/// ".profile" for a login shell, ".bashrc" for either (a login profile commonly reads it), and
/// `$BASH_ENV` for one that is not interactive; another Bourne shell's ".profile" for a login and
/// `$ENV` for an interactive one; every fish's "fish/conf.d/*.fish" and "fish/config.fish" in
/// `$XDG_CONFIG_HOME`; csh's ".cshrc" (tcsh's ".tcshrc" first) always and ".login" for a login.
/// Leans towards reading more: every file the shell may read, not only the first it finds.
[[nodiscard]] std::vector<File> files(std::string_view shell, Kind kind);

} // namespace pelx::ShellStartup
