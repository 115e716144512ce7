#include "Shell/SectionScreen.h"

#include "DesignSystem/Components/EmptyState.h"
#include "Features/Duplicates/DuplicatesScreen.h"
#include "Model/AppModel.h"

namespace pelx {

QWidget* makeSectionScreen(AppSection section, const ScreenContext& context, QWidget* parent) {
    // Each section's screen plugs in here as it is built.
    switch (section) {
    case AppSection::duplicates: return new DuplicatesScreen(context, parent);
    default: break;
    }
    return new EmptyState(std::string(AppSections::symbol(section)),
                          QString::fromStdString(AppSections::title(section)), QString(), std::nullopt, {},
                          parent);
}

} // namespace pelx
