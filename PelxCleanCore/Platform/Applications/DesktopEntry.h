#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelx {

/// The keys of a desktop entry file's "[Desktop Entry]" group that the application list uses, and
/// the `Exec` of each "[Desktop Action …]" group. A plain value. The file is outside input: nothing it holds
/// is ever run (`exec` is kept as text, split only to see which program it names), and a value that is not
/// well-formed UTF-8 is dropped as if absent.
struct DesktopEntry {
    std::string type;                ///< "Application", "Link", "Directory"...; empty when absent
    std::optional<std::string> name; ///< `Name`, localized for the locale asked for when it can be
    std::optional<std::string> icon;
    std::optional<std::string> exec;
    std::optional<std::string> tryExec;       ///< `TryExec`: a program the entry needs, a path or a name
    std::optional<std::string> workingFolder; ///< `Path`: the folder the program is started in
    bool hidden = false;                      ///< `Hidden=true`: the entry is deleted and counts as absent
    bool noDisplay = false;                   ///< `NoDisplay=true`: installed but not shown in menus
    /// The `Exec` of every "[Desktop Action …]" group in the file, in file order: each starts a
    /// program as `exec` does, from the same `Path`.
    std::vector<std::string> actionExecs;

    /// The entry in `text`; nothing when it has no "[Desktop Entry]" group. `locale` ("fr_CA")
    /// picks `Name[fr_CA]`, then `Name[fr]`, then `Name`. Lines longer than a desktop entry ever
    /// needs are skipped whole. Pure; any thread.
    [[nodiscard]] static std::optional<DesktopEntry> parse(std::string_view text, std::string_view locale);

    /// The entry in the file at `path`, of at most a few hundred KiB; a symbolic link (dotfile
    /// managers link entries) is read when it ends at a regular file. Nothing when it cannot be
    /// read or parsed; a FIFO or device never blocks. Any thread.
    [[nodiscard]] static std::optional<DesktopEntry> read(const std::string& path, std::string_view locale);

    /// The desktop entry files under `folder` and its subfolders (a few levels deep, final links
    /// of folders not followed) with their desktop file ids: "kde/tool.desktop" has the id
    /// "kde-tool". In name order; a folder that cannot be listed adds nothing. Any thread.
    [[nodiscard]] static std::vector<std::pair<std::string, std::string>> files(const std::string& folder);

    /// `exec` split into words (`words`).
    [[nodiscard]] std::optional<std::vector<std::string>> command() const;

    /// What becomes of an argument that is only a field code ("%U", "%f"...).
    enum class FieldCodes {
        dropped, ///< left out
        /// kept in its place as `fieldCode` followed by its letter: the launcher puts zero or more
        /// words there (the files opened, the icon's option), so the words after it may move; one
        /// with no word after it moves none and is left out
        kept,
    };
    /// Starts a field code kept in its place: a byte no `Exec` value holds in a word of its own.
    static constexpr char fieldCode = '\x03';

    /// An `Exec` value split into the program and its arguments by the format's quoting rules: blanks
    /// separate, double quotes group, and inside them a backslash keeps the next `"`, `` ` ``, `$`
    /// or `\`; single quotes group their text as it is, and outside quotes a backslash keeps the next
    /// character ("My\ Apps" is one word), as the desktops' launchers read them. Field codes
    /// ("%U", "%f"...) are left out or kept as `codes` says, and "%%" is "%". Nothing when it holds
    /// no word but field codes, or a quote is left open. Pure; nothing is run.
    [[nodiscard]] static std::optional<std::vector<std::string>>
    words(std::string_view exec, FieldCodes codes = FieldCodes::dropped);

    /// `arguments` as an `Exec` value that `words` splits back into them, each in double quotes,
    /// where "%" is kept as it is; an argument that is only a field code ("%i") is left out by
    /// `words`, as the launcher leaves it out. Pure.
    [[nodiscard]] static std::string execOf(const std::vector<std::string>& arguments);

    /// True for an entry the desktop lists as an application: type "Application" and not hidden.
    [[nodiscard]] bool isApplication() const { return type == "Application" && !hidden; }
};

} // namespace pelx
