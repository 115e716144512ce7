// Erasing the recorded history.
#include "Model/AppModel.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

void AppModel::eraseHistory() {
    // A history that cannot be written keeps everything: emptying the lists would only hide it.
    if (const OptionalText refusal = historyWriteRefusal()) return setErrorMessage(refusal);
    if (store_) {
        // What still waits for the file, here, in another instance or in a journal, was made
        // before the erase's mark and never lands after it.
        if (!store_->eraseAll(stampChange()))
            return setErrorMessage(L("The history was not erased: the file is in use or the disk is full. "
                                     "Try again in a moment."));
        changeClock_->observe(store_->erasedAt());
    }
    if (journal_) journal_->discard();
    setOperations({});
    setSamples({});
    setFolderSamples({});
    refreshEnvironment();
}

} // namespace pelx
