// Volume samples, watched folders and folder samples (part of HistoryStore).
#include <sqlite3.h>

#include "Persistence/HistoryInserts.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/StatementColumns.h"
#include "Persistence/UnixTime.h"

namespace pelx {

namespace {

// Free space must move by at least this much for a sample inside the minimum interval to count.
constexpr uint64_t minimumChange = 1'000'000;

// Row readers: a row whose time does not make a date is left out.
std::optional<VolumeSample> volumeSample(sqlite3_stmt* statement) {
    // Column numbers here follow the SELECT lists in record and volumeSamples, so all three must
    // change together.
    const std::optional<Date> date = UnixTime::date(StatementColumns::real(statement, 0));
    if (!date) return std::nullopt;
    return VolumeSample{*date, StatementColumns::text(statement, 1), StatementColumns::text(statement, 2),
                        StatementColumns::integer(statement, 3), StatementColumns::integer(statement, 4)};
}

std::optional<FolderSample> folderSample(sqlite3_stmt* statement) {
    const std::optional<Date> date = UnixTime::date(StatementColumns::real(statement, 0));
    if (!date) return std::nullopt;
    return FolderSample{*date, StatementColumns::text(statement, 1), StatementColumns::integer(statement, 2),
                        StatementColumns::integer(statement, 3), StatementColumns::integer(statement, 4)};
}

/// |a - b| without overflow, whatever the stored values.
uint64_t distance(int64_t a, int64_t b) {
    // Subtracting as unsigned wraps to the right answer even across zero: for 5 and -3, the second
    // becomes 2^64 - 3 and the difference comes out as 8. As signed numbers, INT64_MAX minus -1
    // would overflow.
    return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                 : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

} // namespace

// Adds a sample only if enough time has passed or free space has moved enough since the volume's
// newest one. A sample left out on these grounds returns true, so true does not promise a new row.
bool HistoryStore::record(const VolumeInfo& volume, Date at, double minimumInterval, bool waitForLock) {
    const std::string id = volume.id();
    // Only the newest sample decides; the index on (volume, ts) finds it without reading the
    // volume's whole history.
    std::optional<VolumeSample> newest;
    run("SELECT ts, volume, name, total, available FROM volume_samples WHERE volume=? ORDER BY ts DESC LIMIT "
        "1",
        {std::string_view(id)}, [&](sqlite3_stmt* statement) { newest = volumeSample(statement); });
    // No earlier sample, or a newest one whose time does not read, leaves this empty, and the new
    // sample is then stored without a comparison.
    if (newest) {
        // Both tests must hold for a sample to be left out. With an interval of 300, a sample 60
        // seconds after the last is dropped if free space moved by 400,000 and kept if it moved by
        // 1,000,000. A time before the newest sample gives a negative age, which counts as inside
        // the interval.
        const double age = UnixTime::seconds(at) - UnixTime::seconds(newest->date);
        if (age < minimumInterval && distance(newest->available, volume.available) < minimumChange)
            return true;
    }
    // The empty third argument stands where a row reader would go, as an insert has no rows to
    // read; it is there so that waitForLock can be passed on.
    return run(HistoryInserts::volumeSample,
               {UnixTime::seconds(at), std::string_view(id), std::string_view(volume.name), volume.total,
                volume.available},
               {}, waitForLock);
}

// Oldest first, with the time in since included. Without since the bound is 0.0, so rows stamped
// before 1970 stay out.
std::vector<VolumeSample> HistoryStore::volumeSamples(const std::string& volumeID,
                                                      std::optional<Date> since) {
    std::vector<VolumeSample> samples;
    run("SELECT ts, volume, name, total, available FROM volume_samples WHERE volume=? AND ts>=? ORDER BY ts",
        {std::string_view(volumeID), since ? UnixTime::seconds(*since) : 0.0}, [&](sqlite3_stmt* statement) {
            if (std::optional<VolumeSample> sample = volumeSample(statement))
                samples.push_back(std::move(*sample));
        });
    return samples;
}

// The earliest sample of any volume, not of a particular one.
std::optional<Date> HistoryStore::monitoringStart() {
    std::optional<Date> start;
    run("SELECT MIN(ts) FROM volume_samples", {}, [&](sqlite3_stmt* statement) {
        // MIN over no rows is NULL: no samples, no start (not 1970).
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL) return;
        const double seconds = StatementColumns::real(statement, 0);
        // A negative time gives no start, in line with volumeSamples, whose default bound leaves
        // such rows out as well.
        if (seconds >= 0) start = UnixTime::date(seconds);
    });
    return start;
}

bool HistoryStore::watch(const std::string& path) {
    return run(HistoryInserts::watched, {std::string_view(path)});
}

bool HistoryStore::unwatch(const std::string& path) {
    return run("DELETE FROM watched WHERE path=?", {std::string_view(path)});
}

std::vector<std::string> HistoryStore::watched() {
    std::vector<std::string> paths;
    run("SELECT path FROM watched ORDER BY path", {},
        [&](sqlite3_stmt* statement) { paths.push_back(StatementColumns::text(statement, 0)); });
    return paths;
}

// Unlike the volume's record, this compares with no earlier sample: each call goes to the insert,
// however little the folder has changed.
bool HistoryStore::record(const std::string& folder, const Measurement& measurement, Date at,
                          bool waitForLock) {
    return run(HistoryInserts::folderSample,
               {UnixTime::seconds(at), std::string_view(folder), measurement.logical, measurement.allocated,
                measurement.files},
               {}, waitForLock);
}

// The path is matched as exact text, so samples of folders inside it are not included. Rows come
// oldest first, and one whose time does not read is skipped without ending the list.
std::vector<FolderSample> HistoryStore::folderSamples(const std::string& path) {
    std::vector<FolderSample> samples;
    run("SELECT ts, path, logical, allocated, files FROM folder_samples WHERE path=? ORDER BY ts",
        {std::string_view(path)}, [&](sqlite3_stmt* statement) {
            if (std::optional<FolderSample> sample = folderSample(statement))
                samples.push_back(std::move(*sample));
        });
    return samples;
}

} // namespace pelx
