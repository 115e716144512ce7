/*
 * Starts the scan first, then switches to the map unless it already shows.
 */
#include "Features/Overview/ScanAction.h"

#include "Model/AppModel.h"

namespace pelx {

void scanAndShowMap(AppModel& model, const std::string& path) {
    model.startScan(path);
    if (model.section() != AppSection::map) model.setSection(AppSection::map);
}

} // namespace pelx
