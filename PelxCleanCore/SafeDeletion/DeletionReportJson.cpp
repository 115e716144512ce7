// The JSON form of a deletion report (part of DeletionReport).
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Base/Utf8.h"
#include "Platform/Volumes/DiskUuid.h"
#include "SafeDeletion/DeletionReport.h"
#include "SafeDeletion/JsonBytes.h"

namespace pelx {

namespace {

using Json = nlohmann::json;

// 2001-01-01 00:00:00 UTC in Unix seconds: the reference date stored dates count from.
constexpr double referenceDate = 978307200.0;

double secondsSinceReference(Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count() - referenceDate;
}

Date dateFromReference(double seconds) {
    const auto micros = std::llround((seconds + referenceDate) * 1e6);
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::microseconds(micros)));
}

bool isUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Readers of one field: false when the key is missing or holds the wrong type.
bool read(const Json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool read(const Json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

bool read(const Json& object, const char* key, int64_t& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return false;
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
    out = it->get<int64_t>();
    return true;
}

bool read(const Json& object, const char* key, Date& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return false;
    // Beyond what a Date holds, the conversion would overflow.
    static const double dateLimit = std::chrono::duration<double>(Date::duration::max()).count() - 1;
    const double seconds = it->get<double>();
    if (!std::isfinite(seconds) || std::abs(seconds + referenceDate) >= dateLimit) return false;
    out = dateFromReference(seconds);
    return true;
}

bool read(const Json& object, const char* key, uint64_t& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned()) return false;
    out = it->get<uint64_t>();
    return true;
}

bool read(const Json& object, const char* key, TrashedFile& out);

/// Missing or null is absent; anything else must read as `T`.
template <typename T>
bool readOptional(const Json& object, const char* key, std::optional<T>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    T value{};
    if (!read(object, key, value)) return false;
    out = value;
    return true;
}

/// Reports written before the birth time was kept also hold "device" and "changed"; both are
/// ignored, so their items are matched by inode alone.
bool read(const Json& object, const char* key, TrashedFile& out) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() && read(*it, "inode", out.inode) &&
           readOptional(*it, "born", out.born) && readOptional(*it, "deleted", out.deleted);
}

/// The disk of a record's Trash; nothing where it is missing (older reports) or not whole, which
/// leaves the record as one of an older report: put back at its recorded place only.
std::optional<TrashVolume> volumeFrom(const Json& object) {
    const auto it = object.find("trashVolume");
    if (it == object.end() || !it->is_object()) return std::nullopt;
    TrashVolume volume;
    int64_t type = 0;
    if (!read(*it, "device", volume.device) || !read(*it, "fileSystem", volume.fileSystem) ||
        !read(*it, "type", type))
        return std::nullopt;
    volume.type = type;
    if (std::string uuid; read(*it, "uuid", uuid) && DiskUuid::isWellFormed(uuid))
        volume.uuid = std::move(uuid);
    return volume;
}

std::optional<DeletionRecord> recordFrom(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    DeletionRecord record;
    std::optional<std::string> path;
    std::string status, category;
    if (!JsonBytes::read(object, "path", path) || !path || !read(object, "status", status) ||
        !read(object, "detail", record.detail) || !JsonBytes::read(object, "trashPath", record.trashPath) ||
        !read(object, "logicalSize", record.logicalSize) ||
        !read(object, "allocatedSize", record.allocatedSize) || !read(object, "category", category) ||
        !read(object, "restored", record.restored) ||
        !readOptional(object, "trashIdentity", record.trashIdentity))
        return std::nullopt;
    const std::optional<DeletionStatus> knownStatus = deletionStatusFromRawValue(status);
    const std::optional<CleanupCategory> knownCategory = cleanupCategoryFromRawValue(category);
    if (!knownStatus || !knownCategory) return std::nullopt;
    record.path = std::move(*path);
    if (record.trashPath) record.trashVolume = volumeFrom(object);
    record.status = *knownStatus;
    record.category = *knownCategory;
    return record;
}

