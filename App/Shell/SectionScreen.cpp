#include "Shell/SectionScreen.h"

#include "DesignSystem/Components/EmptyState.h"
#include "Features/StorageMap/StorageMapScreen.h"
#include "Model/AppModel.h"

namespace pelx {

QWidget* makeSectionScreen(AppSection section, const ScreenContext& context, QWidget* parent) {
    switch (section) {
    case AppSection::map:
        return new StorageMapScreen(context, parent);
    default:
        break;
    }
    // Each section's screen plugs in here as it is built.
    return new EmptyState(std::string(AppSections::symbol(section)),
                          QString::fromStdString(AppSections::title(section)), QString(), std::nullopt, {},
                          parent);
}

} // namespace pelx
