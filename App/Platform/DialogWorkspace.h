#pragma once

#include "Model/Workspace.h"

class QWidget;

namespace pelx {

/// The desktop services of the application on Qt's own dialogs, modal to `window` once it is
/// given (the model exists before its window). Main thread.
class DialogWorkspace final : public Workspace {
public:
    void setWindow(QWidget* window) { window_ = window; }

    [[nodiscard]] std::optional<std::string> chooseFolder(const std::string& prompt,
                                                          const std::string& message) override;
    [[nodiscard]] std::optional<std::string> chooseSaveLocation(const std::string& suggestedName) override;

private:
    QWidget* window_ = nullptr;
};

} // namespace pelx
