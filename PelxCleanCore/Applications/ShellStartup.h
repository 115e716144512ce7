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

/// The files, relative to the home, that the shell named `shell` ("bash", "zsh"...) reads when
/// started as `kind`, in the order it reads them: zsh's ".zshenv" always, ".zprofile" and
/// ".zlogin" for a login shell, ".zshrc" for an interactive one; bash's ".bash_profile",
/// ".bash_login" and ".profile" for a login shell and ".bashrc" for either (a login profile
/// commonly reads it); ".profile" for another Bourne shell's login. Leans towards reading more:
/// every file bash may read, not only the first it finds.
[[nodiscard]] std::vector<std::string> files(std::string_view shell, Kind kind);

} // namespace pelx::ShellStartup
