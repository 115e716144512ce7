#pragma once

#include <QCoreApplication>

#include "Model/AppModel.h"

namespace pelx::test {

/// Waits until what `model` asked of the history so far ran (its writes, and the reads and the
/// erase queued behind them) and what they read reached the model, also what a result asked in
/// turn (an erase's refresh). False-free: a write refused meanwhile ends the wait, as
/// `AppModel::store` does.
inline void waitForHistory(const AppModel& model) {
    for (int round = 0; round < 3; ++round) {
        (void)model.store();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace pelx::test
