#include "Persistence/HistoryWrite.h"

#include <nlohmann/json.hpp>

#include "Base/TextCodec.h"
#include "Base/Utf8.h"
#include "Persistence/HistoryStore.h"

namespace pelx {

namespace {

using Json = nlohmann::json;

// A text that may be any bytes: as display text, with the exact bytes beside it when they are
// not UTF-8.
void writeBytes(Json& object, const char* key, const std::string& bytes) {
    object[key] = repairedUtf8(bytes);
    if (!isValidUtf8(bytes)) object[std::string(key) + "Bytes"] = TextCodec::hexEncoded(bytes);
}

std::optional<std::string> readBytes(const Json& object, const char* key) {
    const auto text = object.find(key);
    if (text == object.end() || !text->is_string()) return std::nullopt;
    const auto hex = object.find(std::string(key) + "Bytes");
    if (hex == object.end()) return text->get<std::string>();
    if (!hex->is_string()) return std::nullopt;
    return TextCodec::hexDecoded(hex->get<std::string>());
}

std::optional<int64_t> readInteger(const Json& object, const char* key) {
    const auto value = object.find(key);
    if (value == object.end() || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return value->get<int64_t>();
}

// Dates as the clock's own ticks since 1970, so a change lands with the very date it was made.
int64_t ticks(Date date) { return date.time_since_epoch().count(); }
Date dateOf(int64_t ticks) { return Date(Date::duration(ticks)); }

Json encode(const HistoryWrite::Report& write) {
    return {{"report", Json::parse(write.report.json())}, {"onlyIfAbsent", write.onlyIfAbsent}};
}
Json encode(const HistoryWrite::Document& write) {
    Json object = Json::object();
    writeBytes(object, "kind", write.kind);
    writeBytes(object, "id", write.id);
    writeBytes(object, "json", write.json);
    return object;
}
Json encode(const HistoryWrite::DeleteDocument& write) {
    Json object = Json::object();
    writeBytes(object, "kind", write.kind);
    writeBytes(object, "id", write.id);
    return object;
}
Json encode(const HistoryWrite::Watch& write) {
    Json object = {{"watched", write.watched}};
    writeBytes(object, "path", write.path);
    return object;
}
Json encode(const HistoryWrite::FolderSample& write) {
    Json object = {{"logical", write.measurement.logical},
                   {"allocated", write.measurement.allocated},
                   {"files", write.measurement.files},
                   {"at", ticks(write.at)}};
    writeBytes(object, "path", write.path);
    return object;
}
Json encode(const HistoryWrite::VolumeSample& write) {
    Json object = {{"total", write.volume.total},
                   {"available", write.volume.available},
                   {"at", ticks(write.at)},
                   {"minimumInterval", write.minimumInterval}};
    writeBytes(object, "path", write.volume.path);
    writeBytes(object, "name", write.volume.name);
    if (write.volume.uuid) writeBytes(object, "uuid", *write.volume.uuid);
    return object;
}

const char* caseName(const HistoryWrite::Change& change) {
    constexpr const char* names[] = {"report", "document",     "deleteDocument",
                                     "watch",  "folderSample", "volumeSample"};
    return names[change.index()];
}

std::optional<HistoryWrite::Change> decode(std::string_view name, const Json& object) {
    if (!object.is_object()) return std::nullopt;
    if (name == "report") {
        const auto report = object.find("report");
        const auto onlyIfAbsent = object.find("onlyIfAbsent");
        if (report == object.end() || onlyIfAbsent == object.end() || !onlyIfAbsent->is_boolean())
            return std::nullopt;
        std::optional<DeletionReport> decoded = DeletionReport::fromJson(report->dump());
        if (!decoded) return std::nullopt;
        return HistoryWrite::Report{std::move(*decoded), onlyIfAbsent->get<bool>()};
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
        if (object.contains("uuid")) {
            volume.uuid = readBytes(object, "uuid");
            if (!volume.uuid) return std::nullopt;
        }
        volume.total = *total;
        volume.available = *available;
        return HistoryWrite::VolumeSample{std::move(volume), dateOf(*at), interval->get<double>()};
    }
    return std::nullopt;
}

} // namespace

bool HistoryWrite::apply(HistoryStore& store) const {
    struct Applier {
        HistoryStore& store;
        bool operator()(const Report& write) const {
            return write.onlyIfAbsent ? store.saveIfAbsent(write.report) : store.save(write.report);
        }
        bool operator()(const Document& write) const {
            return store.saveDocumentJson(write.json, write.kind, write.id);
        }
        bool operator()(const DeleteDocument& write) const {
            return store.deleteDocument(write.kind, write.id);
        }
        bool operator()(const Watch& write) const {
            return write.watched ? store.watch(write.path) : store.unwatch(write.path);
        }
        bool operator()(const FolderSample& write) const {
            return store.record(write.path, write.measurement, write.at);
        }
        bool operator()(const VolumeSample& write) const {
            return store.record(write.volume, write.at, write.minimumInterval);
        }
    };
    return std::visit(Applier{store}, change);
}

std::string HistoryWrite::json() const {
    const Json line = {
        {caseName(change), std::visit([](const auto& write) { return encode(write); }, change)}};
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<HistoryWrite> HistoryWrite::fromJson(std::string_view text) {
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || root.size() != 1) return std::nullopt;
    std::optional<Change> change = decode(root.begin().key(), root.begin().value());
    if (!change) return std::nullopt;
    return HistoryWrite{std::move(*change)};
}

} // namespace pelx
