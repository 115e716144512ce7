#pragma once

#include <QString>

#include "Model/Workspace.h"

class QFileDialog;
class QWidget;

namespace pelx {

/// The desktop services of the application on Qt's own dialogs, modal to `window` once it is
/// given (the model exists before its window). Both choosers open where the last one was left
/// (the folder holding what was chosen), at first in the home folder, never in the program's
/// working directory. Main thread.
class DialogWorkspace final : public Workspace {
public:
    void setWindow(QWidget* window) { window_ = window; }

    [[nodiscard]] std::optional<std::string> chooseFolder(const std::string& prompt,
                                                          const std::string& message) override;
    [[nodiscard]] std::optional<std::string> chooseSaveLocation(const std::string& suggestedName) override;

private:
    /// Runs `dialog` from the start folder; the first path it gives, nothing when dismissed.
    [[nodiscard]] std::optional<std::string> run(QFileDialog& dialog);

    QWidget* window_ = nullptr;
    /// Empty until a chooser is accepted: the home folder, read when a chooser opens.
    QString lastFolder_;
};

} // namespace pelx
