#include "Model/ReportSaver.h"

namespace pelx {

void ReportSaver::save(HistoryStore& store, DeletionReport report) {
    pending_ =
        std::async(std::launch::async, [&store, report = std::move(report), before = std::move(pending_)] {
            if (before.valid()) before.wait();
            store.save(report);
        });
}

} // namespace pelx
