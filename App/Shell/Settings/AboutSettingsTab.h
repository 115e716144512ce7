#pragma once

#include <QWidget>

namespace pelx {

/// The settings window's "About" tab: the version, how updates come (by hand: the program never
/// connects to the network) and the safety rules of removal. Main thread.
class AboutSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit AboutSettingsTab(QWidget* parent = nullptr);
};

} // namespace pelx
