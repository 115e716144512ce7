// Reading a journal back (part of HistoryJournal).
#include <algorithm>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "Base/JsonNesting.h"
#include "Persistence/HistoryJournal.h"
#include "Persistence/JournalLines.h"
#include "Platform/Volumes/DiskUuid.h"

namespace pelx {

namespace {
using Json = nlohmann::json;
} // namespace

/// Gathers a journal's lines, one at a time, into its contents.
class HistoryJournal::Reading {
public:
    explicit Reading(std::optional<Date> erasedAt) : erasedAt_(erasedAt) {}

    void line(std::string_view entry) {
        if (entry.empty()) return;
        std::optional<HistoryWrite> write;
        std::optional<TrashVolume> volume;
        bool givenUp = false;
        std::string_view key;
        // Deeper than anything written here: parsed, it would be copied and written again
        // level by level, and a deep enough line overflows the stack.
        if (jsonNestingWithin(entry, HistoryWrite::nestingLimit)) {
            const Json line = Json::parse(entry, nullptr, false);
            for (const std::string_view kind : {cleanupKey, movingKey, partKey})
                if (line.is_object() && line.contains(kind)) key = kind;
            if (key == partKey) return part(line);
            write = key.empty() ? HistoryWrite::fromJsonValue(line) : cleanupOf(line, key);
            // A note's Trash volume, when it has one, must be read whole.
            if (write && key == movingKey && line.contains(trashKey) && !(volume = volumeOf(line)))
                write.reset();
            // A note's mark that its record landed as not settled, when it has one, says true.
            if (const auto mark = line.find(givenUpKey); write && key == movingKey && mark != line.end()) {
                givenUp = mark->is_boolean() && mark->get<bool>();
                if (!givenUp) write.reset();
            }
        }
        if (!write) return unread();
        if (key.empty()) return land(std::move(*write));
        if (erasedAt_ && write->made < *erasedAt_) return;
        DeletionReport& one = std::get<HistoryWrite::Report>(write->change).report;
        DeletionRecord record = std::move(one.records.front());
        const Date finished = one.finished;
        const auto [run, first] = runs_.try_emplace(one.id, Run{contents_.writes.size(), {}, {}});
        if (first) contents_.writes.push_back(std::move(*write));
        DeletionReport& report =
            std::get<HistoryWrite::Report>(contents_.writes[run->second.write].change).report;
        std::optional<size_t>& noted = run->second.noted;
        // The item last noted, noted again: the Trash passed the slot over (taken meanwhile) and
        // moves into a slot only once, so nothing of the item went to the earlier one.
        const bool notedAgain = key == movingKey && noted && report.records[*noted].path == record.path;
        if (first) {
            report.records.front() = record;
        } else if ((key == cleanupKey || notedAgain) && noted && report.records[*noted].path == record.path) {
            // The record of the item last noted takes the note's place.
            report.records[*noted] = std::move(record);
            if (!notedAgain) noted.reset();
        } else {
            report.records.push_back(std::move(record));
        }
        if (key == movingKey) {
            if (noted && !notedAgain)
                contents_.unsettled.push_back(
                    {run->second.write, *noted, run->second.volume, run->second.givenUp});
            if (!notedAgain) noted = report.records.size() - 1;
            run->second.volume = volume;
            run->second.givenUp = givenUp;
        }
        report.finished = finished;
    }
    void unread() { ++contents_.unreadLines; }

    /// A part of a report's copy (`write`): the copy lands once its last part is read after all
    /// the others, in order; a copy that does not come back whole lands nothing (a partial copy
    /// would replace the whole one stored), and each of its parts read counts as a line not read.
    void part(const Json& line) {
        const auto at = line.find(partKey);
        const auto of = line.find(partsKey);
        const auto inner = line.find(writeKey);
        std::optional<HistoryWrite> write;
        if (line.size() == 3 && at != line.end() && at->is_number_unsigned() && of != line.end() &&
            of->is_number_unsigned() && inner != line.end() && at->get<uint64_t>() < of->get<uint64_t>())
            write = HistoryWrite::fromJsonValue(*inner);
        auto* copy = write ? std::get_if<HistoryWrite::Report>(&write->change) : nullptr;
        // A damaged part: the copy it belongs to breaks at its next part, or at the end.
        if (!copy) return unread();
        const uint64_t index = at->get<uint64_t>();
        const uint64_t count = of->get<uint64_t>();
        const bool follows =
            gathering_ && index == gathering_->next && count == gathering_->count &&
            gathering_->write.made == write->made &&
            std::get<HistoryWrite::Report>(gathering_->write.change).report.id == copy->report.id;
        if (follows) {
            auto& gathered = std::get<HistoryWrite::Report>(gathering_->write.change);
            std::ranges::move(copy->report.records, std::back_inserter(gathered.report.records));
            std::ranges::move(copy->changed, std::back_inserter(gathered.changed));
            ++gathering_->next;
        } else {
            breakGathering();
            if (index != 0) return unread();
            gathering_ = Gathering{std::move(*write), 1, count};
        }
        if (gathering_->next < gathering_->count) return;
        // Older versions repeated every changed path in every part.
        std::vector<std::string>& changed = std::get<HistoryWrite::Report>(gathering_->write.change).changed;
        std::ranges::sort(changed);
        changed.erase(std::ranges::unique(changed).begin(), changed.end());
        land(std::move(gathering_->write));
        gathering_.reset();
    }

