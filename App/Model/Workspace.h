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
};

} // namespace pelx
