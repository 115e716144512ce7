#include "FileScanner/FileScanner.h"

#include <cerrno>

namespace pelx {

FileScanner::FileScanner(const std::string& root, ScanOptions options, ScanSeams seams)
    : rootPath_(root), options_(std::move(options)), seams_(std::move(seams)), startTime_(Clock::now()) {}

FileScanner::~FileScanner() = default;

ScanResult FileScanner::run() { throw ScanError::rootUnreadable(rootPath_, ENOSYS); }

void FileScanner::cancel() {
    const std::lock_guard guard(lock_);
    cancelledFlag_ = true;
    wake_.notify_all();
}

void FileScanner::pause() {
    const std::lock_guard guard(lock_);
    pausedFlag_ = true;
}

void FileScanner::resume() {
    const std::lock_guard guard(lock_);
    pausedFlag_ = false;
    wake_.notify_all();
}

bool FileScanner::isPaused() const {
    const std::lock_guard guard(lock_);
    return pausedFlag_;
}

ScanProgress FileScanner::progress() const {
    const std::lock_guard guard(lock_);
    return {fileCount_, dirCount_,
            bytes_,     static_cast<int64_t>(issues_.size()),
            current_,   std::chrono::duration<double>(Clock::now() - startTime_).count()};
}

int FileScanner::threadCount() const { return options_.workers > 0 ? options_.workers : 2; }

} // namespace pelx
