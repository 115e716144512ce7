#include "Shell/SchemeFollower.h"

#include "DesignSystem/Appearance.h"
#include "Model/StoredSettings.h"
#include "Platform/DesktopSettings.h"

namespace pelx {

SchemeFollower::SchemeFollower(std::optional<std::string> launchAppearance, DesktopSettings& desktop,
                               QObject* parent)
    : QObject(parent), launchAppearance_(std::move(launchAppearance)), desktop_(desktop) {
    if (!launchAppearance_)
        connect(&StoredSettings::shared(), &StoredSettings::changed, this, [this](StoredSettings::Key key) {
            if (key == StoredSettings::Key::appearance) apply();
        });
    connect(&desktop_, &DesktopSettings::colorSchemeChanged, this, &SchemeFollower::apply);
    apply();
}

void SchemeFollower::apply() {
    Appearance::shared().follow(launchAppearance_ ? QString::fromStdString(*launchAppearance_)
                                                  : StoredSettings::shared().appearance(),
                                desktop_);
}

} // namespace pelx
