#pragma once

#include <QObject>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "Base/Date.h"

namespace pelx {

class AppModel;

/// The last-opened dates of the large-files rows, found by path as rows are shown: each
/// lookup runs on the model's background work and reads the desktop's recently-used list
/// (never the access time). A date found is kept for the screen's life; a path without one is
/// asked again the next time the rows are rebuilt. Main thread.
class LastOpenedDates : public QObject {
    Q_OBJECT
public:
    explicit LastOpenedDates(AppModel& model, QObject* parent = nullptr);

    /// The date known for `path`; starts a lookup when none is known or running.
    [[nodiscard]] std::optional<Date> request(const std::string& path);
    /// Paths that found nothing may be asked again.
    void forgetMisses();

signals:
    /// A lookup found a date for `path`.
    void found(const std::string& path);

private:
    AppModel& model_;
    std::map<std::string, Date> dates_;
    std::set<std::string> running_;
    std::set<std::string> missed_; // found no date since the last `forgetMisses`
};

} // namespace pelx
