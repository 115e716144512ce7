/*
 * Turns a single change to the history into one line of JSON and back, and carries it out on a
 * HistoryStore. Writing goes from json to the encode for the change's case; reading goes from
 * fromJson through fromJsonValue to decode, which must know the same names and keys. Both forms of
 * apply first drop a change made before the last erase, then hand it to applyAt, which picks the
 * store's method by the case. Documents and watched folders yield to a later change noted in the
 * store, so lines applied late or out of order do not undo newer ones.
 */
#include "Persistence/HistoryWrite.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "Base/JsonNesting.h"
#include "Persistence/ChangeClock.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/ReportLanding.h"
#include "Persistence/UnixTime.h"
#include "SafeDeletion/JsonBytes.h"

namespace pelx {

namespace {

using Json = nlohmann::json;

/// A required text of any bytes; nothing when it is missing or damaged.
std::optional<std::string> readBytes(const Json& object, const char* key) {
    std::optional<std::string> bytes;
    // A damaged value makes read return false, while a missing key leaves bytes empty, which the
    // optional uuid relies on. Here both end as nothing.
    if (!JsonBytes::read(object, key, bytes)) return std::nullopt;
    return bytes;
}

std::optional<int64_t> readInteger(const Json& object, const char* key) {
    const auto value = object.find(key);
    if (value == object.end() || !value->is_number_integer()) return std::nullopt;
    // The parser keeps non-negative numbers as unsigned, so 9223372036854775808 would pass the
    // test above and turn negative when read as int64_t. A number with a fraction part, even 5.0,
    // is refused above.
    if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return value->get<int64_t>();
}

// Dates as the clock's own ticks since 1970, so a change lands with the very date it was made.
using UnixTime::ticks;
Date dateOf(int64_t ticks) { return UnixTime::fromTicks(ticks); }

// Stands beside the case's name at the top of the line, so no case may itself be called this.
constexpr const char* madeKey = "made";

Json encode(const HistoryWrite::Report& write) {
    // The report's text is parsed again so that it nests as an object; put in as it is, it would
    // become a quoted string, which decode does not expect.
    Json object = {{"report", Json::parse(write.report.json())}, {"onlyIfAbsent", write.onlyIfAbsent}};
    if (write.reportMade) object["reportMade"] = ticks(*write.reportMade);
    // Left out for a whole copy, as the lines of older versions hold it.
    if (!write.changed.empty()) {
        Json& changed = object["changed"] = Json::array();
        for (const std::string& path : write.changed) {
            Json record = Json::object();
            // A path can hold bytes that are not valid UTF-8, so it goes through JsonBytes and not
            // straight into a JSON string. That needs an object and a key, hence a small record
            // for each path.
            JsonBytes::write(record, "path", path);
            changed.push_back(std::move(record));
        }
    }
    return object;
}

/// The records a copy of a report changes; nothing when the list is damaged.
std::optional<std::vector<std::string>> readChanged(const Json& object) {
    std::vector<std::string> paths;
    const auto changed = object.find("changed");
    // A missing list stands for a whole copy and comes back empty, which is not the same as
    // damaged.
    if (changed == object.end()) return paths;
    if (!changed->is_array()) return std::nullopt;
    for (const Json& record : *changed) {
        std::optional<std::string> path = record.is_object() ? readBytes(record, "path") : std::nullopt;
        // One damaged path fails the whole list. Were it skipped, a list of that path alone would
        // end up empty and pass for a whole copy.
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    return paths;
}
Json encode(const HistoryWrite::Document& write) {
    Json object = Json::object();
    JsonBytes::write(object, "kind", write.kind);
    JsonBytes::write(object, "id", write.id);
    // The document's JSON is carried as text and not parsed, so this code neither checks it nor
    // changes its layout.
    JsonBytes::write(object, "json", write.json);
    return object;
}
Json encode(const HistoryWrite::DeleteDocument& write) {
    Json object = Json::object();
    JsonBytes::write(object, "kind", write.kind);
    JsonBytes::write(object, "id", write.id);
    return object;
}
Json encode(const HistoryWrite::Watch& write) {
    Json object = {{"watched", write.watched}};
    JsonBytes::write(object, "path", write.path);
    return object;
}
Json encode(const HistoryWrite::FolderSample& write) {
    Json object = {{"logical", write.measurement.logical},
                   {"allocated", write.measurement.allocated},
                   {"files", write.measurement.files},
                   {"at", ticks(write.at)}};
    JsonBytes::write(object, "path", write.path);
    return object;
}
// The minimum interval travels with the sample because the store decides only on applying it
// whether the sample is too close to the one before.
Json encode(const HistoryWrite::VolumeSample& write) {
    Json object = {{"total", write.volume.total},
                   {"available", write.volume.available},
                   {"at", ticks(write.at)},
                   {"minimumInterval", write.minimumInterval}};
    JsonBytes::write(object, "path", write.volume.path);
    JsonBytes::write(object, "name", write.volume.name);
    if (write.volume.uuid) JsonBytes::write(object, "uuid", *write.volume.uuid);
    return object;
}

// Gives the key under which json files the change. The names follow the order of the alternatives
// in Change, since index() picks them, and decode compares against the same words; a new
// alternative needs an entry here, an encode and a branch there.
const char* caseName(const HistoryWrite::Change& change) {
    constexpr const char* names[] = {"report", "document",     "deleteDocument",
                                     "watch",  "folderSample", "volumeSample"};
    return names[change.index()];
}

// Reads the object under a case's name. An unknown name, or a required key that is missing or of
// the wrong type, gives nothing; extra keys are ignored.
std::optional<HistoryWrite::Change> decode(std::string_view name, const Json& object) {
    if (!object.is_object()) return std::nullopt;
    if (name == "report") {
        const auto report = object.find("report");
        const auto onlyIfAbsent = object.find("onlyIfAbsent");
        if (report == object.end() || onlyIfAbsent == object.end() || !onlyIfAbsent->is_boolean())
            return std::nullopt;
        std::optional<DeletionReport> decoded = DeletionReport::fromJsonValue(*report);
        std::optional<std::vector<std::string>> changed = readChanged(object);
        std::optional<Date> reportMade;
        if (object.contains("reportMade")) {
            const std::optional<int64_t> made = readInteger(object, "reportMade");
            // A time that is present but does not read is damage, not absence, so the line is
            // refused and does not fall through to the older form below.
            if (!made) return std::nullopt;
            reportMade = dateOf(*made);
        } else if (changed && !changed->empty()) {
            // A put-back of an older version: its report counts as made before any erase.
            reportMade = Date();
        }
        if (!decoded || !changed) return std::nullopt;
        return HistoryWrite::Report{std::move(*decoded), onlyIfAbsent->get<bool>(), std::move(*changed),
                                    reportMade};
    }
    if (name == "document") {
        std::optional<std::string> kind = readBytes(object, "kind"), id = readBytes(object, "id"),
                                   json = readBytes(object, "json");
        if (!kind || !id || !json) return std::nullopt;
        return HistoryWrite::Document{std::move(*kind), std::move(*id), std::move(*json)};
    }
    if (name == "deleteDocument") {
        std::optional<std::string> kind = readBytes(object, "kind"), id = readBytes(object, "id");
        if (!kind || !id) return std::nullopt;
        return HistoryWrite::DeleteDocument{std::move(*kind), std::move(*id)};
    }
    if (name == "watch") {
        std::optional<std::string> path = readBytes(object, "path");
        const auto watched = object.find("watched");
        if (!path || watched == object.end() || !watched->is_boolean()) return std::nullopt;
        return HistoryWrite::Watch{std::move(*path), watched->get<bool>()};
    }
    // Both kinds of sample carry this time, so it is read once for them; a missing one is refused
    // inside their branches, where it matters.
    const std::optional<int64_t> at = readInteger(object, "at");
    if (name == "folderSample") {
        std::optional<std::string> path = readBytes(object, "path");
        const std::optional<int64_t> logical = readInteger(object, "logical"),
                                     allocated = readInteger(object, "allocated"),
                                     files = readInteger(object, "files");
        if (!path || !at || !logical || !allocated || !files) return std::nullopt;
        Measurement measurement;
        measurement.logical = *logical;
        measurement.allocated = *allocated;
        measurement.files = *files;
        return HistoryWrite::FolderSample{std::move(*path), measurement, dateOf(*at)};
    }
    if (name == "volumeSample") {
        // From here to the end of the branch, name is the volume's name and no longer the case's.
        std::optional<std::string> path = readBytes(object, "path"), name = readBytes(object, "name");
        const std::optional<int64_t> total = readInteger(object, "total"),
                                     available = readInteger(object, "available");
        const auto interval = object.find("minimumInterval");
        if (!path || !name || !at || !total || !available || interval == object.end() ||
            !interval->is_number())
            return std::nullopt;
        VolumeInfo volume;
        volume.path = std::move(*path);
        volume.name = std::move(*name);
        // The uuid may be missing, as encode leaves it out for a volume without one, but a damaged
        // one refuses the line.
        if (!JsonBytes::read(object, "uuid", volume.uuid)) return std::nullopt;
        volume.total = *total;
        volume.available = *available;
        return HistoryWrite::VolumeSample{std::move(volume), dateOf(*at), interval->get<double>()};
    }
    return std::nullopt;
}

} // namespace

// Applies the change at the time it was made. eraseAll sets its mark one tick past the latest time
// it knows, so for an erase at tick 100 the mark is 101: a change made at 100 is dropped, one made
// at 101 goes ahead.
bool HistoryWrite::apply(HistoryStore& store) const {
    // Erased after it was made: there is nothing left to do.
    if (const std::optional<Date> erased = store.erasedAt(); erased && made < *erased) return true;
    return applyAt(store, made);
}

bool HistoryWrite::apply(HistoryStore& store, ChangeClock& clock) const {
    // The test uses the change's own time and must come before the clock gives a later one; with
    // the later time, a change made before the erase would pass and bring back what was erased.
    if (const std::optional<Date> erased = store.erasedAt(); erased && made < *erased) return true;
    // The clock is shown the newest time in the store before it is asked for a stamp, so that the
    // order matters here.
    clock.observe(store.newestStamp());
    // The later of the two times is used, and only for this call: made itself stays as it was, and
    // so does the line json writes.
    return applyAt(store, std::max(made, clock.stamp()));
}

// Returns true also when a later change leaves nothing to do, so a caller can take true as settled
// and false as a write that did not succeed.
bool HistoryWrite::applyAt(HistoryStore& store, Date made) const {
    using Subject = HistoryStore::Subject;
    struct Applier {
        HistoryStore& store;
        Date made;
        /// Runs `write` unless `changed` changed later, then notes when it changed.
        bool newest(const HistoryStore::Change& changed, const std::function<bool()>& write) const {
            // Only a strictly later time wins. With 8 noted, a change made at 7 is dropped, while
            // one made at 8 is written again, so applying the same line twice repeats its write.
            if (const std::optional<Date> kept = store.changedAt(changed); kept && made < *kept) return true;
            // The time is noted only after the write succeeded; noted first, a failed write would
            // leave a time that turns away earlier changes for nothing.
            return write() && store.noteChange(changed, made);
        }
        bool operator()(const Report& write) const { return ReportLanding::land(store, write, made); }
        bool operator()(const Document& write) const {
            return newest({Subject::document, write.kind, write.id},
                          [&] { return store.saveDocumentJson(write.json, write.kind, write.id); });
        }
        // Shares its subject, kind and id with saving. A delete made at 9 therefore holds against
        // a save made at 7 that arrives afterwards, because the noted time outlives the document's
        // row.
        bool operator()(const DeleteDocument& write) const {
            return newest({Subject::document, write.kind, write.id},
                          [&] { return store.deleteDocument(write.kind, write.id); });
        }
        // Watching and unwatching are noted under the same path, so the later of the two decides.
        // Folders have no kind, so it stays empty.
        bool operator()(const Watch& write) const {
            return newest({Subject::watched, {}, write.path}, [&] {
                return write.watched ? store.watch(write.path) : store.unwatch(write.path);
            });
        }
        // Samples are stored under their own time, so they are neither checked against the noted
        // changes nor noted there, and the made passed to applyAt has no effect on them.
        bool operator()(const FolderSample& write) const {
            return store.record(write.path, write.measurement, write.at);
        }
        bool operator()(const VolumeSample& write) const {
            return store.record(write.volume, write.at, write.minimumInterval);
        }
    };
    return std::visit(Applier{store, made}, change);
}

std::string HistoryWrite::json() const {
    Json line = {{caseName(change), std::visit([](const auto& write) { return encode(write); }, change)},
                 {madeKey, ticks(made)}};
    // A put-back's line without it would read as one of an older version.
    if (const auto* copy = std::get_if<Report>(&change); copy && !copy->changed.empty() && !copy->reportMade)
        line[caseName(change)]["reportMade"] = ticks(made);
    // An indent of -1 puts no line breaks in, and those inside strings are escaped, so the result
    // is a single line. The replace handler swaps invalid UTF-8 for a replacement character where
    // dump would otherwise throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Nesting is measured on the raw text, before a tree is built from it. Parsing runs without
// exceptions, so bad JSON becomes a discarded value, which fromJsonValue turns into nothing.
std::optional<HistoryWrite> HistoryWrite::fromJson(std::string_view text) {
    if (!jsonNestingWithin(text, nestingLimit)) return std::nullopt;
    return fromJsonValue(Json::parse(text, nullptr, false));
}

// Takes a tree that is already parsed; the nesting limit is applied by fromJson alone.
std::optional<HistoryWrite> HistoryWrite::fromJsonValue(const Json& root) {
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    // The change's case, and when it was made (missing in the lines of older versions).
    const std::optional<int64_t> made = readInteger(root, madeKey);
    // Exactly one case is allowed, plus the time if present. A line holding only the time, or two
    // cases, has the wrong size and is refused, so the step to the next entry below finds one.
    if (root.size() != (root.contains(madeKey) ? 2 : 1) || (root.contains(madeKey) && !made))
        return std::nullopt;
    // The JSON library sorts keys by name, so the time comes second after "document" but first
    // before "watch"; either place must be handled.
    const auto entry = root.begin().key() == madeKey ? std::next(root.begin()) : root.begin();
    std::optional<Change> change = decode(entry.key(), entry.value());
    if (!change) return std::nullopt;
    // Without a time the change counts as made in 1970, so a later erase or a later noted change
    // wins over it.
    return HistoryWrite{std::move(*change), made ? dateOf(*made) : Date()};
}

} // namespace pelx
