#pragma once

#include <QMainWindow>

#include <map>

#include "Model/AppSection.h"
#include "Platform/FileReveal.h"
#include "Shell/ScreenContext.h"

class QAction;
class QVBoxLayout;

namespace pelx {

class AppModel;

/// The main window: the sidebar beside the detail column that shows the screen of the model's
/// section, the File commands and the "Go" menu. Every command is one QAction owned here, so each
/// shortcut is declared once. The title is the current section's title; the screen is built anew
/// whenever the section changes. Main thread.
class RootWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RootWindow(AppModel& model, QWidget* parent = nullptr);

    /// The "Go" command of `section` (Ctrl+1 to Ctrl+9 on the first nine).
    [[nodiscard]] QAction* goAction(AppSection section) const { return goActions_.at(section); }

private:
    void addFileCommands();
    void addGoCommands();
    void showSection();

    AppModel& model_;
    FileReveal reveal_;
    ScreenContext context_;
    QVBoxLayout* detail_;
    QWidget* screen_ = nullptr;
    std::map<AppSection, QAction*> goActions_;
};

} // namespace pelx