/// One record as the report's list holds it.
Json recordObject(const DeletionRecord& record) {
    Json object = Json::object();
    JsonBytes::write(object, "path", record.path);
    object["status"] = std::string(rawValue(record.status));
    object["detail"] = repairedUtf8(record.detail);
    if (record.trashPath) JsonBytes::write(object, "trashPath", *record.trashPath);
    if (record.trashIdentity) {
        Json identity = {{"inode", record.trashIdentity->inode}};
        if (record.trashIdentity->born) identity["born"] = *record.trashIdentity->born;
        if (record.trashIdentity->deleted) identity["deleted"] = repairedUtf8(*record.trashIdentity->deleted);
        object["trashIdentity"] = std::move(identity);
    }
    if (record.trashVolume) {
        Json volume = {{"device", record.trashVolume->device},
                       {"fileSystem", record.trashVolume->fileSystem},
                       {"type", record.trashVolume->type}};
        if (record.trashVolume->uuid && DiskUuid::isWellFormed(*record.trashVolume->uuid))
            volume["uuid"] = *record.trashVolume->uuid;
        object["trashVolume"] = std::move(volume);
    }
    object["logicalSize"] = record.logicalSize;
    object["allocatedSize"] = record.allocatedSize;
    object["category"] = std::string(rawValue(record.category));
    object["restored"] = record.restored;
    return object;
}

} // namespace

std::string DeletionReport::json() const {
    // Every text is valid UTF-8 already; replacing keeps the writer from ever throwing.
    const auto text = [](const Json& value) {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    Json report = Json::object();
    report["id"] = repairedUtf8(id);
    report["started"] = secondsSinceReference(started);
    report["finished"] = secondsSinceReference(finished);
    report["mode"] = std::string(rawValue(mode));
    report["records"] = Json::array();
    report["cancelled"] = cancelled;
    if (freeBefore) report["freeBefore"] = *freeBefore;
    if (freeAfter) report["freeAfter"] = *freeAfter;
    // The records are written one at a time into the empty list's place, as the whole tree would
    // write them, so that a report of a million records is never held as a tree as well. Keys are
    // written sorted: only "started", a number, follows the list, so its last mention is the key.
    const std::string outline = text(report);
    constexpr std::string_view listKey = "\"records\":[";
    const size_t list = outline.rfind(listKey) + listKey.size();
    std::string json = outline.substr(0, list);
    for (size_t at = 0; at < records.size(); ++at) {
        if (at > 0) json += ',';
        json += text(recordObject(records[at]));
    }
    json.append(outline, list);
    return json;
}

std::optional<DeletionReport> DeletionReport::fromJson(std::string_view text) {
    return fromJsonValue(Json::parse(text, nullptr, false));
}

std::optional<DeletionReport> DeletionReport::fromJsonValue(const Json& root) {
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    DeletionReport report;
    std::string mode;
    if (!read(root, "id", report.id) || !isUuid(report.id) || !read(root, "started", report.started) ||
        !read(root, "finished", report.finished) || !read(root, "mode", mode) ||
        !read(root, "cancelled", report.cancelled) || !readOptional(root, "freeBefore", report.freeBefore) ||
        !readOptional(root, "freeAfter", report.freeAfter))
        return std::nullopt;
    for (char& c : report.id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::optional<DeletionMode> knownMode = deletionModeFromRawValue(mode);
    const auto records = root.find("records");
    if (!knownMode || records == root.end() || !records->is_array()) return std::nullopt;
    report.mode = *knownMode;
    report.records.reserve(records->size());
    for (const Json& object : *records) {
        std::optional<DeletionRecord> record = recordFrom(object);
        if (!record) return std::nullopt;
        report.records.push_back(std::move(*record));
    }
    return report;
}

} // namespace pelx
