#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace pelx {

/// A window-modal sheet over the main window, shown while some state (the model's, or the
/// window's own) says so. Every way the user closes it (its buttons, Escape, the window's close
/// button) ends in `done`, which runs `closedByUser` once, so the state learns about it; when
/// the state itself goes away, `closeForState` closes the sheet without calling back. A closed
/// sheet deletes itself. Main thread.
class ModelSheet : public QDialog {
    Q_OBJECT
public:
    /// `closedByUser` gets the result (Accepted or Rejected) of a close the user made.
    ModelSheet(QWidget* window, std::function<void(int result)> closedByUser);

    /// Shows the sheet with `open()`: modal to its window only, never a nested event loop.
    /// Every push button loses its auto-default first, so Return presses only the button made
    /// default with `setDefaultButton` (none unless one is set). The window's actions with an
    /// application-wide shortcut (Quit) are added to the sheet, so their shortcuts still work.
    void present();
    /// Closes the sheet because its state went away; `closedByUser` is not run.
    void closeForState();

    void done(int result) override;

    /// Makes `button` the sheet's only default button (Return presses it). Before `present`.
    void setDefaultButton(QPushButton* button);

private:
    std::function<void(int)> closedByUser_;
    QPushButton* default_ = nullptr;
    bool closing_ = false;
    bool closedForState_ = false;
};

} // namespace pelx
