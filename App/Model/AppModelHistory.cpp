// Erasing the recorded history.
#include "Model/AppModel.h"

namespace pelx {

void AppModel::eraseHistory() {
    // A history that cannot be written keeps everything: emptying the lists would only hide it.
    if (const OptionalText refusal = historyWriteRefusal()) return setErrorMessage(refusal);
    if (store_) {
        try {
            // A save still being written would bring its report back after the erase.
            reportSaver_.wait();
            store_->eraseAll();
        } catch (const std::exception&) {
            // Erasing never fails visibly: the lists below are emptied whatever the store did.
        }
    }
    setOperations({});
    setSamples({});
    setFolderSamples({});
    refreshEnvironment();
}

} // namespace pelx
