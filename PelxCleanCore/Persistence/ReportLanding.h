#pragma once

#include "Base/Date.h"
#include "Persistence/HistoryWrite.h"

namespace pelx {

class HistoryStore;

/// How a copy of a deletion report lands in the history: record by record over a stored copy, so
/// that of two sessions' copies each record keeps its later state. A record's state is as old as
/// the change of it the history keeps (`HistoryStore::Subject::record`), else as the whole copy it
/// came with (`HistoryStore::Subject::report`), else the oldest. With no stored copy, a copy whose
/// report was made before the history's erase mark (`HistoryWrite::Report::reportMade`) lands
/// nothing; one made after it (its run's copy still waiting in a journal) lands as it is.
namespace ReportLanding {

/// Lands `write`, made at `made`, in `store` (`HistoryWrite::Report` says how); true when the
/// store took it or nothing of it was newer. Run in the caller's transaction. Any thread.
bool land(HistoryStore& store, const HistoryWrite::Report& write, Date made);

} // namespace ReportLanding

} // namespace pelx
