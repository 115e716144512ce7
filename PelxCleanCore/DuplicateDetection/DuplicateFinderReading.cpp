// The finder's file reading: the three-window sample.
#include <algorithm>
#include <array>

#include "DuplicateDetection/DuplicateFinder.h"
#include "DuplicateDetection/Sha256Stream.h"
#include "Platform/Files/ContentFile.h"

namespace pelx {

namespace {

/// One digest context per thread, restarted for every file.
Sha256Stream& threadDigest() {
    thread_local Sha256Stream digest;
    // A sample that stops at a failed read leaves its bytes in the thread's context, so restarting
    // here keeps them out of the next file's digest.
    digest.restart();
    return digest;
}

std::string bytesOf(const Sha256Stream::Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

} // namespace

std::optional<std::string> DuplicateFinder::sampleHash(const std::string& path, int64_t size) {
    std::optional<ContentFile> file = ContentFile::open(path);
    if (!file || file->size() != size) return std::nullopt;
    file->advise(ContentFile::Access::random);

    // Below one window the middle offset would turn negative, hence 0. At 49,153 bytes the windows
    // start at 0, 16,384 and 32,769, leaving only byte 32,768 unread.
    const int64_t middle = size < sampleWindow ? 0 : size / 2 - sampleWindow / 2;
    const int64_t end = std::max<int64_t>(size - sampleWindow, 0);
    Sha256Stream& digest = threadDigest();
    std::array<std::byte, sampleWindow> window{};
    for (const int64_t offset : {int64_t{0}, middle, end}) {
        const ssize_t count = file->readAt(window, offset);
        if (count < 0) return std::nullopt;
        // Only the bytes just read count: past them the window can still hold the previous read's.
        digest.feed(std::span(window).first(static_cast<size_t>(count)));
    }
    return bytesOf(digest.finish());
}

} // namespace pelx
