#pragma once

#include <optional>
#include <string>

namespace pelx {

/// The services of the desktop that need a window. The application gives an implementation
/// built on Qt dialogs; tests give a fake that answers from a script. Main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;
    /// Asks for one folder with a modal chooser that shows `prompt` on its accept button and
    /// `message` above the list. Nothing when the user dismisses it.
    [[nodiscard]] virtual std::optional<std::string> chooseFolder(const std::string& prompt,
                                                                  const std::string& message) = 0;
    /// Asks where to save a file with a modal save chooser whose name field holds
    /// `suggestedName` and which lets the user make folders; the full path chosen, nothing when
    /// the user cancels. A workspace without a save chooser answers nothing.
    [[nodiscard]] virtual std::optional<std::string> chooseSaveLocation(const std::string& suggestedName) {
        (void)suggestedName;
        return std::nullopt;
    }
};

} // namespace pelx
