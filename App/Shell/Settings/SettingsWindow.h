#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace pelx {

class AppModel;

/// The settings window ("settings"): three tabs, "General" (the stored settings that shape the
/// windows, applied wherever they are read as soon as they are written), "Privacy & Access"
/// (the read-permission status and its re-check, the privacy promises, the history database
/// and erasing the history after a confirmation) and "About". 640 × 430. Escape and Ctrl+W
/// close it. `reveal` shows a file in the file manager. Main thread.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(AppModel& model, std::function<void(const std::string&)> reveal,
                   QWidget* parent = nullptr);
};

} // namespace pelx
