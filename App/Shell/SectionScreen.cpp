#include "Shell/SectionScreen.h"

#include "DesignSystem/Components/EmptyState.h"
#include "Features/Actions/ActionsScreen.h"
#include "Features/Applications/ApplicationsScreen.h"
#include "Features/Caches/CachesScreen.h"
#include "Features/Developer/DeveloperScreen.h"
#include "Features/Downloads/DownloadsScreen.h"
#include "Features/Duplicates/DuplicatesScreen.h"
#include "Features/History/HistoryScreen.h"
#include "Features/LargeFiles/LargeFilesScreen.h"
#include "Features/Overview/OverviewScreen.h"
#include "Features/Reports/ReportsScreen.h"
#include "Features/SimilarImages/SimilarImagesScreen.h"
#include "Features/StorageMap/StorageMapScreen.h"
#include "Features/Trash/TrashScreen.h"
#include "Model/AppModel.h"

namespace pelx {

QWidget* makeSectionScreen(AppSection section, const ScreenContext& context, QWidget* parent) {
    switch (section) {
    case AppSection::overview:
        return new OverviewScreen(context, parent);
    case AppSection::map:
        return new StorageMapScreen(context, parent);
    case AppSection::largeFiles:
        return new LargeFilesScreen(context, parent);
    case AppSection::caches:
        return new CachesScreen(context, parent);
    case AppSection::duplicates:
        return new DuplicatesScreen(context, parent);
    case AppSection::similar:
        return new SimilarImagesScreen(context, parent);
    case AppSection::developer:
        return new DeveloperScreen(context, parent);
    case AppSection::downloads:
        return new DownloadsScreen(context, parent);
    case AppSection::applications:
        return new ApplicationsScreen(context, parent);
    case AppSection::trash:
        return new TrashScreen(context, parent);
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
