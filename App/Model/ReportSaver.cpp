#include "Model/ReportSaver.h"

#include <algorithm>
#include <functional>

#include "Model/BackgroundDelivery.h"

namespace pelx {

ReportSaver::ReportSaver(std::chrono::milliseconds retryAfter, std::function<void()> beforeWrite,
                         std::shared_ptr<ChangeClock> clock)
    : retryAfter_(retryAfter), beforeWrite_(std::move(beforeWrite)), clock_(std::move(clock)),
      worker_([this] { work(); }) {}

ReportSaver::~ReportSaver() {
    if (worker_.joinable()) (void)finish();
}

std::vector<ReportSaver::Write> ReportSaver::finish() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    std::vector<Write> kept;
    for (Pending& pending : queue_)
        if (!pending.task) kept.push_back(std::move(pending.write));
    queue_.clear();
    return kept;
}

void ReportSaver::write(HistoryStore& store, Write write) {
    {
        const std::lock_guard guard(lock_);
        // Of one thing's changes the later made lands (`HistoryWrite::apply`): a clock set back
        // meanwhile must not make this session's later change the earlier.
        write.made = std::max(write.made, lastMade_);
        lastMade_ = write.made;
        // A copy of a report replaces a waiting copy whole: a put-back after another while the
        // history is locked would otherwise keep one more copy of the whole report each time. It
        // then changes what the copies it replaces changed too (a whole copy changes every record).
        if (auto* copy = std::get_if<HistoryWrite::Report>(&write.change); copy && !copy->onlyIfAbsent) {
            bool whole = copy->changed.empty();
            // The report is as old as the earliest copy: an erase after it took the report.
            Date reportMade = copy->reportMade.value_or(write.made);
            const auto superseded = [&](const Pending& pending) {
                if (pending.task) return false;
                const auto* waiting = std::get_if<HistoryWrite::Report>(&pending.write.change);
                if (pending.store != &store || !waiting || waiting->report.id != copy->report.id)
                    return false;
                whole = whole || waiting->changed.empty();
                reportMade = std::min(reportMade, waiting->reportMade.value_or(pending.write.made));
                copy->changed.insert(copy->changed.end(), waiting->changed.begin(), waiting->changed.end());
                return true;
            };
            // The first is left alone while it is being written.
            const auto first = queue_.begin() + (writing_ ? 1 : 0);
            queue_.erase(std::remove_if(first, queue_.end(), superseded), queue_.end());
            std::ranges::sort(copy->changed);
            copy->changed.erase(std::ranges::unique(copy->changed).begin(), copy->changed.end());
            if (whole) copy->changed.clear();
            if (reportMade < write.made) copy->reportMade = reportMade;
        }
        queue_.push_back({&store, std::move(write), {}});
    }
    changed_.notify_all();
}

void ReportSaver::after(Task task) {
    {
        const std::lock_guard guard(lock_);
        // A task's write is never read.
        queue_.push_back({nullptr, {HistoryWrite::DeleteDocument{}}, std::move(task)});
    }
    changed_.notify_all();
}

void ReportSaver::wait() const {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return queue_.empty() || refused_; });
}

int ReportSaver::unsaved() const {
    const std::lock_guard guard(lock_);
    return refused_
               ? static_cast<int>(std::ranges::count_if(queue_, [](const Pending& p) { return !p.task; }))
               : 0;
}

bool ReportSaver::idle() const {
    const std::lock_guard guard(lock_);
    return std::ranges::all_of(queue_, [](const Pending& pending) { return bool(pending.task); });
}

bool ReportSaver::taskBehind() const {
    return queue_.size() > 1 && std::any_of(queue_.begin() + 1, queue_.end(),
                                            [](const Pending& pending) { return bool(pending.task); });
}

std::vector<ReportSaver::Task> ReportSaver::takeTasksBehind() {
    std::vector<Task> tasks;
    if (queue_.empty()) return tasks;
    const auto isTask = [](const Pending& pending) { return bool(pending.task); };
    // Writes keep their order; the tasks leave it in theirs.
    const auto tasksFrom = std::stable_partition(queue_.begin() + 1, queue_.end(), std::not_fn(isTask));
    for (auto at = tasksFrom; at != queue_.end(); ++at) tasks.push_back(std::move(at->task));
    queue_.erase(tasksFrom, queue_.end());
    return tasks;
}

void ReportSaver::work() {
    std::unique_lock guard(lock_);
    std::chrono::steady_clock::time_point retryAt;
    while (true) {
        if (refused_ && !stopping_)
            changed_.wait_until(guard, retryAt, [this] { return stopping_ || taskBehind(); });
        else
            changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        if (refused_ && !stopping_ && taskBehind()) {
            // Told at once that a write before them waits: an erase then refuses, a read shows
            // what the history holds.
            std::vector<Task> tasks = takeTasksBehind();
            guard.unlock();
            for (Task& task : tasks) task(false);
            guard.lock();
            continue;
        }
        if (queue_.front().task) {
            // Every write before it was written. It stays first while it runs, so that `wait`
            // waits for it.
            const Task task = queue_.front().task;
            guard.unlock();
            task(true);
            guard.lock();
            queue_.pop_front();
            changed_.notify_all();
            continue;
        }
        // The write runs outside the lock: it may wait for the store's own lock for seconds. It
        // stays first meanwhile, where nothing else moves it (`writing_`), so it is not copied.
        const Pending& next = queue_.front();
        const bool last = stopping_;
        writing_ = true;
        guard.unlock();
        // A report's copy was made on the model's pool and handed over by the main thread.
        takeUp();
        if (beforeWrite_) beforeWrite_();
        const bool written = next.store->transaction(
            [&] { return clock_ ? next.write.apply(*next.store, *clock_) : next.write.apply(*next.store); });
        guard.lock();
        writing_ = false;
        refused_ = !written;
        if (written) {
            {
                // Freed outside the lock, which the main thread takes to give a write: a long
                // report takes a while.
                const Pending landed = std::move(queue_.front());
                queue_.pop_front();
                changed_.notify_all();
                guard.unlock();
            }
            guard.lock();
            continue;
        }
        retryAt = std::chrono::steady_clock::now() + retryAfter_;
        changed_.notify_all();
        // Stopping: what is still refused after this last try is handed back by `finish`.
        if (last) {
            std::vector<Task> tasks = takeTasksBehind();
            guard.unlock();
            for (Task& task : tasks) task(false);
            return;
        }
    }
}

} // namespace pelx
