#include "Shell/SectionScreen.h"

#include "DesignSystem/Components/EmptyState.h"
#include "Features/Actions/ActionsScreen.h"
#include "Features/History/HistoryScreen.h"
#include "Features/Reports/ReportsScreen.h"
#include "Model/AppModel.h"

namespace pelx {

QWidget* makeSectionScreen(AppSection section, const ScreenContext& context, QWidget* parent) {
    // Each section's screen plugs in here as it is built.
    switch (section) {
    case AppSection::history:
        return new HistoryScreen(context.model, parent);
    case AppSection::actions:
        return new ActionsScreen(context.model, parent);
    case AppSection::reports:
        return new ReportsScreen(context, parent);
    default:
        break;
    }
    return new EmptyState(std::string(AppSections::symbol(section)),
                          QString::fromStdString(AppSections::title(section)), QString(), std::nullopt, {},
                          parent);
}

} // namespace pelx
