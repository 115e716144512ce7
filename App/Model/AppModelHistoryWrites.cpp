// Writing to the history off the main thread, and saying when a write waits for another try.
#include "Model/AppModel.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

std::optional<Date> AppModel::writeHistory(ReportSaver::Write write) {
    if (const OptionalText refusal = historyWriteRefusal()) {
        setErrorMessage(refusal);
        return std::nullopt;
    }
    if (!store_) return std::nullopt;
    const Date made = write.made = stampChange();
    reportSaver_.write(*store_, std::move(write));
    if (!unsavedCheck_) {
        unsavedCheck_ = new QTimer(this);
        unsavedCheck_->setInterval(unsavedCheckMilliseconds);
        connect(unsavedCheck_, &QTimer::timeout, this, &AppModel::checkUnsaved);
    }
    unsavedCheck_->start();
    return made;
}

void AppModel::saveReport(DeletionReport report) {
    const std::string id = report.id;
    if (const std::optional<Date> made = writeHistory({HistoryWrite::Report{std::move(report)}}))
        reportsMade_.try_emplace(id, *made);
}

void AppModel::checkUnsaved() {
    const int unsaved = reportSaver_.unsaved();
    if (unsaved > 0) {
        // Kept in memory and tried again. Said again only when the count changes, so another
        // message, or the user's dismissal, stands meanwhile.
        const std::string message =
            L("History changes not saved yet: %lld (the file is in use or the disk is full). "
              "Pelx Clean keeps trying while it runs.",
              int64_t(unsaved));
        if (message != unsavedMessage_) {
            unsavedMessage_ = message;
            setErrorMessage(unsavedMessage_);
        }
        return;
    }
    if (unsavedMessage_ && errorMessage_ == unsavedMessage_) setErrorMessage(std::nullopt);
    unsavedMessage_.reset();
    if (reportSaver_.idle()) unsavedCheck_->stop();
}

} // namespace pelx
