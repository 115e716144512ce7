#pragma once

#include <QWidget>

#include "Model/AppSection.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx {

/// A new screen for `section`, its view-local state at its initial values. A section whose
/// screen does not exist yet shows an empty state with the section's symbol and title.
[[nodiscard]] QWidget* makeSectionScreen(AppSection section, const ScreenContext& context, QWidget* parent);

} // namespace pelx
