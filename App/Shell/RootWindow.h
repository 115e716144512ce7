#pragma once

#include <QMainWindow>

#include <map>
#include <memory>

#include "Model/AppSection.h"
#include "Platform/FileReveal.h"
#include "ScreenParts/ScreenContext.h"

class QAction;
class QVBoxLayout;
class QMenu;

namespace pelx {

class AppModel;
class SettingsWindow;
class TextLabel;

/// The main window: the sidebar beside the detail column that shows the screen of the model's
/// section between the scan status bar and the selection bar, on the canvas colour; the File
/// commands, the settings command and the "Go" menu. Every command is one QAction owned here, so
/// each shortcut is declared once. The title is the current section's title; a window has no
/// subtitle line here, so the subtitle (the scanned folder and its size on disk, or "No scan
/// yet") is the toolbar's label "toolbar.subtitle". The screen is built anew whenever the section
/// changes. Closing it ends the program (File > Quit closes it too, also from any sheet); while a
/// cleanup runs it first asks "Stop and quit" or "Keep cleaning" ("quitQuestion"), and stopping
/// lets the item in hand finish while the rest is reported skipped. The question goes away by
/// itself when the cleanup ends first. Main thread.
class RootWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RootWindow(AppModel& model, QWidget* parent = nullptr);
    ~RootWindow() override;

    /// The "Go" command of `section` (Ctrl+1 to Ctrl+9 on the first nine).
    [[nodiscard]] QAction* goAction(AppSection section) const { return goActions_.at(section); }
    /// "Review Cleanup Selection…" (Ctrl+Return) and "Clear Cleanup Selection"
    /// (Ctrl+Shift+Backspace), enabled while the cleanup selection holds an item.
    [[nodiscard]] QAction* reviewAction() const { return review_; }
    [[nodiscard]] QAction* clearAction() const { return clear_; }
    /// "Rescan", enabled unless a scan runs.
    [[nodiscard]] QAction* rescanAction() const { return rescan_; }
    /// "Quit" (Ctrl+Q): closes the window. Application-wide, so it also works from a sheet.
    [[nodiscard]] QAction* quitAction() const { return quit_; }

    /// "Stop and quit" without asking, for a quit signal (a logout, `kill`): a running cleanup
    /// stops after the item in hand, the window closes and the application quits; the report is
    /// kept by the model's end.
    void quitNow();

    /// The subtitle: "No scan yet", else the scanned folder with the home as "~" and the root's
    /// size on disk.
    [[nodiscard]] static QString subtitle(const AppModel& model);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addFileCommands();
    void askToStopAndQuit();
    /// Once no cleanup runs, an open quit question closes and the Quit it asked about goes on.
    void followCleaning();
    void addSettingsCommand(QMenu& menu);
    void addGoCommands();
    void showSection();
    void followBasket();
    void followScan();
    void tintToolbar();
    void showSettings();

    AppModel& model_;
    FileReveal reveal_;
    ScreenContext context_;
    QVBoxLayout* detail_;
    QWidget* screen_ = nullptr;
    std::map<AppSection, QAction*> goActions_;
    QAction* scanFolder_ = nullptr;
    QAction* rescan_ = nullptr;
    QAction* review_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* quit_ = nullptr;
    /// Set once the user chose to stop the cleanup and quit, so the close goes through.
    bool stopAndQuit_ = false;
    TextLabel* subtitle_ = nullptr;
    /// A window of its own (no parent), so a sheet on this window never blocks it.
    std::unique_ptr<SettingsWindow> settings_;
};

} // namespace pelx