    void land(HistoryWrite write) {
        if (!erasedAt_ || write.made >= *erasedAt_) contents_.writes.push_back(std::move(write));
    }

    Contents finish() {
        breakGathering();
        for (const auto& [id, run] : runs_)
            if (run.noted) contents_.unsettled.push_back({run.write, *run.noted, run.volume, run.givenUp});
        return std::move(contents_);
    }

private:
    /// Drops the copy being gathered, if any: its parts read are lines that could not be read.
    void breakGathering() {
        if (gathering_) contents_.unreadLines += static_cast<int64_t>(gathering_->next);
        gathering_.reset();
    }

    /// When a line was made; the epoch for the lines of older versions, which have none.
    static std::optional<Date> madeOf(const Json& line) {
        const auto made = line.find(madeKey);
        if (made == line.end()) return Date();
        if (!made->is_number_integer() ||
            (made->is_number_unsigned() && made->get<uint64_t>() > uint64_t(INT64_MAX)))
            return std::nullopt;
        return Date(Date::duration(made->get<int64_t>()));
    }

    /// The run of a cleanup line (or of a move's note, under `key`), or nothing when the line is
    /// not one.
    static std::optional<HistoryWrite> cleanupOf(const Json& line, std::string_view key) {
        const auto run = line.find(key);
        const std::optional<Date> made = madeOf(line);
        const size_t keys = 1 + line.contains(madeKey) +
                            (key == movingKey ? line.contains(trashKey) + line.contains(givenUpKey) : 0);
        if (run == line.end() || !made || line.size() != keys) return std::nullopt;
        std::optional<DeletionReport> report = DeletionReport::fromJsonValue(*run);
        if (!report || report->records.size() != 1) return std::nullopt;
        return HistoryWrite{HistoryWrite::Report{std::move(*report), true}, *made};
    }

    /// The Trash volume of a note (`noteMove`); nothing when it is not whole. A UUID that is not
    /// one leaves the volume without it: the note then settles as one without a UUID would.
    static std::optional<TrashVolume> volumeOf(const Json& line) {
        const auto trash = line.find(trashKey);
        if (trash == line.end() || !trash->is_object()) return std::nullopt;
        const auto device = trash->find("device"), fileSystem = trash->find("fileSystem"),
                   type = trash->find("type"), uuid = trash->find("uuid");
        if (trash->size() != size_t{3} + (uuid != trash->end()) || device == trash->end() ||
            !device->is_number_unsigned() || fileSystem == trash->end() ||
            !fileSystem->is_number_unsigned() || type == trash->end() || !type->is_number_integer())
            return std::nullopt;
        if (type->is_number_unsigned() && type->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
        TrashVolume volume{device->get<uint64_t>(), fileSystem->get<uint64_t>(), type->get<int64_t>(), {}};
        if (uuid != trash->end() && uuid->is_string() &&
            DiskUuid::isWellFormed(uuid->get_ref<const std::string&>()))
            volume.uuid = uuid->get<std::string>();
        return volume;
    }

    struct Run {
        size_t write;                      ///< its report in `contents_.writes`
        std::optional<size_t> noted;       ///< the record of its last note, while no record followed it
        std::optional<TrashVolume> volume; ///< the Trash volume of that note
        bool givenUp = false;              ///< that note's record landed as not settled
    };
    /// A report's copy whose parts are being read.
    struct Gathering {
        HistoryWrite write;
        uint64_t next;  ///< the part expected next
        uint64_t count; ///< of parts
    };
    const std::optional<Date> erasedAt_;
    Contents contents_;
    std::optional<Gathering> gathering_;
    std::map<std::string, Run> runs_; // by the run's id
};

HistoryJournal::Contents HistoryJournal::read(std::string_view text, std::optional<Date> erasedAt) {
    Reading reading(erasedAt);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line without its end was cut short as it was written.
        if (end == std::string_view::npos || entry.size() > JournalLines::longestLine)
            reading.unread();
        else
            reading.line(entry);
    }
    return reading.finish();
}

HistoryJournal::Contents HistoryJournal::read(int fd, std::optional<Date> erasedAt) {
    Reading reading(erasedAt);
    JournalLines::forEach(
        fd, [&](std::string_view entry) { reading.line(entry); }, [&] { reading.unread(); });
    return reading.finish();
}

} // namespace pelx
