#include "Persistence/JournalRecovery.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Platform/Trash/Trash.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx::JournalRecovery {

namespace {

/// The history's note that a journal has landed, stored with its writes, so that a journal whose
/// file outlived its landing (a crash just after) is not landed twice.
constexpr std::string_view landedKind = "landedJournal";

/// An ended session's journal, locked for as long as this lives.
class Abandoned {
public:
    /// Takes the journal at `path` when it is a regular file no running instance holds.
    explicit Abandoned(std::string path) : path_(std::move(path)) {
        struct stat opened {
        }, named{};
        // Anything else is never opened: opening a device may act on it. Should one take the
        // name meanwhile, the open does not block (a FIFO waits for a writer that never comes)
        // and the check after it turns it away.
        if (::lstat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            notFile_ = true;
            return;
        }
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) {
            notFile_ = errno == ELOOP;
            return;
        }
        if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            notFile_ = true;
            close();
            return;
        }
        // Locked but gone or replaced: its owner removed it between the open and the lock.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::lstat(path_.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
            close();
    }
    ~Abandoned() { close(); }
    Abandoned(const Abandoned&) = delete;
    Abandoned& operator=(const Abandoned&) = delete;

    [[nodiscard]] bool taken() const { return fd_ >= 0; }
    /// True when what bears a journal's name is not a regular file (a FIFO, a folder, a link).
    [[nodiscard]] bool notFile() const { return notFile_; }

    /// What the journal holds (`HistoryJournal::read`), read from the file a line at a time.
    [[nodiscard]] HistoryJournal::Contents contents(std::optional<Date> erasedAt) const {
        return HistoryJournal::read(fd_, erasedAt);
    }

    /// Removed while still locked, so no other instance lands it meanwhile.
    void remove() const { ::unlink(path_.c_str()); }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    bool notFile_ = false;
};

/// The journals beside `historyPath`, oldest first by their last change (then by name), so that
/// of two sessions' writes of one thing the newer lands last and stays.
std::vector<std::string> journalsBeside(const std::string& historyPath) {
    const std::string prefix = HistoryJournal::namePrefix(historyPath);
    const std::filesystem::path folder = std::filesystem::path(historyPath).parent_path();
    std::vector<std::pair<std::timespec, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string path = entry.path().string();
        struct stat status {};
        if (!path.starts_with(prefix) || !path.ends_with(HistoryJournal::nameSuffix)) continue;
        // One gone meanwhile sorts first and is passed over when it cannot be opened.
        if (::lstat(path.c_str(), &status) != 0) status = {};
        found.emplace_back(status.st_mtim, std::move(path));
    }
    std::ranges::sort(found, [](const auto& a, const auto& b) {
        return std::tie(a.first.tv_sec, a.first.tv_nsec, a.second) <
               std::tie(b.first.tv_sec, b.first.tv_nsec, b.second);
    });
    std::vector<std::string> paths;
    for (auto& [changed, path] : found) paths.push_back(std::move(path));
    return paths;
}

std::string landedMark(const std::string& name) { return "\"" + name + "\""; }

/// Settles the moves the journal noted and recorded nothing after: a moved item keeps its record
/// (with the file as it lies in the Trash), one that never moved loses it, and its Trash entry
/// goes; a run left with no record lands nothing.
void settleMoves(HistoryJournal::Contents& contents) {
    std::vector<std::vector<size_t>> unmoved(contents.writes.size());
    for (const HistoryJournal::UnsettledMove& move : contents.unsettled) {
        DeletionRecord& record =
            std::get<HistoryWrite::Report>(contents.writes[move.write].change).report.records[move.record];
        const std::optional<TrashedFile> moved =
            record.trashPath && record.trashIdentity
                ? Trash::settleMove(*record.trashPath, record.path, record.trashIdentity->inode)
                : std::nullopt;
        if (moved)
            record.trashIdentity = moved;
        else
            unmoved[move.write].push_back(move.record);
    }
    std::vector<HistoryWrite> writes;
    for (size_t i = 0; i < contents.writes.size(); ++i) {
        if (!unmoved[i].empty()) {
            std::vector<DeletionRecord>& records =
                std::get<HistoryWrite::Report>(contents.writes[i].change).report.records;
            std::ranges::sort(unmoved[i], std::greater());
            for (const size_t record : unmoved[i]) records.erase(records.begin() + std::ptrdiff_t(record));
            if (records.empty()) continue;
        }
        writes.push_back(std::move(contents.writes[i]));
    }
    contents.writes = std::move(writes);
    contents.unsettled.clear();
}

/// How many odd things bearing a journal's name a message names; the rest are counted.
constexpr size_t namedOddities = 3;

/// The message on what bears a journal's name and is not a file: one, named, or how many, with
/// the first few named.
std::string odditiesMessage(const std::vector<std::string>& paths) {
    if (paths.size() == 1)
        return L("%@ is named like the record of an earlier session but is not a file. It was left alone.",
                 abbreviatingHome(paths.front()));
    std::string named;
    for (size_t i = 0; i < std::min(paths.size(), namedOddities); ++i)
        named += (named.empty() ? "" : ", ") + abbreviatingHome(paths[i]);
    if (paths.size() > namedOddities) named += ", …";
    return L("%lld items are named like records of earlier sessions but are not files (%@). They were "
             "left alone.",
             static_cast<long long>(paths.size()), named);
}

} // namespace

Outcome recover(HistoryStore& store, const std::string& historyPath) {
    Outcome outcome;
    if (store.writeRefusal()) return outcome;
    std::vector<std::string> oddities;
    for (const std::string& path : journalsBeside(historyPath)) {
        const Abandoned journal(path);
        if (journal.notFile()) oddities.push_back(path);
        if (!journal.taken()) continue;
        const std::string name = std::filesystem::path(path).filename().string();
        HistoryJournal::Contents contents;
        const bool landed = store.transaction([&] {
            const std::vector<std::string> marks = store.documentJson(landedKind);
            if (std::ranges::find(marks, landedMark(name)) != marks.end()) return true;
            // Read here, so that no erase comes between this reading and the writes.
            contents = journal.contents(store.erasedAt());
            settleMoves(contents);
            return std::ranges::all_of(contents.writes,
                                       [&](const HistoryWrite& write) { return write.apply(store); }) &&
                   store.saveDocumentJson(landedMark(name), landedKind, name);
        });
        if (!landed) {
            outcome.problems.push_back(L("The record of an earlier session could not be stored in the "
                                         "history yet (the file is in use or "
                                         "the disk is full). It is kept and tried again at the next start."));
            continue;
        }
        if (contents.unreadLines > 0)
            outcome.problems.push_back(L("Lines of the record of an earlier session (%@) that could not be "
                                         "read: %lld. Every other line was stored.",
                                         abbreviatingHome(path), contents.unreadLines));
        journal.remove();
        store.deleteDocument(landedKind, name);
        ++outcome.journals;
    }
    if (!oddities.empty()) outcome.problems.push_back(odditiesMessage(oddities));
    return outcome;
}

} // namespace pelx::JournalRecovery
