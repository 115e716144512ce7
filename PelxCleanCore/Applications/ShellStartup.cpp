/*
 * Gathers a shell's kind from its option words, one `note` call per word, then turns that kind and
 * the shell's name into an ordered list of file descriptions, without touching the disk or the
 * environment.
 */
#include "Applications/ShellStartup.h"

namespace pelx::ShellStartup {

void note(std::string_view option, Kind& kind) {
    if (option == "--login") {
        kind.login = true;
    } else if (option.starts_with('-') && !option.starts_with("--")) {
        // Flags only accumulate: "-lc" then "-i" leaves both set. "--noprofile" fails the test
        // above, so its "i" and "l" count for nothing.
        kind.interactive = kind.interactive || option.find('i') != std::string_view::npos;
        kind.login = kind.login || option.find('l') != std::string_view::npos;
    }
}

std::vector<File> files(std::string_view shell, Kind kind) {
    std::vector<File> read;
    const auto home = [&](const char* name) { read.push_back({"", "", name}); };
    if (shell == "zsh") {
        const auto zdotdir = [&](const char* name) { read.push_back({"ZDOTDIR", "", name}); };
        zdotdir(".zshenv");
        if (kind.login) zdotdir(".zprofile");
        if (kind.interactive) zdotdir(".zshrc");
        if (kind.login) zdotdir(".zlogin");
    } else if (shell == "bash") {
        if (kind.login)
            for (const char* name : {".bash_profile", ".bash_login", ".profile"}) home(name);
        if (kind.login || kind.interactive) home(".bashrc");
        // A login "-lc" gets five entries: three profiles, ".bashrc", then this one.
        if (!kind.interactive) read.push_back({"BASH_ENV", "", ""});
    } else if (shell == "sh" || shell == "dash" || shell == "ksh" || shell == "mksh" || shell == "ash") {
        if (kind.login) home(".profile");
        if (kind.interactive) read.push_back({"ENV", "", ""});
    } else if (shell == "fish") {
        // The pattern is passed on unexpanded.
        read.push_back({"XDG_CONFIG_HOME", ".config", "fish/conf.d/*.fish"});
        read.push_back({"XDG_CONFIG_HOME", ".config", "fish/config.fish"});
    } else if (shell == "csh" || shell == "tcsh") {
        if (shell == "tcsh") home(".tcshrc");
        home(".cshrc");
        if (kind.login) home(".login");
    }
    // Names match exactly, so "/bin/bash" or an unknown shell yields an empty list.
    return read;
}

} // namespace pelx::ShellStartup
