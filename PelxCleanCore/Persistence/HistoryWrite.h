#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Base/Date.h"
#include "SafeDeletion/DeletionReport.h"
#include "StorageAccounting/Measurement.h"
#include "StorageAccounting/VolumeInfo.h"

namespace pelx {

class ChangeClock;
class HistoryStore;

/// One change to the history store as a plain value, so a change the store has not taken yet
/// can wait in memory, be written to the journal at the end of a session and land at the next
/// start exactly as it would have landed then. A plain value; any thread.
struct HistoryWrite {
    /// Stores a report under its id. Over a stored copy it lands record by record: each record
    /// keeps the state of whichever copy changed it later, so that two sessions' put-backs of
    /// one report both stay. `changed` names, by path, the records this copy changes (a
    /// put-back); empty, it changes every record (a run's report). With `onlyIfAbsent`, leaves a
    /// stored copy alone (a report rebuilt from a journal is never newer than one stored). With
    /// no stored copy, a copy whose report was made before the history's last erase lands
    /// nothing: the erase took the report, and a put-back must not bring its other records back.
    struct Report {
        DeletionReport report;
        bool onlyIfAbsent = false;
        std::vector<std::string> changed{};
        /// When the report's first copy was made (its run's); nothing: when this copy was made.
        /// The epoch for a report read from the history (it was there before any later erase)
        /// and for a put-back of an older version's journal.
        std::optional<Date> reportMade{};
    };
    struct Document {
        std::string kind;
        std::string id;
        std::string json;
    };
    struct DeleteDocument {
        std::string kind;
        std::string id;
    };
    struct Watch {
        std::string path;
        bool watched = true; ///< false: stop watching
    };
    struct FolderSample {
        std::string path;
        Measurement measurement;
        Date at;
    };
    /// A volume sample, throttled by `minimumInterval` as `HistoryStore::record` says, so a
    /// sample written twice is stored once.
    struct VolumeSample {
        VolumeInfo volume;
        Date at;
        double minimumInterval = 0;
    };
    using Change = std::variant<Report, Document, DeleteDocument, Watch, FolderSample, VolumeSample>;

    Change change;
    /// When the change was made, by the session's change clock (`ChangeClock`); the epoch when
    /// unknown (the journals of older versions), which counts as made before any erase.
    Date made{};

    /// Applies the change to `store`; true when the store took it or it is dropped. Dropped: a
    /// change made before the history's last erase (`HistoryStore::erasedAt`), as the erase is
    /// final, and a change of a watched folder or a document made before the one the history
    /// keeps for it (`HistoryStore::changedAt`; one made at the same time lands), so that of two
    /// sessions' changes the later one stays whichever lands last. Notes when what it changed
    /// was changed. Run it in a `HistoryStore::transaction`, so that nothing comes between those
    /// checks and the write.
    bool apply(HistoryStore& store) const;
    /// `apply` as made now: stamped by `clock` after the newest stamp `store` holds, so that
    /// another instance's later stamps (its clock ahead) are passed without a read of the store
    /// when the change was given. A change made (`made`) before the history's last erase is
    /// dropped all the same: the erase is final. Run it in a `HistoryStore::transaction`, so that
    /// the stamp is later than every stamp the write can meet there.
    bool apply(HistoryStore& store, ChangeClock& clock) const;

    /// The change as one line of JSON (no line break inside): {"<case>": {...}, "made": n}. Paths
    /// that are not UTF-8 keep their bytes (as the report's JSON form does). Never fails.
    [[nodiscard]] std::string json() const;
    /// The change `json()` wrote (also without "made"); nothing for any other text, for a text
    /// nested deeper than `nestingLimit` and for a path or name holding a NUL byte. Never throws.
    [[nodiscard]] static std::optional<HistoryWrite> fromJson(std::string_view text);
    /// The same from `line`, the value parsed from a text already found within `nestingLimit`
    /// (a discarded value reads as nothing), so that a reader that parsed a line to tell its kind
    /// does not parse it again. Never throws.
    [[nodiscard]] static std::optional<HistoryWrite> fromJsonValue(const nlohmann::json& line);

    /// How deep the JSON of a change may nest; what this version writes nests 5 levels.
    static constexpr size_t nestingLimit = 32;

private:
    /// `apply` past the erase check, as made at `made`.
    bool applyAt(HistoryStore& store, Date made) const;
};

} // namespace pelx
