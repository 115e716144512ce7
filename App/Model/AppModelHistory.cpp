// Erasing the recorded history.
#include "Model/AppModel.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

void AppModel::eraseHistory() {
    // A history that cannot be written keeps everything: emptying the lists would only hide it.
    if (const OptionalText refusal = historyWriteRefusal()) return setErrorMessage(refusal);
    if (store_) {
        // A write still waiting for the file would land after the erase and bring back what it
        // erased, so nothing is erased while one waits.
        reportSaver_.wait();
        if (reportSaver_.unsaved() > 0 || !store_->eraseAll())
            return setErrorMessage(L("The history was not erased: the file is in use or the disk is full. "
                                     "Try again in a moment."));
    }
    if (journal_) journal_->discard();
    setOperations({});
    setSamples({});
    setFolderSamples({});
    refreshEnvironment();
}

} // namespace pelx
