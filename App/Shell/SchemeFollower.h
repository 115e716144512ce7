#pragma once

#include <QObject>

#include <optional>
#include <string>

namespace pelx {

class DesktopSettings;

/// Decides the colour scheme of every window: the launch appearance when one was given, for the
/// whole run; otherwise the stored "appearance" setting, applied again each time it is written
/// (from the settings window), so the windows recolour at once. `desktop` answers when the choice
/// follows the system, and when it announces a switch of its scheme the choice is applied again,
/// so the views recolour without being rebuilt; it must outlive this object. Main thread.
class SchemeFollower : public QObject {
    Q_OBJECT
public:
    SchemeFollower(std::optional<std::string> launchAppearance, DesktopSettings& desktop,
                   QObject* parent = nullptr);

private:
    void apply();

    const std::optional<std::string> launchAppearance_;
    DesktopSettings& desktop_;
};

} // namespace pelx
