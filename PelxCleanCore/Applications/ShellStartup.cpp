#include "Applications/ShellStartup.h"

namespace pelx::ShellStartup {

void note(std::string_view option, Kind& kind) {
    if (option == "--login") {
        kind.login = true;
    } else if (option.starts_with('-') && !option.starts_with("--")) {
        kind.interactive = kind.interactive || option.find('i') != std::string_view::npos;
        kind.login = kind.login || option.find('l') != std::string_view::npos;
    }
}

std::vector<std::string> files(std::string_view shell, Kind kind) {
    std::vector<std::string> read;
    if (shell == "zsh") {
        read.emplace_back(".zshenv");
        if (kind.login) read.emplace_back(".zprofile");
        if (kind.interactive) read.emplace_back(".zshrc");
        if (kind.login) read.emplace_back(".zlogin");
    } else if (shell == "bash") {
        if (kind.login) read.insert(read.end(), {".bash_profile", ".bash_login", ".profile"});
        if (kind.login || kind.interactive) read.emplace_back(".bashrc");
    } else if (shell == "sh" || shell == "dash" || shell == "ksh" || shell == "mksh") {
        if (kind.login) read.emplace_back(".profile");
    }
    return read;
}

} // namespace pelx::ShellStartup
