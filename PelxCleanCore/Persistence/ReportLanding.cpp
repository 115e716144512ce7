#include "Persistence/ReportLanding.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "Persistence/HistoryStore.h"

namespace pelx::ReportLanding {

namespace {

using Subject = HistoryStore::Subject;

/// Where each record of a report lies, by path, so that a long report is not searched once per
/// record.
class RecordIndex {
public:
    explicit RecordIndex(const DeletionReport& report) {
        for (size_t at = 0; at < report.records.size(); ++at)
            positions_.try_emplace(report.records[at].path, at);
    }
    /// The position of the record at `path`; nothing when the report has none.
    [[nodiscard]] std::optional<size_t> find(const std::string& path) const {
        const auto found = positions_.find(path);
        return found == positions_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::unordered_map<std::string, size_t> positions_;
};

/// Notes `made` for each record of `report` named in `paths`.
bool noteRecords(HistoryStore& store, const std::string& report, const std::vector<std::string>& paths,
                 Date made) {
    return std::ranges::all_of(paths, [&](const std::string& path) {
        return store.noteChange({Subject::record, report, path}, made);
    });
}

/// A whole copy over `stored`: the copy, but for the records the stored copy changed later,
/// which keep their state and time; the copy's time stands for all the others.
bool landWhole(HistoryStore& store, DeletionReport copy, const DeletionReport& stored, Date made) {
    const HistoryStore::Change whole{Subject::report, {}, copy.id};
    // A record's own time is never earlier than its copy's: every record of a later whole copy
    // changed later.
    if (const std::optional<Date> kept = store.changedAt(whole); kept && made < *kept) return true;
    const RecordIndex into(copy), from(stored);
    std::vector<std::string> later;
    const std::map<std::string, Date> recordsMade = store.changesOf(Subject::record, copy.id);
    for (const auto& [path, recordMade] : recordsMade) {
        const std::optional<size_t> record = into.find(path), kept = from.find(path);
        if (recordMade <= made || !record || !kept) continue;
        copy.records[*record] = stored.records[*kept];
        later.push_back(path);
    }
    if (!store.save(copy) || !store.forgetChanges(Subject::record, copy.id) || !store.noteChange(whole, made))
        return false;
    return std::ranges::all_of(later, [&](const std::string& path) {
        return store.noteChange({Subject::record, copy.id, path}, recordsMade.at(path));
    });
}

/// A copy that changes the records `paths` over `stored`: the stored copy, with each of those
/// records taken from the copy unless the stored one changed later.
bool landRecords(HistoryStore& store, const DeletionReport& copy, const std::vector<std::string>& paths,
                 DeletionReport stored, Date made) {
    const std::optional<Date> wholeMade = store.changedAt({Subject::report, {}, copy.id});
    const std::map<std::string, Date> recordsMade = store.changesOf(Subject::record, copy.id);
    const RecordIndex from(copy), into(stored);
    std::vector<std::string> taken;
    for (const std::string& path : paths) {
        const auto own = recordsMade.find(path);
        const std::optional<Date> kept = own != recordsMade.end() ? std::optional(own->second) : wholeMade;
        const std::optional<size_t> record = from.find(path), replaced = into.find(path);
        if ((kept && made < *kept) || !record || !replaced) continue;
        stored.records[*replaced] = copy.records[*record];
        taken.push_back(path);
    }
    return taken.empty() || (store.save(stored) && noteRecords(store, copy.id, taken, made));
}

} // namespace

bool land(HistoryStore& store, const HistoryWrite::Report& write, Date made) {
    if (write.onlyIfAbsent) return store.saveIfAbsent(write.report);
    std::optional<DeletionReport> stored = store.report(write.report.id);
    if (!stored) {
        // Erased since the report was made: a put-back of it brings back nothing.
        if (const std::optional<Date> erased = store.erasedAt();
            erased && write.reportMade.value_or(made) < *erased)
            return true;
        // Nothing to land over: the copy as it is, with the time of what it changes.
        if (!store.save(write.report)) return false;
        return write.changed.empty() ? store.noteChange({Subject::report, {}, write.report.id}, made)
                                     : noteRecords(store, write.report.id, write.changed, made);
    }
    return write.changed.empty() ? landWhole(store, write.report, *stored, made)
                                 : landRecords(store, write.report, write.changed, std::move(*stored), made);
}

} // namespace pelx::ReportLanding
