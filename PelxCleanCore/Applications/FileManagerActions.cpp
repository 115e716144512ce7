/*
 * Reads the text in one pass, line by line, with the last group header deciding where a key goes:
 * the action's own values are kept aside, a profile's go into the entry its header opened. Those
 * of the action are joined to the profiles only after the last line, so the groups may come in
 * either order.
 */
#include "Applications/FileManagerActions.h"

#include <optional>
#include <string>

#include "Base/Trimmed.h"

namespace pelx::FileManagerActions {

std::vector<DesktopEntry> of(std::string_view text) {
    constexpr std::string_view profilePrefix = "[X-Action-Profile ";
    bool menu = false;
    std::vector<std::string> shownIf; // the action's own `ShowIfTrue=`
    std::vector<DesktopEntry> profiles;
    enum class Group { other, action, profile } group = Group::other;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        // Without a final newline `end` is the text's size, so this steps past it and ends the
        // loop.
        start = end + 1;
        if (line.starts_with('[')) {
            group = line == "[Desktop Entry]"                                ? Group::action
                    : line.starts_with(profilePrefix) && line.ends_with(']') ? Group::profile
                                                                             : Group::other;
            // Keys are read as a profile's only after this, so `profiles.back()` below has an
            // entry to return.
            if (group == Group::profile) profiles.emplace_back().type = "Application";
            continue;
        }
        // The first "=" splits: "Exec=env A=b run" gives "Exec" and "env A=b run".
        const size_t equals = line.find('=');
        if (group == Group::other || line.starts_with('#') || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string value(trimmed(line.substr(equals + 1)));
        if (group == Group::action) {
            // A repeated `Type=` replaces the earlier one, while `ShowIfTrue=` commands add up.
            if (key == "Type") menu = value == "Menu";
            if (key == "ShowIfTrue") shownIf.push_back(value);
            continue;
        }
        DesktopEntry& profile = profiles.back();
        if (key == "Exec")
            profile.exec = value;
        else if (key == "Path")
            profile.workingFolder = value;
        else if (key == "ShowIfTrue")
            profile.actionExecs.push_back(value);
    }
    if (menu) return {};
    for (DesktopEntry& profile : profiles)
        profile.actionExecs.insert(profile.actionExecs.end(), shownIf.begin(), shownIf.end());
    // An action whose profiles start nothing may still run its test.
    if (profiles.empty() && !shownIf.empty()) {
        DesktopEntry shown;
        shown.type = "Application";
        shown.actionExecs = shownIf;
        profiles.push_back(std::move(shown));
    }
    return profiles;
}

} // namespace pelx::FileManagerActions
