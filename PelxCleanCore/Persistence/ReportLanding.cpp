#include "Persistence/ReportLanding.h"

#include <algorithm>
#include <map>

#include "Persistence/HistoryStore.h"

namespace pelx::ReportLanding {

namespace {

using Subject = HistoryStore::Subject;

/// Notes `made` for each record of `report` named in `paths`.
bool noteRecords(HistoryStore& store, const std::string& report, const std::vector<std::string>& paths,
                 Date made) {
    return std::ranges::all_of(paths, [&](const std::string& path) {
        return store.noteChange({Subject::record, report, path}, made);
    });
}

std::vector<DeletionRecord>::iterator recordAt(DeletionReport& report, const std::string& path) {
    return std::ranges::find(report.records, path, &DeletionRecord::path);
}

/// A whole copy over `stored`: the copy, but for the records the stored copy changed later,
/// which keep their state and time; the copy's time stands for all the others.
bool landWhole(HistoryStore& store, const DeletionReport& copy, DeletionReport stored, Date made) {
    const HistoryStore::Change whole{Subject::report, {}, copy.id};
    // A record's own time is never earlier than its copy's: every record of a later whole copy
    // changed later.
    if (const std::optional<Date> kept = store.changedAt(whole); kept && made < *kept) return true;
    DeletionReport landed = copy;
    const std::map<std::string, Date> recordsMade = store.changesOf(Subject::record, copy.id);
    std::map<std::string, Date> keptMade;
    for (const auto& [path, recordMade] : recordsMade) {
        const auto into = recordAt(landed, path);
        const auto from = recordAt(stored, path);
        if (recordMade <= made || into == landed.records.end() || from == stored.records.end()) continue;
        *into = *from;
        keptMade.emplace(path, recordMade);
    }
    if (!store.save(landed) || !store.forgetChanges(Subject::record, copy.id) ||
        !store.noteChange(whole, made))
        return false;
    return std::ranges::all_of(keptMade, [&](const auto& kept) {
        return store.noteChange({Subject::record, copy.id, kept.first}, kept.second);
    });
}

/// A copy that changes the records `paths` over `stored`: the stored copy, with each of those
/// records taken from the copy unless the stored one changed later.
bool landRecords(HistoryStore& store, const DeletionReport& copy, const std::vector<std::string>& paths,
                 DeletionReport stored, Date made) {
    const std::optional<Date> wholeMade = store.changedAt({Subject::report, {}, copy.id});
    const std::map<std::string, Date> recordsMade = store.changesOf(Subject::record, copy.id);
    std::vector<std::string> taken;
    for (const std::string& path : paths) {
        const auto own = recordsMade.find(path);
        const std::optional<Date> kept = own != recordsMade.end() ? std::optional(own->second) : wholeMade;
        const auto from = std::ranges::find(copy.records, path, &DeletionRecord::path);
        const auto into = recordAt(stored, path);
        if ((kept && made < *kept) || from == copy.records.end() || into == stored.records.end()) continue;
        *into = *from;
        taken.push_back(path);
    }
    return taken.empty() || (store.save(stored) && noteRecords(store, copy.id, taken, made));
}

} // namespace

bool land(HistoryStore& store, const HistoryWrite::Report& write, Date made) {
    if (write.onlyIfAbsent) return store.saveIfAbsent(write.report);
    std::optional<DeletionReport> stored = store.report(write.report.id);
    if (!stored) {
        // Nothing to land over: the copy as it is, with the time of what it changes.
        if (!store.save(write.report)) return false;
        return write.changed.empty() ? store.noteChange({Subject::report, {}, write.report.id}, made)
                                     : noteRecords(store, write.report.id, write.changed, made);
    }
    return write.changed.empty() ? landWhole(store, write.report, std::move(*stored), made)
                                 : landRecords(store, write.report, write.changed, std::move(*stored), made);
}

} // namespace pelx::ReportLanding
