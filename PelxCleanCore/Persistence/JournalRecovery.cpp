#include "Persistence/JournalRecovery.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::JournalRecovery {

namespace {

/// The history's note that a journal has landed, stored with its writes, so that a journal whose
/// file outlived its landing (a crash just after) is not landed twice.
constexpr std::string_view landedKind = "landedJournal";

/// An ended session's journal, locked for as long as this lives.
class Abandoned {
public:
    /// Takes the journal at `path` when no running instance holds it.
    explicit Abandoned(std::string path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) return;
        struct stat opened {
        }, named{};
        // Locked but gone or replaced: its owner removed it between the open and the lock.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &opened) != 0 ||
            ::lstat(path_.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev || !S_ISREG(opened.st_mode)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Abandoned() {
        if (fd_ >= 0) ::close(fd_);
    }
    Abandoned(const Abandoned&) = delete;
    Abandoned& operator=(const Abandoned&) = delete;

    [[nodiscard]] bool taken() const { return fd_ >= 0; }

    [[nodiscard]] std::string text() const {
        std::string text;
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }

    /// Removed while still locked, so no other instance lands it meanwhile.
    void remove() const { ::unlink(path_.c_str()); }

private:
    std::string path_;
    int fd_ = -1;
};

/// The journals beside `historyPath`, oldest name first (the order is only for steadiness).
std::vector<std::string> journalsBeside(const std::string& historyPath) {
    const std::string prefix = HistoryJournal::namePrefix(historyPath);
    const std::filesystem::path folder = std::filesystem::path(historyPath).parent_path();
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        if (path.starts_with(prefix) && path.ends_with(HistoryJournal::nameSuffix)) found.push_back(path);
    }
    std::ranges::sort(found);
    return found;
}

std::string landedMark(const std::string& name) { return "\"" + name + "\""; }

} // namespace

Outcome recover(HistoryStore& store, const std::string& historyPath) {
    Outcome outcome;
    if (store.writeRefusal()) return outcome;
    for (const std::string& path : journalsBeside(historyPath)) {
        const Abandoned journal(path);
        if (!journal.taken()) continue;
        const HistoryJournal::Contents contents = HistoryJournal::read(journal.text());
        const std::string name = std::filesystem::path(path).filename().string();
        const bool landed = store.transaction([&] {
            const std::vector<std::string> marks = store.documentJson(landedKind);
            if (std::ranges::find(marks, landedMark(name)) != marks.end()) return true;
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
            outcome.problems.push_back(
                L("The record of an earlier session (%@) ends in %lld lines that could not "
                  "be read; everything before them was stored.",
                  path, contents.unreadLines));
        journal.remove();
        store.deleteDocument(landedKind, name);
        ++outcome.journals;
    }
    return outcome;
}

} // namespace pelx::JournalRecovery
