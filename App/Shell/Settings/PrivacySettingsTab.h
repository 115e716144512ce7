#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace pelx {

class AppModel;
class TextLabel;

/// The settings window's "Privacy & Access" tab. "Access": the model's last read-permission
/// probe ("Granted" / "Not granted"), "Open Settings" (the program's own page about read
/// permissions, which the main window opens)
/// and "Check Again" (refreshes the environment, so the status follows the new probe).
/// "Privacy": the promises, the default history database path with "Reveal", and "Erase
/// History…", which asks first ("settings.eraseConfirmation", "Cancel" the default) and only on
/// "Erase" erases the model's history. Main thread.
class PrivacySettingsTab : public QWidget {
    Q_OBJECT
public:
    PrivacySettingsTab(AppModel& model, std::function<void(const std::string&)> reveal,
                       QWidget* parent = nullptr);

private:
    void showAccess();
    void askToErase();

    AppModel& model_;
    QLabel* accessSymbol_;
    TextLabel* access_;
};

} // namespace pelx
