#pragma once

#include <string>
#include <vector>

#include "Platform/Applications/DesktopEntry.h"

namespace pelx {

/// The texts one entry starts from, kept for the net beneath the reading (`FolderMention`): the
/// entry's own lines (`own`), then each script read, in reading order. A plain value.
class LaunchTexts {
public:
    /// Keeps the text of a script the reading read.
    void script(std::string text) { scripts_.push_back(std::move(text)); }

    /// The scripts' texts kept, moved out.
    [[nodiscard]] std::vector<std::string> take();

    /// The entry's own texts: its `Exec`, `TryExec`, `Path` and each action's `Exec` after the
    /// format's escapes.
    [[nodiscard]] static std::vector<std::string> own(const DesktopEntry& entry);

private:
    std::vector<std::string> scripts_;
};

} // namespace pelx
